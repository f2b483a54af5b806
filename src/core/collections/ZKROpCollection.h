// The one template behind every ordered collection of interface references:
// painting ops, simple painting ops, marker symbols, graphics and marker
// graphics. A new collection is an instance of it:
//
//   using Ops = ZKR::ZKROpCollection<IZKRPaintingOpCollection, IZKRPaintingOp,
//                                    IZKRPaintingOp, ZKR::ZKRTrue, ZKR::ZKRLongMax>;
//
// Arguments: the collection interface of the object's first table; the
// element interface under which elements are accepted, stored, loaded and
// handed out; the duplicating interface (the element interface or one of its
// bases) whose Duplicate makes deep copies; the policy tag; the count limit.
//
// The template supplies no IUnknown: the class that contains it does
// (ZKRPaintingOpCollection and its siblings, or a creatable collection).
//
// Every stored element carries the in-collection mark while it is stored
// (IZKRCollectionItemInternal); an element that is already marked is
// refused, so it belongs to at most one collection. Every way out of the
// list clears the mark, the destructor included, so an element that outlives
// its collection can join another.
//
// The op-collection block: i16 block version 1, i16 collection version 1,
// u32 slot count, then each slot through Qon::SaveObject (an empty slot as
// the null object).
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "com/ComPtr.h"
#include "engine/Results.h"
#include "engine/persist/BlockVersion.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/Collections.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace ZKR {

// The policy tag every collection of the system is instantiated with.
struct ZKRTrue {};

// At most 0x7FFFFFFF slots.
struct ZKRLongMax {
    static constexpr LONG value = 0x7FFFFFFF;
};

namespace detail {

// The typed getters of each collection interface. Each is the element getter
// under another name: it hands out the stored element-interface pointer.
template <class CollItf, class Impl>
class ZKRTypedCollection;

template <class Impl>
class ZKRTypedCollection<IZKRPaintingOpCollection, Impl> : public IZKRPaintingOpCollection {
public:
    HRESULT get_PaintingOp(LONG index, IZKRPaintingOp** ppiOp) override {
        return static_cast<Impl*>(this)->GetElementAs(index, ppiOp);
    }
};

template <class Impl>
class ZKRTypedCollection<IZKRSimplePaintingOpCollection, Impl>
    : public IZKRSimplePaintingOpCollection {
public:
    HRESULT get_PaintingOp(LONG index, IZKRPaintingOp** ppiOp) override {
        return static_cast<Impl*>(this)->GetElementAs(index, ppiOp);
    }
    HRESULT get_SimplePaintingOp(LONG index, IZKRSimplePaintingOp** ppiOp) override {
        return static_cast<Impl*>(this)->GetElementAs(index, ppiOp);
    }
};

template <class Impl>
class ZKRTypedCollection<IZKRSymbolCollection, Impl> : public IZKRSymbolCollection {
public:
    HRESULT get_Symbol(LONG index, IZKRSymbol** ppiSymbol) override {
        return static_cast<Impl*>(this)->GetElementAs(index, ppiSymbol);
    }
};

template <class Impl>
class ZKRTypedCollection<IZKRMarkerSymbolCollection, Impl> : public IZKRMarkerSymbolCollection {
public:
    HRESULT get_Symbol(LONG index, IZKRSymbol** ppiSymbol) override {
        return static_cast<Impl*>(this)->GetElementAs(index, ppiSymbol);
    }
    HRESULT get_MarkerSymbol(LONG index, IZKRBasicMarkerSymbol** ppiMarker) override {
        return static_cast<Impl*>(this)->GetElementAs(index, ppiMarker);
    }
};

template <class Impl>
class ZKRTypedCollection<IZKRGraphicCollection, Impl> : public IZKRGraphicCollection {
public:
    HRESULT get_Graphic(LONG index, IZKRGraphic** ppiGraphic) override {
        return static_cast<Impl*>(this)->GetElementAs(index, ppiGraphic);
    }
};

template <class Impl>
class ZKRTypedCollection<IZKRMarkerGraphicsCollection, Impl> : public IZKRMarkerGraphicsCollection {
public:
    HRESULT get_MarkerGraphics(LONG index, IZKRMarkerGraphics** ppiGraphics) override {
        return static_cast<Impl*>(this)->GetElementAs(index, ppiGraphics);
    }
};

// Runs a body that may allocate; collections turn every exception into
// E_OUTOFMEMORY.
template <class Body>
HRESULT CollectionGuarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

inline void MarkInCollection(IUnknown* element, bool in) {
    if (element == nullptr)
        return;
    const ComPtr<IZKRCollectionItemInternal> item = QueryAs<IZKRCollectionItemInternal>(element);
    if (item)
        item->put_IsInCollection(in ? VARIANT_TRUE : VARIANT_FALSE);
}

}  // namespace detail

