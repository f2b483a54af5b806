/*
 * Holds a list of geometries and answers for them as one: bounds, part count, part lookup, curve
 * flag, segment walk and hit test. Elements may be bags themselves, so these calls can recurse,
 * and a depth counter shared by all bags on a thread cuts that off. The segment walk and the hit
 * test first gather the parts of all elements into one list and then work on that list.
 */
#include "host/HostGeometryCollection.h"

#include "host/HostHitTest.h"
#include "host/HostPositions.h"
#include "host/HostSegmentEnum.h"

namespace ZKR {

namespace {
// The 64th nested level still works; the 65th guard tests false.
constexpr int c_MaxNesting = 64;

// Bags that hold each other would recurse for ever; deep nesting gives up.
class Nesting {
public:
    // Counts up even when the limit is passed, so the destructor can count down unconditionally
    // and the depth balances on every return path.
    Nesting() { ++Depth(); }
    ~Nesting() { --Depth(); }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    explicit operator bool() const { return Depth() <= c_MaxNesting; }

private:
    static int& Depth() {
        // One counter per thread, so calls running on other threads do not add to this one's
        // depth.
        static thread_local int depth = 0;
        return depth;
    }
};
}  // namespace

ComPtr<HostGeometryCollection> HostGeometryCollection::Create() {
    return MakeComObject<HostGeometryCollection>();
}

Trelmar::DRect HostGeometryCollection::Bounds() const {
    Trelmar::DRect bounds;
    // Must be a named local: it has to live until the function returns to cover the calls into the
    // elements.
    Nesting nesting;
    // There is no error code to return here, so a bag nested too deep reports an empty rectangle.
    if (!nesting)
        return bounds;
    // An element that fails to give an envelope, or gives an empty one, is skipped and the others
    // still count.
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
    // Only appending is offered, so both positions must be missing.
    if (!IsMissingPosition(before) || !IsMissingPosition(after))
        return E_INVALIDARG;
    // A bag inside itself would never end a walk over its elements.
    if (IsSameObject(geometry, static_cast<IGeometry*>(this)))
        return E_INVALIDARG;
    try {
        // If growing the list throws, the elements already held stay as they were.
        m_elements.emplace_back(geometry);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT HostGeometryCollection::get_PartCount(LONG* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    Nesting nesting;
    if (!nesting)
        return E_FAIL;
    LONG total = 0;
    // Elements that offer no parts or fail to count them add nothing. get_Part skips the same
    // ones, which keeps its indices in step with this total.
    for (const ComPtr<IGeometry>& element : m_elements) {
        ComPtr<IHostGeometryParts> parts = QueryAs<IHostGeometryParts>(element.Get());
        LONG n = 0;
        if (parts && SUCCEEDED(parts->get_PartCount(&n)) && n > 0)
            total += n;
    }
    *count = total;
    return S_OK;
}

HRESULT HostGeometryCollection::get_Part(LONG index, IGeometry** part) {
    if (!part)
        return E_POINTER;
    *part = nullptr;
    Nesting nesting;
    if (!nesting)
        return E_FAIL;
    if (index < 0)
        return E_INVALIDARG;
    for (const ComPtr<IGeometry>& element : m_elements) {
        ComPtr<IHostGeometryParts> parts = QueryAs<IHostGeometryParts>(element.Get());
        LONG n = 0;
        if (!parts || FAILED(parts->get_PartCount(&n)) || n <= 0)
            continue;
        // `index` is relative to the current element. With elements of 3 and 2 parts, index 4
        // passes the first, becomes 1, and selects the second part of the second element.
        if (index < n)
            return parts->get_Part(index, part);
        index -= n;
    }
    // Reached when the index is at or beyond the total number of parts.
    return E_INVALIDARG;
}

// Unlike get_PartCount, stops at the first element that fails. `parts` may then be partly filled,
// so callers drop it on failure.
HRESULT HostGeometryCollection::Gather(std::vector<HostPartSegments>& parts) const {
    Nesting nesting;
    if (!nesting)
        return E_FAIL;
    for (const ComPtr<IGeometry>& element : m_elements) {
        HRESULT hr = AppendHostParts(element.Get(), parts);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT HostGeometryCollection::Query19(IUnknown** segments) {
    if (!segments)
        return E_POINTER;
    *segments = nullptr;
    try {
        std::vector<HostPartSegments> parts;
        HRESULT hr = Gather(parts);
        if (FAILED(hr))
            return hr;
        // The enumerator is given the gathered list, not the bag.
        return HostSegmentEnum::Create(std::move(parts), segments);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT HostGeometryCollection::get_Flag21(VARIANT_BOOL* curved) {
    if (!curved)
        return E_POINTER;
    *curved = VARIANT_FALSE;
    Nesting nesting;
    if (!nesting)
        return E_FAIL;
    for (const ComPtr<IGeometry>& element : m_elements) {
        ComPtr<IHostGeometryParts> parts = QueryAs<IHostGeometryParts>(element.Get());
        VARIANT_BOOL member = VARIANT_FALSE;
        // Elements without parts, or whose query fails, count as not curved; one curved element is
        // enough to set the flag.
        if (parts && SUCCEEDED(parts->get_Flag21(&member)) && member)
            *curved = VARIANT_TRUE;
    }
    return S_OK;
}

HRESULT HostGeometryCollection::HitTest(IHostPoint* query, double radius, LONG partCode,
                                        IHostPoint* hitPoint, double* distance, LONG* partIndex,
                                        LONG* segmentIndex, VARIANT_BOOL* rightSide,
                                        VARIANT_BOOL* hit) {
    // Cleared first, so it reads false even when gathering the parts fails.
    if (hit)
        *hit = VARIANT_FALSE;
    try {
        std::vector<HostPartSegments> parts;
        HRESULT hr = Gather(parts);
        if (FAILED(hr))
            return hr;
        // Part indices refer to the gathered list, which runs across all elements in order.
        return HostHitTestParts(parts, query, radius, partCode, hitPoint, distance, partIndex,
                                segmentIndex, rightSide, hit);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace ZKR
