#include "snapping/ZKRSnapResult.h"

#include <limits>

#include "snapping/SnapCheck.h"
#include "snapping/ZKRSnapSystem2D.h"

namespace ZKR {

ULONG SnapPriority(ULONG type, int64_t id2, ULONG requestKind) {
    const ULONG low = type & 0xFFu;
    ULONG band = 0;
    if (low & 0x57u)
        band = 1;
    else if (low & 0x20u)
        band = 2;
    else if (low & 0x08u)
        band = 3;
    else if (low & 0x80u)
        band = (id2 & 1) != 0 ? 2 : 3;
    else if (type & 0x100u)
        band = 4;
    else
        return 5;  // under both kinds
    return requestKind == 2 ? band + 5 : band;
}

HRESULT ZKRSnapResult::Prepare(ZKRSnapSystem2D* system, Trelmar::DPoint pagePoint,
                               SnapCandidate& record) {
    ZKR_SNAP_CHECK(system, "system");
    // A point mapped through a matrix that could not be read would be
    // garbage: without a state or a current request nothing is added. The
    // system reports either lack.
    Trelmar::Transformation2D pageToMap;
    if (system->get_PageToMapMatrix(&pageToMap) != S_OK)
        return S_FALSE;
    ZKRSnapRequest* request = nullptr;
    if (system->get_CurrentSnapRequest(&request) != S_OK || request == nullptr)
        return S_FALSE;
    Trelmar::Transformation2D edit;
    Trelmar::Transformation2D worldWrap;
    system->get_EditTransformMatrix(&edit);
    system->get_WorldWrapMatrix(&worldWrap);

    // Page to map first, then the edit transformation, then the world wrap.
    const Trelmar::Transformation2D toMap = worldWrap * edit * pageToMap;
    record.Point = toMap.Apply(pagePoint);
    record.RequestKind = request->RequestKind;
    record.Priority = SnapPriority(record.SnapType, record.Id2, record.RequestKind);
    return S_OK;
}

HRESULT ZKRSnapResult::Push(ZKRSnapSystem2D* system, LONG id1, int64_t id2,
                            Trelmar::DPoint pagePoint, double z, SHORT hasZ, zoltZKRSnapType type,
                            double distance) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    SnapCandidate record{};
    record.SnapType = type;
    record.Z = z;
    record.Normal = {nan, nan};
    record.NormalValue = 0.0;
    record.HasZ = hasZ;
    record.Distance = distance;
    record.Id1 = id1;
    record.Id2 = id2;
    if (Prepare(system, pagePoint, record) != S_OK)
        return S_FALSE;
    // A candidate there is no room for is left out; the others keep their order.
    try {
        m_candidates.Push(record);
    } catch (...) {
        ZOLT_REPORT_MSG("0", "Memory allocation problem.");
    }
    return S_OK;
}

HRESULT ZKRSnapResult::PushEx(ZKRSnapSystem2D* system, LONG id1, int64_t id2,
                              Trelmar::DPoint pagePoint, double z, Trelmar::DPoint normal,
                              double normalValue, zoltZKRSnapType type, double distance) {
    SnapCandidate record{};
    record.SnapType = type;
    record.Z = z;
    record.Normal = normal;
    record.NormalValue = normalValue;
    record.HasZ = VARIANT_TRUE;
    record.Distance = distance;
    record.Id1 = id1;
    record.Id2 = id2;
    if (Prepare(system, pagePoint, record) != S_OK)
        return S_FALSE;
    // A candidate there is no room for is left out; the others keep their order.
    try {
        m_candidates.Push(record);
    } catch (...) {
        ZOLT_REPORT_MSG("0", "Memory allocation problem.");
    }
    return S_OK;
}

HRESULT ZKRSnapResult::Top(SnapCandidate* candidate) {
    if (candidate == nullptr)
        return E_POINTER;
    if (m_candidates.Empty())
        return S_FALSE;
    *candidate = m_candidates.Top();
    return S_OK;
}

HRESULT ZKRSnapResult::Pop(SnapCandidate* candidate) {
    if (candidate == nullptr)
        return E_POINTER;
    if (m_candidates.Empty())
        return S_FALSE;
    *candidate = m_candidates.Top();
    m_candidates.Pop();
    return S_OK;
}

HRESULT ZKRSnapResult::get_IsEmpty(SHORT* pbEmpty) {
    if (pbEmpty == nullptr)
        return E_POINTER;
    *pbEmpty = m_candidates.Empty() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ZKRSnapResult::Clear() {
    m_candidates.Clear();
    return S_OK;
}

}  // namespace ZKR
