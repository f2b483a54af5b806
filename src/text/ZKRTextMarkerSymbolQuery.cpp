// The text marker's queries: hit and intersection tests, outline and
// bounds of one marker, the bounds estimate and the inflate hook. Each lays
// the text out as drawing does and asks the text properties block about the
// canvas's current text; the background marker, when it shows, is asked
// first at the same point.
#include <algorithm>
#include <cmath>

#include "core/canvas/CurrentTextGuard.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/canvas/TextScopeGuard.h"
#include "core/canvas/TextTransformationGuard.h"
#include "core/nesting/NestingGuard.h"
#include "core/request/HitTestRequestArgs.h"
#include "core/request/IntersectTestRequestArgs.h"
#include "core/request/QueryBoundsRequestArgs.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "text/ZKRTextMarkerSymbol.h"

namespace ZKR {

namespace {

// The same value as in the drawing code. Both push the same parts of the graphic state, so a
// change to one calls for a look at the other.
constexpr LONG c_LocalAndText = 0x120;

// Reads the canvas's current transformation, so callers take the device point before they push
// state or replace the text transformation.
Trelmar::DPoint DevicePoint(IZKRCanvas* canvas, const Trelmar::DPoint& point) {
    Trelmar::Transformation2D m;
    canvas->get_Transformation(&m);
    return m.Apply(point);
}

// Turns a flag into a COM answer: 0 gives S_FALSE, while 1 and -1 (VARIANT_TRUE) both give S_OK.
// The pointer is not tested, so the caller must have checked it.
HRESULT AnswerFlag(const SHORT* flag) {
    return *flag != 0 ? S_OK : S_FALSE;
}

}  // namespace

// --- inflate hook and estimate -----------------------------------------------------

HRESULT ZKRTextMarkerSymbol::QueryInflateCoefsImpl(double* factor, double* value) {
    // Both outputs are checked and then set to 1.0 and 0.0 before anything can fail, so hidden
    // text, an empty frame or a refused nesting leaves the caller with values that inflate
    // nothing.
    if (factor == nullptr) {
        ZOLT_REPORT("factor");
        return E_POINTER;
    }
    if (value == nullptr) {
        ZOLT_REPORT("pValue");
        return E_POINTER;
    }
    *factor = 1.0;
    *value = 0.0;
    return Qon::CallAtBoundary([&] {
        // The text's draws may hold this marker again.
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        if (!IsTextVisibleByResult())
            return S_OK;
        Trelmar::DRect frame;
        const HRESULT hr = QueryFrame(&frame);
        if (FAILED(hr))
            return hr;
        if (frame.IsEmpty())
            return S_OK;
        // The reach is the largest distance from the marker's point to a corner of the placed
        // frame, which holds for whatever direction the marker is turned. With an identity matrix
        // and a frame from (-3, -4) to (3, 4), each corner lies at 5, so reach is 5.
        const Trelmar::Transformation2D local = LocalMatrix(frame);
        double reach = 0.0;
        for (const Trelmar::DPoint& corner :
             {Trelmar::DPoint(frame.xmin, frame.ymin), Trelmar::DPoint(frame.xmax, frame.ymin),
              Trelmar::DPoint(frame.xmax, frame.ymax), Trelmar::DPoint(frame.xmin, frame.ymax)}) {
            const Trelmar::DPoint p = local.Apply(corner);
            reach = std::max(reach, std::hypot(p.x, p.y));
        }
        double textFactor = 1.0;
        double textValue = 0.0;
        m_ipFormattedText->QueryInflateCoefs(&textFactor, &textValue);
        reach += textValue;
        // The extras are added at full length, whatever their direction, which gives an upper
        // bound rather than a tight fit. Continuing the example, a halo of 2 raises 5 to 7, and a
        // shadow offset of (3, 4) adds its length 5, for 12.
        if (HasHalo())
            reach += m_HaloSize;
        if (HasGlyphShadow())
            reach += std::hypot(m_GlyphShadowOffsetX, m_GlyphShadowOffsetY);
        if (ZKRMarkerBackground::IsVisible()) {
            // A second guard counts the step into the background marker as a level of its own. If
            // it is refused, or the background's query fails, the background's reach is left out
            // and the text's value is still returned.
            const NestingGuard inner;
            double background = 0.0;
            if (inner && SUCCEEDED(m_ipBackgroundMarker->QueryInflateCoefs(factor, &background)))
                reach += background;
        }
        *value = reach;
        return S_OK;
    });
}

// Gives a rectangle in coordinates before the frameless local matrix is applied, and hands that
// matrix back separately. The two belong together: the caller has to apply resultTransform to
// pRect to get the marker's real extent. The steps are to size and centre the frame, widen it by
// the margin, and then merge in the background's estimate.
HRESULT ZKRTextMarkerSymbol::QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                                   const Trelmar::Transformation2D* transform,
                                                   Trelmar::DRect* pRect,
                                                   Trelmar::Transformation2D* resultTransform) {
    if (pRect == nullptr) {
        ZOLT_REPORT("pRect");
        return E_POINTER;
    }
    pRect->SetEmpty();
    return Qon::CallAtBoundary([&] {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        if (!IsTextVisibleByResult())
            return S_OK;
        double textFactor = 1.0;
        double margin = 0.0;
        m_ipFormattedText->QueryInflateCoefs(&textFactor, &margin);
        if (HasHalo())
            margin += m_HaloSize;
        Trelmar::DRect frame;
        // A frame that cannot be had is treated like an empty one: the caller gets S_OK with the
        // empty rectangle set at the start, not an error. resultTransform is not written on this
        // path.
        if (FAILED(TextFrame(&frame)) || frame.IsEmpty())
            return S_OK;

        // The frame centred and scaled to the marker's size, before the
        // anchor, shear, rotation and offsets that the result transformation
        // carries.
        const double w = frame.xmax - frame.xmin;
        const double h = frame.ymax - frame.ymin;
        double targetW = w;
        double targetH = h;
        QuerySizeForFrame(&frame, &targetW, &targetH);
        // A frame with no width or height would divide by zero, so its scale is taken as 1. Both
        // of its edges then sit at 0 on that axis, and only the margin gives it any extent.
        const double sx = w == 0.0 ? 1.0 : targetW / w;
        const double sy = h == 0.0 ? 1.0 : targetH / h;
        const double cx = (frame.xmin + frame.xmax) / 2.0;
        const double cy = (frame.ymin + frame.ymax) / 2.0;
        // A negative size mirrors the frame; it stays a frame.
        const double x0 = (frame.xmin - cx) * sx;
        const double x1 = (frame.xmax - cx) * sx;
        const double y0 = (frame.ymin - cy) * sy;
        const double y1 = (frame.ymax - cy) * sy;
        Trelmar::DRect r(std::min(x0, x1) - margin, std::min(y0, y1) - margin,
                         std::max(x0, x1) + margin, std::max(y0, y1) + margin);
        // Possible only with a negative margin larger than half the size. Edges -1 and 1 with a
        // margin of -2 become 1 and -1, and such a crossed rectangle must not reach the union
        // below.
        if (r.xmin > r.xmax || r.ymin > r.ymax)
            r.SetEmpty();

        Trelmar::Transformation2D frameless;
        CalculateFramelessLocalMatrix(&frame, &frameless);
        // The background is optional here: a refused nesting, a failed estimate or an empty result
        // leaves r as the text alone made it.
        if (BackgroundShowsFully()) {
            // The background's estimate is in its own coordinates. Its result
            // transformation, then the background's transform (its fit, ending
            // with this marker's frameless matrix), then the inverse of that
            // frameless matrix bring it into the coordinates of r.
            const NestingGuard nesting;
            Trelmar::DRect background;
            Trelmar::Transformation2D backgroundResult;
            if (nesting &&
                SUCCEEDED(m_ipBackgroundMarker->QueryBoundsEstimateEx(
                    estimate, transform, &background, &backgroundResult)) &&
                !background.IsEmpty()) {
                Trelmar::Transformation2D toR = backgroundResult;
                Trelmar::Transformation2D placed;
                if (SUCCEEDED(GetTransform(nullptr, placed)))
                    toR.Append(placed).Append(frameless.Inverse());
                r.Union(toR.ApplyToRect(background));
            }
        }
        *pRect = r;
        // Written only when the whole estimate has been made, so on the earlier returns the
        // caller's matrix keeps whatever it held.
        if (resultTransform != nullptr)
            *resultTransform = frameless;
        return S_OK;
    });
}

