// The engine's geometries: paths, multipaths, multipoints, their
// enumerators and cursors, and the engine object that makes them.
//
// Slot numbers are given in the comments; an operation whose name ends in a
// number sits in that slot. Slots marked Reserved hold operations this
// engine does not provide; they answer E_NOTIMPL.
//
// Rectangles come back empty (four NaN) when there is nothing to bound.
// Area operations (Call39, Call79, Call80, Clip34) leave out points with a
// NaN or infinite coordinate; an area too complex to build in bounded time
// (figures crossing each other thousands of times) fails with E_FAIL and
// leaves the geometry unchanged.
// Booleans are 16-bit (VARIANT_TRUE -1, VARIANT_FALSE 0). Indices are
// 0-based; an index outside a collection gives ZKR_E_OUTOFRANGE, a null out
// pointer E_POINTER.
#pragma once

#include "com/Unknown.h"
#include "engine/Results.h"
#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"
#include "trelmar/LinearPath.h"
#include "trelmar/SimplePath.h"
#include "trelmar/Transformation2D.h"

struct IZKREngine;
struct IZKRPath;
struct IZKRMultiPath;
struct IZKRMultiPoint;
struct IZKRPointEnum;
struct IZKRPathCursor;
// Declared with the canvas and the host geometry model.
struct IZKRCanvas;
struct IZKRClassFactory;
struct IZKRPen;
struct ICancelTracker;

// Geometry kinds (get_GeometryType).
enum zoltZKRGeometryType : LONG {
    zoltZKRGeometryTypeNull = 0,
    zoltZKRGeometryTypePath = 1,
    zoltZKRGeometryTypeMultiPath = 2,
    zoltZKRGeometryTypeMultiPoint = 4,
};

// Boolean operations of IZKRPath::Call80 and IZKRMultiPath::Clip34.
enum zoltZKRGeometricOperation : LONG {
    zoltZKRGeometricOperationIntersection = 0,
    zoltZKRGeometricOperationUnion = 1,
    zoltZKRGeometricOperationDifference = 3,  // this minus the other
};

// Fill rules (IZKRPath::put_FillRule): even-odd is the default.
enum zoltZKRFillRule : LONG {
    zoltZKRFillRuleAlternate = 0,
    zoltZKRFillRuleWinding = 1,
};

// Line ends and joins of stroke outlines (IZKRPath::Call39, pens).
enum zoltZKRCaps : LONG {
    zoltZKRCapsRound = 0,
    zoltZKRCapsButt = 1,
    zoltZKRCapsSquare = 2,
};
enum zoltZKRJoins : LONG {
    zoltZKRJoinsRound = 0,
    zoltZKRJoinsBevel = 1,
    zoltZKRJoinsMiter = 2,
};

// Shapes of IZKRPath::Query69.
enum zoltZKRMarkerShape : LONG {
    zoltZKRMarkerShapeEllipse = 0,
};

