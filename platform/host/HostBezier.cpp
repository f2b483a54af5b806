/*
 * Builds cubic Bezier segments and resets them to the empty state, which a new segment also starts
 * in because the constructor runs the same reset.
 */
#include "host/HostBezier.h"

#include <limits>

namespace ZKR {

ComPtr<HostBezier> HostBezier::Create() {
    return MakeComObject<HostBezier>();
}

ComPtr<HostBezier> HostBezier::Create(const Trelmar::DPoint& from, const Trelmar::DPoint& c1,
                                      const Trelmar::DPoint& c2, const Trelmar::DPoint& to) {
    ComPtr<HostBezier> curve = Create();
    if (curve)
        curve->PutData({from, c1, c2, to, 0.0, 0.0, true});
    return curve;
}

HostBezier::HostBezier() {
    Call8();
}

HRESULT HostBezier::Call8() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    m_data = HostSegmentData{};
    m_data.from = m_data.to = m_data.c1 = m_data.c2 = Trelmar::DPoint(nan, nan);
    // Set again after the reset, so an emptied segment still counts as curved.
    m_data.curved = true;
    return S_OK;
}

}  // namespace ZKR