// --- hit and intersection tests ----------------------------------------------------

HRESULT ZKRTextMarkerSymbol::HitTestPointImpl(Trelmar::DPoint* point, double tolerance,
                                              IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                              Trelmar::Transformation2D* transform, LONG /*flags*/,
                                              SHORT* pbHit) {
    if (piCanvas == nullptr) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    // From here on pbHit starts as false, so the paths that return S_FALSE or an error before any
    // test leave a defined answer behind.
    ZOLT_CHECK_POINTER(point);
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(pbHit);
    *pbHit = VARIANT_FALSE;
    return Qon::CallAtBoundary([&] {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        if (!IsTextVisible())
            return S_FALSE;
        Trelmar::DRect frame;
        HRESULT hr = TextFrame(&frame);
        if (FAILED(hr))
            return hr;
        if (frame.IsEmpty())
            return S_FALSE;
        // The background and the text are both tested from this one device point, taken while the
        // canvas still has its original transformation.
        const Trelmar::DPoint device = DevicePoint(piCanvas, *at);
        if (ZKRMarkerBackground::IsVisible()) {
            HitTestRequestArgs hit(*point, tolerance, pbHit);
            hr = Do(piCanvas, device, transform, 0, hit);
            if (FAILED(hr))
                return hr;
            // A hit on the background settles the question, so the costlier text layout is
            // skipped. A miss goes on to the glyphs.
            if (*pbHit)
                return S_OK;
        }
        HRESULT scopeResult = S_OK;
        TextScopeGuard scope(piCanvas, &scopeResult);
        if (FAILED(scopeResult))
            return scopeResult;
        const Trelmar::Transformation2D textMatrix =
            TextMatrix(LocalMatrix(frame), device, transform);
        // The test goes on without the push; the text transformation it
        // would have restored is then put back by hand.
        GraphicStateGuard pushed(piCanvas, piCanvas->PushGraphicState(c_LocalAndText));
        // The second argument switches this guard on only when the push failed; when it succeeded,
        // the pop does the restoring. It must be created before put_TextTransformation below, or
        // it would save the new matrix instead of the old one.
        TextTransformationGuard restoreText(piCanvas, FAILED(pushed.PushResult()));
        // Declared last, so it is closed first: the current text is released before the text
        // transformation and graphic state are put back.
        CurrentTextGuard current(piCanvas);
        piCanvas->put_TextTransformation(&textMatrix);
        hr = piCanvas->SetTextInBox(m_ipFormattedText.Get(), frame.xmax - frame.xmin,
                                    frame.ymax - frame.ymin, LayoutFlag(1));
        current.Accepted(hr);
        if (FAILED(hr)) {
            ZOLT_REPORT("0");
            return hr;
        }
        return HitTestGlyphs(*point, tolerance, piCanvas, pbHit);
    });
}

