/*
 * Reads the cancel tracker off a canvas and the type word off a pattern, turning a failed read
 * into null or 0.
 */
#include "painting/ops/ZKRFillSupport.h"

#include "engine/canvas/IZKRCancelTrackerSource.h"

namespace ZKR {

ComPtr<ICancelTracker> CanvasCancelTracker(IZKRCanvas* canvas) {
    ComPtr<ICancelTracker> tracker;
    if (ComPtr<IZKRCancelTrackerSource> source = QueryAs<IZKRCancelTrackerSource>(canvas)) {
        // Discards whatever a failed getter may have left behind.
        if (FAILED(source->get_CancelTracker(tracker.Put())))
            tracker = nullptr;
    }
    return tracker;
}

zoltZKRPatternType PatternTypeOf(IZKRPattern* pattern) {
    zoltZKRPatternType type = zoltZKRPatternType(0);
    if (pattern && FAILED(pattern->get_Type(&type)))
        type = zoltZKRPatternType(0);
    return type;
}

}  // namespace ZKR
