/*
 * Builds one page of snap data as two parallel lists: a finite bounding box for each accepted
 * graphic and, at the same index, its saved stream with ids and type mask. Add fills both lists in
 * step; TakeEntries moves them out together and leaves the collector ready for another page.
 */
#include "snapping/ZKRSnapCacheCollector.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "engine/persist/MemoryStream.h"
#include "ostrivel/IZKRGraphic.h"
#include "qoncore/Assert.h"

namespace ZKR {

namespace {

bool HasNaN(const Trelmar::DRect& r) {
    return std::isnan(r.xmin) || std::isnan(r.ymin) || std::isnan(r.xmax) || std::isnan(r.ymax);
}

// The tree orders boxes by their coordinates; infinities become the
// largest finite values so that every box stays comparable.
double Finite(double value) {
    // HUGE_VAL is positive infinity, so an xmin of minus infinity becomes -DBL_MAX in the second
    // test.
    if (value == HUGE_VAL)
        return DBL_MAX;
    if (value == -HUGE_VAL)
        return -DBL_MAX;
    return value;
}

// A saved copy of the graphic, rewound; null when it cannot be made.
ComPtr<IStream> SaveGraphic(IZKRGraphic* graphic) {
    ComPtr<IStream> stream;
    BOOL flag = 0;
    ULONG value = 0;
    if (FAILED(CreateTemporaryZKRStream(1024, 0x100000, 0x10000, stream.Put(), &flag, &value)) ||
        !stream)
        return nullptr;
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(graphic);
    // FALSE leaves the graphic's dirty state alone, because this is a side copy and not the save
    // of its document.
    if (!persist || FAILED(persist->Save(stream.Get(), FALSE)))
        return nullptr;
    if (FAILED(RewindSnapCacheStream(stream.Get())))
        return nullptr;
    return stream;
}

}  // namespace

HRESULT ZKRSnapCacheCollector::put_Key(LONG key) {
    m_Key = key;
    return S_OK;
}

HRESULT ZKRSnapCacheCollector::get_Key(LONG* key) {
    ZOLT_CHECK_POINTER(key);
    *key = m_Key;
    return S_OK;
}

HRESULT ZKRSnapCacheCollector::SetExtent(const Trelmar::DRect* extent) {
    ZOLT_CHECK_POINTER(extent);
    m_Extent = *extent;
    return S_OK;
}

HRESULT ZKRSnapCacheCollector::GetExtent(Trelmar::DRect* extent) {
    ZOLT_CHECK_POINTER(extent);
    *extent = m_Extent;
    return S_OK;
}

HRESULT ZKRSnapCacheCollector::Add(LONG id1, int64_t id2, IZKRGraphic* graphic, LONG typeMask) {
    ZOLT_CHECK_POINTER(graphic);
    // A negative limit means no limit. At 100000 entries the next call fails and also discards
    // those already gathered.
    if (m_MaxCount >= 0 && m_Boxes.size() >= static_cast<size_t>(m_MaxCount)) {
        Clear();
        return E_FAIL;
    }
    Trelmar::DRect bounds;
    if (FAILED(
            graphic->QueryBoundsEstimateEx(zoltZKRBoundEstimatePlainGeometry, nullptr, &bounds)) ||
        HasNaN(bounds))
        return S_FALSE;
    bounds = {Finite(bounds.xmin), Finite(bounds.ymin), Finite(bounds.xmax), Finite(bounds.ymax)};
    try {
        // The index is taken before the box goes in, so the first entry gets 0 and matches its
        // slot in m_Graphics.
        m_Boxes.push_back({bounds, static_cast<uint64_t>(m_Boxes.size())});
        ComPtr<IStream> stream = SaveGraphic(graphic);
        const bool saved = static_cast<bool>(stream);
        m_Graphics.push_back({std::move(stream), id1, id2, typeMask});
        // The entry keeps boxes and graphics paired, but a graphic that
        // could not be saved is never replayed: say so.
        return saved ? S_OK : S_FALSE;
    } catch (const std::bad_alloc&) {
        // The exception may come between the two push_backs, leaving a box without its graphic;
        // emptying both lists restores the pairing.
        Clear();
        return E_OUTOFMEMORY;
    }
}

HRESULT ZKRSnapCacheCollector::GetImplementation(void** object) {
    ZOLT_CHECK_POINTER(object);
    *object = this;
    return S_OK;
}

void ZKRSnapCacheCollector::TakeEntries(std::vector<SnapCacheBox>& boxes,
                                        std::vector<SnapCacheGraphic>& graphics) {
    boxes = std::move(m_Boxes);
    graphics = std::move(m_Graphics);
    // A moved-from vector is valid but not certain to be empty, so both are cleared explicitly.
    Clear();
}

void ZKRSnapCacheCollector::Clear() {
    m_Boxes.clear();
    m_Graphics.clear();
}

}  // namespace ZKR
