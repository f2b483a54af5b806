// What the stroke's routes ask of the canvas: its mode word, and the clip a
// stroke opens for a pattern that paints the stroke itself (the stroke's own
// shape, drawn inside a group, becomes the clip).
#pragma once

#include "engine/canvas/IZKRCanvas.h"
#include "symbols/ExportCanvas.h"

namespace ZKR {

// The canvas's mode word; one that cannot be read counts as 0.
inline LONG StrokeCanvasModes(IZKRCanvas* canvas) {
    LONG modes = 0;
    if (FAILED(canvas->get_Modes(&modes)))
        modes = 0;
    return modes;
}

// Whether the canvas paints strokes plainly with its pen: no pattern is
// clipped to the stroke.
inline bool IsPlainStrokeCanvas(LONG modes) {
    return (modes & (zoltZKRCanvasModePlain | zoltZKRCanvasModePlainKeepColor)) != 0;
}

// Opens the clip and draws its shape with `drawShape` inside a group, which
// is closed again; the clip stays open under `*clipCookie` for the caller to
// close with RestoreState. A failed begin or draw closes what was opened and
// is returned.
template <class DrawShape>
HRESULT BeginStrokeClip(IZKRCanvas* canvas, DrawShape&& drawShape, LONG* clipCookie) {
    // Export canvases take the kinds their exporters keep.
    const bool exporting = IsExportCanvas(canvas, false, false, false);
    *clipCookie = -1;
    HRESULT hr = canvas->BeginClip(exporting ? 3 : 16, clipCookie);
    if (FAILED(hr))
        return hr;
    LONG groupCookie = -1;
    hr = canvas->BeginGroup(exporting ? 0 : 256, &groupCookie);
    if (SUCCEEDED(hr)) {
        hr = drawShape();
        canvas->RestoreState(groupCookie);
    }
    if (FAILED(hr)) {
        canvas->RestoreState(*clipCookie);
        return hr;
    }
    return S_OK;
}

}  // namespace ZKR