template <class CollItf, class ElemItf, class DupItf, class Policy = ZKRTrue,
          class Limit = ZKRLongMax>
class ZKROpCollection
    : public detail::ZKRTypedCollection<CollItf,
                                        ZKROpCollection<CollItf, ElemItf, DupItf, Policy, Limit>>,
      public ZKRFTMarshaller {
    template <class, class>
    friend class detail::ZKRTypedCollection;

public:
    using ZoltInterfaces = TypeList<CollItf, IMarshal>;
    static constexpr LONG c_MaxCount = Limit::value;
    // A stored count is not trusted with an allocation of its own: loading
    // reserves at most this many slots and grows as elements arrive.
    static constexpr uint32_t c_LoadReserveCap = 256;

    ZKROpCollection() = default;
    ~ZKROpCollection() override { ReleaseAll(); }

    // --- IZKRCollection ---

    HRESULT get_Count(LONG* pCount) override {
        ZOLT_CHECK_POINTER(pCount);
        *pCount = Count();
        return S_OK;
    }

    HRESULT get_IsEmpty(VARIANT_BOOL* pbYesNo) override {
        if (pbYesNo == nullptr)
            ZOLT_REPORT("pbYesNo");
        const bool empty =
            std::none_of(m_elements.begin(), m_elements.end(),
                         [](const ComPtr<ElemItf>& element) { return element != nullptr; });
        if (pbYesNo != nullptr)
            *pbYesNo = empty ? VARIANT_TRUE : VARIANT_FALSE;
        return empty ? S_OK : S_FALSE;
    }

    HRESULT get_ElementInternal(LONG index, IUnknown** ppiElement) override {
        return GetElementAs(index, ppiElement);
    }

    HRESULT IndexOf(IUnknown* element, LONG* index) override {
        ZOLT_CHECK_POINTER(index);
        *index = -1;
        const ComPtr<IUnknown> identity = QueryAs<IUnknown>(element);
        for (LONG i = 0; i < Count(); ++i) {
            const ComPtr<IUnknown> slot = QueryAs<IUnknown>(m_elements[i].Get());
            if (slot == identity) {
                *index = i;
                break;
            }
        }
        return S_OK;
    }

    HRESULT RemoveAll() override {
        if (m_elements.empty())
            return S_OK;
        ReleaseAll();
        m_bModified = true;
        return S_OK;
    }

    HRESULT Erase(LONG index) override {
        ZOLT_CHECK(index >= 0 && index < Count(), ZKR_E_OUTOFRANGE);
        ComPtr<ElemItf> removed = std::move(m_elements[index]);
        m_elements.erase(m_elements.begin() + index);
        m_bModified = true;
        detail::MarkInCollection(removed.Get(), false);
        return S_OK;
    }

    HRESULT IsElementAccepted(IUnknown* element, VARIANT_BOOL* pbYesNo) override {
        ZOLT_CHECK_POINTER(pbYesNo);
        const bool accepted = element == nullptr || (QueryAs<ElemItf>(element) &&
                                                     QueryAs<IZKRCollectionItemInternal>(element));
        *pbYesNo = accepted ? VARIANT_TRUE : VARIANT_FALSE;
        return accepted ? S_OK : S_FALSE;
    }

    HRESULT Insert(IUnknown* element, LONG index) override {
        const LONG count = Count();
        ZOLT_CHECK(index >= 0 && index <= count && count < c_MaxCount, ZKR_E_OUTOFRANGE);
        return InsertAt(element, index);
    }

    HRESULT InsertCollectionCopy(IZKRCollection* piCol, LONG BeforeIndex,
                                 LONG* pTheNumberOfInsertedElements) override {
        if (piCol == nullptr)
            ZOLT_REPORT("piCol");
        ZOLT_CHECK_POINTER(pTheNumberOfInsertedElements);
        *pTheNumberOfInsertedElements = 0;
        if (piCol == nullptr)
            return E_POINTER;
        ZOLT_CHECK(BeforeIndex >= 0 && BeforeIndex <= Count(), ZKR_E_OUTOFRANGE);
        return detail::CollectionGuarded(
            [&] { return InsertCopies(piCol, BeforeIndex, pTheNumberOfInsertedElements); });
    }

    HRESULT Add(IUnknown* element) override {
        if (Count() >= c_MaxCount)
            return ZKR_E_OUTOFRANGE;
        return InsertAt(element, Count());
    }

    HRESULT Compact() override {
        const auto end =
            std::remove_if(m_elements.begin(), m_elements.end(),
                           [](const ComPtr<ElemItf>& element) { return element == nullptr; });
        if (end == m_elements.end())
            return S_FALSE;
        m_elements.erase(end, m_elements.end());
        m_bModified = true;
        return S_OK;
    }

    HRESULT Move(LONG from, LONG to) override {
        const LONG count = Count();
        ZOLT_CHECK(from >= 0 && from < count && to >= 0 && to < count, ZKR_E_OUTOFRANGE);
        const auto first = m_elements.begin();
        if (from < to)
            std::rotate(first + from, first + from + 1, first + to + 1);
        else if (from > to)
            std::rotate(first + to, first + from, first + from + 1);
        m_bModified = true;
        return S_OK;
    }

    // --- operations of the containing classes ---

    // Reads the inner part of the op-collection block (from the collection
    // version on). Empties the collection first, so a failed load leaves at
    // most the elements read so far.
    HRESULT LoadImpl(IStream* stream) {
        ZOLT_CHECK_POINTER(stream);
        RemoveAll();
        SHORT version = 0;
        HRESULT hr = ZKR::ReadBlockVersion(stream, 1, &version);
        if (FAILED(hr))
            return hr;
        uint32_t count = 0;
        hr = Qon::QonStreamReadExact(stream, &count);
        if (FAILED(hr))
            return hr;
        if (count > static_cast<uint32_t>(c_MaxCount))
            return ZKR_E_OUTOFRANGE;
        return detail::CollectionGuarded([&] { return LoadElements(stream, count); });
    }

    // Writes the inner part of the op-collection block (from the collection
    // version on), the counterpart of LoadImpl; `clearDirty` goes to every
    // element's save.
    HRESULT SaveImpl(IStream* stream, BOOL clearDirty) {
        ZOLT_CHECK_POINTER(stream);
        HRESULT hr = Qon::QonStreamWrite(stream, static_cast<SHORT>(1));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, static_cast<uint32_t>(m_elements.size()));
        for (size_t i = 0; SUCCEEDED(hr) && i < m_elements.size(); ++i)
            hr = Qon::SaveObject(stream, m_elements[i].Get(), clearDirty);
        return hr;
    }

    // Writes the whole op-collection block.
    HRESULT SaveBlock(IStream* stream, BOOL clearDirty) {
        ZOLT_CHECK_POINTER(stream);
        const HRESULT hr = Qon::QonStreamWrite(stream, static_cast<SHORT>(1));
        return SUCCEEDED(hr) ? SaveImpl(stream, clearDirty) : hr;
    }

    // Reads the whole op-collection block: the block version (a newer one is
    // refused before anything changes), then LoadImpl.
    HRESULT LoadBlock(IStream* stream) {
        ZOLT_CHECK_POINTER(stream);
        SHORT version = 0;
        const HRESULT hr = ZKR::ReadBlockVersion(stream, 1, &version);
        if (FAILED(hr))
            return hr;
        return LoadImpl(stream);
    }

    // Replaces the target's slots by deep copies of this collection's. On a
    // failure the target is left empty and the failure returned.
    HRESULT CopyTo(ZKROpCollection* target) {
        ZOLT_CHECK_POINTER(target);
        // Emptying the target first would lose the source.
        if (target == this)
            return S_OK;
        target->RemoveAll();
        const HRESULT hr = detail::CollectionGuarded([&] { return CopySlotsTo(target); });
        if (FAILED(hr)) {
            target->ReleaseAll();
            target->m_bModified = true;
        }
        return hr;
    }

    // S_OK when some element answers IPersistStream and is dirty, else
    // S_FALSE. The collection's own modified flag takes no part.
    HRESULT IsDirty() {
        for (const ComPtr<ElemItf>& element : m_elements) {
            const ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(element.Get());
            if (persist && persist->IsDirty() == S_OK)
                return S_OK;
        }
        return S_FALSE;
    }

    // Set by construction and by every change of the list; the template
    // itself never reads or clears it.
    bool Modified() const { return m_bModified; }
    void SetModified(bool modified) { m_bModified = modified; }

    LONG Count() const { return static_cast<LONG>(m_elements.size()); }
    // The stored element at an index, without a reference; null for an empty
    // slot or an index outside the list.
    ElemItf* At(LONG index) const {
        return index >= 0 && index < Count() ? m_elements[index].Get() : nullptr;
    }

