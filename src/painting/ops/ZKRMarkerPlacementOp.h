// The marker placement op: puts the markers of an ordered collection along a
// line or inside an area instead of filling or stroking it. Where they go is
// the placement strategy's choice (IZKRMarkerPlacement): for every request
// (draw, hit test, outline, bounds, intersection test) the op prepares the
// geometry, optionally runs it through its geometric effect, and hands each
// resulting path or multipath to ExecutePlacement, which lets the strategy
// report positions and performs the request for one marker per position.
//
// Every request goes through ExecuteRequestInt. ExecuteRequestInt, Duplicate,
// Save, Accept and Scale enter the shared nesting bound before they reach
// the markers, so a marker that holds the op again ends instead of
// recursing.
//
// The marker collection lives inside the op and is reached only through
// get_MarkerCollection. The two bounds receivers are set through the
// internal interfaces and are neither persisted nor copied.
//
// Stream block (version 4): i16 version; u8 enabled, save canvas state,
// colour lock; the op-collection block of the markers; the placement
// (object); the geometric effect (object). Versions below 4 carry one more
// u32 after the flags, which is read and dropped.
#pragma once

#include <cstdint>

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "core/collections/ZKRCollectionItem.h"
#include "core/collections/ZKRMarkerSymbolCollection.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRColorLock.h"
#include "ostrivel/IZKRGeometricEffect.h"
#include "ostrivel/IZKRMarkerPlacementOp.h"
#include "ostrivel/IZKRMarkerPlacementOpInternal.h"
#include "ostrivel/IZKRMarkerPlacementOpInternal2.h"
#include "ostrivel/IZKRVisitor.h"

namespace ZKR {

struct PaintOpRequestArgs;

class ZKRMarkerPlacementOp
    : public zolt::Implements<ZKRMarkerPlacementOp, ZKRClone, ZKRFTMarshaller,
                              IZKRMarkerPlacementOp, ZKRCollectionItem, IZKRVisitable,
                              IZKRColorLock, IZKRMarkerPlacementOpInternal,
                              IZKRMarkerPlacementOpInternal2> {
public:
    ZOLT_CLASS_IDENTITY(ZKRMarkerPlacementOp)

    explicit ZKRMarkerPlacementOp(IUnknown* outer = nullptr);
    ~ZKRMarkerPlacementOp() override;

    // IZKRPaintingOp
    HRESULT get_Type(zoltZKRPaintingOp* pType) override;
    HRESULT SetupCanvas(IZKRCanvas* piCanvas) override;
    HRESULT putref_GeometricEffect(IZKRGeometricEffect* piEffect) override;
    HRESULT get_GeometricEffect(IZKRGeometricEffect** ppiEffect) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT PaintPath(IZKRCanvas* piCanvas, IZKRPath* piPath, Trelmar::DRect* pClip,
                      double HatchPatternOffset) override;
    HRESULT PaintMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) override;
    HRESULT PaintText(IZKRCanvas* piCanvas) override;
    HRESULT HasClipping(VARIANT_BOOL* pbYesNo) override;
    HRESULT put_Enabled(VARIANT_BOOL enabled) override;
    HRESULT get_Enabled(VARIANT_BOOL* pbEnabled) override;
    HRESULT IsVisible(VARIANT_BOOL* pbVisible) override;
    HRESULT HitTestPath(Trelmar::DPoint* pTestPoint, double tolerance, IZKRCanvas* piCanvas,
                        IZKRPath* piPath, VARIANT_BOOL* pbYesNo) override;
    // Snaps to the output of the geometric effect, not to the markers.
    HRESULT VisualSnapPath(IZKRSnapSystem2D* piSnapSystem, IZKRPath* piPath,
                           VARIANT_BOOL* pbSnapped) override;
    HRESULT Duplicate(IZKRPaintingOp** ppiCopy) override;
    HRESULT Scale(double factor) override;
    HRESULT QueryInflateCoefs(double reserved, double* factor, double* pValue) override;
    HRESULT QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* piCanvas, IZKRPath* piPath,
                         Trelmar::Transformation2D* transformation) override;
    HRESULT QueryPathBounds(IZKRCanvas* piCanvas, IZKRPath* piPath, zoltZKRBoundsType boundsType,
                            Trelmar::DRect* pRect) override;
    HRESULT IntersectTestPath(IFiguronWrapper* piTestPath, double tolerance, IZKRCanvas* piCanvas,
                              IZKRPath* piPath, VARIANT_BOOL option,
                              VARIANT_BOOL* pbYesNo) override;

    // IZKRSimplePaintingOp
    HRESULT put_SaveCanvasState(VARIANT_BOOL save) override;
    HRESULT get_SaveCanvasState(VARIANT_BOOL* pbSave) override;

    // IZKRMarkerPlacementOp
    HRESULT get_MarkerCollection(IZKRMarkerSymbolCollection** ppiMarkerSymbolCollection) override;
    HRESULT putref_MarkerPlacement(IZKRMarkerPlacement* piPlacement) override;
    HRESULT get_MarkerPlacement(IZKRMarkerPlacement** ppiMarkerPlacement) override;

    // IZKRVisitable: the op, then its effect, its placement and each marker.
    HRESULT Accept(IZKRVisitor* piVisitor, short* pbStop) override;

    // IZKRColorLock
    HRESULT put_ColorLock(VARIANT_BOOL locked) override;
    HRESULT get_ColorLock(VARIANT_BOOL* pbLocked) override;

    // IZKRMarkerPlacementOpInternal, IZKRMarkerPlacementOpInternal2
    HRESULT putref_MarkerBoundsReceiver(IUnknown* piReceiver) override;
    HRESULT putref_MarkerBoundsReceiver2(IUnknown* piReceiver) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

    // The request routine of drawing and every query for one geometry (a
    // path, or a multipath when isMultiPath).
    HRESULT ExecuteRequestInt(IZKRCanvas* canvas, IZKRGeometry* geometry, bool isMultiPath,
                              Trelmar::DRect* extent, double value, PaintOpRequestArgs* args);
    // The inflate pair of an op that has a placement and markers.
    HRESULT QueryInflateCoefsImpl(double* factor, double* pValue);
    // A copy of the geometry ready for a placement that wants straight
    // segments in device space (referenced in prepared).
    static HRESULT FlattenGeometryForStroke(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                            IZKRGeometry** prepared);
    // Replaces the curves of an effect's output by straight segments.
    static HRESULT ApproximateCurves(IZKRCanvas* canvas, IZKRGeometry* geometry);
    // One placement on one prepared geometry (the path or multipath
    // interface's pointer, as isMultiPath says) in device space, with the
    // canvas's local transformation reset.
    virtual HRESULT ExecutePlacement(IZKRCanvas* canvas, IZKRGeometry* geometry, bool isMultiPath,
                                     Trelmar::DRect* extent, double value,
                                     PaintOpRequestArgs* args);

    // --- what the placement routine reads ---
    ZKRMarkerSymbolCollection& Markers() { return m_Markers; }
    IZKRMarkerPlacement* Placement() const { return m_ipPlacement.Get(); }
    IUnknown* BoundsReceiver() const { return m_ipBoundsReceiver.Get(); }
    IUnknown* BoundsReceiver2() const { return m_ipBoundsReceiver2.Get(); }