// Common to every geometry.
struct IZKRGeometry : IUnknown {
    virtual HRESULT get_Engine(IZKREngine** engine) = 0;  // 3
    // S_OK when the geometry has nothing (no vertices or no points), S_FALSE
    // otherwise; the flag (optional) says the same.
    virtual HRESULT IsEmpty(VARIANT_BOOL* empty) = 0;  // 4
    virtual HRESULT Reserved5() = 0;                   // 5
    virtual HRESULT Reserved6() = 0;                   // 6
    virtual HRESULT Reserved7() = 0;                   // 7
    virtual HRESULT get_GeometryType(LONG* type) = 0;  // 8
    // Exact bounds (curve extrema included).
    virtual HRESULT QueryBounds(Trelmar::DRect* bounds) = 0;  // 9
    // Exact bounds of the geometry as mapped by the transformation (null: identity).
    virtual HRESULT QueryTransformedBounds(const Trelmar::Transformation2D* transformation,
                                           Trelmar::DRect* bounds) = 0;  // 10
    // Maps the geometry in place.
    virtual HRESULT Transform(const Trelmar::Transformation2D* transformation) = 0;  // 11
    virtual HRESULT Reserved12() = 0;                                                // 12
    // The same bounds as QueryBounds.
    virtual HRESULT QueryBounds13(Trelmar::DRect* bounds) = 0;  // 13
    virtual HRESULT Reserved14() = 0;                           // 14
    // The same bounds as QueryTransformedBounds.
    virtual HRESULT QueryBounds15(const Trelmar::Transformation2D* transformation,
                                  Trelmar::DRect* bounds) = 0;  // 15
    virtual HRESULT Reserved16() = 0;                           // 16
    // Vertex `index` over the whole geometry (points of a multipoint,
    // vertices of every path in order) and its value (z for multipoints,
    // the vertex value for paths). Out of range: both set to NaN and
    // ZKR_E_OUTOFRANGE.
    virtual HRESULT Query17(LONG index, Trelmar::DPoint* point, double* value) = 0;  // 17
    // A deep, independent copy of the same class.
    virtual HRESULT Clone(IZKRGeometry** clone) = 0;  // 18
};
ZOLT_DECLARE_IID(IZKRGeometry, "E1084482-9288-4DB5-AA67-EFBE8053F90A");

