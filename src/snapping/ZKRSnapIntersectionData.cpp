/*
 * Keeps intersection records in a growable array, copied in and out by value, with one shared
 * range test guarding indexed access.
 */
#include "snapping/ZKRSnapIntersectionData.h"

namespace ZKR {

// Only an index of zero or more reaches the cast, so its value is kept; with three records, 0 to 2
// pass.
bool ZKRSnapIntersectionData::Holds(LONG index) const {
    return index >= 0 && static_cast<size_t>(index) < m_records.size();
}

HRESULT ZKRSnapIntersectionData::Add(const SnapIntersectionRecord* record) {
    if (record == nullptr)
        return S_FALSE;
    try {
        // The catch keeps an allocation failure from leaving the interface as an exception.
        m_records.push_back(*record);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT ZKRSnapIntersectionData::GetAt(LONG index, SnapIntersectionRecord* record) {
    if (record == nullptr || !Holds(index))
        return S_FALSE;
    *record = m_records[index];
    return S_OK;
}

HRESULT ZKRSnapIntersectionData::SetAt(LONG index, const SnapIntersectionRecord* record) {
    if (record == nullptr || !Holds(index))
        return S_FALSE;
    m_records[index] = *record;
    return S_OK;
}

HRESULT ZKRSnapIntersectionData::get_Count(LONG* count) {
    if (count == nullptr)
        return S_FALSE;
    *count = static_cast<LONG>(m_records.size());
    return S_OK;
}

HRESULT ZKRSnapIntersectionData::Clear() {
    m_records.clear();
    return S_OK;
}

}  // namespace ZKR
