// What the host offers on curves: walking the segments of a geometry,
// the nearest point of a segment, hit tests by part and the construction
// of tangent points. Slot numbers as in host/HostGeometry.h.
#pragma once

#include "host/HostGeometryParts.h"

// The segments of a geometry, part after part. Each segment is a new
// object answering IHostSegment, IHostTransform and IHostCurve.
struct IHostSegmentEnum : IUnknown {
    virtual HRESULT Reset() = 0;  // 3
    // S_OK with the next segment and where it stands, S_FALSE (and nulls)
    // after the last. Either index may be null.
    virtual HRESULT Next(IUnknown** segment, LONG* partIndex, LONG* segmentIndex) = 0;  // 4
};
ZOLT_DECLARE_IID(IHostSegmentEnum, "3E6B1C52-8F0A-4D7B-9C2E-5A41D07F6B93");

// A segment as a curve.
struct IHostCurve : IUnknown {
    // Writes into `result` the segment's point nearest to `point` (ties to
    // the earliest), with the segment's z-awareness and z there. `option`
    // is kept for the host's extension modes; only 0 is offered.
    virtual HRESULT Query3(IHostPoint* point, LONG option, IHostPoint* result) = 0;  // 3
};
ZOLT_DECLARE_IID(IHostCurve, "04579E3D-3417-4FDD-B4C8-288675C06169");

// Which places of a geometry a hit test looks at (they may be or-ed).
enum zoltHitPart : LONG {
    zoltHitVertex = 1,     // every segment end point
    zoltHitBoundary = 4,   // the nearest point on any segment
    zoltHitMidpoint = 8,   // each segment's middle by length along it
    zoltHitEndpoint = 16,  // each part's first and last point (a ring's start)
};

struct IHostHitTest : IUnknown {
    // The nearest hit within `radius` (ties to the first in order): S_OK
    // with the hit in `hitPoint` (coordinates, z-awareness, z), its distance
    // and where it is; S_FALSE when nothing is that near. The three outs
    // after `distance`, and `distance` itself, may be null.
    virtual HRESULT HitTest(IHostPoint* query, double radius, LONG partCode, IHostPoint* hitPoint,
                            double* distance, LONG* partIndex, LONG* segmentIndex,
                            VARIANT_BOOL* rightSide, VARIANT_BOOL* hit) = 0;  // 3
};
ZOLT_DECLARE_IID(IHostHitTest, "EE6FCDAF-E908-4C0B-AE37-AA605E226852");

// Constructions whose results are appended to the multipoint that offers
// them.
struct IHostCurveOps : IUnknown {
    // Appends the points where lines from `from` touch the segment: none
    // for a straight one.
    virtual HRESULT Call3(IHostSegment* segment, IHostPoint* from) = 0;  // 3
};
ZOLT_DECLARE_IID(IHostCurveOps, "975D5529-0333-483C-B58E-6734BD1F7F3E");
