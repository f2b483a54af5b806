/*
 * Implements a marker simple enough to predict by hand: a filled square around a point, given by
 * half its side. Almost every operation checks its pointers, then passes through Called, which
 * logs it and may cut it short with a scripted code, and only then does its work. Drawing, hit
 * testing, intersecting and the outline share MakeSquare, so they agree on the shape, while the
 * bounds are computed straight from the half side. Settings feed the answers and mark the marker
 * dirty; Load and Save carry them through a stream in one fixed order.
 */
#include "support/markers/SquareMarker.h"

#include <new>

#include "engine/geometry/Engine.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {

namespace {

// Written first by Save and handed to ReadBlockVersion by Load. A change to the stream layout has
// to be made in both methods together.
constexpr int16_t c_Version = 1;

using ZKR::CanvasFormat::Args;

// VARIANT_TRUE is -1, not 1, so a C++ bool must not be stored in a SHORT flag directly.
SHORT Bool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace

// Registration runs on every call, so it has to stand being repeated. The allocation does not
// throw: the result is null when memory runs out, which Duplicate turns into E_OUTOFMEMORY. Attach
// takes over the new object's reference without adding one.
ComPtr<SquareMarker> SquareMarker::Create(double halfSide, std::string name) {
    RegisterTestMarkerClasses();
    return ComPtr<SquareMarker>::Attach(new (std::nothrow) SquareMarker(halfSide, std::move(name)));
}

// --- settings ----------------------------------------------------------------

void SquareMarker::SetHalfSide(double halfSide) {
    m_halfSide = halfSide;
    SetDirty();
}

void SquareMarker::SetEnabled(bool enabled) {
    m_enabled = enabled;
    SetDirty();
}

void SquareMarker::SetVisible(bool visible) {
    m_visible = visible;
    SetDirty();
}

void SquareMarker::SetHasClipping(bool clipping) {
    m_clipping = clipping;
    SetDirty();
}

void SquareMarker::SetModifiedGSFlags(LONG flags) {
    m_gsFlags = flags;
    SetDirty();
}

void SquareMarker::SetInflateCoefs(double factor, double value) {
    // Remembers that the pair was given explicitly; from here on QueryInflateCoefs stops deriving
    // its answer from the half side.
    m_inflateSet = true;
    m_inflateFactor = factor;
    m_inflateValue = value;
    SetDirty();
}

// Logs before it looks up a failure, so failed calls appear in the log too. With the name "M" and
// no arguments, SetupCanvas is logged as "M.SetupCanvas", without parentheses. The result is
// optional so that "not scripted" differs from any code: even a scripted S_OK ends the operation
// early.
std::optional<HRESULT> SquareMarker::Called(const char* operation, const std::string& args) {
    Log(m_name + "." + operation + (args.empty() ? "" : "(" + args + ")"));
    const auto it = m_failures.find(operation);
    if (it == m_failures.end())
        return std::nullopt;
    return it->second;
}

// Offsets the corners from the point first and transforms them afterwards, so the transformation
// moves the position as well as the shape. At (10, 20) with half side 5 and no transformation the
// corners are (5, 15), (15, 15), (15, 25) and (5, 25). On failure `square` is left untouched.
HRESULT SquareMarker::MakeSquare(const Trelmar::DPoint& at,
                                 const Trelmar::Transformation2D* transform,
                                 ComPtr<IZKRPath>* square) const {
    const Trelmar::Transformation2D t = transform ? *transform : Trelmar::Transformation2D();
    const double h = m_halfSide;
    const Trelmar::DPoint corners[] = {
        t.Apply({at.x - h, at.y - h}),
        t.Apply({at.x + h, at.y - h}),
        t.Apply({at.x + h, at.y + h}),
        t.Apply({at.x - h, at.y + h}),
    };
    ComPtr<IZKRPath> path;
    HRESULT hr = zolt::engine::CreatePath(nullptr, path.Put());
    if (SUCCEEDED(hr))
        hr = path->MoveTo(&corners[0]);
    // The first failing step ends the loop and its code is kept, so a half-built path is never
    // closed or returned.
    for (int i = 1; i < 4 && SUCCEEDED(hr); ++i)
        hr = path->LineTo(&corners[i]);
    if (SUCCEEDED(hr))
        hr = path->CloseFigure();
    if (FAILED(hr))
        return hr;
    *square = std::move(path);
    return S_OK;
}

HRESULT SquareMarker::DrawSquare(IZKRCanvas* canvas, const Trelmar::DPoint& at,
                                 const Trelmar::Transformation2D* transform) {
    ComPtr<IZKRPath> square;
    const HRESULT hr = MakeSquare(at, transform, &square);
    if (FAILED(hr))
        return hr;
    // Only a logging canvas needs this: the path is new on each draw, so it is named after its
    // bounds to be recognisable. The name is given before DrawPath so that it is known when the
    // draw happens.
    if (ZKR::ReferenceCanvas* logged = LoggedCanvas()) {
        Trelmar::DRect bounds;
        square->QueryBounds(&bounds);
        logged->Name(square.Get(), "square " + ZKR::CanvasFormat::Rect(&bounds));
    }
    return canvas->DrawPath(square.Get(), zoltZKRPaintOpFill);
}

// --- IZKRSymbol --------------------------------------------------------------

HRESULT SquareMarker::SetupCanvas(IZKRCanvas* canvas) {
    ZOLT_CHECK_POINTER(canvas);
    if (auto code = Called("SetupCanvas"))
        return *code;
    return S_OK;
}

HRESULT SquareMarker::QueryModifiedGSFlags(LONG* flags) {
    ZOLT_CHECK_POINTER(flags);
    if (auto code = Called("QueryModifiedGSFlags"))
        return *code;
    *flags = m_gsFlags;
    return S_OK;
}

// Gives the answer twice, in the flag and as S_OK or S_FALSE, so callers relying on either one
// work. IsVisible does the same.
HRESULT SquareMarker::HasClipping(SHORT* clipping) {
    ZOLT_CHECK_POINTER(clipping);
    if (auto code = Called("HasClipping"))
        return *code;
    *clipping = Bool(m_clipping);
    return m_clipping ? S_OK : S_FALSE;
}

HRESULT SquareMarker::put_Enabled(SHORT enabled) {
    if (auto code = Called("put_Enabled", Args(enabled)))
        return *code;
    // Any nonzero value counts as true, and going through the setter marks the marker dirty.
    SetEnabled(enabled != 0);
    return S_OK;
}

HRESULT SquareMarker::get_Enabled(SHORT* enabled) {
    if (auto code = Called("get_Enabled"))
        return *code;
    // Unlike the other getters, this one accepts a null argument; the return code still tells the
    // state.
    if (enabled)
        *enabled = Bool(m_enabled);
    return m_enabled ? S_OK : S_FALSE;
}

// Until a pair is set, the answer follows the square: half side 4 gives factor 1 and value 4, and
// after Scale(2) value 8. A pair set explicitly does not change with scaling.
HRESULT SquareMarker::QueryInflateCoefs(double* factor, double* value) {
    ZOLT_CHECK_POINTER(factor);
    ZOLT_CHECK_POINTER(value);
    if (auto code = Called("QueryInflateCoefs"))
        return *code;
    *factor = m_inflateSet ? m_inflateFactor : 1.0;
    *value = m_inflateSet ? m_inflateValue : m_halfSide;
    return S_OK;
}

HRESULT SquareMarker::IsVisible(SHORT* visible) {
    ZOLT_CHECK_POINTER(visible);
    if (auto code = Called("IsVisible"))
        return *code;
    *visible = Bool(m_visible);
    return m_visible ? S_OK : S_FALSE;
}

HRESULT SquareMarker::DrawZKRMultiPoint(IZKRCanvas* canvas, IZKRMultiPoint* multiPoint,
                                        LONG flags) {
    ZOLT_CHECK_POINTER(canvas);
    ZOLT_CHECK_POINTER(multiPoint);
    if (auto code = Called("DrawZKRMultiPoint", Args(flags)))
        return *code;
    ComPtr<IZKRPointEnum> points;
    HRESULT hr = multiPoint->get_Points(points.Put());
    if (FAILED(hr))
        return hr;
    // The call can succeed and still hand out no enumerator, which is reported as a failure rather
    // than dereferenced.
    if (!points)
        return E_FAIL;
    Trelmar::DPoint p;
    VARIANT_BOOL valid = VARIANT_FALSE;
    // Ends when the enumerator answers anything but S_OK or marks the point invalid. A multipoint
    // without points draws nothing and succeeds.
    for (hr = points->First(&p, &valid); hr == S_OK && valid; hr = points->Next(&p, &valid)) {
        const HRESULT drawn = DrawSquare(canvas, p, nullptr);
        if (FAILED(drawn))
            return drawn;
    }
    // A non-failing code such as S_FALSE only means the points ran out, so it becomes S_OK; real
    // failures pass through.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT SquareMarker::Scale(double factor) {
    if (auto code = Called("Scale", Args(factor)))
        return *code;
    SetHalfSide(m_halfSide * factor);
    return S_OK;
}

// The output is cleared before the scripted failure is considered, so a failing call never leaves
// a stale pointer. The copy keeps the same name, so its calls log under the same label. On success
// Detach passes the reference held here to the caller, who must release it.
HRESULT SquareMarker::Duplicate(IZKRSymbol** copy) {
    ZOLT_CHECK_POINTER(copy);
    *copy = nullptr;
    if (auto code = Called("Duplicate"))
        return *code;
    ComPtr<SquareMarker> made = Create(m_halfSide, m_name);
    if (!made)
        return E_OUTOFMEMORY;
    made->m_enabled = m_enabled;
    made->m_visible = m_visible;
    made->m_clipping = m_clipping;
    made->m_gsFlags = m_gsFlags;
    // Copied field by field, not through SetInflateCoefs, which would set the flag. A copy of a
    // marker without an explicit pair must keep following its own half side.
    made->m_inflateSet = m_inflateSet;
    made->m_inflateFactor = m_inflateFactor;
    made->m_inflateValue = m_inflateValue;
    *copy = made.Detach()->Marker();
    return S_OK;
}

// --- IZKRBasicMarkerSymbol ---------------------------------------------------

HRESULT SquareMarker::DrawMarker(IZKRCanvas* canvas, double x, double y,
                                 const Trelmar::Transformation2D* transform, LONG layer) {
    ZOLT_CHECK_POINTER(canvas);
    const Trelmar::DPoint at{x, y};
    if (auto code = Called("DrawMarker", Args(&at, transform, layer)))
        return *code;
    return DrawSquare(canvas, at, transform);
}

HRESULT SquareMarker::HitTestMarker(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                                    Trelmar::DPoint* at, Trelmar::Transformation2D* transform,
                                    LONG layer, SHORT* pbHit) {
    ZOLT_CHECK_POINTER(point);
    ZOLT_CHECK_POINTER(canvas);
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(pbHit);
    // The layer appears only in the log; the square is the same for each layer.
    if (auto code = Called("HitTestMarker", Args(point, tolerance, at, transform, layer)))
        return *code;
    ComPtr<IZKRPath> square;
    // Tests against the square as it would be drawn, already placed and transformed, so the point
    // is compared in the canvas's coordinates and no inverse transformation is needed.
    HRESULT hr = MakeSquare(*at, transform, &square);
    VARIANT_BOOL inside = VARIANT_FALSE;
    if (SUCCEEDED(hr))
        hr = square->IsPointInside(point, tolerance, 0, &inside);
    if (FAILED(hr))
        return hr;
    *pbHit = Bool(inside != VARIANT_FALSE);
    return *pbHit ? S_OK : S_FALSE;
}

HRESULT SquareMarker::QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                            const Trelmar::Transformation2D* transform,
                                            Trelmar::DRect* rect,
                                            Trelmar::Transformation2D* resultTransform) {
    ZOLT_CHECK_POINTER(rect);
    ZOLT_CHECK_POINTER(resultTransform);
    if (auto code = Called("QueryBoundsEstimateEx", Args(int32_t(estimate), transform)))
        return *code;
    // Checked after logging, so a call with an unsupported estimate is still on record.
    if (estimate != 0 && estimate != 1)
        return E_INVALIDARG;
    // The box stays centred on the origin and the transformation is handed back beside it, not
    // applied: half side 5 gives {-5 -5 5 5} whatever the transformation. A caller has to combine
    // the two.
    const double h = m_halfSide;
    *rect = Trelmar::DRect(-h, -h, h, h);
    *resultTransform = transform ? *transform : Trelmar::Transformation2D();
    return S_OK;
}