// pbResult is input as well as output. With hidden text or an empty frame its incoming value is
// turned into the answer as it stands, so the caller must set it beforehand. Otherwise it is
// seeded with option, and the background and then the glyphs may move it away from that value.
HRESULT ZKRTextMarkerSymbol::IntersectTestPointImpl(IFiguronWrapper* piTestPath, double tolerance,
                                                    IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                                    Trelmar::Transformation2D* transform,
                                                    LONG /*flags*/, SHORT option, SHORT* pbResult) {
    if (piCanvas == nullptr || piTestPath == nullptr) {
        ZOLT_REPORT("piCanvas && piTestPath");
        return E_POINTER;
    }
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(pbResult);
    return Qon::CallAtBoundary([&] {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        if (!IsTextVisible())
            return AnswerFlag(pbResult);
        Trelmar::DRect frame;
        HRESULT hr = QueryFrame(&frame);
        if (FAILED(hr))
            return hr;
        if (frame.IsEmpty())
            return AnswerFlag(pbResult);
        *pbResult = option;
        const Trelmar::DPoint device = DevicePoint(piCanvas, *at);
        if (ZKRMarkerBackground::IsVisible()) {
            IntersectTestRequestArgs test(piTestPath, tolerance, option, pbResult);
            hr = Do(piCanvas, device, transform, 0, test);
            if (FAILED(hr))
                return hr;
            // The seed is option, so a result that differs from it is final. With option 0, a
            // background that sets 1 ends the test with S_OK; with option 1, one that sets 0 ends
            // it with S_FALSE. If both agree, the glyphs decide. Comparing with != 0 on both sides
            // lets 1 and -1 count as the same answer.
            if ((*pbResult != 0) != (option != 0))
                return AnswerFlag(pbResult);
        }
        HRESULT scopeResult = S_OK;
        TextScopeGuard scope(piCanvas, &scopeResult);
        if (FAILED(scopeResult))
            return scopeResult;
        const Trelmar::Transformation2D textMatrix =
            TextMatrix(LocalMatrix(frame), device, transform);
        GraphicStateGuard pushed(piCanvas, piCanvas->PushGraphicState(c_LocalAndText));
        // Unlike the hit test, this one stops if the push fails, so no separate guard for the text
        // transformation is needed: the pop puts it back.
        if (FAILED(pushed.PushResult()))
            return pushed.PushResult();
        CurrentTextGuard current(piCanvas);
        piCanvas->put_TextTransformation(&textMatrix);
        hr = piCanvas->SetTextInBox(m_ipFormattedText.Get(), frame.xmax - frame.xmin,
                                    frame.ymax - frame.ymin, LayoutFlag(1));
        current.Accepted(hr);
        if (FAILED(hr))
            return hr;
        return IntersectTestGlyphs(piTestPath, tolerance, piCanvas, option, pbResult);
    });
}

