// The enumerator a host geometry hands out for its segments: a copy of
// them taken when it is made, handed out as new line and Bezier segments.
#pragma once

#include <vector>

#include "com/ComObject.h"
#include "host/HostCurveInterfaces.h"
#include "host/HostSegmentData.h"

namespace ZKR {

class HostSegmentEnum final : public ComObject<HostSegmentEnum, IHostSegmentEnum> {
public:
    // Hands out a new enumerator over the parts' segments through `out`.
    static HRESULT Create(std::vector<HostPartSegments> parts, IUnknown** out);

    // IHostSegmentEnum
    HRESULT Reset() override;
    HRESULT Next(IUnknown** segment, LONG* partIndex, LONG* segmentIndex) override;

private:
    std::vector<HostPartSegments> m_parts;
    size_t m_part = 0;
    size_t m_segment = 0;
};

// A new line or Bezier segment holding `data`.
HRESULT MakeHostSegment(const HostSegmentData& data, IUnknown** segment);

}  // namespace ZKR
