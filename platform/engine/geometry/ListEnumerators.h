// Enumerators over a list of geometries (IZKRGeometryEnumerator) and of
// paths (IZKRPathEnum); each holds references to its items.
#pragma once

#include <vector>

#include "com/ComObject.h"
#include "engine/geometry/Geometry.h"

namespace zolt::engine {

// The list is fixed at construction, and m_next is the index of the item to hand out next. One
// enumerator therefore serves one walk at a time.
template <class Itf, class Item>
class ListEnumerator : public ComObject<ListEnumerator<Itf, Item>, Itf> {
public:
    explicit ListEnumerator(std::vector<ComPtr<Item>> items) : m_items(std::move(items)) {}

    HRESULT Reset() override {
        m_next = 0;
        return S_OK;
    }
    HRESULT Next(Item** item, VARIANT_BOOL* fetched) override {
        if (!item)
            return E_POINTER;
        *item = nullptr;
        // Past the end the item stays null, and further calls give S_FALSE again until Reset.
        // S_FALSE is a success code, so a loop must test for S_OK or read fetched.
        if (m_next >= m_items.size()) {
            if (fetched)
                *fetched = VARIANT_FALSE;
            return S_FALSE;
        }
        m_items[m_next++].CopyTo(item);
        if (fetched)
            *fetched = VARIANT_TRUE;
        return S_OK;
    }

protected:
    std::vector<ComPtr<Item>> m_items;
    size_t m_next = 0;
};

class GeometryListEnumerator final : public ListEnumerator<IZKRGeometryEnumerator, IZKRGeometry> {
public:
    using ListEnumerator::ListEnumerator;
};

class PathListEnumerator final : public ListEnumerator<IZKRPathEnum, IZKRPath> {
public:
    using ListEnumerator::ListEnumerator;
    // Counts the whole list, wherever the walk stands: after two of three items it still gives 3.
    HRESULT Query5(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(m_items.size());
        return S_OK;
    }
};

}  // namespace zolt::engine
