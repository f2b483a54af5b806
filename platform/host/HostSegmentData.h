// One segment of a host path or ring as plain data, and the measurements
// the hit test, nearest point and tangent construction make on it. The
// Bezier arithmetic shared with the engine lives in engine/geometry.
#pragma once

#include <vector>

#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"

namespace ZKR {

struct HostSegmentData {
    Trelmar::DPoint from;
    Trelmar::DPoint c1;  // control points: used when `curved`
    Trelmar::DPoint c2;
    Trelmar::DPoint to;
    double fromZ = 0.0;
    double toZ = 0.0;
    bool curved = false;

    Trelmar::DPoint PointAt(double t) const;
    double ZAt(double t) const { return fromZ + (toZ - fromZ) * t; }
    // Extends `bounds` by the exact extent.
    void ExtendBounds(Trelmar::DRect& bounds) const;
    // The parameter of the point nearest to `p` (the earliest of equals).
    double NearestT(const Trelmar::DPoint& p) const;
    // The parameter halfway along the segment's length.
    double MidT() const;
    // Every parameter in [0, 1] where the line from `p` touches the curve,
    // ascending; none for a straight segment.
    std::vector<double> TangentTs(const Trelmar::DPoint& p) const;
};

// The segments of one part, in order; a ring's closing segment is among
// them.
struct HostPartSegments {
    std::vector<HostSegmentData> segments;
    bool ring = false;
};

}  // namespace ZKR
