// Whether a test geometry meets, or contains, the painter's text as drawn on
// a geometry: its background or its highlights, then its glyphs with their
// halo and shadow.
#include <limits>

#include "core/geometry/FiguronWrapper.h"
#include "qoncore/Assert.h"
#include "symbols/ConvertToFiguronWrapper.h"
#include "text/TextHighlights.h"
#include "text/TextQueryScope.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

HRESULT Answer(SHORT flag) {
    return flag ? S_OK : S_FALSE;
}

// Whether the flag's truth has left the option's: the answer is known. Any
// non-zero option asks for containment, and tests answer TRUE as -1, so the
// two are compared as truths.
bool Decided(SHORT flag, SHORT option) {
    return (flag != 0) != (option != 0);
}

bool Meets(const Trelmar::DRect& a, const Trelmar::DRect& b) {
    return !a.IsEmpty() && !b.IsEmpty() && a.xmin <= b.xmax && b.xmin <= a.xmax &&
           a.ymin <= b.ymax && b.ymin <= a.ymax;
}

struct GlyphIntersect {
    IFiguronWrapper* test = nullptr;
    IFiguronWrapper* shadowTest = nullptr;  // the test moved back by the shadow offsets
    Trelmar::DRect envelope;
    double tolerance = 0.0;
    double canvasTolerance = 0.0;
    double shadowX = 0.0;
    double shadowY = 0.0;
    SHORT option = 0;
};

// One relation of a glyph's wrapper with a test wrapper; a failing relation
// test counts as disjoint, a failing containment as not contained. A glyph
// the test does not contain makes the containment answer FALSE.
void Relate(IFiguronWrapper* test, IFiguronWrapper* glyph, SHORT option, SHORT* flag) {
    VARIANT_BOOL answer = VARIANT_FALSE;
    if (option) {
        const bool contained = SUCCEEDED(FiguronWrapper::Contains(test, glyph, &answer)) && answer;
        *flag = contained ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        if (FAILED(FiguronWrapper::Disjoint(test, glyph, &answer)))
            answer = VARIANT_TRUE;
        if (!answer)
            *flag = VARIANT_TRUE;
    }
}

// The exact relation tests run only for glyphs whose tolerance-grown box
// meets the test envelope; the first glyph that decides ends the walk.
HRESULT ExecuteIntersectTest(TextQueryScope& scope, const GlyphIntersect& t,
                             IZKRTextPathEnum* paths, SHORT* flag) {
    for (;;) {
        ComPtr<IZKRPath> path;
        if (paths->Next(path.Put(), nullptr) != S_OK || !path)
            break;
        Trelmar::DRect box(kNaN, kNaN, kNaN, kNaN);
        path->QueryBounds(&box);
        if (!box.IsEmpty()) {
            box = Trelmar::DRect(box.xmin - t.tolerance, box.ymin - t.tolerance,
                                 box.xmax + t.tolerance, box.ymax + t.tolerance);
            if (!(box.xmin <= box.xmax && box.ymin <= box.ymax))
                box.SetEmpty();
        }
        if (Meets(box, t.envelope)) {
            const HRESULT hr = scope.PrepareGlyphPath(path.Get());
            if (FAILED(hr))
                return hr;
            const ComPtr<IFiguronWrapper> glyph =
                ConvertToFiguronWrapper(path.Get(), -1, t.canvasTolerance);
            if (!glyph)
                return E_FAIL;
            Relate(t.test, glyph.Get(), t.option, flag);
        } else if (t.option && !box.IsEmpty()) {
            *flag = VARIANT_FALSE;  // a glyph away from the test is not inside it
        }
        if (t.shadowTest && !box.IsEmpty() && !Decided(*flag, t.option)) {
            const Trelmar::DRect moved(box.xmin + t.shadowX, box.ymin + t.shadowY,
                                       box.xmax + t.shadowX, box.ymax + t.shadowY);
            if (Meets(moved, t.envelope)) {
                const ComPtr<IFiguronWrapper> glyph =
                    ConvertToFiguronWrapper(path.Get(), -1, t.canvasTolerance);
                if (!glyph)
                    return E_FAIL;
                Relate(t.shadowTest, glyph.Get(), t.option, flag);
            } else if (t.option) {
                *flag = VARIANT_FALSE;
            }
        }
        if (Decided(*flag, t.option))
            return Answer(*flag);
    }
    return Answer(*flag);
}

// The highlight shapes lie in device space: mapped back by the inverse of
// the canvas transformation (a singular one maps them onto the origin), each
// layer of each symbol is asked with tolerance 0. S_OK when a highlight
// decides the answer (the flag's truth left the option's), S_FALSE when the
// text is still to be tested.
HRESULT IntersectHighlights(TextHighlights& highlights, IFiguronWrapper* test, IZKRCanvas* canvas,
                            SHORT option, SHORT* flag) {
    Trelmar::Transformation2D inverse;
    HRESULT hr = canvas->get_Transformation(&inverse);
    if (FAILED(hr))
        return hr;
    inverse.Invert();
    for (size_t i = 0; i < highlights.Count(); ++i) {
        IZKRPaintSymbol* symbol = highlights.Symbol(i);
        IZKRPath* shape = highlights.Shape(i);
        if (!symbol || !shape)
            continue;
        hr = shape->Transform(&inverse);
        if (FAILED(hr))
            return hr;
        LONG layers = 0;
        symbol->get_LayerCount(&layers);
        for (LONG layer = 0; layer < layers; ++layer) {
            hr = symbol->IsIntersecting(test, 0.0, canvas, shape, layer, option, flag);
            if (FAILED(hr))
                return hr;
        }
        if (Decided(*flag, option))
            return S_OK;
    }
    return S_FALSE;
}

}  // namespace

