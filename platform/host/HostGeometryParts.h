// Segments, parts and bags of the host geometry model: the end points of a
// segment, the parts of a polyline or polygon as segments, and the marker
// interfaces that tell a bag (and a group) from other collections.
//
// Slot numbers are given in the comments, as in host/HostGeometry.h.
// Reserved slots answer E_NOTIMPL.
#pragma once

#include "host/HostGeometry.h"

// A segment: a piece of a line running from one point to another. The
// points handed out are new points, each with a reference for the caller;
// an empty segment hands out empty points (NaN coordinates).
struct IHostSegment : IUnknown {
    virtual HRESULT get_FromPoint(IHostPoint** point) = 0;  // 3
    virtual HRESULT get_ToPoint(IHostPoint** point) = 0;    // 4
    // The segment's geometry type: zoltGeometryLine or zoltGeometryBezier
    // (a path or ring as a segment answers its own type).
    virtual HRESULT get_SegmentKind(LONG* kind) = 0;  // 5
    // The two control points of a Bezier segment; anything else answers
    // S_FALSE with its end points.
    virtual HRESULT QueryControlPoints(Trelmar::DPoint* first, Trelmar::DPoint* second) = 0;  // 6
};
ZOLT_DECLARE_IID(IHostSegment, "5CE300DF-1B4B-43AA-9275-BD5D86686A41");

// The transformation helper of a single segment; of it this model offers
// only the two end points.
struct IHostTransform : IUnknown {
    virtual HRESULT Reserved3() = 0;   // 3
    virtual HRESULT Reserved4() = 0;   // 4
    virtual HRESULT Reserved5() = 0;   // 5
    virtual HRESULT Reserved6() = 0;   // 6
    virtual HRESULT Reserved7() = 0;   // 7
    virtual HRESULT Reserved8() = 0;   // 8
    virtual HRESULT Reserved9() = 0;   // 9
    virtual HRESULT Reserved10() = 0;  // 10
    virtual HRESULT Reserved11() = 0;  // 11
    virtual HRESULT Reserved12() = 0;  // 12
    virtual HRESULT Reserved13() = 0;  // 13
    virtual HRESULT Reserved14() = 0;  // 14
    virtual HRESULT Reserved15() = 0;  // 15
    virtual HRESULT Reserved16() = 0;  // 16
    virtual HRESULT Reserved17() = 0;  // 17
    virtual HRESULT Reserved18() = 0;  // 18
    virtual HRESULT Reserved19() = 0;  // 19
    virtual HRESULT Reserved20() = 0;  // 20
    virtual HRESULT Reserved21() = 0;  // 21
    virtual HRESULT Reserved22() = 0;  // 22
    virtual HRESULT Reserved23() = 0;  // 23
    virtual HRESULT Reserved24() = 0;  // 24
    virtual HRESULT Reserved25() = 0;  // 25
    virtual HRESULT Reserved26() = 0;  // 26
    virtual HRESULT Reserved27() = 0;  // 27
    virtual HRESULT Reserved28() = 0;  // 28
    virtual HRESULT Reserved29() = 0;  // 29
    virtual HRESULT Reserved30() = 0;  // 30
    virtual HRESULT Reserved31() = 0;  // 31
    virtual HRESULT Reserved32() = 0;  // 32
    // Writes the segment's first and last point.
    virtual HRESULT Query33(Trelmar::DPoint* first, Trelmar::DPoint* second) = 0;  // 33
};
ZOLT_DECLARE_IID(IHostTransform, "D777DE95-B1AA-412C-AC80-FC828442BB33");

// The parts of a polyline or polygon (a path or ring is its own one part).
// get_Part hands out the stored part itself, which answers IHostSegment
// with its first and last point.
struct IHostGeometryParts : IUnknown {
    virtual HRESULT get_PartCount(LONG* count) = 0;              // 3
    virtual HRESULT get_Part(LONG index, IGeometry** part) = 0;  // 4
    virtual HRESULT Reserved5() = 0;                             // 5
    virtual HRESULT Reserved6() = 0;                             // 6
    virtual HRESULT Reserved7() = 0;                             // 7
    virtual HRESULT Reserved8() = 0;                             // 8
    virtual HRESULT Reserved9() = 0;                             // 9
    virtual HRESULT Reserved10() = 0;                            // 10
    virtual HRESULT Reserved11() = 0;                            // 11
    virtual HRESULT Reserved12() = 0;                            // 12
    virtual HRESULT Reserved13() = 0;                            // 13
    virtual HRESULT Reserved14() = 0;                            // 14
    virtual HRESULT Reserved15() = 0;                            // 15
    virtual HRESULT Reserved16() = 0;                            // 16
    virtual HRESULT Reserved17() = 0;                            // 17
    virtual HRESULT Reserved18() = 0;                            // 18
    // A new enumerator (an IHostSegmentEnum) over the segments of all parts
    // in order; it hands out copies, so the geometry may change meanwhile.
    virtual HRESULT Query19(IUnknown** segments) = 0;  // 19
    virtual HRESULT Reserved20() = 0;                  // 20
    // Whether any part holds a segment that is not straight.
    virtual HRESULT get_Flag21(VARIANT_BOOL* curved) = 0;  // 21
};
ZOLT_DECLARE_IID(IHostGeometryParts, "2DEF8C46-22EE-4264-AB86-ACEB3749C81C");

