// A list of points in map units beside the same points under the last
// transformation applied to them (the snap system's tangent and grid data).
#pragma once

#include "com/Unknown.h"
#include "trelmar/DPoint.h"
#include "trelmar/Transformation2D.h"

struct IZKRSnapTangentData : IUnknown {
    virtual HRESULT AddPoint(const Trelmar::DPoint* point) = 0;                   // 3
    virtual HRESULT GetPoint(LONG index, Trelmar::DPoint* point) = 0;             // 4
    virtual HRESULT GetTransformedPoint(LONG index, Trelmar::DPoint* point) = 0;  // 5
    // The number of points (not of transformed points).
    virtual HRESULT get_Count(LONG* count) = 0;  // 6
    // Rebuilds the transformed points from the points.
    virtual HRESULT Transform(const Trelmar::Transformation2D* matrix) = 0;  // 7
    virtual HRESULT Clear() = 0;                                             // 8
};
ZOLT_DECLARE_IID(IZKRSnapTangentData, "FB697411-8528-4F9D-803E-F1A11D2B0564");