private:
    bool HasMarkers() const;
    // Whether some non-empty marker is visible (the search stops at the first).
    bool HasVisibleMarker() const;
    // The placement's clipping, 0 when it does not answer.
    zoltZKRMarkerPlacementClipping PlacementClipping() const;
    bool PlacementFlattens() const;
    // The op's own inflate pair: (1, 0), or QueryInflateCoefsImpl when it
    // has something to inflate by.
    void GrowthCoefs(double* factor, double* value);
    HRESULT RunEffect(IZKRCanvas* canvas, IZKRGeometry* prepared, double value,
                      PaintOpRequestArgs* args);
    HRESULT PlaceOutput(IZKRCanvas* canvas, IZKRGeometry* output, PaintOpRequestArgs* args);
    HRESULT PaintOneGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry, bool isMultiPath,
                             Trelmar::DRect* extent, double value);

    // Members end in reverse order: the receivers are released first, then
    // the effect and the placement; the markers go last.
    ZKRMarkerSymbolCollection m_Markers;
    ComPtr<IZKRMarkerPlacement> m_ipPlacement;
    ComPtr<IZKRGeometricEffect> m_ipEffect;
    ComPtr<IUnknown> m_ipBoundsReceiver;     // used as IZKRMarkerBoundsReceiver
    ComPtr<IUnknown> m_ipBoundsReceiver2;    // used as IZKRMarkerBoundsReceiver2
    VARIANT_BOOL m_bEnabled = VARIANT_TRUE;  // kept exactly as set
    uint8_t m_bColorLock = 0;
    uint8_t m_bSaveCanvasState = 0;
};

}  // namespace ZKR