HRESULT SquareMarker::QueryMarkerBounds(IZKRCanvas* canvas, Trelmar::DPoint* at,
                                        zoltZKRBoundsType type,
                                        Trelmar::Transformation2D* transform, LONG layer,
                                        Trelmar::DRect* rect) {
    ZOLT_CHECK_POINTER(canvas);
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(rect);
    if (auto code = Called("QueryMarkerBounds", Args(at, int32_t(type), transform, layer)))
        return *code;
    const double h = m_halfSide;
    // Placed at the point first and transformed afterwards, the same order as in MakeSquare. Half
    // side 5 at (10, 20) gives {5 15 15 25} before the transformation. The bounds type affects
    // only the log.
    const Trelmar::DRect box(at->x - h, at->y - h, at->x + h, at->y + h);
    *rect = transform ? transform->ApplyToRect(box) : box;
    return S_OK;
}

HRESULT SquareMarker::QueryMarkerOutline(IZKRMultiPath* outline, IZKRCanvas* canvas,
                                         Trelmar::Transformation2D* transform) {
    ZOLT_CHECK_POINTER(outline);
    ZOLT_CHECK_POINTER(canvas);
    if (auto code = Called("QueryMarkerOutline", Args(transform)))
        return *code;
    ComPtr<IZKRPath> square;
    // There is no position argument, so the outline is built around the origin and only the
    // transformation can move it.
    const HRESULT hr = MakeSquare({0.0, 0.0}, transform, &square);
    if (FAILED(hr))
        return hr;
    return outline->InsertPath(-1, square.Get());
}

