// The engine library's export calls. Drawing code makes them on every
// canvas; they reach the canvas's export interface (IZKRExportCanvas) and
// answer its result. On a canvas without that interface they do nothing and
// answer S_FALSE; a null canvas gives E_POINTER.
#pragma once

#include "engine/canvas/IZKRCanvas.h"

namespace ZKR {

// A group of kind `group` with `flag`, named `name` (null: no name).
HRESULT BeginGroup(IZKRCanvas* canvas, LONG group, LONG flag, const OLECHAR* name);
// Ends the innermost group.
HRESULT EndGroup(IZKRCanvas* canvas);

// A marker object named `guid`, with its bounds on the output surface and
// its local-to-placed matrix.
HRESULT BeginMarker(IZKRCanvas* canvas, const Trelmar::DRect& bounds,
                    const Trelmar::Transformation2D& matrix, const GUID& guid);
HRESULT EndMarker(IZKRCanvas* canvas);

// The marker-as-fill bracket, and the call that ends the state inside it.
HRESULT BeginMarkerAsFill(IZKRCanvas* canvas);
HRESULT EndMarkerAsFill(IZKRCanvas* canvas);
HRESULT DisableMarkerAsFill(IZKRCanvas* canvas);
HRESULT LastMarkerAsFill(IZKRCanvas* canvas);

}  // namespace ZKR