// --- outline and bounds ----------------------------------------------------------------

HRESULT ZKRTextMarkerSymbol::QueryOutlineAtPoint(IZKRMultiPath* piOutlinePath, IZKRCanvas* canvas,
                                                 Trelmar::DPoint* at,
                                                 Trelmar::Transformation2D* transform) {
    if (piOutlinePath == nullptr || canvas == nullptr) {
        ZOLT_REPORT("piOutlinePath && piCanvas");
        return E_POINTER;
    }
    ZOLT_CHECK_POINTER(at);
    return Qon::CallAtBoundary([&] {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        if (!IsTextVisibleByResult())
            return S_OK;
        Trelmar::DRect frame;
        if (FAILED(TextFrame(&frame)) || frame.IsEmpty())
            return S_OK;
        if (BackgroundShowsFully()) {
            Trelmar::Transformation2D placed;
            if (SUCCEEDED(GetTransform(nullptr, placed))) {
                // The marker is moved to its point first and the caller's transformation is
                // applied afterwards, so that transformation acts on the position too. With
                // placed.dx 2 and at->x 10 the offset is 12; a transform that doubles x then makes
                // it 24. In the opposite order the point would not be doubled.
                placed.dx += at->x;
                placed.dy += at->y;
                if (transform != nullptr)
                    placed.Append(*transform);
                // The background adds what it can; the text's outline decides.
                m_ipBackgroundMarker->QueryMarkerOutline(piOutlinePath, canvas, &placed);
            }
        }
        HRESULT scopeResult = S_OK;
        TextScopeGuard scope(canvas, &scopeResult);
        if (FAILED(scopeResult))
            return scopeResult;
        // The point itself, not its device position: outlines are placed in
        // the caller's coordinates.
        const Trelmar::Transformation2D textMatrix = TextMatrix(LocalMatrix(frame), *at, transform);
        GraphicStateGuard pushed(canvas, canvas->PushGraphicState(c_LocalAndText));
        if (FAILED(pushed.PushResult()))
            return pushed.PushResult();
        CurrentTextGuard current(canvas);
        canvas->put_TextTransformation(&textMatrix);
        const HRESULT hr = canvas->SetTextInBox(m_ipFormattedText.Get(), frame.xmax - frame.xmin,
                                                frame.ymax - frame.ymin, LayoutFlag(1));
        // As in the other queries, the guard hears of the layout's result before the failure
        // return, so it closes knowing whether the text was taken.
        current.Accepted(hr);
        if (FAILED(hr)) {
            ZOLT_REPORT("RETURN_ERROR");
            return hr;
        }
        return CollectGlyphOutlines(piOutlinePath, canvas);
    });
}