// A path: figures of straight and cubic Bezier segments.
//
// Storage forms (get_Kind48 / put_Kind49): kind 0 keeps the vertex-list form
// (Trelmar::SimplePath), any other kind the straight-segment form
// (Trelmar::LinearPath). Curves exist only in the vertex-list form: adding a
// curve switches the path to kind 0, and put_Kind49 with a non-zero kind on
// a path with curves fails with E_FAIL, leaving it as it was.
//
// Point flag words (QueryPoints, Call84) are the vertex flags of
// Trelmar::SimplePath: 0x08 starts a figure, 0x20 closes it after the
// vertex, 0x01 marks a Bezier control point.
//
// Vertex values: each vertex carries a value (Call53, Call58, Query45) and
// an identifier (SetVertexIds, read back per segment by the cursor); both
// default to 0. The path carries one value of its own (SetPathValue,
// Query76) and optional z values (SetPointsZ, QueryPointsZ; default 0).
struct IZKRPath : IZKRGeometry {
    virtual HRESULT SetEmpty() = 0;  // 19
    // Starts recording vertex values; existing vertices get 0.
    virtual HRESULT Call20() = 0;                              // 20
    virtual HRESULT MoveTo(const Trelmar::DPoint* point) = 0;  // 21
    // A straight segment; without a current figure it starts one at the point.
    virtual HRESULT LineTo(const Trelmar::DPoint* point) = 0;  // 22
    virtual HRESULT MoveToXY(double x, double y) = 0;          // 23
    virtual HRESULT LineToXY(double x, double y) = 0;          // 24
    // A cubic Bezier segment from the current point.
    virtual HRESULT BezierTo(const Trelmar::DPoint* control1, const Trelmar::DPoint* control2,
                             const Trelmar::DPoint* end) = 0;  // 25
    virtual HRESULT ClonePath(IZKRPath** clone) = 0;           // 26
    // Closes the current figure; S_FALSE when there is no open figure.
    virtual HRESULT CloseFigure() = 0;                // 27
    virtual HRESULT get_PointCount(LONG* count) = 0;  // 28
    // The first `count` vertices and their flag words (either array may be
    // null); a count above the vertex count gives ZKR_E_OUTOFRANGE.
    virtual HRESULT QueryPoints(Trelmar::DPoint* points, LONG* flags, LONG count) = 0;  // 29
    // As QueryPoints with (x, y, z) triples.
    virtual HRESULT QueryPointsZ(double* xyz, LONG* flags, LONG count) = 0;  // 30
    virtual HRESULT put_FillRule(LONG rule) = 0;                             // 31
    // S_OK (flag -1) when some segment is a curve, S_FALSE (flag 0) otherwise;
    // the flag is optional.
    virtual HRESULT HasCurves(VARIANT_BOOL* curves) = 0;  // 32
    virtual HRESULT get_FillRule(LONG* rule) = 0;         // 33
    // Appends the figures of `piece`, mapped by the transformation when one is given.
    virtual HRESULT Call34(IZKRPath* piece,
                           const Trelmar::Transformation2D* transformation) = 0;  // 34
    // Appends the figures of `piece` unchanged.
    virtual HRESULT Call35(IZKRPath* piece) = 0;  // 35
    // Whether the point lies in the filled area (the path's fill rule, every
    // figure taken as closed) or within `tolerance` of its outline.
    // `options` must be 0. S_OK inside, S_FALSE outside.
    virtual HRESULT IsPointInside(const Trelmar::DPoint* point, double tolerance, LONG options,
                                  VARIANT_BOOL* inside) = 0;  // 36
    // The path's own snapping; this engine offers none (E_NOTIMPL).
    virtual HRESULT VisualSnap(IUnknown* snapSystem) = 0;  // 37
    // Whether the path, mapped by the transformation (null: identity), is one
    // axis-parallel rectangle: one figure of four straight corners (a fifth
    // equal to the first allowed), each on its own corner of their bounds
    // within `relativeTolerance` times the larger extent plus
    // `absoluteTolerance`, neighbours on a common edge. S_OK with the
    // rectangle and flag -1; S_FALSE with flag 0 and the rectangle
    // untouched. Flag and rectangle are optional.
    virtual HRESULT QueryRectangle(const Trelmar::Transformation2D* transformation,
                                   double relativeTolerance, double absoluteTolerance,
                                   Trelmar::DRect* rectangle, VARIANT_BOOL* isRectangle) = 0;  // 38
    // Replaces the path by the outline of its stroke of the given width
    // (caps zoltZKRCaps, joins zoltZKRJoins), curves flattened within the
    // tolerance.
    virtual HRESULT Call39(double width, LONG caps, LONG joins, float miterLimit,
                           double tolerance) = 0;  // 39
    // As Call39 with the pen's width, caps, joins and miter limit.
    virtual HRESULT StrokeByPen(IZKRPen* pen, double tolerance) = 0;  // 40
    // A cursor over the path's figures (parts) and segments.
    virtual HRESULT Query41(IZKRPathCursor** cursor) = 0;  // 41
    // Replaces curves by straight segments within the tolerance; the three
    // options are accepted for every value and change nothing.
    virtual HRESULT Flatten(double tolerance, VARIANT_BOOL option1, VARIANT_BOOL option2,
                            VARIANT_BOOL option3) = 0;  // 42
    // Whether the point lies within `tolerance` of the outline (every segment,
    // the closing segments of closed figures included). S_OK hit, S_FALSE not.
    virtual HRESULT HitTestOutline(const Trelmar::DPoint* point, double tolerance,
                                   VARIANT_BOOL* hit) = 0;  // 43
    virtual HRESULT get_FigureCount(LONG* count) = 0;       // 44
    // `count` records of three doubles (x, y, vertex value) for the vertices
    // from `first` on; a range outside the vertices gives ZKR_E_OUTOFRANGE.
    virtual HRESULT Query45(double* records, LONG count, LONG first) = 0;  // 45
    // Sets the z values of the first `count` vertices.
    virtual HRESULT SetPointsZ(const double* z, LONG count) = 0;  // 46
    virtual HRESULT Reserved47() = 0;                             // 47
    virtual HRESULT get_Kind48(LONG* kind) = 0;                   // 48
    virtual HRESULT put_Kind49(LONG kind) = 0;                    // 49
    // Replaces curves by straight segments within the tolerance, as Flatten.
    virtual HRESULT HitTest50(double tolerance, VARIANT_BOOL option1, VARIANT_BOOL option2,
                              VARIANT_BOOL option3) = 0;  // 50
    // Sets the identifiers of the first `count` vertices.
    virtual HRESULT SetVertexIds(const double* ids, LONG count) = 0;  // 51
    // Starts a figure at (x, y), as MoveToXY.
    virtual HRESULT Call52(double x, double y) = 0;  // 52
    // Starts a figure at (x, y) whose first vertex carries `value`.
    virtual HRESULT Call53(double x, double y, double value) = 0;  // 53
    // Closes every open figure.
    virtual HRESULT Call54() = 0;      // 54
    virtual HRESULT Reserved55() = 0;  // 55
    virtual HRESULT Reserved56() = 0;  // 56
    // A straight segment to (x, y), as LineToXY.
    virtual HRESULT Call57(double x, double y) = 0;  // 57
    // Sets the value of the last vertex.
    virtual HRESULT Call58(double value) = 0;  // 58
    virtual HRESULT Reserved59() = 0;          // 59
    virtual HRESULT Reserved60() = 0;          // 60
    virtual HRESULT Reserved61() = 0;          // 61
    virtual HRESULT Reserved62() = 0;          // 62
    virtual HRESULT Reserved63() = 0;          // 63
    virtual HRESULT Reserved64() = 0;          // 64
    virtual HRESULT Reserved65() = 0;          // 65
    virtual HRESULT Reserved66() = 0;          // 66
    virtual HRESULT Reserved67() = 0;          // 67
    virtual HRESULT Reserved68() = 0;          // 68
    // Adds a closed figure of the given shape (zoltZKRMarkerShape) centred
    // at `center` with half extents (x, y).
    virtual HRESULT Query69(const Trelmar::DPoint* center, const Trelmar::DPoint* halfExtents,
                            LONG shape) = 0;  // 69
    // Adds a circle as a closed figure of four Bezier segments, counter-clockwise.
    virtual HRESULT Query70(const Trelmar::DPoint* center, double radius) = 0;  // 70
    virtual HRESULT Reserved71() = 0;                                           // 71
    // Replaces the path by one open figure through the points.
    virtual HRESULT Query72(const Trelmar::DPoint* points, LONG count) = 0;  // 72
    // Replaces the path by one closed figure through the points.
    virtual HRESULT Query73(const Trelmar::DPoint* points, LONG count) = 0;  // 73
    // Adds the rectangle as a closed figure (xmin,ymin), (xmax,ymin),
    // (xmax,ymax), (xmin,ymax); an empty rectangle adds nothing (S_FALSE).
    virtual HRESULT Query74(const Trelmar::DRect* rectangle) = 0;  // 74
    virtual HRESULT Reserved75() = 0;                              // 75
    // The path's own value (0 until set).
    virtual HRESULT Query76(double* value) = 0;      // 76
    virtual HRESULT SetPathValue(double value) = 0;  // 77
    virtual HRESULT Reserved78() = 0;                // 78
    // Makes the area valid: self-intersections resolved, rings oriented,
    // overlapping figures merged (fill rule applied). Options must be 0.
    virtual HRESULT Call79(LONG option1, double tolerance, LONG option2, LONG option3) = 0;  // 79
    // Combines the area of this path with `other` (zoltZKRGeometricOperation);
    // the result replaces this path. Curves are flattened within the
    // tolerance. The cancel tracker and `reserved` are not used.
    virtual HRESULT Call80(IZKRPath* other, LONG operation, ICancelTracker* tracker, LONG reserved,
                           double tolerance) = 0;  // 80
    virtual HRESULT Reserved81() = 0;              // 81
    virtual HRESULT Reserved82() = 0;              // 82
    virtual HRESULT Reserved83() = 0;              // 83
    // Replaces the path by the points with their flag words (as QueryPoints gives them).
    virtual HRESULT Call84(const Trelmar::DPoint* points, const LONG* flags, LONG count) = 0;  // 84
    virtual HRESULT Reserved85() = 0;                                                          // 85
    virtual HRESULT Reserved86() = 0;                                                          // 86
    virtual HRESULT Reserved87() = 0;                                                          // 87
    // Mode 0: S_OK when the path has figures and every one is closed (an
    // area), S_FALSE otherwise. Other modes: E_INVALIDARG.
    virtual HRESULT Query88(LONG mode) = 0;  // 88
};
ZOLT_DECLARE_IID(IZKRPath, "509DA28F-48C7-47C7-9800-B1E0D75BD72F", IZKRGeometry);

