// The geometric intersection data: intersection records in the order they
// were added. Grid snapping adds grid-line segments; the host reads them.
#pragma once

#include <vector>

#include "base/Implements.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSnapIntersectionData.h"

namespace ZKR {

// A null record or an index outside the list is answered S_FALSE with
// nothing reported or written.
class ZKRSnapIntersectionData
    : public zolt::Implements<ZKRSnapIntersectionData, ZKRFTMarshaller, IZKRSnapIntersectionData> {
public:
    ZOLT_CLASS_IDENTITY(ZKRSnapIntersectionData)

    explicit ZKRSnapIntersectionData(IUnknown* outer = nullptr) : Implements(outer) {}

    // IZKRSnapIntersectionData
    HRESULT Add(const SnapIntersectionRecord* record) override;
    HRESULT GetAt(LONG index, SnapIntersectionRecord* record) override;
    HRESULT SetAt(LONG index, const SnapIntersectionRecord* record) override;
    HRESULT get_Count(LONG* count) override;
    // Keeps the storage.
    HRESULT Clear() override;

private:
    bool Holds(LONG index) const;

    std::vector<SnapIntersectionRecord> m_records;
};

}  // namespace ZKR
