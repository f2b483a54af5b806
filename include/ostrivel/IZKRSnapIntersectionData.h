// The geometric intersection data: an ordered list of fixed-size records
// that grid snapping fills and the host reads.
#pragma once

#include "com/Unknown.h"
#include "ostrivel/SnapIntersectionRecord.h"

struct IZKRSnapIntersectionData : IUnknown {
    virtual HRESULT Add(const SnapIntersectionRecord* record) = 0;                // 3
    virtual HRESULT GetAt(LONG index, SnapIntersectionRecord* record) = 0;        // 4
    virtual HRESULT SetAt(LONG index, const SnapIntersectionRecord* record) = 0;  // 5
    virtual HRESULT get_Count(LONG* count) = 0;                                   // 6
    virtual HRESULT Clear() = 0;                                                  // 7
};
ZOLT_DECLARE_IID(IZKRSnapIntersectionData, "FCEC251D-595E-481B-8511-E4312BFA0D5E");