// A walk over a path's figures (parts) and their segments. A Bezier segment
// counts as one segment.
struct IZKRPathCursor : IUnknown {
    // Each answers S_OK when there is a part or segment, S_FALSE at the end;
    // the argument must be 0.
    virtual HRESULT FirstPart(LONG reserved) = 0;     // 3
    virtual HRESULT NextPart(LONG reserved) = 0;      // 4
    virtual HRESULT FirstSegment(LONG reserved) = 0;  // 5
    virtual HRESULT NextSegment(LONG reserved) = 0;   // 6
    // The current segment's point at parameter t (0 start, 1 end).
    virtual HRESULT QueryPointAt(double t, Trelmar::DPoint* point) = 0;  // 7
    virtual HRESULT Reserved8() = 0;                                     // 8
    virtual HRESULT Reserved9() = 0;                                     // 9
    virtual HRESULT Reserved10() = 0;                                    // 10
    virtual HRESULT Reserved11() = 0;                                    // 11
    virtual HRESULT Reserved12() = 0;                                    // 12
    virtual HRESULT Reserved13() = 0;                                    // 13
    virtual HRESULT Reserved14() = 0;                                    // 14
    virtual HRESULT Reserved15() = 0;                                    // 15
    virtual HRESULT Reserved16() = 0;                                    // 16
    virtual HRESULT Reserved17() = 0;                                    // 17
    virtual HRESULT Reserved18() = 0;                                    // 18
    virtual HRESULT Reserved19() = 0;                                    // 19
    virtual HRESULT Reserved20() = 0;                                    // 20
    // The identifiers of the current segment's start and end vertex.
    virtual HRESULT QueryValues21(double* startId, double* endId) = 0;  // 21
    // The values of the current segment's start and end vertex.
    virtual HRESULT QueryValues22(double* startValue, double* endValue) = 0;  // 22
};
ZOLT_DECLARE_IID(IZKRPathCursor, "F5DF7F33-10E3-47FA-997D-F4D770DA7371");

