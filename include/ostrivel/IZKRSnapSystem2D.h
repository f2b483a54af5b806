// The visual snapping system as drawables see it: the host-facing snap
// system, what the engine path's own snapping receives, and what symbols
// and graphics use while they gather snap objects.
#pragma once

#include <cstdint>

#include "com/Unknown.h"
#include "engine/geometry/Geometry.h"
#include "ostrivel/ZKRSnapRequest.h"
#include "trelmar/DPoint.h"
#include "trelmar/Transformation2D.h"

struct ICancelTracker;
struct IZKRCanvas;
struct IZKRGraphic;
struct IZKRSnapIntersectionData;
struct IZKRSnapResult;
struct IZKRSnapTangentData;

// Which snap objects a symbol should store for the current request.
enum zoltZKRSnapRequestType : ULONG {
    zoltZKRSnapRequestTypeNone = 0,
    // The plain geometry.
    zoltZKRSnapRequestTypeGeometry = 1,
    // The symbolised geometry (the symbol's own snap objects or its effect's output).
    zoltZKRSnapRequestTypeSymbol = 2,
    // Both; only ever an answer of Filter, never a current type.
    zoltZKRSnapRequestTypeBoth = 3,
};

// Snap candidate kinds (a 32-bit mask): what a request asks for, what a
// stored object may give and what each candidate is.
enum zoltZKRSnapType : ULONG {
    // At a stored point.
    zoltZKRSnapTypePoint = 0x01,
    // Curve snapping: at an end point of a path.
    zoltZKRSnapTypeEnd = 0x02,
    // Curve snapping: at a vertex.
    zoltZKRSnapTypeVertex = 0x04,
    // At the foot point on an axis line, or on an edge (curve snapping).
    zoltZKRSnapTypeEdge = 0x08,
    // Curve snapping: at a segment's midpoint.
    zoltZKRSnapTypeMidpoint = 0x10,
    // At a crossing with the constraint; as a path object's only type it
    // hands the path to the engine path's own snapping.
    zoltZKRSnapTypeConstraint = 0x20,
    // Curve snapping: at a tangent point.
    zoltZKRSnapTypeTangent = 0x40,
    // At a grid node or at a foot point on a grid line.
    zoltZKRSnapTypeGrid = 0x80,
    // What every axis line and grid may give.
    zoltZKRSnapTypeAxisAndGrid = zoltZKRSnapTypeEdge | zoltZKRSnapTypeConstraint,
};

struct IZKRSnapSystem2D : IUnknown {
    virtual HRESULT AddSnapRequest(ZKRSnapRequest* request) = 0;                 // 3
    virtual HRESULT GetSnapRequestAt(LONG index, ZKRSnapRequest** request) = 0;  // 4
    virtual HRESULT get_CurrentSnapRequest(ZKRSnapRequest** request) = 0;        // 5
    virtual HRESULT GetSnapRequestCount(LONG* count) = 0;                        // 6
    virtual HRESULT ClearSnapRequests() = 0;                                     // 7
    virtual HRESULT put_CurrentSnapRequestIndex(LONG index) = 0;                 // 8
    virtual HRESULT get_CurrentSnapRequestIndex(LONG* index) = 0;                // 9
    virtual HRESULT GetSnapResultAt(LONG index, IZKRSnapResult** result) = 0;    // 10
    virtual HRESULT get_CurrentSnapResult(IZKRSnapResult** result) = 0;          // 11
    virtual HRESULT GetSnapResultCount(LONG* count) = 0;                         // 12
    virtual HRESULT putref_ZKRCanvas(IZKRCanvas* canvas) = 0;                    // 13
    // The canvas handed to the snap system, with a reference (null when none).
    virtual HRESULT get_ZKRCanvas(IZKRCanvas** canvas) = 0;             // 14
    virtual HRESULT put_MapScale(double scale) = 0;                     // 15
    virtual HRESULT get_MapScale(double* scale) = 0;                    // 16
    virtual HRESULT putref_CancelTracker(ICancelTracker* tracker) = 0;  // 17
    // The tracker handed to the snap system, with a reference (null when
    // none); a non-zero flag from its Continue means snapping was cancelled.
    virtual HRESULT get_CancelTracker(ICancelTracker** tracker) = 0;                       // 18
    virtual HRESULT putref_ZKRSnapTangentData(IZKRSnapTangentData* data) = 0;              // 19
    virtual HRESULT get_ZKRSnapTangentData(IZKRSnapTangentData** data) = 0;                // 20
    virtual HRESULT putref_ZKRSnapGridData(IZKRSnapTangentData* data) = 0;                 // 21
    virtual HRESULT get_ZKRSnapGridData(IZKRSnapTangentData** data) = 0;                   // 22
    virtual HRESULT put_TopMost(SHORT value) = 0;                                          // 23
    virtual HRESULT get_TopMost(SHORT* value) = 0;                                         // 24
    virtual HRESULT put_EditTransformMatrix(const Trelmar::Transformation2D* matrix) = 0;  // 25
    virtual HRESULT get_EditTransformMatrix(Trelmar::Transformation2D* matrix) = 0;        // 26
    virtual HRESULT put_WorldWrapMatrix(const Trelmar::Transformation2D* matrix) = 0;      // 27
    virtual HRESULT get_WorldWrapMatrix(Trelmar::Transformation2D* matrix) = 0;            // 28
    virtual HRESULT UpdateInternalState() = 0;                                             // 29
    virtual HRESULT ClearSnapObjects() = 0;                                                // 30
    virtual HRESULT SnapGraphic(LONG id1, int64_t id2, IZKRGraphic* graphic,
                                LONG typeMask) = 0;                               // 31
    virtual HRESULT AddSnapLine(double coordinate, VARIANT_BOOL horizontal) = 0;  // 32
    virtual HRESULT AddSnapGrid(const double* origin, double spacing, double angle,
                                VARIANT_BOOL angleAbsolute) = 0;  // 33
    virtual HRESULT Snap() = 0;                                   // 34
};
ZOLT_DECLARE_IID(IZKRSnapSystem2D, "495196E8-E920-47C6-A19E-BA3DFB65CEE8");

