// The symbol base's entries, inflate pair, scaling, effect cloning and the
// drawing road.
#include "base/ZKRSymbolProfiler.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/canvas/ScratchBuffer.h"
#include "core/symbol/SymbolSupport.h"
#include "core/symbol/ZKRSymbol.h"
#include "qoncore/Assert.h"
#include "symbols/ABConverter.h"

namespace ZKR {

using namespace SymbolSupport;

// Draws geometry for a symbol, either directly or through the optional effect held in m_ipEffect,
// and keeps the enabled flag, inflate pair, scaling and effect copy that go with it. The filter
// entries choose the road: without an effect they call the Impl methods, with one they reach
// FilterAndDraw, which converts a host geometry and hands it to FilterAndDrawZKRGeometry. That
// method maps the geometry to device space, applies the effect, resets the canvas transformation
// and ends in DrawImpl, below the filter entries, so the effect is not applied twice. In DrawImpl
// and FilterAndDraw a disabled symbol draws nothing and still succeeds.
ZKRSymbol::~ZKRSymbol() {
    m_ipEffect = nullptr;
}

// --- entries ---

HRESULT ZKRSymbol::DrawFilter(IZKRCanvas* canvas, IUnknown* piSymbolGeometry, LONG flags) {
    ZOLT_CHECK_POINTER(piSymbolGeometry);
    return m_ipEffect ? FilterAndDraw(canvas, piSymbolGeometry, flags)
                      : DrawImpl(canvas, piSymbolGeometry, flags);
}

HRESULT ZKRSymbol::DrawGeometryFilter(IZKRCanvas* canvas, IGeometry* piSymbolGeometry, LONG flags) {
    ZOLT_CHECK_POINTER(piSymbolGeometry);
    return m_ipEffect ? FilterAndDraw(canvas, piSymbolGeometry, flags)
                      : DrawGeometryImpl(canvas, piSymbolGeometry, flags);
}

namespace {
// The engine-geometry entries go through the effect when there is one; a
// null geometry is refused there rather than queried.
HRESULT DrawThroughEffect(ZKRSymbol& symbol, IZKRCanvas* canvas, IUnknown* piSymbolGeometry,
                          LONG flags) {
    ZOLT_CHECK_POINTER(piSymbolGeometry);
    return symbol.FilterAndDraw(canvas, piSymbolGeometry, flags);
}
}  // namespace

// Null is treated differently on the two roads: with an effect it is refused, without one
// DrawZKRGeometryImpl takes it as nothing to draw and answers S_OK.
HRESULT ZKRSymbol::DrawZKRGeometryFilter(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG flags) {
    return m_ipEffect ? DrawThroughEffect(*this, canvas, geometry, flags)
                      : DrawZKRGeometryImpl(canvas, geometry, flags);
}

HRESULT ZKRSymbol::DrawZKRPathFilter(IZKRCanvas* canvas, IZKRPath* path, LONG flags) {
    return m_ipEffect ? DrawThroughEffect(*this, canvas, path, flags)
                      : DrawZKRPathImpl(canvas, path, flags);
}

HRESULT ZKRSymbol::DrawZKRMultiPathFilter(IZKRCanvas* canvas, IZKRMultiPath* multiPath,
                                          LONG flags) {
    return m_ipEffect ? DrawThroughEffect(*this, canvas, multiPath, flags)
                      : DrawZKRMultiPathImpl(canvas, multiPath, flags);
}

HRESULT ZKRSymbol::DrawZKRMultiPointFilter(IZKRCanvas* canvas, IZKRMultiPoint* multiPoint,
                                           LONG flags) {
    return m_ipEffect ? DrawThroughEffect(*this, canvas, multiPoint, flags)
                      : DrawZKRMultiPointImpl(canvas, multiPoint, flags);
}

// Null is accepted and removes the effect, after which the filter entries go straight to the Impl
// methods.
HRESULT ZKRSymbol::putref_GeometricEffectImpl(IZKRGeometricEffect* effect) {
    if (effect != m_ipEffect.Get())
        m_ipEffect = effect;  // the new reference is taken before the old is released
    return S_OK;
}

HRESULT ZKRSymbol::get_GeometricEffectImpl(IZKRGeometricEffect** ppiEffect) {
    ZOLT_CHECK_POINTER(ppiEffect);
    return m_ipEffect.CopyTo(ppiEffect);
}

// The value is stored as given and only normalised on reading: 1 stored here comes back from
// get_EnabledImpl as VARIANT_TRUE, which is -1.
HRESULT ZKRSymbol::put_EnabledImpl(SHORT enabled) {
    m_enabled = enabled;
    return S_OK;
}

// The state is answered twice, in the out value and in the return code, so a caller may pass null
// and read only S_OK or S_FALSE. S_FALSE means disabled here, not failure.
HRESULT ZKRSymbol::get_EnabledImpl(SHORT* enabled) {
    if (enabled)
        *enabled = m_enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return m_enabled ? S_OK : S_FALSE;
}

// Joins the symbol's own pair with the effect's into one growth. The outputs are set to the
// neutral 1.0 and 0.0 first, so a disabled symbol, or a failure in either query, leaves no
// half-joined pair behind.
HRESULT ZKRSymbol::FilterAndQueryInflateSize(double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    ZOLT_CHECK_POINTER(factor);
    *pValue = 0.0;
    *factor = 1.0;
    if (!m_enabled)
        return S_OK;
    double fs = 1.0;
    double vs = 0.0;
    HRESULT hr = QueryInflateCoefsImpl(&fs, &vs);
    if (FAILED(hr))
        return hr;
    if (!m_ipEffect) {
        *factor = fs;
        *pValue = vs;
        return S_OK;
    }
    double fe = 1.0;
    double ve = 0.0;
    hr = m_ipEffect->QueryInflateCoefs(&fe, &ve);
    if (FAILED(hr))
        return hr;
    *pValue = fe * vs + ve;
    *factor = fs * fe;
    return S_OK;
}

// For callers that can go on without a growth: a failed query becomes the neutral pair instead of
// an error. Both pointers must be valid, since the fallback writes through them.
void ZKRSymbol::CombinedInflatePair(double* factor, double* value) {
    if (FAILED(FilterAndQueryInflateSize(factor, value))) {
        *factor = 1.0;
        *value = 0.0;
    }
}

HRESULT ZKRSymbol::ScaleFilter(double factor) {
    if (m_ipEffect)
        m_ipEffect->Scale(factor);  // the effect's answer does not decide
    return ScaleImpl(factor);
}

// --- effect cloning and the base part of Duplicate ---

HRESULT CloneGeometricEffect(const ComPtr<IZKRGeometricEffect>& source,
                             IZKRGeometricEffect** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    if (!source)
        return S_OK;
    ComPtr<IClone> clonable = source.As<IClone>();
    if (!clonable)
        return E_NOINTERFACE;
    ComPtr<IClone> copy;
    const HRESULT hr = clonable->Clone(copy.Put());
    if (FAILED(hr))
        return hr;
    if (!copy)
        return E_FAIL;
    return copy->QueryInterface(iid_of<IZKRGeometricEffect>(), reinterpret_cast<void**>(ppiCopy));
}

// The effect is cloned rather than shared because ScaleFilter changes it in place: with a shared
// effect, scaling one symbol would alter the other.
HRESULT ZKRSymbol::DuplicateBase(ZKRSymbol* copy) const {
    ZOLT_CHECK_POINTER(copy);
    copy->m_enabled = m_enabled;
    // Dropped before cloning, so if the clone fails the copy is left without an effect rather than
    // with its old one.
    copy->m_ipEffect = nullptr;
    return CloneGeometricEffect(m_ipEffect, copy->m_ipEffect.Put());
}

// --- the drawing road ---

HRESULT ZKRSymbol::ConvertHostGeometry(IZKRCanvas* canvas, IGeometry* geometry,
                                       const Trelmar::DRect* clip,
                                       ComPtr<IZKRGeometry>* converted) {
    ComPtr<IZKREngine> engine;
    const HRESULT hr = canvas->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    return ABConverter(false).PlexorGeometryToZKR(engine.Get(), geometry, clip, nullptr, 0,
                                                  converted->Put());
}

// Sorts an unknown object by the interfaces it answers: host geometry first, then engine geometry,
// then an enumerator of engine geometries. The pointers are checked before the enabled flag, so a
// disabled symbol still reports a null argument.
HRESULT ZKRSymbol::DrawImpl(IZKRCanvas* canvas, IUnknown* geometry, LONG flags) {
    if (!geometry || !canvas) {
        ZOLT_REPORT("piSymbolGeometry && piCanvas");
        return E_POINTER;
    }
    if (!m_enabled)
        return S_OK;
    if (ComPtr<IGeometry> host = QueryAs<IGeometry>(geometry))
        return DrawGeometryImpl(canvas, host.Get(), flags);
    if (ComPtr<IZKRGeometry> engineGeometry = QueryAs<IZKRGeometry>(geometry))
        return DrawZKRGeometryImpl(canvas, engineGeometry.Get(), flags);
    ComPtr<IZKRGeometryEnumerator> enumerator = QueryAs<IZKRGeometryEnumerator>(geometry);
    if (!enumerator)
        return ZKR_E_UNSUPPORTEDGEOMETRY;
    for (;;) {
        // Declared inside the loop so each part's reference is released before the next one is
        // fetched.
        ComPtr<IZKRGeometry> next;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        HRESULT hr = enumerator->Next(next.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        // The normal end of the list; an empty enumerator therefore draws nothing and succeeds.
        if (!fetched)
            return S_OK;
        hr = DrawZKRGeometryImpl(canvas, next.Get(), flags);
        if (FAILED(hr))
            return hr;  // ZKR_E_CANCELED included
    }
}

HRESULT ZKRSymbol::DrawZKRGeometryImpl(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG flags) {
    if (!m_enabled || !geometry)
        return S_OK;
    LONG type = zoltZKRGeometryTypeNull;
    const HRESULT hr = geometry->get_GeometryType(&type);
    if (FAILED(hr))
        return hr;
    switch (type) {
        case zoltZKRGeometryTypePath:
            // The temporary from QueryAs lives to the end of the full expression, so the raw
            // pointer stays valid for the whole call.
            return DrawZKRPathImpl(canvas, QueryAs<IZKRPath>(geometry).Get(), flags);
        case zoltZKRGeometryTypeMultiPath:
            return DrawZKRMultiPathImpl(canvas, QueryAs<IZKRMultiPath>(geometry).Get(), flags);
        case zoltZKRGeometryTypeMultiPoint:
            return DrawZKRMultiPointImpl(canvas, QueryAs<IZKRMultiPoint>(geometry).Get(), flags);
        default:
            return ZKR_E_UNSUPPORTEDGEOMETRY;
    }
}

HRESULT ZKRSymbol::DrawGeometryImpl(IZKRCanvas* canvas, IGeometry* geometry, LONG flags) {
    if (!m_enabled)
        return S_OK;
    if (!canvas || !geometry) {
        ZOLT_REPORT("piSymbolGeometry && piCanvas");
        return E_POINTER;
    }
    // Parts that cannot show are never converted: the clip is the visible
    // area grown by the symbol's own reach, in geometry units.
    Trelmar::Transformation2D t;
    HRESULT hr = CanvasTransformation(canvas, &t);
    if (FAILED(hr))
        return hr;
    Trelmar::DRect clip = VisibleBounds(canvas);
    double factor = 1.0;
    double value = 0.0;
    // A failed query may have written one of the two values, so both are put back to no growth and
    // drawing goes on.
    if (FAILED(QueryInflateCoefsImpl(&factor, &value))) {
        factor = 1.0;
        value = 0.0;
    }
    // Growth comes before mapping back because the pair is in device units. With a visible range
    // of 0 to 100, a value of 5 and a scale of 2, the clip becomes -5 to 105 and then -2.5 to
    // 52.5. In the other order, 0 to 50 would become -5 to 55, twice the margin needed.
    clip.Inflate(factor, value);
    clip = MapBack(clip, t);

    ComPtr<IZKREngine> engine;
    hr = canvas->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    // Declared before the converted geometry so that it is destroyed after it: the converter is
    // given this memory and the geometry may still be using it while it is drawn.
    ScratchBuffer buffer(canvas);
    ComPtr<IZKRGeometry> converted;
    hr = ABConverter(false).PlexorGeometryToZKR(engine.Get(), geometry, &clip, buffer.Data(),
                                                buffer.Size(), converted.Put());
    // A null geometry with a success code means nothing was left to draw, and the converter's code
    // is then returned as it is.
    if (SUCCEEDED(hr) && converted && SymbolProfilerDrawEnabled())
        return DrawZKRGeometryImpl(canvas, converted.Get(), flags);
    return hr;
}

HRESULT ZKRSymbol::FilterAndDraw(IZKRCanvas* canvas, IUnknown* geometry, LONG flags) {
    if (!canvas) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    if (!m_enabled)
        return S_OK;
    if (!m_ipEffect) {
        ZOLT_REPORT("m_ipEffect");
        return E_POINTER;
    }
    ComPtr<IGeometry> host = QueryAs<IGeometry>(geometry);
    // The geometry here belongs to the caller, so false is passed and it is copied before being
    // transformed.
    if (!host)
        return FilterAndDrawZKRGeometry(canvas, QueryAs<IZKRGeometry>(geometry).Get(), flags,
                                        false);
    LONG modes = 0;
    HRESULT hr = canvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    // In this mode the effect is bypassed and the plain geometry is drawn; DrawGeometryImpl does
    // its own clipping and conversion.
    if (modes & zoltZKRBracketWire)
        return DrawGeometryImpl(canvas, host.Get(), flags);
    Trelmar::Transformation2D t;
    hr = CanvasTransformation(canvas, &t);
    if (FAILED(hr))
        return hr;
    Trelmar::DRect clip = VisibleBounds(canvas);
    double factor = 1.0;
    double value = 0.0;
    if (FAILED(QueryInflateCoefsImpl(&factor, &value))) {
        factor = 1.0;
        value = 0.0;
    }
    clip.Inflate(factor, value);
    clip = MapBack(clip, t);
    ComPtr<IZKRGeometry> converted;
    hr = ConvertHostGeometry(canvas, host.Get(), &clip, &converted);
    if (FAILED(hr))
        return hr;
    // The converted geometry was made here and nobody else uses it, so true lets the next step
    // transform it in place and save a copy.
    if (converted && SymbolProfilerDrawEnabled())
        return FilterAndDrawZKRGeometry(canvas, converted.Get(), flags, true);
    return S_OK;
}

// With ownsCopy true the geometry may be left in device coordinates, so the caller must not use it
// afterwards as if it were in its own units.
HRESULT ZKRSymbol::FilterAndDrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG flags,
                                            bool ownsCopy) {
    if (!geometry || !canvas) {
        ZOLT_REPORT("piSymbolGeometry && piCanvas");
        return E_POINTER;
    }
    LONG modes = 0;
    HRESULT hr = canvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    if ((modes & zoltZKRBracketWire) || !m_ipEffect)
        return DrawZKRGeometryImpl(canvas, geometry, flags);

    // The effect works in device space.
    Trelmar::Transformation2D t;
    hr = CanvasTransformation(canvas, &t);
    if (FAILED(hr))
        return hr;
    // Starts as a second reference to the same geometry. The in-place transform therefore shows
    // through it, while TransformedCopy replaces it and leaves the original untouched.
    ComPtr<IZKRGeometry> device(geometry);
    if (!t.IsIdentity()) {
        if (ownsCopy)
            hr = geometry->Transform(&t);
        else
            hr = TransformedCopy(geometry, t, &device);
        if (FAILED(hr))
            return hr;
    }
    ComPtr<ICancelTracker> tracker = CanvasCancelTracker(canvas);
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    Trelmar::DRect clip = VisibleBounds(canvas);
    double factor = 1.0;
    double value = 0.0;
    // The joined pair is used because this clip bounds the effect's input, which both the effect
    // and the symbol will still grow.
    CombinedInflatePair(&factor, &value);
    clip.Inflate(factor, value);

    ComPtr<IZKRGeometryEnumerator> output;
    hr = m_ipEffect->Apply(device.Get(), &clip, tracker.Get(), 0.0, tolerance, output.Put());
    if (SUCCEEDED(hr) && output) {
        GraphicStateGuard pushed(canvas, canvas->PushGraphicState(zoltZKRGraphicStateLocal));
        // The transformation is reset only once the push is known to have worked; otherwise the
        // change would fall on the caller's own graphic state.
        hr = pushed.PushResult();
        if (SUCCEEDED(hr)) {
            // The output is already in device space. Under a scale of 2, a coordinate of 10 has
            // become 20 and would be drawn at 40 if the transformation stayed.
            canvas->ResetTransformation();
            hr = DrawImpl(canvas, output.Get(), flags);
        }
    }
    // E_INVALIDARG from the effect or from drawing its output is turned into S_FALSE, a success
    // code, so one geometry that cannot be handled does not count as a failed draw.
    return hr == E_INVALIDARG ? S_FALSE : hr;
}

}  // namespace ZKR