// An ordered collection of paths. Inserting stores an independent copy of
// the given path; get_Path hands out the stored path itself, so changes made
// through it change the collection.
struct IZKRMultiPath : IZKRGeometry {
    virtual HRESULT SetEmpty() = 0;                             // 19
    virtual HRESULT CloneMultiPath(IZKRMultiPath** clone) = 0;  // 20
    // The same operation as InsertPath.
    virtual HRESULT AddPath(LONG index, IZKRPath* path) = 0;  // 21
    // Inserts a copy before `index`; -1 (or the count) appends.
    virtual HRESULT InsertPath(LONG index, IZKRPath* path) = 0;  // 22
    // Appends copies of every path of `other` (which may be this one).
    virtual HRESULT AppendMultiPath(IZKRMultiPath* other) = 0;  // 23
    virtual HRESULT Reserved24() = 0;                           // 24
    virtual HRESULT get_Path(LONG index, IZKRPath** path) = 0;  // 25
    virtual HRESULT get_PathCount(LONG* count) = 0;             // 26
    // The same operation as InsertPath.
    virtual HRESULT Call27(LONG index, IZKRPath* path) = 0;  // 27
    virtual HRESULT Reserved28() = 0;                        // 28
    virtual HRESULT Reserved29() = 0;                        // 29
    virtual HRESULT Reserved30() = 0;                        // 30
    virtual HRESULT Reserved31() = 0;                        // 31
    virtual HRESULT Reserved32() = 0;                        // 32
    virtual HRESULT Reserved33() = 0;                        // 33
    // Combines the areas of all paths into `result`, which is replaced:
    // union merges them, intersection keeps what all share, difference takes
    // the first minus all others. Curves are flattened within the tolerance.
    // The cancel tracker and `reserved` are not used.
    virtual HRESULT Clip34(IZKRPath* result, LONG operation, ICancelTracker* tracker, LONG reserved,
                           double tolerance) = 0;  // 34
    // Sets the storage form of every path (IZKRPath::put_Kind49).
    virtual HRESULT put_Kind35(LONG kind) = 0;  // 35
};
ZOLT_DECLARE_IID(IZKRMultiPath, "69A26036-F460-49D7-84C2-25A744B414C5", IZKRGeometry);

