// The text marker's drawing: one marker at a point, and every point of a
// multipoint under one layout. The text is placed by the text
// transformation alone (the local matrix moved to the marker's device
// point); the canvas lays it out in a box of the text frame's size.
#include <cstdint>

#include "core/canvas/CanvasStateGuard.h"
#include "core/canvas/CurrentTextGuard.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/canvas/TextScopeGuard.h"
#include "core/canvas/TextTransformationGuard.h"
#include "core/nesting/NestingGuard.h"
#include "core/request/DrawRequestArgs.h"
#include "engine/Results.h"
#include "engine/canvas/IZKRBrush.h"
#include "engine/geometry/Geometry.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "text/ZKRTextMarkerSymbol.h"

namespace ZKR {

namespace {

// Graphic-state flags: the local transformation and the text and marker
// transformations.
constexpr LONG c_LocalAndText = 0x120;
// Mode bit: halos are suppressed (and, inside one, the content is drawn).
constexpr LONG c_ModeNoHalo = 0x2;

// Starts from zero, so if the canvas leaves the value alone the marker counts as having no mode
// set, and a halo is then allowed.
LONG Modes(IZKRCanvas* canvas) {
    LONG modes = 0;
    canvas->get_Modes(&modes);
    return modes;
}

// Uses whatever transformation the canvas holds at the moment of the call, so it has to run before
// anything resets or replaces that transformation.
Trelmar::DPoint DevicePoint(IZKRCanvas* canvas, const Trelmar::DPoint& point) {
    Trelmar::Transformation2D m;
    canvas->get_Transformation(&m);
    return m.Apply(point);
}

}  // namespace

// Draws the text that the caller has already laid out on the canvas, once or twice. With a halo,
// pass 0 runs inside BeginHalo; if the canvas then reports the no-halo mode, pass 1 draws the
// content again outside the halo state. Without a halo, or when the bit was already set on entry,
// secondPass stays false and pass 0 is the only one. The current text and the text transformation
// must both be in place before this is called.
HRESULT ZKRTextMarkerSymbol::DrawPasses(IZKRCanvas* canvas) {
    const VARIANT_BOOL asGeometry = m_bDrawGlyphsAsGeometry ? VARIANT_TRUE : VARIANT_FALSE;
    const bool haloPass = HasHalo() && (Modes(canvas) & c_ModeNoHalo) == 0;
    bool secondPass = false;
    // The text's own draws may reach this marker again (a marker placement
    // in a text draw's paint symbol): a refusal below ends this draw too.
    const unsigned refusals = NestingGuard::Refusals();
    HRESULT hr = S_OK;
    for (int pass = 0; pass < 2; ++pass) {
        LONG haloCookie = -1;
        const bool haloOpen = haloPass && pass == 0;
        if (haloOpen) {
            hr = canvas->BeginHalo(m_HaloSize, m_ipHaloColor.Get(), &haloCookie);
            if (FAILED(hr))
                return hr;
            // Asked only after BeginHalo, because it is the mode inside the halo state that
            // decides about pass 1. Pass 1 opens no halo, so this line cannot run a second time.
            secondPass = (Modes(canvas) & c_ModeNoHalo) != 0;
        }
        // The shadow goes first so that the text itself is painted over it. If the shadow draw
        // fails, the text draw is skipped, but control still reaches the RestoreState below.
        if (HasGlyphShadow()) {
            ComPtr<IZKRBrush> brush;
            canvas->get_Brush(brush.Put());
            if (brush)
                brush->putref_Color(m_ipGlyphShadowColor.Get());
            hr = canvas->DrawTextAt(m_GlyphShadowOffsetX, m_GlyphShadowOffsetY, -1, asGeometry);
        }
        if (SUCCEEDED(hr))
            hr = canvas->DrawCurrentText(asGeometry);
        // Comes before both result checks, so neither a failed draw nor a nesting refusal can
        // return with the halo state still open.
        if (haloOpen)
            canvas->RestoreState(haloCookie);
        if (FAILED(hr))
            return hr;
        // The counter is compared even though hr succeeded, since a draw may report success
        // although a marker nested in it was refused. Testing hr alone would miss that case.
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
        if (!secondPass)
            break;
    }
    return hr;
}

// Draws the background first, then lays out the text and hands over to DrawPasses. Hidden text or
// an empty text frame ends the call with S_OK before the background is reached, so a background is
// not drawn on its own.
HRESULT ZKRTextMarkerSymbol::DrawMarkerInternal(IZKRCanvas* canvas, double x, double y,
                                                const Trelmar::Transformation2D* transform,
                                                LONG /*layer*/) {
    if (canvas == nullptr) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    return Qon::CallAtBoundary([&] {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        if (!IsTextVisible())
            return S_OK;
        Trelmar::DRect frame;
        HRESULT hr = TextFrame(&frame);
        if (FAILED(hr))
            return hr;
        if (frame.IsEmpty())
            return S_OK;
        // Computed once and shared by the background and the text matrix, so both are placed from
        // the same device position.
        const Trelmar::DPoint device = DevicePoint(canvas, {x, y});

        // Closed in reverse: text transformation, current text, text scope,
        // then the saved canvas state.
        CanvasStateGuard state(canvas, nullptr, !SavesCanvasState());
        if (ZKRMarkerBackground::IsVisible()) {
            DrawRequestArgs draw;
            hr = Do(canvas, device, transform, 0, draw);
            if (FAILED(hr))
                return hr;
        }
        HRESULT scopeResult = S_OK;
        TextScopeGuard scope(canvas, &scopeResult);
        if (FAILED(scopeResult))
            return scopeResult;

        const Trelmar::Transformation2D textMatrix =
            TextMatrix(LocalMatrix(frame), device, transform);
        // Both guards are set up before the text transformation is replaced and the text is laid
        // out, so each return below, including the failed layout, passes through their clean-up.
        CurrentTextGuard current(canvas);
        TextTransformationGuard saved(canvas);
        canvas->put_TextTransformation(&textMatrix);
        hr = canvas->SetTextInBox(m_ipFormattedText.Get(), frame.xmax - frame.xmin,
                                  frame.ymax - frame.ymin, LayoutFlag(-1));
        // The guard is told the result before it is checked, so it learns of a failed layout as
        // well as a good one.
        current.Accepted(hr);
        if (FAILED(hr)) {
            ZOLT_REPORT("0");
            return hr;
        }
        return DrawPasses(canvas);
    });
}

// Draws the same text at each point while measuring and laying it out only once. Between points
// only the device position, and with it the text matrix, changes. Visibility is asked before the
// arguments are checked, so hidden text gives S_OK even when piMP is null.
HRESULT ZKRTextMarkerSymbol::DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* piMP,
                                                   LONG flags) {
    if (!IsTextVisible())
        return S_OK;
    if (flags > 0)
        return ZKR_E_OUTOFRANGE;
    if (piMP == nullptr) {
        ZOLT_REPORT("piMP");
        return E_POINTER;
    }
    ZOLT_CHECK_POINTER(canvas);
    return Qon::CallAtBoundary([&] {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        // Only an exact S_OK means empty here. S_FALSE or a failure code goes on to the
        // enumeration, which does its own checks.
        if (piMP->IsEmpty(nullptr) == S_OK)
            return S_OK;

        // Closed in reverse: text transformation, SaveCanvasState bracket,
        // current text, enumerator, text scope, graphic state and canvas.
        GraphicStateGuard pushed(canvas, canvas->PushGraphicState(c_LocalAndText));
        if (FAILED(pushed.PushResult()))
            return pushed.PushResult();
        HRESULT scopeResult = S_OK;
        TextScopeGuard scope(canvas, &scopeResult);
        if (FAILED(scopeResult))
            return scopeResult;
        // The text matrices below are in device coordinates.
        Trelmar::Transformation2D toDevice;
        // Must be read before the reset on the next line. After that the canvas no longer holds
        // this mapping, and toDevice is what carries each point to the device.
        canvas->get_Transformation(&toDevice);
        canvas->ResetTransformation();

        Trelmar::DRect frame;
        HRESULT hr = TextFrame(&frame);
        if (FAILED(hr))
            return hr;
        if (frame.IsEmpty())
            return S_OK;
        // The frame is the same for all points, so the local matrix and the background's
        // visibility are worked out once, outside the loop.
        const Trelmar::Transformation2D local = LocalMatrix(frame);
        const bool background = ZKRMarkerBackground::IsVisible();
        Trelmar::Transformation2D savedText;
        const bool textSaved = SUCCEEDED(canvas->get_TextTransformation(&savedText));
        ComPtr<IZKRPointEnum> points;
        hr = piMP->get_Points(points.Put());
        if (FAILED(hr))
            return hr;
        if (!points)
            return S_OK;
        CurrentTextGuard current(canvas);
        CanvasStateGuard state(canvas, nullptr, !SavesCanvasState());
        // The text transformation is put back by hand only if it could be read above; otherwise
        // savedText holds nothing worth restoring.
        bool restore = textSaved;

        const double width = frame.xmax - frame.xmin;
        const double height = frame.ymax - frame.ymin;
        const Trelmar::Transformation2D identity;
        HRESULT result = S_OK;
        bool laidOut = false;
        uint16_t sincePoll = 0;
        Trelmar::DPoint point;
        VARIANT_BOOL valid = VARIANT_FALSE;
        // Ends normally when a call succeeds with valid false, and abnormally when hr fails. The
        // draw results are kept apart in result, so a failed draw is not overwritten by the
        // enumerator's next answer.
        for (hr = points->First(&point, &valid); SUCCEEDED(hr) && valid;
             hr = points->Next(&point, &valid)) {
            const Trelmar::DPoint device = toDevice.Apply(point);
            if (background) {
                DrawRequestArgs draw;
                result = Do(canvas, device, &identity, 0, draw);
                if (FAILED(result)) {
                    // The graphic-state pop puts the text transformation back.
                    restore = false;
                    break;
                }
            }
            const Trelmar::Transformation2D textMatrix = TextMatrix(local, device, nullptr);
            canvas->put_TextTransformation(&textMatrix);
            // The layout depends on the frame's width and height, not on the point, so the first
            // marker's layout serves all the others. This relies on the current text surviving
            // from one pass of the loop to the next.
            if (!laidOut) {
                result =
                    canvas->SetTextInBox(m_ipFormattedText.Get(), width, height, LayoutFlag(1));
                current.Accepted(result);
                if (FAILED(result))
                    break;
                laidOut = true;
            }
            result = DrawPasses(canvas);
            if (FAILED(result))
                break;
            // Polls after each full batch of c_MarkersPerPoll markers, not after each marker. A
            // refusal to continue leaves the loop through break, so the clean-up below still runs
            // and the caller gets ZKR_E_CANCELED.
            if (++sincePoll == c_MarkersPerPoll) {
                sincePoll = 0;
                if (!canvas->Continue(0)) {
                    result = ZKR_E_CANCELED;
                    break;
                }
            }
        }
        // An enumeration error is reported only when no draw error came first. Leaving the loop
        // through break keeps hr successful, so the draw's own code is returned.
        if (SUCCEEDED(result) && FAILED(hr))
            result = hr;  // the enumeration itself failed
        if (restore)
            canvas->put_TextTransformation(&savedText);
        state.Restore();
        return result;
    });
}

}  // namespace ZKR
