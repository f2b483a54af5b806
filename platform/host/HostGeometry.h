// The host's geometry model as this system sees it: geometries of the
// host's own types, their envelopes, points and point lists, parts and
// collections. Hosts pass such geometries to the draw and query entries;
// the symbol support library converts them into engine geometries.
//
// Slot numbers are given in the comments; an operation whose name ends in a
// number sits in that slot. Reserved slots answer E_NOTIMPL. Booleans are
// 16-bit; an index outside a collection gives E_INVALIDARG, a null out
// pointer E_POINTER.
#pragma once

#include "com/OleAuto.h"
#include "com/Unknown.h"
#include "trelmar/DPoint.h"

struct IHostEnvelope;
struct IHostPoint;

// The host's geometry types (IGeometry::get_GeometryType).
enum zoltGeometryType : LONG {
    zoltGeometryNull = 0,
    zoltGeometryPoint = 1,
    zoltGeometryMultipoint = 2,
    zoltGeometryPolyline = 3,
    zoltGeometryPolygon = 4,
    zoltGeometryEnvelope = 5,
    zoltGeometryPath = 6,     // one part of a polyline
    zoltGeometryRing = 7,     // one part of a polygon, closed
    zoltGeometryLine = 13,    // a line segment
    zoltGeometryBezier = 15,  // a cubic Bezier segment
    zoltGeometryBag = 17,     // a collection of any geometries
};

// A spatial reference; this system only hands it on.
struct ISpatialReference : IUnknown {};
ZOLT_DECLARE_IID(ISpatialReference, "AD57ECD6-1EA9-46DB-98EB-21CEECB65083");

struct IGeometry : IUnknown {
    virtual HRESULT get_GeometryType(LONG* type) = 0;                           // 3
    virtual HRESULT get_IsEmpty(VARIANT_BOOL* empty) = 0;                       // 4
    virtual HRESULT get_SpatialReference(ISpatialReference** reference) = 0;    // 5
    virtual HRESULT putref_SpatialReference(ISpatialReference* reference) = 0;  // 6
    virtual HRESULT Reserved7() = 0;                                            // 7
    // Empties the geometry (its type and spatial reference stay).
    virtual HRESULT Call8() = 0;  // 8
    // A new envelope bounding the geometry (empty for an empty geometry).
    virtual HRESULT get_Envelope(IHostEnvelope** envelope) = 0;  // 9
};
ZOLT_DECLARE_IID(IGeometry, "6FB23461-B15E-4B0C-B43B-68BFD4826B93");

// An axis-parallel rectangle. Its coordinates are kept as given (an envelope
// may be inverted); an empty envelope has NaN coordinates.
struct IHostEnvelope : IUnknown {
    virtual HRESULT get_IsEmpty(VARIANT_BOOL* empty) = 0;                                     // 3
    virtual HRESULT QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) = 0;  // 4
    virtual HRESULT PutCoords(double xmin, double ymin, double xmax, double ymax) = 0;        // 5
};
ZOLT_DECLARE_IID(IHostEnvelope, "178A22B7-316E-4C22-B9B6-7DAE58905320");

struct IHostPoint : IGeometry {
    virtual HRESULT Reserved10() = 0;                       // 10
    virtual HRESULT Reserved11() = 0;                       // 11
    virtual HRESULT Reserved12() = 0;                       // 12
    virtual HRESULT Reserved13() = 0;                       // 13
    virtual HRESULT Reserved14() = 0;                       // 14
    virtual HRESULT QueryCoords(double* x, double* y) = 0;  // 15
    virtual HRESULT PutCoords(double x, double y) = 0;      // 16
    virtual HRESULT get_X(double* x) = 0;                   // 17
    virtual HRESULT put_X(double x) = 0;                    // 18
    virtual HRESULT get_Y(double* y) = 0;                   // 19
    virtual HRESULT put_Y(double y) = 0;                    // 20
    // The z value (0 until set).
    virtual HRESULT Query21(double* z) = 0;     // 21
    virtual HRESULT put_Value22(double z) = 0;  // 22
};
ZOLT_DECLARE_IID(IHostPoint, "9377B3AB-DC48-4AD2-AAFE-A66CEC3C5519", IGeometry);