HRESULT ZKRTextPainter::IsIntersecting(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                       IZKRGeometry* geometry, zoltGeometryType type, SHORT option,
                                       SHORT* pbResult) {
    if (!canvas || !test || !geometry) {
        ZOLT_REPORT("piCanvas && piTestPath && pTextGeometry");
        return E_POINTER;
    }
    // The answer is the flag: without it there is nothing to answer with.
    if (!pbResult) {
        ZOLT_REPORT("pbResult");
        return E_POINTER;
    }
    if (type == zoltGeometryNull)
        return Answer(*pbResult);

    TextQueryScope scope(*this, canvas);
    HRESULT hr = scope.Prepare(geometry, type, m_painterFlagB);
    if (FAILED(hr))
        return hr;
    if (!scope.HasText())
        return Answer(*pbResult);
    hr = scope.Estimate(2, false);
    if (FAILED(hr))
        return hr;
    const TextObjectParameters& record = scope.Record();

    Trelmar::DRect envelope(kNaN, kNaN, kNaN, kNaN);
    if (FAILED(FiguronWrapper::QueryEnvelopeImpl(test, &envelope)))
        envelope = Trelmar::DRect(kNaN, kNaN, kNaN, kNaN);
    double canvasTolerance = 0.0;
    canvas->get_Tolerance(&canvasTolerance);

    if (m_ipBackground) {
        VARIANT_BOOL standalone = VARIANT_FALSE;
        m_ipBackground->get_HandlesText(&standalone);
        if (!standalone)
            *pbResult = option;
        hr = scope.DispatchBackground(
            geometry, type,
            [&](IZKRBackground* background, const Trelmar::DRect* rect,
                const Trelmar::Transformation2D* transform, const Trelmar::Transformation2D* area) {
                return background->IsIntersecting(test, tolerance, canvas, this, nullptr, rect,
                                                  transform, area, option, pbResult);
            });
        if (FAILED(hr))
            return hr;
        if (Decided(*pbResult, option))
            return Answer(*pbResult);
    } else if (FormattedTextHasHighlights(record.ipFormattedText.Get())) {
        TextHighlights highlights(this);
        Trelmar::DRect out;
        hr = highlights.SetupTextHighlights(
            canvas, geometry, static_cast<unsigned long>(scope.LayoutFlags()),
            scope.ScaledEstimate(), false, TextRotationCos(), TextRotationSin(), out);
        if (FAILED(hr))
            return hr;
        *pbResult = option;
        hr = IntersectHighlights(highlights, test, canvas, option, pbResult);
        if (hr != S_FALSE)
            return hr == S_OK ? Answer(*pbResult) : hr;
    }

    if (!Meets(scope.ScaledEstimate(), envelope)) {
        *pbResult = VARIANT_FALSE;
        return S_FALSE;
    }

    *pbResult = option;
    const bool halo = HasHalo();
    const bool shadow = HasGlyphShadow();
    const LONG pathOptions = option ? 1 : 3;
    ComPtr<IZKRTextPathEnum> paths;
    hr = canvas->GetTextPathEnum(record.originX, record.originY, pathOptions, paths.Put());
    if (FAILED(hr))
        return hr;
    if (!paths)
        return Answer(*pbResult);

    GlyphIntersect t;
    t.test = test;
    t.envelope = envelope;
    t.tolerance = tolerance + (halo ? m_haloSize : 0.0);
    t.canvasTolerance = canvasTolerance;
    t.shadowX = m_glyphShadowOffsetX;
    t.shadowY = m_glyphShadowOffsetY;
    t.option = option;
    ComPtr<IFiguronWrapper> shadowTest;
    if (shadow && record.kind != c_KindLine) {
        const auto back =
            Trelmar::Transformation2D::Translation(-m_glyphShadowOffsetX, -m_glyphShadowOffsetY);
        hr = test->CloneTransformed(&back, shadowTest.Put());
        if (FAILED(hr))
            return hr;
        t.shadowTest = shadowTest.Get();
    }
    hr = ExecuteIntersectTest(scope, t, paths.Get(), pbResult);
    if (FAILED(hr))
        return hr;
    if (shadow && record.kind == c_KindLine && !Decided(*pbResult, option)) {
        // Text along a line casts its shadow as a second layout pass.
        ComPtr<IZKRTextPathEnum> shadowPaths;
        hr = canvas->GetTextPathEnum(m_glyphShadowOffsetX, m_glyphShadowOffsetY, pathOptions,
                                     shadowPaths.Put());
        if (FAILED(hr))
            return hr;
        if (!shadowPaths)
            return Answer(*pbResult);
        t.shadowTest = nullptr;
        hr = ExecuteIntersectTest(scope, t, shadowPaths.Get(), pbResult);
    }
    return hr;
}

}  // namespace ZKR