// Grows the caller's rectangle instead of replacing it, so pBBox must hold a valid, usually empty,
// rectangle on entry. S_FALSE from the two early checks means there was nothing to measure, and
// pBBox is then untouched.
HRESULT ZKRTextMarkerSymbol::QueryBoundsAtPoint(IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                                zoltZKRBoundsType type,
                                                Trelmar::Transformation2D* transform,
                                                LONG /*flags*/, Trelmar::DRect* pBBox) {
    if (piCanvas == nullptr) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(pBBox);
    return Qon::CallAtBoundary([&] {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        if (!IsTextVisible())
            return S_FALSE;
        Trelmar::DRect frame;
        HRESULT hr = TextFrame(&frame);
        if (FAILED(hr))
            return hr;
        if (frame.IsEmpty())
            return S_FALSE;
        const Trelmar::DPoint device = DevicePoint(piCanvas, *at);
        if (ZKRMarkerBackground::IsVisible()) {
            // The background is measured into a rectangle of its own and merged only after
            // success, so a failing background leaves the caller's rectangle as it was.
            Trelmar::DRect background;
            QueryBoundsRequestArgs bounds(&background, static_cast<uint32_t>(type));
            hr = Do(piCanvas, device, transform, 0, bounds);
            if (FAILED(hr))
                return hr;
            pBBox->Union(background);
        }
        HRESULT scopeResult = S_OK;
        TextScopeGuard scope(piCanvas, &scopeResult);
        if (FAILED(scopeResult))
            return scopeResult;
        const Trelmar::Transformation2D textMatrix =
            TextMatrix(LocalMatrix(frame), device, transform);
        // Pushed only after the background has been measured, so the background sees the canvas as
        // the caller left it and the pop undoes just the text's changes.
        GraphicStateGuard pushed(piCanvas, piCanvas->PushGraphicState(c_LocalAndText));
        if (FAILED(pushed.PushResult()))
            return pushed.PushResult();
        CurrentTextGuard current(piCanvas);
        piCanvas->put_TextTransformation(&textMatrix);
        hr = piCanvas->SetTextInBox(m_ipFormattedText.Get(), frame.xmax - frame.xmin,
                                    frame.ymax - frame.ymin, LayoutFlag(1));
        current.Accepted(hr);
        if (FAILED(hr))
            return hr;
        // Measures the canvas's current text, so it depends on the layout and text transformation
        // set just above. It must finish before the guards close, which returning its result from
        // here ensures.
        return CollectGlyphBounds(piCanvas, type, pBBox);
    });
}

}  // namespace ZKR
