// Ordered lists of elements that answer the collection interfaces the
// visitors read (count and typed element getters); empty slots are kept.
#pragma once

#include <vector>

#include "ostrivel/Collections.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "ostrivel/IZKRSimplePaintingOp.h"
#include "support/visitors/TestObject.h"

namespace zolt::test {

// Keeps elements in a vector in the order they were added and serves them through a collection
// interface as a count and indexed getters. Tests fill it with Append or Add; get_ElementInternal
// and the typed getters of the derived classes all go through Element, which checks the index and
// asks the stored object for the interface wanted. An empty slot counts towards the size. Derived
// names the concrete class, which TestObject needs for its casts and for deletion.
template <class Derived, class CollItf, class ElemItf>
class TestCollection : public TestObject<Derived, CollItf> {
public:
    // Null appends an empty slot.
    void Append(ElemItf* element) { m_elements.emplace_back(element); }
    const std::vector<ComPtr<ElemItf>>& Elements() const { return m_elements; }

    HRESULT get_Count(LONG* pCount) override {
        *pCount = LONG(m_elements.size());
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(get_IsEmpty, VARIANT_BOOL*)
    HRESULT get_ElementInternal(LONG index, IUnknown** ppiElement) override {
        return Element(index, ppiElement);
    }
    ZOLT_TEST_NOTIMPL(IndexOf, IUnknown*, LONG*)
    ZOLT_TEST_NOTIMPL(RemoveAll)
    ZOLT_TEST_NOTIMPL(Erase, LONG)
    ZOLT_TEST_NOTIMPL(IsElementAccepted, IUnknown*, VARIANT_BOOL*)
    ZOLT_TEST_NOTIMPL(Insert, IUnknown*, LONG)
    ZOLT_TEST_NOTIMPL(InsertCollectionCopy, IZKRCollection*, LONG, LONG*)
    HRESULT Add(IUnknown* element) override {
        Append(QueryAs<ElemItf>(element).Get());
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(Compact)
    ZOLT_TEST_NOTIMPL(Move, LONG, LONG)

protected:
    template <class T>
    HRESULT Element(LONG index, T** out) {
        *out = nullptr;
        // Valid indexes run from 0 to the count minus one: with 3 elements, 2 is the last, and 3
        // or -1 fails with the out pointer already null.
        if (index < 0 || size_t(index) >= m_elements.size())
            return E_INVALIDARG;
        // An empty slot is a valid index, so it succeeds with a null pointer; callers have to test
        // the pointer as well as the code.
        if (!m_elements[size_t(index)])
            return S_OK;
        return m_elements[size_t(index)]->QueryInterface(iid_of<T>(),
                                                         reinterpret_cast<void**>(out));
    }

private:
    std::vector<ComPtr<ElemItf>> m_elements;
};

class TestMarkerCollection : public TestCollection<TestMarkerCollection, IZKRMarkerSymbolCollection,
                                                   IZKRBasicMarkerSymbol> {
public:
    HRESULT get_Symbol(LONG index, IZKRSymbol** ppiSymbol) override {
        return Element(index, ppiSymbol);
    }
    HRESULT get_MarkerSymbol(LONG index, IZKRBasicMarkerSymbol** ppiMarker) override {
        return Element(index, ppiMarker);
    }
};

class TestStrokeCollection
    : public TestCollection<TestStrokeCollection, IZKRSimplePaintingOpCollection,
                            IZKRSimplePaintingOp> {
public:
    HRESULT get_PaintingOp(LONG index, IZKRPaintingOp** ppiOp) override {
        return Element(index, ppiOp);
    }
    HRESULT get_SimplePaintingOp(LONG index, IZKRSimplePaintingOp** ppiOp) override {
        return Element(index, ppiOp);
    }
};

}  // namespace zolt::test
