// The hatch pattern's FillRect: lays the lines out in hatch space and lets
// every enabled stroke paint each of them.
#include <cmath>
#include <numbers>

#include "core/canvas/GraphicStateGuard.h"
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/geometry/Geometry.h"
#include "painting/patterns/ZKRHatchPattern.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "symbols/DisplayAlignedRotation.h"

namespace ZKR {

namespace {

constexpr LONG c_PushedState = zoltZKRGraphicStateLocal | zoltZKRGraphicStateMap;

bool IsFinite(const Trelmar::DRect& r) {
    return std::isfinite(r.xmin) && std::isfinite(r.ymin) && std::isfinite(r.xmax) &&
           std::isfinite(r.ymax);
}

// The phase of the lines, in (-1, 0]: the fractional part of the page
// origin's hatch y, moved below 0 when positive.
double LinePhase(double y0) {
    double whole = 0.0;
    const double fraction = std::modf(y0, &whole);
    return fraction > 0.0 ? fraction - 1.0 : fraction;
}

}  // namespace

Trelmar::Transformation2D ZKRHatchPattern::HatchMatrix(double displayRotation) const {
    return Trelmar::Transformation2D::Rotation(m_Rotation - displayRotation) *
           Trelmar::Transformation2D::Scaling(1.0, m_Separation);
}

void ZKRHatchPattern::StrokeInflation(double* factor, double* value) const {
    *factor = 1.0;
    *value = 0.0;
    for (LONG i = 0; i < m_strokes.Count(); ++i) {
        IZKRSimplePaintingOp* op = m_strokes.At(i);
        if (op == nullptr)
            continue;
        double f = 1.0;
        double v = 0.0;
        // Straight lines meet nothing: the angle of a straight continuation.
        if (FAILED(op->QueryInflateCoefs(std::numbers::pi, &f, &v)))
            continue;
        // A NaN never wins a comparison.
        if (f > *factor)
            *factor = f;
        if (v > *value)
            *value = v;
    }
}

HRESULT ZKRHatchPattern::FillRect(IZKRCanvas* piCanvas, Trelmar::DRect* pRectInPageUnits,
                                  IZKRGeometry*) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pRectInPageUnits);
    // A separation from a stream is not checked when it is loaded.
    if (!(m_Separation > 0.0))
        ZOLT_REPORT("m_Separation > 0");
    if (!HasStrokes())
        return S_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        const ComPtr<IZKRCanvas> canvas(piCanvas);
        const GraphicStateGuard pushed(canvas.Get(), canvas->PushGraphicState(c_PushedState));
        if (FAILED(pushed.PushResult()))
            return pushed.PushResult();
        const Trelmar::DRect rect = *pRectInPageUnits;
        return FillPushed(canvas.Get(), rect, pRectInPageUnits);
    });
}

HRESULT ZKRHatchPattern::FillPushed(IZKRCanvas* canvas, const Trelmar::DRect& pageRect,
                                    Trelmar::DRect* callerRect) {
    Trelmar::Transformation2D page;
    HRESULT hr = canvas->get_PageTransformation(&page);
    if (FAILED(hr))
        return hr;
    Trelmar::Transformation2D map;
    hr = canvas->get_MapTransformation(&map);
    if (FAILED(hr))
        return hr;
    const Trelmar::Transformation2D hatch0 = HatchMatrix(GetDisplayAlignedRotation(canvas));
    Trelmar::Transformation2D hatch = hatch0;
    hatch.dx += m_OffsetX;
    hatch.dy += m_OffsetY;

    if (pageRect.IsEmpty())
        return S_OK;
    double factor = 1.0;
    double value = 0.0;
    StrokeInflation(&factor, &value);
    Trelmar::DRect grown = pageRect;
    grown.Inflate(factor, value);
    // An infinite rectangle maps to NaN corners, which the mapping would
    // drop: it is refused before, as a range without end.
    const Trelmar::DRect lines = IsFinite(grown) ? hatch.Inverse().ApplyToRect(grown) : grown;

    const Trelmar::DPoint origin =
        hatch0.Inverse().Apply(map.Inverse().Apply(Trelmar::DPoint{page.dx, page.dy}));
    const double first = std::floor(lines.ymin) + LinePhase(origin.y);

    // Lines are counted before any is drawn: a range without end, or one of
    // more lines than anyone can see, is refused whole.
    const double span = lines.ymax - first;
    if (!IsFinite(lines) || !std::isfinite(first) || !(span < double(c_MaxLineCount))) {
        ZOLT_REPORT_MSG("lineCount <= c_MaxLineCount", "hatch line range too large to draw");
        return ZKR_E_OUTOFRANGE;
    }
    const int64_t lineCount = span < 0.0 ? 0 : int64_t(std::floor(span)) + 1;

    hr = canvas->put_Transformation(&hatch);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKREngine> engine;
    hr = canvas->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    ComPtr<IZKRPath> line;
    hr = engine->CreatePath(line.Put());
    if (FAILED(hr))
        return hr;
    if (!line)
        return E_FAIL;

    const unsigned refusals = NestingGuard::Refusals();
    for (int64_t k = 0; k < lineCount; ++k) {
        const double y = first + double(k);
        if (y > lines.ymax)
            break;
        const Trelmar::DPoint start{lines.xmin, y};
        const Trelmar::DPoint end{lines.xmax, y};
        line->MoveTo(&start);
        line->LineTo(&end);
        for (LONG i = 0; i < m_strokes.Count(); ++i) {
            IZKRSimplePaintingOp* op = m_strokes.At(i);
            VARIANT_BOOL enabled = VARIANT_FALSE;
            if (op == nullptr || FAILED(op->get_Enabled(&enabled)) || enabled == VARIANT_FALSE)
                continue;
            // The strokes' own failures do not end the fill.
            op->SetupCanvas(canvas);
            op->PaintPath(canvas, line.Get(), callerRect, lines.xmin);
            // A stroke whose pattern leads back here was stopped by the
            // nesting bound: every further line would only hit it again.
            if (NestingGuard::Refusals() != refusals)
                return NestingGuard::Failure();
        }
        line->SetEmpty();
    }
    return S_OK;
}

}  // namespace ZKR