// Points, each with a z value (0 unless given) and an attribute value (0
// unless set).
struct IZKRMultiPoint : IZKRGeometry {
    virtual HRESULT get_ZAware(VARIANT_BOOL* aware) = 0;  // 19
    virtual HRESULT put_ZAware(VARIANT_BOOL aware) = 0;   // 20
    virtual HRESULT SetEmpty() = 0;                       // 21
    // Appends `count` (x, y, z) triples; the multipoint becomes z-aware.
    virtual HRESULT AddPointsZ(const double* xyz, LONG count) = 0;    // 22
    virtual HRESULT SetPointAttribute(LONG index, double value) = 0;  // 23
    // The first `count` points as (x, y, z) triples.
    virtual HRESULT QueryPointsZ(double* xyz, LONG count) = 0;  // 24
    // The point count.
    virtual HRESULT Query25(LONG* count) = 0;  // 25
    // Appends `count` points (z 0).
    virtual HRESULT Query26(const Trelmar::DPoint* points, LONG count) = 0;  // 26
    virtual HRESULT Reserved27() = 0;                                        // 27
    // A new enumerator over a snapshot of the points.
    virtual HRESULT get_Points(IZKRPointEnum** points) = 0;  // 28
};
ZOLT_DECLARE_IID(IZKRMultiPoint, "37EDD4A9-055C-4696-BD62-E78F50CA7B7B", IZKRGeometry);

// Walks a multipoint's points. First and Next answer S_OK with the flag -1
// and the point while there is one, then S_FALSE with the flag 0 and the
// point untouched. Next before First starts at the first point.
struct IZKRPointEnum : IUnknown {
    virtual HRESULT Query3(LONG* count) = 0;                                 // 3
    virtual HRESULT First(Trelmar::DPoint* point, VARIANT_BOOL* valid) = 0;  // 4
    virtual HRESULT Reset() = 0;                                             // 5
    virtual HRESULT Next(Trelmar::DPoint* point, VARIANT_BOOL* valid) = 0;   // 6
    // The attribute value of the point last returned (0 before the first).
    virtual HRESULT get_PointAttribute(double* value) = 0;  // 7
    virtual HRESULT Reserved8() = 0;                        // 8
    virtual HRESULT Reserved9() = 0;                        // 9
    // The z value of the point last returned (0 before the first).
    virtual HRESULT Query10(double* z) = 0;  // 10
};
ZOLT_DECLARE_IID(IZKRPointEnum, "7B3EAFBD-32E1-42F4-8D87-7AF87A3568D1");

// Walks a list of geometries. Next answers S_OK with the fetched flag -1,
// then, at the end, S_FALSE with a null geometry and the flag 0.
struct IZKRGeometryEnumerator : IUnknown {
    virtual HRESULT Reset() = 0;                                               // 3
    virtual HRESULT Next(IZKRGeometry** geometry, VARIANT_BOOL* fetched) = 0;  // 4
};
ZOLT_DECLARE_IID(IZKRGeometryEnumerator, "3F36555A-B210-4719-9450-138B8E14B873");

// Walks a list of paths, as IZKRGeometryEnumerator.
struct IZKRPathEnum : IUnknown {
    virtual HRESULT Reset() = 0;                                       // 3
    virtual HRESULT Next(IZKRPath** path, VARIANT_BOOL* fetched) = 0;  // 4
    // The number of paths.
    virtual HRESULT Query5(LONG* count) = 0;  // 5
};
ZOLT_DECLARE_IID(IZKRPathEnum, "861EC681-6C89-42D4-9C10-9631FE05E762");