HRESULT SquareMarker::IntersectTestMarker(IFiguronWrapper* test, double tolerance,
                                          IZKRCanvas* canvas, Trelmar::DPoint* at,
                                          Trelmar::Transformation2D* transform, LONG layer,
                                          SHORT option, SHORT* pbResult) {
    ZOLT_CHECK_POINTER(test);
    ZOLT_CHECK_POINTER(canvas);
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(pbResult);
    if (auto code = Called("IntersectTestMarker", Args(tolerance, at, transform, layer, option)))
        return *code;
    ComPtr<IZKRPath> square;
    HRESULT hr = MakeSquare(*at, transform, &square);
    if (FAILED(hr))
        return hr;
    // The relation tests need the square as a shape wrapper, so the path is converted with the
    // caller's tolerance. A null result is the only sign that the conversion failed.
    const ComPtr<IFiguronWrapper> converted =
        ZKR::ConvertToFiguronWrapper(square.Get(), VARIANT_TRUE, tolerance);
    if (!converted)
        return E_FAIL;
    VARIANT_BOOL relation = VARIANT_FALSE;
    if (option == 0) {
        hr = test->Disjoint(converted.Get(), &relation);
        if (SUCCEEDED(hr) && relation == VARIANT_FALSE)
            *pbResult = VARIANT_TRUE;
    } else {
        hr = test->Contains(converted.Get(), &relation);
        if (SUCCEEDED(hr) && relation == VARIANT_FALSE)
            *pbResult = VARIANT_FALSE;
    }
    if (FAILED(hr))
        return hr;
    return *pbResult ? S_OK : S_FALSE;
}

