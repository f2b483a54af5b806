// The gathering and the run of the snap system, which are not available
// yet: each answers E_NOTIMPL and changes nothing.
#include "snapping/ZKRSnapSystem2D.h"

namespace ZKR {

HRESULT ZKRSnapSystem2D::ClearSnapObjects() {
    return E_NOTIMPL;
}

HRESULT ZKRSnapSystem2D::SnapGraphic(LONG, int64_t, IZKRGraphic*, LONG) {
    return E_NOTIMPL;
}

HRESULT ZKRSnapSystem2D::AddSnapLine(double, VARIANT_BOOL) {
    return E_NOTIMPL;
}

HRESULT ZKRSnapSystem2D::AddSnapGrid(const double*, double, double, VARIANT_BOOL) {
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

HRESULT ZKRSnapSystem2D::Filter(IZKRGeometry*, double, double, zoltZKRSnapRequestType*) {
    return E_NOTIMPL;
}

HRESULT ZKRSnapSystem2D::AddPoint(Trelmar::DPoint*, double, SHORT) {
    return E_NOTIMPL;
}

HRESULT ZKRSnapSystem2D::AddSnapGeometry(IZKRGeometry*, IZKRGeometry*) {
    return E_NOTIMPL;
}

}  // namespace ZKR
