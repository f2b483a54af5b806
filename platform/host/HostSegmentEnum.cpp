/*
 * Walks a stored list of parts with a two-level cursor, a part and a segment within it, and builds
 * a fresh object for the segment under it. Creation moves the parts in and leaves the cursor at
 * the start, a reset puts it back there, and each successful step hands out one object and moves
 * on by one.
 */
#include "host/HostSegmentEnum.h"

#include "host/HostBezier.h"
#include "host/HostLine.h"

namespace ZKR {

HRESULT MakeHostSegment(const HostSegmentData& data, IUnknown** segment) {
    if (!segment)
        return E_POINTER;
    *segment = nullptr;
    if (data.curved) {
        ComPtr<HostBezier> made = HostBezier::Create();
        if (!made)
            return E_OUTOFMEMORY;
        made->PutData(data);
        // The query takes the caller's own reference; `made` drops its one on return.
        return made->QueryInterface(iid_of<IUnknown>(), reinterpret_cast<void**>(segment));
    }
    ComPtr<HostLine> made = HostLine::Create();
    if (!made)
        return E_OUTOFMEMORY;
    made->PutData(data);
    return made->QueryInterface(iid_of<IUnknown>(), reinterpret_cast<void**>(segment));
}

HRESULT HostSegmentEnum::Create(std::vector<HostPartSegments> parts, IUnknown** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    ComPtr<HostSegmentEnum> made = MakeComObject<HostSegmentEnum>();
    if (!made)
        return E_OUTOFMEMORY;
    made->m_parts = std::move(parts);
    return made->QueryInterface(iid_of<IUnknown>(), reinterpret_cast<void**>(out));
}

HRESULT HostSegmentEnum::Reset() {
    m_part = m_segment = 0;
    return S_OK;
}

HRESULT HostSegmentEnum::Next(IUnknown** segment, LONG* partIndex, LONG* segmentIndex) {
    if (!segment)
        return E_POINTER;
    *segment = nullptr;
    // Skips used-up and empty parts: parts of 2, 0 and 1 segments give the index pairs (0,0),
    // (0,1) and (2,0), then S_FALSE.
    while (m_part < m_parts.size() && m_segment >= m_parts[m_part].segments.size()) {
        ++m_part;
        m_segment = 0;
    }
    if (partIndex)
        *partIndex = -1;
    if (segmentIndex)
        *segmentIndex = -1;
    if (m_part >= m_parts.size())
        return S_FALSE;
    // On failure the cursor stays put and the indices keep their -1, so the next call tries the
    // same segment again.
    HRESULT hr = MakeHostSegment(m_parts[m_part].segments[m_segment], segment);
    if (FAILED(hr))
        return hr;
    if (partIndex)
        *partIndex = static_cast<LONG>(m_part);
    if (segmentIndex)
        *segmentIndex = static_cast<LONG>(m_segment);
    ++m_segment;
    return S_OK;
}

}  // namespace ZKR