// Whether a point or multipoint carries z values.
struct IHostGeometryFlags : IUnknown {
    virtual HRESULT get_Aware3(VARIANT_BOOL* zAware) = 0;  // 3
    virtual HRESULT put_Aware4(VARIANT_BOOL zAware) = 0;   // 4
};
ZOLT_DECLARE_IID(IHostGeometryFlags, "3119B537-FEC6-447E-820C-6EE57EC2A97E");

// The points of a multipoint, a path or ring, or (all parts in order) a
// polyline or polygon.
struct IHostPointCollection : IUnknown {
    virtual HRESULT get_PointCount(LONG* count) = 0;  // 3
    virtual HRESULT Reserved4() = 0;                  // 4
    virtual HRESULT Reserved5() = 0;                  // 5
    virtual HRESULT Reserved6() = 0;                  // 6
    virtual HRESULT Reserved7() = 0;                  // 7
    virtual HRESULT Reserved8() = 0;                  // 8
    virtual HRESULT Reserved9() = 0;                  // 9
    virtual HRESULT Reserved10() = 0;                 // 10
    virtual HRESULT Reserved11() = 0;                 // 11
    virtual HRESULT Reserved12() = 0;                 // 12
    virtual HRESULT Reserved13() = 0;                 // 13
    virtual HRESULT Reserved14() = 0;                 // 14
    virtual HRESULT Reserved15() = 0;                 // 15
    virtual HRESULT Reserved16() = 0;                 // 16
    virtual HRESULT Reserved17() = 0;                 // 17
    // Copies `count` points from `index` on; a range outside the points
    // gives E_INVALIDARG and copies nothing.
    virtual HRESULT Query18(LONG index, LONG count, Trelmar::DPoint* points) = 0;  // 18
    // Appends the points (to the last part of a polyline or polygon).
    virtual HRESULT AddPoints(LONG count, const Trelmar::DPoint* points) = 0;  // 19
    // The z values of `count` points from `index` on (0 when not z-aware).
    virtual HRESULT QueryZ(LONG index, LONG count, double* z) = 0;  // 20
    virtual HRESULT Reserved21() = 0;                               // 21
    // Copies point `index` (coordinates and z) into the given point.
    virtual HRESULT get_Point(LONG index, IHostPoint* point) = 0;  // 22
};
ZOLT_DECLARE_IID(IHostPointCollection, "9BDFA241-40D4-402C-BA20-9CDA9A1A56B1");

// The elements of a geometry bag, or the parts (paths, rings) of a polyline
// or polygon. get_Geometry hands out the stored element itself; a bag keeps
// what it is given, a polyline or polygon copies a part's points into a
// new part of its own.
struct IGeometryCollection : IUnknown {
    virtual HRESULT get_GeometryCount(LONG* count) = 0;                  // 3
    virtual HRESULT get_Geometry(LONG index, IGeometry** geometry) = 0;  // 4
    // Appends the geometry; the positions must be missing (null, VT_EMPTY
    // or VT_ERROR): other positions are not offered (E_INVALIDARG). A
    // polyline takes paths, a polygon rings; another type is E_INVALIDARG.
    virtual HRESULT AddGeometry(IGeometry* geometry, const VARIANT* before,
                                const VARIANT* after) = 0;  // 5
};
ZOLT_DECLARE_IID(IGeometryCollection, "7A5B5D5E-041C-4DDD-BC0A-71858C293912");

// Creatable host classes (instance creation by class identifier).
ZOLT_DEFINE_GUID(CLSID_HostPoint, "660BD4D3-B3C3-476C-AF6B-284E95A2D94A");
ZOLT_DEFINE_GUID(CLSID_HostMultipoint, "06255A6F-A387-40B4-BB9F-81A41AFEBFD0");
ZOLT_DEFINE_GUID(CLSID_HostGeometryCollection, "D132AFC8-C4DF-4A2C-8019-C6F2A389838A");
