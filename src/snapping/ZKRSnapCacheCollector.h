// Gathers one snap cache page: for each graphic its estimated bounds and a
// copy saved into a temporary stream, with the ids and snap-type mask to
// snap it with; the host gives the page a key and an extent.
#pragma once

#include <vector>

#include "base/Implements.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSnapCache.h"
#include "snapping/SnapCacheBox.h"
#include "snapping/SnapCacheGraphic.h"

namespace ZKR {

// Answered only by ZKRSnapCacheCollector: the cache reaches a collector's
// lists through it, so an object of another class is never taken for one.
struct ISnapCacheCollectorNative : IUnknown {
    virtual class ZKRSnapCacheCollector* Native() = 0;  // 3
};

}  // namespace ZKR
ZOLT_DECLARE_IID(ZKR::ISnapCacheCollectorNative, "6E0F3C52-9B1D-4A7E-8F25-3C9D41B7A0E6");

namespace ZKR {

class ZKRSnapCacheCollector
    : public zolt::Implements<ZKRSnapCacheCollector, ZKRFTMarshaller, IZKRSnapCacheCollector,
                              ISnapCacheCollectorNative> {
public:
    ZOLT_CLASS_IDENTITY(ZKRSnapCacheCollector)

    explicit ZKRSnapCacheCollector(IUnknown* outer = nullptr) : Implements(outer) {}

    // IZKRSnapCacheCollector
    HRESULT put_Key(LONG key) override;
    HRESULT get_Key(LONG* key) override;
    HRESULT SetExtent(const Trelmar::DRect* extent) override;
    HRESULT GetExtent(Trelmar::DRect* extent) override;
    HRESULT Add(LONG id1, int64_t id2, IZKRGraphic* graphic, LONG typeMask) override;
    HRESULT GetImplementation(void** object) override;

    // ISnapCacheCollectorNative
    ZKRSnapCacheCollector* Native() override { return this; }

    // Hands both lists to a page: the collector is left empty, so graphics
    // added later start again at index 0 (key and extent stay).
    void TakeEntries(std::vector<SnapCacheBox>& boxes, std::vector<SnapCacheGraphic>& graphics);

    size_t BoxCount() const { return m_Boxes.size(); }
    const std::vector<SnapCacheBox>& Boxes() const { return m_Boxes; }
    const std::vector<SnapCacheGraphic>& Graphics() const { return m_Graphics; }

private:
    void Clear();

    std::vector<SnapCacheBox> m_Boxes;
    std::vector<SnapCacheGraphic> m_Graphics;
    LONG m_Key = -1;
    LONG m_MaxCount = 100000;
    Trelmar::DRect m_Extent;
};

}  // namespace ZKR
