// The snap cache: a collector gathers one page of graphics (estimated
// bounds, a saved copy, the ids and snap-type mask to snap each with); the
// cache keeps each filled collector as a page indexed by a packed R-tree and
// replays the graphics whose bounds meet a query box into a snap system, or
// draws them with substitute symbols.
#pragma once

#include <cstdint>

#include "com/Unknown.h"
#include "trelmar/DRect.h"

struct IZKRCanvas;
struct IZKRGraphic;
struct IZKRSnapSystem2D;
struct IZKRSymbol;

struct IZKRSnapCacheCollector : IUnknown {
    virtual HRESULT put_Key(LONG key) = 0;                                                // 3
    virtual HRESULT get_Key(LONG* key) = 0;                                               // 4
    virtual HRESULT SetExtent(const Trelmar::DRect* extent) = 0;                          // 5
    virtual HRESULT GetExtent(Trelmar::DRect* extent) = 0;                                // 6
    virtual HRESULT Add(LONG id1, int64_t id2, IZKRGraphic* graphic, LONG typeMask) = 0;  // 7
    // The native collector behind the interface, with no reference added.
    virtual HRESULT GetImplementation(void** object) = 0;  // 8
};
ZOLT_DECLARE_IID(IZKRSnapCacheCollector, "299CD16A-3467-422B-95E8-43C856F1F662");

struct IZKRSnapCache : IUnknown {
    virtual HRESULT Add(IZKRSnapCacheCollector* collector) = 0;                            // 3
    virtual HRESULT IsCovered(LONG key, const Trelmar::DRect* box, SHORT* pbCovered) = 0;  // 4
    virtual HRESULT Query(LONG key, const Trelmar::DRect* box,
                          IZKRSnapSystem2D* snapSystem) = 0;      // 5
    virtual HRESULT SetExtent(const Trelmar::DRect* extent) = 0;  // 6
    virtual HRESULT GetExtent(Trelmar::DRect* extent) = 0;        // 7
    virtual HRESULT put_CacheValue(double value) = 0;             // 8
    virtual HRESULT get_CacheValue(double* value) = 0;            // 9
    virtual HRESULT put_MaxCount(LONG count) = 0;                 // 10
    virtual HRESULT get_MaxCount(LONG* count) = 0;                // 11
    virtual HRESULT put_CacheFlag(SHORT value) = 0;               // 12
    virtual HRESULT get_CacheFlag(SHORT* value) = 0;              // 13
    virtual HRESULT QueryEx(LONG key, const Trelmar::DRect* box, LONG typeMask, IZKRCanvas* canvas,
                            IZKRSymbol* pathSymbol, IZKRSymbol* pointSymbol) = 0;  // 14
};
ZOLT_DECLARE_IID(IZKRSnapCache, "F50A14F3-5210-4565-9E24-C61C917871BC");
