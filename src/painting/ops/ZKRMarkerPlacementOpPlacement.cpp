// The marker placement op's per-geometry placement: the strategy reports the
// positions through the op's callback, which performs the request for one
// marker per position.
#include "core/request/PaintOpRequestArgs.h"
#include "painting/ops/ZKRMarkerPlacementOp.h"

namespace ZKR {

HRESULT ZKRMarkerPlacementOp::ExecutePlacement(IZKRCanvas*, IZKRGeometry*, bool, Trelmar::DRect*,
                                               double, PaintOpRequestArgs*) {
    // The placement callback is not part of this build yet: nothing can be
    // placed, and the request says so instead of answering as if it were done.
    return E_NOTIMPL;
}

}  // namespace ZKR
