// The engine's marker placement strategy: reports where markers go along or
// inside a geometry, one position at a time, through a callback.
#pragma once

#include "com/Unknown.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/geometry/Geometry.h"
#include "ostrivel/IZKRMarkerPlacementCallback.h"
#include "trelmar/DRect.h"

// 0 no clipping; 1 markers clipped by the geometry itself; 2, 3 and 4
// markers tested one by one against the geometry: kept when every corner,
// the centre, or some corner of the marker's box lies inside it.
enum zoltZKRMarkerPlacementClipping : LONG {
    zoltZKRMarkerPlacementClippingNone = 0,
    zoltZKRMarkerPlacementClippingGeometry = 1,
    zoltZKRMarkerPlacementClippingEveryCorner = 2,
    zoltZKRMarkerPlacementClippingCentre = 3,
    zoltZKRMarkerPlacementClippingSomeCorner = 4,
};

struct IZKRMarkerPlacement : IUnknown {
    // Bit 1 (fill): markers placed inside areas; bit 2 (stroke): along lines.
    virtual HRESULT get_PaintOp(zoltZKRPaintOp* pPaintOp) = 0;
    virtual HRESULT get_Clipping(zoltZKRMarkerPlacementClipping* pClipping) = 0;
    virtual HRESULT PlaceOnPath(IZKRPath* path, Trelmar::DRect* rectOfInterest, double rotation,
                                double value, IZKRMarkerPlacementCallback* callback) = 0;
    virtual HRESULT PlaceOnMultiPath(IZKRMultiPath* multiPath, Trelmar::DRect* rectOfInterest,
                                     double rotation, IZKRMarkerPlacementCallback* callback) = 0;
    virtual HRESULT get_FlattenCurves(short* pbFlatten) = 0;
    // A marker extent m reaches m * scale + addend.
    virtual HRESULT QueryInflateCoefs(double* scale, double* addend) = 0;
    virtual HRESULT Duplicate(IZKRMarkerPlacement** ppiCopy) = 0;
    // Scales the placement's own distances.
    virtual HRESULT Scale(double factor) = 0;
    virtual HRESULT get_RotationMode(LONG* pMode) = 0;
    virtual HRESULT get_AllowMarkerAsFill(short* pbAllow) = 0;
};
ZOLT_DECLARE_IID(IZKRMarkerPlacement, "1F5DCBD2-AD12-4E77-B0AC-2504E2C26203");
