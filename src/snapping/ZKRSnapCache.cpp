/*
 * Keeps snapping graphics as serialized pages and replays them for later queries. Add turns a
 * filled collector into a page. Query and QueryEx both run Walk, which picks pages by key and
 * extent, reloads each hit from its stream and passes it to a visitor that either snaps to it or
 * draws it with substitute symbols. All pages share one count limit, and exceeding it empties the
 * cache and makes further Add calls fail.
 */
#include "snapping/ZKRSnapCache.h"

#include <cmath>
#include <new>

#include "com/Instance.h"
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/canvas/IZKRCancelTrackerSource.h"
#include "host/CancelTracker.h"
#include "ostrivel/IZKRGraphic.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRSnapSystem2D.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"
#include "snapping/CreateByClassId.h"
#include "snapping/ZKRSnapCacheCollector.h"

namespace ZKR {

namespace {

namespace bgi = SnapCacheGeometry::bgi;

// Without a tracker nothing can cancel the walk. The flag starts at 0, so a Continue call that
// writes nothing lets the walk go on.
bool Cancelled(ICancelTracker* tracker) {
    if (!tracker)
        return false;
    VARIANT_BOOL stop = 0;
    tracker->Continue(&stop);
    return stop != 0;
}

// Op 0 follows bit 0x08, op 1 0x04, op 2 0x10, op 3 0x02; a symbol with
// fewer ops (or none, not being a paint symbol) switches those it has.
void SwitchPathOps(IZKRSymbol* pathSymbol, ULONG mask) {
    // Mask 0x0C, for example, enables ops 0 and 1 and disables ops 2 and 3. Ops from index 4 on
    // keep their state.
    static constexpr ULONG kOpBits[4] = {0x08, 0x04, 0x10, 0x02};
    ComPtr<IZKRPaintSymbol> paint = QueryAs<IZKRPaintSymbol>(pathSymbol);
    ComPtr<IZKRPaintingOpCollection> ops;
    if (!paint || FAILED(paint->get_PaintingOpCollection(ops.Put())) || !ops)
        return;
    LONG count = 0;
    if (FAILED(ops->get_Count(&count)))
        return;
    for (LONG i = 0; i < 4 && i < count; ++i) {
        ComPtr<IUnknown> element;
        if (FAILED(ops->get_ElementInternal(i, element.Put())))
            continue;
        if (ComPtr<IZKRPaintingOp> op = QueryAs<IZKRPaintingOp>(element.Get()))
            op->put_Enabled((mask & kOpBits[i]) != 0 ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

}  // namespace

// Rebuilds a graphic from the geometries of the loaded one, with the caller's symbols in place of
// the stored ones. Geometry type and layer carry over, and primitives whose kind the mask leaves
// out are dropped, so the result may hold none.
HRESULT BuildSnapCacheSubstitute(IZKRGraphic* loaded, ULONG mask, IZKRSymbol* pathSymbol,
                                 IZKRSymbol* pointSymbol, IZKRGraphic** result) {
    ZOLT_CHECK_POINTER(loaded);
    ZOLT_CHECK_POINTER(result);
    *result = nullptr;
    LONG count = 0;
    if (FAILED(loaded->GetPrimitiveCount(&count)) || count <= 0) {
        // With no primitives to replace, the loaded graphic itself is the result. It goes out with
        // its own reference, so the caller releases it just like a rebuilt one.
        ComPtr<IZKRGraphic> same(loaded);
        *result = same.Detach();
        return S_OK;
    }
    ComPtr<IZKRGraphic> rebuilt = CreateByClassId<IZKRGraphic>(CLSID_ZKRGraphic);
    if (!rebuilt)
        return E_FAIL;
    constexpr ULONG kPathBits = 0x08 | 0x04 | 0x10 | 0x02;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRGeometry> geometry;
        ComPtr<IZKRSymbol> symbol;
        zoltGeometryType type{};
        LONG layer = 0;
        if (FAILED(loaded->GetPrimitive(i, geometry.Put(), &type, symbol.Put(), nullptr, nullptr,
                                        nullptr, &layer)) ||
            !geometry || !symbol)
            continue;
        IZKRSymbol* substitute = nullptr;
        if (QueryAs<IZKRMultiPoint>(geometry.Get())) {
            if ((mask & 0x01) == 0)
                continue;
            substitute = pointSymbol;
        } else {
            // Any one of the four path bits admits the primitive, and SwitchPathOps then decides
            // which ops draw. Mask 0x06 admits it with ops 1 and 3 enabled, while mask 0x01 admits
            // only multipoints.
            if ((mask & kPathBits) == 0 || !pathSymbol)
                continue;
            // This sets the switches on the caller's own symbol, and they stay that way after the
            // call.
            SwitchPathOps(pathSymbol, mask);
            substitute = pathSymbol;
        }
        if (!substitute)
            continue;
        rebuilt->InsertPrimitive(-1, geometry.Get(), type, substitute, layer);
    }
    *result = rebuilt.Detach();
    return S_OK;
}

// Moves the collector's entries into a new page, then checks the total against the limit.
HRESULT ZKRSnapCache::Add(IZKRSnapCacheCollector* collector) {
    ZOLT_CHECK_POINTER(collector);
    if (m_Disabled != 0)
        return E_FAIL;
    // Only this class's collectors expose their lists; anything else would
    // be read through a pointer of the wrong type.
    ComPtr<ISnapCacheCollectorNative> native = QueryAs<ISnapCacheCollectorNative>(collector);
    void* implementation = nullptr;
    if (!native || FAILED(collector->GetImplementation(&implementation)) ||
        implementation != native->Native())
        return E_INVALIDARG;
    ZKRSnapCacheCollector* source = native->Native();
    try {
        // Boxes go with their graphics: a refilled collector starts again at
        // index 0, so its new boxes never point at a page's old graphics.
        std::vector<SnapCacheBox> boxes;
        std::vector<SnapCacheGraphic> graphics;
        Trelmar::DRect extent;
        source->GetExtent(&extent);
        LONG key = -1;
        source->get_Key(&key);
        source->TakeEntries(boxes, graphics);
        m_Pages.emplace_back(boxes, std::move(graphics), extent, key);
    } catch (const std::bad_alloc&) {
        // Running out of memory costs every page, not just the new one, but leaves m_Disabled
        // alone, so a later Add can start filling again.
        DropPages();
        return E_OUTOFMEMORY;
    }
    // The limit counts boxes over all pages, the new one included, and zero or less means no
    // limit. With a limit of 100, pages of 60 and 40 stay; one more box makes 101, which drops
    // everything and disables the cache.
    if (m_MaxCount > 0) {
        size_t total = 0;
        for (const SnapCachePage& page : m_Pages) {
            total += page.Size();
            if (total > static_cast<size_t>(m_MaxCount)) {
                // This destroys the pages being iterated, so the function has to return without
                // touching the loop again.
                DropPages();
                m_Disabled = -1;
                return E_FAIL;
            }
        }
    }
    return S_OK;
}

// One covering page is enough, even one with no boxes. The answer comes both as the result code
// and through the optional flag, -1 or 0.
HRESULT ZKRSnapCache::IsCovered(LONG key, const Trelmar::DRect* box, SHORT* pbCovered) {
    ZOLT_CHECK_POINTER(box);
    bool covered = false;
    for (const SnapCachePage& page : m_Pages) {
        if (page.Covers(key, *box)) {
            covered = true;
            break;
        }
    }
    if (pbCovered)
        *pbCovered = covered ? -1 : 0;
    return covered ? S_OK : S_FALSE;
}

ComPtr<IZKRGraphic> ZKRSnapCache::Load(const SnapCacheGraphic& entry) {
    // Loading moves the position of the stored stream, so the load and the rewind have to happen
    // under one lock.
    QonAutoLock lock(m_Mutex);
    ComPtr<IZKRGraphic> graphic = CreateByClassId<IZKRGraphic>(CLSID_ZKRGraphic);
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(graphic.Get());
    if (!persist || FAILED(persist->Load(entry.stream.Get())))
        return nullptr;
    // Back at its start, the same entry can be loaded again by the next query.
    RewindSnapCacheStream(entry.stream.Get());
    return graphic;
}

// Visits the stored graphics that meet the box on every covering page, so one stored in two such
// pages is visited twice. Any visitor result other than S_OK ends the walk and is returned.
// S_FALSE means that no page with boxes covered the query; a covering page without hits still
// gives S_OK.
template <class TrackerOf>
HRESULT ZKRSnapCache::Walk(LONG key, const Trelmar::DRect& box, TrackerOf trackerOf,
                           Visitor& visitor) {
    const SnapCacheGeometry::Box queryBox = SnapCacheGeometry::ToBox(box);
    bool matched = false;
    std::vector<SnapCacheGeometry::Value> hits;
    for (const SnapCachePage& page : m_Pages) {
        if (!page.Covers(key, box) || page.Size() == 0)
            continue;
        ComPtr<ICancelTracker> tracker = trackerOf();
        // The query appends to the vector, so hits of the previous page must go first.
        hits.clear();
        // Boxes meeting the query box only along an edge count.
        page.Tree().query(bgi::intersects(queryBox), std::back_inserter(hits));
        for (const SnapCacheGeometry::Value& hit : hits) {
            if (Cancelled(tracker.Get()))
                return ZKR_E_CANCELED;
            const SnapCacheGraphic* entry = page.Graphic(hit.second);
            // Asking the visitor before Load spares rejected entries the cost of being
            // deserialized.
            if (!entry || !visitor.Accepts(*entry))
                continue;
            ComPtr<IZKRGraphic> graphic = Load(*entry);
            if (!graphic)
                continue;
            const HRESULT hr = visitor.Visit(*entry, graphic.Get());
            if (hr != S_OK)
                return hr;
        }
        matched = true;
    }
    return matched ? S_OK : S_FALSE;
}

HRESULT ZKRSnapCache::Query(LONG key, const Trelmar::DRect* box, IZKRSnapSystem2D* snapSystem) {
    ZOLT_CHECK_POINTER(snapSystem);
    ZOLT_CHECK_POINTER(box);
    // A NaN xmin is answered like a missing box.
    if (std::isnan(box->xmin))
        return E_POINTER;
    NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    struct Snapper final : Visitor {
        IZKRSnapSystem2D* system;
        bool Accepts(const SnapCacheGraphic&) override { return true; }
        HRESULT Visit(const SnapCacheGraphic& entry, IZKRGraphic* graphic) override {
            // Walk stops at anything but S_OK, so other success codes are folded into S_OK and
            // only a failure ends the query.
            return FAILED(system->SnapGraphic(entry.Id1, entry.Id2, graphic, entry.TypeMask))
                       ? E_FAIL
                       : S_OK;
        }
    } snapper;
    snapper.system = snapSystem;
    try {
        return Walk(
            key, *box,
            [snapSystem] {
                ComPtr<ICancelTracker> tracker;
                snapSystem->get_CancelTracker(tracker.Put());
                return tracker;
            },
            snapper);
    } catch (...) {
        // Exceptions, such as a failed allocation of the hit list, become a result code here and
        // do not cross the interface.
        return E_FAIL;
    }
}

// Draws the stored graphics that meet the box, using the caller's symbols, on the given canvas.
HRESULT ZKRSnapCache::QueryEx(LONG key, const Trelmar::DRect* box, LONG typeMask,
                              IZKRCanvas* canvas, IZKRSymbol* pathSymbol, IZKRSymbol* pointSymbol) {
    ZOLT_CHECK_POINTER(canvas);
    ZOLT_CHECK_POINTER(box);
    if (std::isnan(box->xmin))
        return E_POINTER;
    NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    struct Drawer final : Visitor {
        IZKRCanvas* canvas;
        IZKRSymbol* pathSymbol;
        IZKRSymbol* pointSymbol;
        ULONG typeMask;
        bool Accepts(const SnapCacheGraphic& entry) override {
            return (typeMask & static_cast<ULONG>(entry.TypeMask)) != 0;
        }
        HRESULT Visit(const SnapCacheGraphic& entry, IZKRGraphic* graphic) override {
            ComPtr<IZKRGraphic> drawn;
            // Only bits set in both masks count: a request of 0x09 against an entry of 0x08 leaves
            // 0x08, so paths draw with op 0 alone and multipoints are skipped.
            if (SUCCEEDED(BuildSnapCacheSubstitute(graphic,
                                                   typeMask & static_cast<ULONG>(entry.TypeMask),
                                                   pathSymbol, pointSymbol, drawn.Put())) &&
                drawn)
                drawn->Draw(canvas);  // what one graphic could not draw is its own affair
            return S_OK;
        }
    } drawer;
    drawer.canvas = canvas;
    drawer.pathSymbol = pathSymbol;
    drawer.pointSymbol = pointSymbol;
    drawer.typeMask = static_cast<ULONG>(typeMask);
    try {
        return Walk(
            key, *box,
            [canvas] {
                ComPtr<ICancelTracker> tracker;
                // A canvas that offers no tracker source yields a null tracker, and the drawing
                // then runs to its end.
                if (ComPtr<IZKRCancelTrackerSource> source =
                        QueryAs<IZKRCancelTrackerSource>(canvas))
                    source->get_CancelTracker(tracker.Put());
                return tracker;
            },
            drawer);
    } catch (...) {
        return E_FAIL;
    }
}

// Stored for GetExtent only; the queries test the extent of each page instead.
HRESULT ZKRSnapCache::SetExtent(const Trelmar::DRect* extent) {
    ZOLT_CHECK_POINTER(extent);
    m_Extent = *extent;
    return S_OK;
}

HRESULT ZKRSnapCache::GetExtent(Trelmar::DRect* extent) {
    ZOLT_CHECK_POINTER(extent);
    *extent = m_Extent;
    return S_OK;
}

HRESULT ZKRSnapCache::put_CacheValue(double value) {
    m_CacheValue = value;
    return S_OK;
}

HRESULT ZKRSnapCache::get_CacheValue(double* value) {
    ZOLT_CHECK_POINTER(value);
    *value = m_CacheValue;
    return S_OK;
}

// Takes effect at the next Add: lowering the limit drops nothing by itself, and raising it does
// not enable a disabled cache.
HRESULT ZKRSnapCache::put_MaxCount(LONG count) {
    m_MaxCount = count;
    return S_OK;
}

HRESULT ZKRSnapCache::get_MaxCount(LONG* count) {
    ZOLT_CHECK_POINTER(count);
    *count = m_MaxCount;
    return S_OK;
}

HRESULT ZKRSnapCache::put_CacheFlag(SHORT value) {
    m_CacheFlag = value;
    return S_OK;
}

HRESULT ZKRSnapCache::get_CacheFlag(SHORT* value) {
    ZOLT_CHECK_POINTER(value);
    *value = m_CacheFlag;
    return S_OK;
}

// Leaves m_Disabled and the stored settings as they are.
void ZKRSnapCache::DropPages() {
    m_Pages.clear();
}

}  // namespace ZKR
