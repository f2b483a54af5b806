// Offered by canvases that hand out a cancel tracker for long operations
// (geometric effects, tests). Callers ask the canvas for this interface and
// go without a tracker when it is not answered.
#pragma once

#include "com/Unknown.h"

struct ICancelTracker;

struct IZKRCancelTrackerSource : IUnknown {
    // The tracker with a reference; null (S_FALSE) when the canvas has none.
    virtual HRESULT get_CancelTracker(ICancelTracker** tracker) = 0;  // 3
};
ZOLT_DECLARE_IID(IZKRCancelTrackerSource, "C0FF39CC-BEAA-4B76-B294-05E0E0AE5024");