struct IZKRSnapSystem2DInternal : IUnknown {
    virtual HRESULT get_CurrentSnapRequest(ZKRSnapRequest** request) = 0;         // 3
    virtual HRESULT get_CancelTracker(ICancelTracker** tracker) = 0;              // 4
    virtual HRESULT get_TolerancePage(double* value) = 0;                         // 5
    virtual HRESULT get_CursorPositionPage(Trelmar::DPoint* point) = 0;           // 6
    virtual HRESULT get_ConstraintAnchorPage(Trelmar::DPoint* point) = 0;         // 7
    virtual HRESULT get_ConstraintDirectionPage(Trelmar::DPoint* direction) = 0;  // 8
    virtual HRESULT get_ConstraintLengthPage(double* value) = 0;                  // 9
    virtual HRESULT get_ZKRSnapIntersectionDataGeometric(
        IZKRSnapIntersectionData** data) = 0;  // 10
    virtual HRESULT PushCandidate(Trelmar::DPoint point, double z, SHORT hasZ, zoltZKRSnapType type,
                                  double distance) = 0;  // 11
    virtual HRESULT PushCandidateWithNormal(Trelmar::DPoint point, double z, Trelmar::DPoint normal,
                                            double normalValue, zoltZKRSnapType type,
                                            double distance) = 0;  // 12
};
ZOLT_DECLARE_IID(IZKRSnapSystem2DInternal, "0C62FA3A-FAE5-40EF-8018-19E33BECD990");

struct IZKRSnapSystem2DInternal2 : IUnknown {
    virtual HRESULT get_PageToMapMatrix(Trelmar::Transformation2D* matrix) = 0;  // 3
    // The map-to-page matrix of the current map scale.
    virtual HRESULT get_MapToPageMatrix(Trelmar::Transformation2D* matrix) = 0;  // 4
    virtual HRESULT IncreaseTolerancePageBy(double value) = 0;                   // 5
    virtual HRESULT DecreaseTolerancePageBy(double value) = 0;                   // 6
    // Which snap objects the geometry, grown by the inflate pair, should give
    // for the current request: S_OK when the type word is non-zero.
    virtual HRESULT Filter(IZKRGeometry* geometry, double factor, double value,
                           zoltZKRSnapRequestType* requestType) = 0;  // 7
    // The type under which the snap objects added next are filed.
    virtual HRESULT put_CurrentSnapRequestType(zoltZKRSnapRequestType type) = 0;   // 8
    virtual HRESULT get_CurrentSnapRequestType(zoltZKRSnapRequestType* type) = 0;  // 9
    virtual HRESULT AddPoint(Trelmar::DPoint* point, double z, SHORT hasZ) = 0;    // 10
    // Stores the page-space geometry (with the world geometry beside it when
    // given) as snap objects of the current request.
    virtual HRESULT AddSnapGeometry(IZKRGeometry* mapGeometry,
                                    IZKRGeometry* pageGeometry) = 0;  // 11
    virtual HRESULT get_AttachedObject(IUnknown** object) = 0;        // 12
    virtual HRESULT putref_AttachedObject(IUnknown* object) = 0;      // 13
};
ZOLT_DECLARE_IID(IZKRSnapSystem2DInternal2, "F69FCF75-55EA-4290-AA97-1226303AE1ED");
