// Offered by canvases that write an export: named groups, marker objects
// (a marker kept once and placed by reference) and the marker-as-fill
// bracket. Drawing code reaches it through the engine library's export
// calls (ExportCalls.h), which do nothing on a canvas without it.
//
// The three Begin/End pairs are brackets: each End closes the innermost
// bracket of its pair, they nest in reverse order with the canvas's own
// brackets, and RestoreState does not close them.
#pragma once

#include "com/Unknown.h"
#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

struct IZKRExportCanvas : IUnknown {
    // A group of the export's kind `group` (24 a marker, 9 a named text, ...)
    // with the exporter's `flag`; `name` may be null (no name).
    virtual HRESULT BeginGroup(LONG group, LONG flag, const OLECHAR* name) = 0;  // 3
    virtual HRESULT EndGroup() = 0;                                              // 4
    // A marker object: `bounds` on the output surface, `matrix` from the
    // marker's own coordinates to its placed position, `guid` names it.
    virtual HRESULT BeginMarker(const Trelmar::DRect* bounds,
                                const Trelmar::Transformation2D* matrix,
                                const GUID* guid) = 0;  // 5
    virtual HRESULT EndMarker() = 0;                    // 6
    // What is drawn until EndMarkerAsFill is one marker of a marker fill;
    // DisableMarkerAsFill ends that state for what follows inside the bracket.
    virtual HRESULT BeginMarkerAsFill() = 0;    // 7
    virtual HRESULT EndMarkerAsFill() = 0;      // 8
    virtual HRESULT DisableMarkerAsFill() = 0;  // 9
    // The last marker of a placement drawn as a fill has been drawn.
    virtual HRESULT LastMarkerAsFill() = 0;  // 10
    // The next group repeats the clip path that is already set: the export
    // writes it once.
    virtual HRESULT AvoidDuplicateClipPath() = 0;  // 11
};
ZOLT_DECLARE_IID(IZKRExportCanvas, "1187A519-B7EA-495C-B9B2-96CF548C9A4A");
