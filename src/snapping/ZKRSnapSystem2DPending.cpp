// The graphic handover of the snap system, which is not available yet:
// it answers E_NOTIMPL and changes nothing.
#include "snapping/ZKRSnapSystem2D.h"

namespace ZKR {

HRESULT ZKRSnapSystem2D::SnapGraphic(LONG, int64_t, IZKRGraphic*, LONG) {
    return E_NOTIMPL;
}

}  // namespace ZKR
