#include "host/HostGeometryCollection.h"

#include "host/HostPositions.h"

namespace ZKR {

namespace {
constexpr int c_MaxNesting = 64;
}  // namespace

ComPtr<HostGeometryCollection> HostGeometryCollection::Create() {
    return MakeComObject<HostGeometryCollection>();
}

Trelmar::DRect HostGeometryCollection::Bounds() const {
    Trelmar::DRect bounds;
    // Bags that hold each other would recurse for ever; deep nesting gives up.
    static thread_local int depth = 0;
    if (depth >= c_MaxNesting)
        return bounds;
    ++depth;
    struct Leave {
        ~Leave() { --depth; }
    } leave;
    for (const ComPtr<IGeometry>& element : m_elements) {
        ComPtr<IHostEnvelope> envelope;
        if (FAILED(element->get_Envelope(envelope.Put())) || !envelope)
            continue;
        VARIANT_BOOL empty = VARIANT_TRUE;
        if (FAILED(envelope->get_IsEmpty(&empty)) || empty)
            continue;
        Trelmar::DRect r;
        if (SUCCEEDED(envelope->QueryCoords(&r.xmin, &r.ymin, &r.xmax, &r.ymax)))
            bounds.Union(r);
    }
    return bounds;
}

HRESULT HostGeometryCollection::Call8() {
    m_elements.clear();
    return S_OK;
}

HRESULT HostGeometryCollection::get_GeometryCount(LONG* count) {
    if (!count)
        return E_POINTER;
    *count = static_cast<LONG>(m_elements.size());
    return S_OK;
}

HRESULT HostGeometryCollection::get_Geometry(LONG index, IGeometry** geometry) {
    if (!geometry)
        return E_POINTER;
    *geometry = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_elements.size())
        return E_INVALIDARG;
    return m_elements[index].CopyTo(geometry);
}

HRESULT HostGeometryCollection::AddGeometry(IGeometry* geometry, const VARIANT* before,
                                            const VARIANT* after) {
    if (!geometry)
        return E_POINTER;
    if (!IsMissingPosition(before) || !IsMissingPosition(after))
        return E_INVALIDARG;
    // A bag inside itself would never end a walk over its elements.
    if (IsSameObject(geometry, static_cast<IGeometry*>(this)))
        return E_INVALIDARG;
    try {
        m_elements.emplace_back(geometry);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace ZKR
