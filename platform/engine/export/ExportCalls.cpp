/*
 * Forwards drawing code's export calls to whatever canvas it draws on. Each function wraps one
 * interface call in a lambda and hands it to OnExportCanvas, which does the null check and the
 * interface query in one place. No state is kept between calls, so pairing each Begin with its End
 * is up to the caller.
 */
#include "engine/export/ExportCalls.h"

#include "com/ComPtr.h"
#include "engine/export/IZKRExportCanvas.h"

namespace ZKR {

namespace {

// Runs `call` on the canvas's export interface.
template <class Call>
HRESULT OnExportCanvas(IZKRCanvas* canvas, Call&& call) {
    // A null canvas is an error, but a canvas without the interface gives S_FALSE, which is a
    // success code: callers testing FAILED carry on drawing.
    if (!canvas)
        return E_POINTER;
    // The smart pointer holds the interface until `call` has returned.
    const ComPtr<IZKRExportCanvas> exporter = QueryAs<IZKRExportCanvas>(canvas);
    if (!exporter)
        return S_FALSE;
    return call(exporter.Get());
}

}  // namespace

HRESULT BeginGroup(IZKRCanvas* canvas, LONG group, LONG flag, const OLECHAR* name) {
    return OnExportCanvas(canvas,
                          [&](IZKRExportCanvas* e) { return e->BeginGroup(group, flag, name); });
}

HRESULT EndGroup(IZKRCanvas* canvas) {
    return OnExportCanvas(canvas, [](IZKRExportCanvas* e) { return e->EndGroup(); });
}

// Bounds, matrix and identifier come in as references, so the interface gets non-null pointers,
// valid for the length of the call.
HRESULT BeginMarker(IZKRCanvas* canvas, const Trelmar::DRect& bounds,
                    const Trelmar::Transformation2D& matrix, const GUID& guid) {
    return OnExportCanvas(
        canvas, [&](IZKRExportCanvas* e) { return e->BeginMarker(&bounds, &matrix, &guid); });
}

HRESULT EndMarker(IZKRCanvas* canvas) {
    return OnExportCanvas(canvas, [](IZKRExportCanvas* e) { return e->EndMarker(); });
}

HRESULT BeginMarkerAsFill(IZKRCanvas* canvas) {
    return OnExportCanvas(canvas, [](IZKRExportCanvas* e) { return e->BeginMarkerAsFill(); });
}

HRESULT EndMarkerAsFill(IZKRCanvas* canvas) {
    return OnExportCanvas(canvas, [](IZKRExportCanvas* e) { return e->EndMarkerAsFill(); });
}

HRESULT DisableMarkerAsFill(IZKRCanvas* canvas) {
    return OnExportCanvas(canvas, [](IZKRExportCanvas* e) { return e->DisableMarkerAsFill(); });
}

HRESULT LastMarkerAsFill(IZKRCanvas* canvas) {
    return OnExportCanvas(canvas, [](IZKRExportCanvas* e) { return e->LastMarkerAsFill(); });
}

}  // namespace ZKR