// Direct access to a path's storage (and a multipoint's points as a vertex
// list). The pointers stay valid while the object lives and is not changed
// through its interfaces; changes made through them change the object.
// Asking for the form that is not current converts the storage and makes
// that form current (the path's kind follows); asking a path with curves
// for its linear form fails with E_FAIL. A multipoint offers only the
// simple form.
struct IZKRSimplePathAccess : IUnknown {
    virtual HRESULT QuerySimplePath(Trelmar::SimplePath** path) = 0;  // 3
    virtual HRESULT QueryLinearPath(Trelmar::LinearPath** path) = 0;  // 4
};
ZOLT_DECLARE_IID(IZKRSimplePathAccess, "AEF93464-76C2-401B-960F-7531CF9FE8A7");

// The engine object.
struct IZKREngine : IUnknown {
    virtual HRESULT CreatePath(IZKRPath** path) = 0;                    // 3
    virtual HRESULT CreateMultiPath(IZKRMultiPath** multiPath) = 0;     // 4
    virtual HRESULT CreateMultiPoint(IZKRMultiPoint** multiPoint) = 0;  // 5
    // An off-screen canvas from a canvas description.
    virtual HRESULT CreateCanvas(IUnknown* description, IZKRCanvas** canvas) = 0;  // 6
    virtual HRESULT get_ClassFactory(IZKRClassFactory** factory) = 0;              // 7
    // Whether export canvases get named groups; on by default.
    virtual HRESULT get_ExportGrouping(VARIANT_BOOL* grouping) = 0;  // 8
    virtual HRESULT put_ExportGrouping(VARIANT_BOOL grouping) = 0;   // 9
    virtual HRESULT Reserved10() = 0;                                // 10
    virtual HRESULT Reserved11() = 0;                                // 11
    virtual HRESULT Reserved12() = 0;                                // 12
    virtual HRESULT Reserved13() = 0;                                // 13
    virtual HRESULT Reserved14() = 0;                                // 14
    virtual HRESULT Reserved15() = 0;                                // 15
    virtual HRESULT Reserved16() = 0;                                // 16
    virtual HRESULT Reserved17() = 0;                                // 17
    virtual HRESULT Reserved18() = 0;                                // 18
    virtual HRESULT Reserved19() = 0;                                // 19
    virtual HRESULT Reserved20() = 0;                                // 20
    virtual HRESULT Reserved21() = 0;                                // 21
    virtual HRESULT Reserved22() = 0;                                // 22
    virtual HRESULT Reserved23() = 0;                                // 23
    virtual HRESULT Reserved24() = 0;                                // 24
    // Marker-object flags, both off by default. put_Option25: a marker
    // object is being left to a nested marker. get_Option26: a marker
    // object is open on the engine's canvas, so markers inside it begin none.
    virtual HRESULT put_Option25(VARIANT_BOOL value) = 0;   // 25
    virtual HRESULT get_Option26(VARIANT_BOOL* value) = 0;  // 26
};
ZOLT_DECLARE_IID(IZKREngine, "5EB69A32-6342-4185-BB8C-97A081CC3F0F");

// Creatable classes (instance creation by class identifier).
ZOLT_DEFINE_GUID(CLSID_ZKREngine, "09410E53-ECDD-4BC1-BB7E-913C28AC33B9");
ZOLT_DEFINE_GUID(CLSID_ZKRPath, "2845030E-1EDB-4B69-A162-191BF30F1903");
ZOLT_DEFINE_GUID(CLSID_ZKRMultiPath, "4621CA74-82A2-4D21-ABC6-B875281BAB1C");
ZOLT_DEFINE_GUID(CLSID_ZKRMultiPoint, "1C8FA379-7BDC-49E5-8B08-87874EE5D4B3");