HRESULT SquareMarker::ClearDirty() {
    if (auto code = Called("ClearDirty"))
        return *code;
    // Logged and scriptable like the other operations, unlike the direct SetDirty calls in the
    // setters.
    SetDirty(false);
    return S_OK;
}

HRESULT SquareMarker::put_MarkerAsFill(SHORT value) {
    if (auto code = Called("put_MarkerAsFill", Args(value)))
        return *code;
    m_markerAsFill = value;
    return S_OK;
}

HRESULT SquareMarker::get_MarkerAsFill(SHORT* value) {
    ZOLT_CHECK_POINTER(value);
    if (auto code = Called("get_MarkerAsFill"))
        return *code;
    *value = m_markerAsFill;
    return m_markerAsFill ? S_OK : S_FALSE;
}

// --- IPersistStream ----------------------------------------------------------

HRESULT SquareMarker::GetClassID(CLSID* clsid) {
    ZOLT_CHECK_POINTER(clsid);
    *clsid = CLSID_SquareMarker;
    return S_OK;
}

// Reads into locals and assigns the members only once every read has succeeded, so a short or
// damaged stream leaves the marker as it was. The reads must keep the order and widths that Save
// writes.
HRESULT SquareMarker::Load(IStream* stream) {
    ZOLT_CHECK_POINTER(stream);
    int16_t version = 0;
    double halfSide = 0.0;
    int16_t enabled = 0;
    int16_t visible = 0;
    int16_t clipping = 0;
    int32_t flags = 0;
    int16_t inflateSet = 0;
    double factor = 0.0;
    double value = 0.0;
    HRESULT hr = ZKR::ReadBlockVersion(stream, c_Version, &version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &halfSide);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &enabled);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &visible);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &clipping);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &flags);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &inflateSet);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &factor);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &value);
    if (FAILED(hr))
        return hr;
    m_halfSide = halfSide;
    m_enabled = enabled != 0;
    m_visible = visible != 0;
    m_clipping = clipping != 0;
    m_gsFlags = flags;
    m_inflateSet = inflateSet != 0;
    m_inflateFactor = factor;
    m_inflateValue = value;
    // The members now equal the stored state, so there is nothing left to save.
    SetDirty(false);
    return S_OK;
}

HRESULT SquareMarker::Save(IStream* stream, BOOL clearDirty) {
    ZOLT_CHECK_POINTER(stream);
    HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_halfSide);
    // The order of this list is the stream order, enabled, visible, clipping, and Load reads the
    // flags back in the same order. Each is widened to 16 bits because the stream holds
    // fixed-width integers.
    for (bool flag : {m_enabled, m_visible, m_clipping}) {
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, int16_t(Bool(flag)));
    }
    // Narrowed to a fixed 32 bits because the width of LONG is the platform's choice, and Load
    // reads an int32_t.
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, int32_t(m_gsFlags));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, int16_t(Bool(m_inflateSet)));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_inflateFactor);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_inflateValue);
    return SaveCompleted(hr, clearDirty);
}

}  // namespace ZKRTest