protected:
    // The element getter behind get_ElementInternal and the typed getters.
    template <class T>
    HRESULT GetElementAs(LONG index, T** ppiElement) {
        if (ppiElement == nullptr) {
            ZOLT_REPORT("ppiElement");
            return E_POINTER;
        }
        if (index < 0 || index >= Count()) {
            *ppiElement = nullptr;
            ZOLT_REPORT("index >= 0 && index < count");
            return ZKR_E_OUTOFRANGE;
        }
        ElemItf* element = m_elements[index].Get();
        *ppiElement = element;
        if (element != nullptr)
            element->AddRef();
        return S_OK;
    }

private:
    // Unmarks and releases every element; the list is taken out first so that
    // an element's release cannot reach a half-emptied list.
    void ReleaseAll() noexcept {
        std::vector<ComPtr<ElemItf>> taken;
        taken.swap(m_elements);
        for (ComPtr<ElemItf>& element : taken) {
            detail::MarkInCollection(element.Get(), false);
            element.Reset();
        }
    }

    // Stores an element (or an empty slot for null) at an index already checked.
    HRESULT InsertAt(IUnknown* element, LONG index) {
        if (element == nullptr) {
            const HRESULT hr = detail::CollectionGuarded([&] {
                m_elements.insert(m_elements.begin() + index, ComPtr<ElemItf>());
                return S_OK;
            });
            if (SUCCEEDED(hr))
                m_bModified = true;
            return hr;
        }
        ComPtr<ElemItf> typed = QueryAs<ElemItf>(element);
        const ComPtr<IZKRCollectionItemInternal> item =
            QueryAs<IZKRCollectionItemInternal>(element);
        if (!typed || !item)
            return ZKR_E_MISSINGINTERFACE;
        VARIANT_BOOL inCollection = VARIANT_FALSE;
        item->get_IsInCollection(&inCollection);
        ZOLT_CHECK(inCollection == VARIANT_FALSE, ZKR_E_ALREADYINCOLLECTION);
        const HRESULT hr = detail::CollectionGuarded([&] {
            m_elements.insert(m_elements.begin() + index, std::move(typed));
            return S_OK;
        });
        if (FAILED(hr))
            return hr;
        item->put_IsInCollection(VARIANT_TRUE);
        m_bModified = true;
        return S_OK;
    }

    // InsertCollectionCopy after its argument checks. The source's slots are
    // taken in one pass before anything is inserted, so a collection copied
    // into itself copies what it held when the call began.
    HRESULT InsertCopies(IZKRCollection* source, LONG BeforeIndex, LONG* inserted) {
        LONG n = 0;
        source->get_Count(&n);
        if (n <= 0)
            return S_OK;
        if (static_cast<int64_t>(n) + Count() > c_MaxCount)
            return ZKR_E_OUTOFRANGE;

        // The slots that will be inserted: empty slots (null) and the
        // acceptable elements, in source order; other elements are skipped.
        std::vector<ComPtr<ElemItf>> slots;
        for (LONG i = 0; i < n; ++i) {
            ComPtr<IUnknown> element;
            if (FAILED(source->get_ElementInternal(i, element.Put())))
                continue;
            if (!element) {
                slots.emplace_back();
                continue;
            }
            ComPtr<ElemItf> typed = QueryAs<ElemItf>(element.Get());
            if (typed && QueryAs<IZKRCollectionItemInternal>(element.Get()))
                slots.push_back(std::move(typed));
        }
        const LONG k = static_cast<LONG>(slots.size());
        if (k == 0)
            return S_OK;

        m_elements.insert(m_elements.begin() + BeforeIndex, slots.size(), ComPtr<ElemItf>());
        m_bModified = true;

        for (LONG j = 0; j < k; ++j) {
            if (!slots[j])
                continue;
            ComPtr<ElemItf> copy;
            HRESULT hr = Duplicate(slots[j].Get(), &copy);
            if (FAILED(hr))
                return hr;
            const LONG at = BeforeIndex + j;
            if (at >= Count() || m_elements[at]) {
                ZOLT_REPORT("!m_Layers[BeforeIndex + j]");
                return E_UNEXPECTED;
            }
            detail::MarkInCollection(copy.Get(), true);
            m_elements[at] = std::move(copy);
        }
        *inserted = k;
        return S_OK;
    }

    // A deep copy of an element, asked for the element interface. A copy that
    // does not answer it is reported.
    static HRESULT Duplicate(ElemItf* element, ComPtr<ElemItf>* copy) {
        ComPtr<DupItf> duplicate;
        HRESULT hr = static_cast<DupItf*>(element)->Duplicate(duplicate.Put());
        if (FAILED(hr))
            return hr;
        hr = duplicate.As(copy);
        if (FAILED(hr) || !*copy) {
            ZOLT_REPORT("(((HRESULT)(hr)) >= 0)");
            return FAILED(hr) ? hr : E_NOINTERFACE;
        }
        return S_OK;
    }

    HRESULT CopySlotsTo(ZKROpCollection* target) {
        target->m_elements.resize(m_elements.size());
        for (size_t i = 0; i < m_elements.size() && i < target->m_elements.size(); ++i) {
            ElemItf* element = m_elements[i].Get();
            if (element == nullptr)
                continue;
            ComPtr<ElemItf> copy;
            const HRESULT hr = Duplicate(element, &copy);
            if (FAILED(hr))
                return hr;
            detail::MarkInCollection(copy.Get(), true);
            target->m_elements[i] = std::move(copy);
        }
        target->m_bModified = true;
        return S_OK;
    }

    HRESULT LoadElements(IStream* stream, uint32_t count) {
        m_elements.reserve(std::min(count, c_LoadReserveCap));
        for (uint32_t i = 0; i < count; ++i) {
            ComPtr<IUnknown> object;
            HRESULT hr = Qon::LoadObject(stream, iid_of<IUnknown>(), object.PutVoid());
            if (FAILED(hr))
                return hr;
            if (!object) {
                m_elements.emplace_back();
                continue;
            }
            ComPtr<ElemItf> typed = QueryAs<ElemItf>(object.Get());
            const ComPtr<IZKRCollectionItemInternal> item =
                QueryAs<IZKRCollectionItemInternal>(object.Get());
            if (!typed || !item)
                return ZKR_E_MISSINGINTERFACE;
            VARIANT_BOOL inCollection = VARIANT_FALSE;
            item->get_IsInCollection(&inCollection);
            ZOLT_CHECK(inCollection == VARIANT_FALSE, ZKR_E_ALREADYINCOLLECTION);
            m_elements.push_back(std::move(typed));
            item->put_IsInCollection(VARIANT_TRUE);
        }
        return S_OK;
    }

    bool m_bModified = true;
    std::vector<ComPtr<ElemItf>> m_elements;
};

}  // namespace ZKR
