// Points in map units beside the same points under the last transformation
// applied to them: the snap system's tangent data (the points tangents are
// constructed from) and its grid data (grid points). The host fills them;
// the snap run transforms them into page units.
#pragma once

#include <vector>

#include "base/Implements.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSnapTangentData.h"

namespace ZKR {

// A null pointer is answered E_POINTER and an index outside the array read
// ZKR_E_OUTOFRANGE, unreported and with nothing written.
class ZKRSnapTangentData
    : public zolt::Implements<ZKRSnapTangentData, ZKRFTMarshaller, IZKRSnapTangentData> {
public:
    ZOLT_CLASS_IDENTITY(ZKRSnapTangentData)

    explicit ZKRSnapTangentData(IUnknown* outer = nullptr) : Implements(outer) {}

    // IZKRSnapTangentData
    HRESULT AddPoint(const Trelmar::DPoint* point) override;
    HRESULT GetPoint(LONG index, Trelmar::DPoint* point) override;
    // A point added after the last Transform has no transformed entry.
    HRESULT GetTransformedPoint(LONG index, Trelmar::DPoint* point) override;
    HRESULT get_Count(LONG* count) override;
    // When the array cannot grow part way: E_OUTOFMEMORY, with the points
    // done so far.
    HRESULT Transform(const Trelmar::Transformation2D* matrix) override;
    HRESULT Clear() override;

private:
    std::vector<Trelmar::DPoint> m_points;
    std::vector<Trelmar::DPoint> m_transformedPoints;
};

}  // namespace ZKR
