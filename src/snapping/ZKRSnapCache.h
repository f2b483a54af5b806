// The snap cache: each filled collector becomes a page; the graphics whose
// bounds meet a query box are loaded again and replayed into a snap system
// (Query) or drawn with substitute symbols (QueryEx). The total number of
// cached boxes can be limited; exceeding the limit drops every page and
// refuses further pages for good.
#pragma once

#include <vector>

#include "base/Implements.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSnapCache.h"
#include "qoncore/Lock.h"
#include "snapping/SnapCachePage.h"

struct ICancelTracker;

namespace ZKR {

// The graphic QueryEx draws for a loaded one under the shared type bits
// `mask`: each primitive with a geometry and a symbol, in order, with its
// geometry, type and layer and a substitute symbol: multipoints with
// `pointSymbol` under bit 0x01, other geometries with `pathSymbol` under any
// of 0x02, 0x04, 0x08, 0x10, after switching pathSymbol's first four ops
// (op 0 by 0x08, op 1 by 0x04, op 2 by 0x10, op 3 by 0x02). A null
// substitute leaves its primitives out. A graphic without primitives is
// handed back as it is.
HRESULT BuildSnapCacheSubstitute(IZKRGraphic* loaded, ULONG mask, IZKRSymbol* pathSymbol,
                                 IZKRSymbol* pointSymbol, IZKRGraphic** result);

class ZKRSnapCache : public zolt::Implements<ZKRSnapCache, ZKRFTMarshaller, IZKRSnapCache> {
public:
    ZOLT_CLASS_IDENTITY(ZKRSnapCache)

    explicit ZKRSnapCache(IUnknown* outer = nullptr) : Implements(outer) {}

    // IZKRSnapCache
    HRESULT Add(IZKRSnapCacheCollector* collector) override;
    HRESULT IsCovered(LONG key, const Trelmar::DRect* box, SHORT* pbCovered) override;
    HRESULT Query(LONG key, const Trelmar::DRect* box, IZKRSnapSystem2D* snapSystem) override;
    HRESULT SetExtent(const Trelmar::DRect* extent) override;
    HRESULT GetExtent(Trelmar::DRect* extent) override;
    HRESULT put_CacheValue(double value) override;
    HRESULT get_CacheValue(double* value) override;
    HRESULT put_MaxCount(LONG count) override;
    HRESULT get_MaxCount(LONG* count) override;
    HRESULT put_CacheFlag(SHORT value) override;
    HRESULT get_CacheFlag(SHORT* value) override;
    HRESULT QueryEx(LONG key, const Trelmar::DRect* box, LONG typeMask, IZKRCanvas* canvas,
                    IZKRSymbol* pathSymbol, IZKRSymbol* pointSymbol) override;

    size_t PageCount() const { return m_Pages.size(); }

private:
    // What a walk does with one loaded graphic: S_OK goes on, any other
    // code ends the walk with it.
    struct Visitor {
        virtual ~Visitor() = default;
        // Whether the entry takes part at all (checked before loading).
        virtual bool Accepts(const SnapCacheGraphic& entry) = 0;
        virtual HRESULT Visit(const SnapCacheGraphic& entry, IZKRGraphic* graphic) = 0;
    };
    // Walks the pages of `key` holding `box`; `trackerOf` gives each
    // matched page's cancel tracker. S_OK when a page matched, S_FALSE when
    // none, ZKR_E_CANCELED or the visitor's failure otherwise.
    template <class TrackerOf>
    HRESULT Walk(LONG key, const Trelmar::DRect& box, TrackerOf trackerOf, Visitor& visitor);
    // A new graphic loaded from the entry's stream under the mutex; null
    // when it cannot be made or loaded.
    ComPtr<IZKRGraphic> Load(const SnapCacheGraphic& entry);
    void DropPages();

    QonCriticalSection m_Mutex;
    std::vector<SnapCachePage> m_Pages;
    Trelmar::DRect m_Extent;
    double m_CacheValue = 10.0;
    LONG m_MaxCount = -1;
    SHORT m_CacheFlag = -1;
    SHORT m_Disabled = 0;
};

}  // namespace ZKR
