// The graphic handover and the run of the snap system, which are not
// available yet: each answers E_NOTIMPL and changes nothing.
#include "snapping/ZKRSnapSystem2D.h"

namespace ZKR {

HRESULT ZKRSnapSystem2D::SnapGraphic(LONG, int64_t, IZKRGraphic*, LONG) {
    return E_NOTIMPL;
}

HRESULT ZKRSnapSystem2D::Snap() {
    return E_NOTIMPL;
}

HRESULT ZKRSnapSystem2D::PushCandidate(Trelmar::DPoint, double, SHORT, zoltZKRSnapType, double) {
    return E_NOTIMPL;
}

HRESULT ZKRSnapSystem2D::PushCandidateWithNormal(Trelmar::DPoint, double, Trelmar::DPoint, double,
                                                 zoltZKRSnapType, double) {
    return E_NOTIMPL;
}

}  // namespace ZKR
