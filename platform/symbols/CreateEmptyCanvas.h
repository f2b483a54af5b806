// The symbol support library's empty canvas: a canvas code lays text out on
// to measure it, where nothing is drawn and nothing is recorded.
#pragma once

#include "engine/canvas/IZKRCanvas.h"

namespace ZKR {

// A canvas for `engine` (handed out by get_Engine): every transformation the
// identity, text laid out as on the reference canvas, draws answered
// without painting anything. A null engine or out pointer: E_POINTER.
HRESULT CreateEmptyCanvas(IZKREngine* engine, IZKRCanvas** canvas);

}  // namespace ZKR