// What a geometry bag answers beside IGeometryCollection; it adds nothing
// of its own.
struct IGeometryBag : IGeometry {};
ZOLT_DECLARE_IID(IGeometryBag, "AB7CC01E-E4FC-409B-9BA9-6A9047CC7A94", IGeometry);

// What a group of geometries would answer; no class of this model is one.
struct IHostGeometryGroup : IUnknown {};
ZOLT_DECLARE_IID(IHostGeometryGroup, "67B9B69E-CCF0-4558-8B06-F25742B3EF3E");

// The reserved slots, for classes that offer the interfaces.
// clang-format off
#define ZOLT_HOST_TRANSFORM_RESERVED \
    HRESULT Reserved3() override { return E_NOTIMPL; }  \
    HRESULT Reserved4() override { return E_NOTIMPL; }  \
    HRESULT Reserved5() override { return E_NOTIMPL; }  \
    HRESULT Reserved6() override { return E_NOTIMPL; }  \
    HRESULT Reserved7() override { return E_NOTIMPL; }  \
    HRESULT Reserved8() override { return E_NOTIMPL; }  \
    HRESULT Reserved9() override { return E_NOTIMPL; }  \
    HRESULT Reserved10() override { return E_NOTIMPL; } \
    HRESULT Reserved11() override { return E_NOTIMPL; } \
    HRESULT Reserved12() override { return E_NOTIMPL; } \
    HRESULT Reserved13() override { return E_NOTIMPL; } \
    HRESULT Reserved14() override { return E_NOTIMPL; } \
    HRESULT Reserved15() override { return E_NOTIMPL; } \
    HRESULT Reserved16() override { return E_NOTIMPL; } \
    HRESULT Reserved17() override { return E_NOTIMPL; } \
    HRESULT Reserved18() override { return E_NOTIMPL; } \
    HRESULT Reserved19() override { return E_NOTIMPL; } \
    HRESULT Reserved20() override { return E_NOTIMPL; } \
    HRESULT Reserved21() override { return E_NOTIMPL; } \
    HRESULT Reserved22() override { return E_NOTIMPL; } \
    HRESULT Reserved23() override { return E_NOTIMPL; } \
    HRESULT Reserved24() override { return E_NOTIMPL; } \
    HRESULT Reserved25() override { return E_NOTIMPL; } \
    HRESULT Reserved26() override { return E_NOTIMPL; } \
    HRESULT Reserved27() override { return E_NOTIMPL; } \
    HRESULT Reserved28() override { return E_NOTIMPL; } \
    HRESULT Reserved29() override { return E_NOTIMPL; } \
    HRESULT Reserved30() override { return E_NOTIMPL; } \
    HRESULT Reserved31() override { return E_NOTIMPL; } \
    HRESULT Reserved32() override { return E_NOTIMPL; }

// The same names may stand for reserved slots of other interfaces of the
// class (IHostPointCollection); they answer E_NOTIMPL in every one.
#define ZOLT_HOST_GEOMETRY_PARTS_RESERVED \
    HRESULT Reserved5() override { return E_NOTIMPL; }  \
    HRESULT Reserved6() override { return E_NOTIMPL; }  \
    HRESULT Reserved7() override { return E_NOTIMPL; }  \
    HRESULT Reserved8() override { return E_NOTIMPL; }  \
    HRESULT Reserved9() override { return E_NOTIMPL; }  \
    HRESULT Reserved10() override { return E_NOTIMPL; } \
    HRESULT Reserved11() override { return E_NOTIMPL; } \
    HRESULT Reserved12() override { return E_NOTIMPL; } \
    HRESULT Reserved13() override { return E_NOTIMPL; } \
    HRESULT Reserved14() override { return E_NOTIMPL; } \
    HRESULT Reserved15() override { return E_NOTIMPL; } \
    HRESULT Reserved16() override { return E_NOTIMPL; } \
    HRESULT Reserved17() override { return E_NOTIMPL; } \
    HRESULT Reserved18() override { return E_NOTIMPL; } \
    HRESULT Reserved20() override { return E_NOTIMPL; }
// clang-format on
