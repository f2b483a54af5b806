// The symbol support library's information canvas: a canvas that draws
// nothing and that code asks what drawing would do (colour comparisons,
// measurements). Its device kind carries the information-canvas bit
// (ZKR::IsInformationCanvas answers true), not the export bit.
#pragma once

#include "engine/canvas/IZKRCanvas.h"
#include "host/CancelTracker.h"

namespace ZKR {

// A canvas of `width` x `height` device units at `dpi` dots per inch: its
// visible and surface bounds are (0, 0, width, height), its device settings
// report the resolution and the kind 0x4000, and it hands out `tracker`
// (may be null: then none) through IZKRCancelTrackerSource. It keeps the
// state drawing code reads back and records nothing. A size that is not
// positive or a resolution that is not positive and finite: E_INVALIDARG.
HRESULT CreateInfoCanvas(LONG width, LONG height, double dpi, ICancelTracker* tracker,
                         IZKRCanvas** canvas);

// Test seam: the next CreateInfoCanvas fails with `code` and makes nothing
// (S_OK: no failure).
void FailNextInfoCanvas(HRESULT code) noexcept;

}  // namespace ZKR
