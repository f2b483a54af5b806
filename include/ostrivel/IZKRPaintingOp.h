// The painting operations a paint symbol is built from (fills, strokes,
// marker placement, clipped groups, text ops): each paints one path, one
// multipath or the canvas's current text, and answers the same queries for
// one path.
#pragma once

#include "com/Unknown.h"
#include "engine/geometry/Geometry.h"
#include "ostrivel/ZKRBoundsType.h"
#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

struct IZKRCanvas;
struct IZKRGeometricEffect;
struct IZKRSnapSystem2D;
struct IFiguronWrapper;

// The kind of a painting op (get_Type).
enum zoltZKRPaintingOp : LONG {
    zoltZKRPaintingOpStroke = 0,  // strokes and the text ops
    zoltZKRPaintingOpFill = 1,
    zoltZKRPaintingOpComposite = 100,  // marker placement, clipped group
};

struct IZKRPaintingOp : IUnknown {
    virtual HRESULT get_Type(zoltZKRPaintingOp* pType) = 0;
    virtual HRESULT SetupCanvas(IZKRCanvas* piCanvas) = 0;
    virtual HRESULT putref_GeometricEffect(IZKRGeometricEffect* piEffect) = 0;
    virtual HRESULT get_GeometricEffect(IZKRGeometricEffect** ppiEffect) = 0;
    // The graphic-state flags a draw will change.
    virtual HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) = 0;
    // `HatchPatternOffset`: the position along the path the painting starts
    // at (hatch lines pass their start x; the paint symbol passes 0).
    virtual HRESULT PaintPath(IZKRCanvas* piCanvas, IZKRPath* piPath, Trelmar::DRect* pClip,
                              double HatchPatternOffset) = 0;
    virtual HRESULT PaintMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piPath) = 0;
    // Paints the canvas's current text.
    virtual HRESULT PaintText(IZKRCanvas* piCanvas) = 0;
    virtual HRESULT HasClipping(VARIANT_BOOL* pbYesNo) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL enabled) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* pbEnabled) = 0;
    virtual HRESULT IsVisible(VARIANT_BOOL* pbVisible) = 0;
    virtual HRESULT HitTestPath(Trelmar::DPoint* pTestPoint, double tolerance, IZKRCanvas* piCanvas,
                                IZKRPath* piPath, VARIANT_BOOL* pbYesNo) = 0;
    virtual HRESULT VisualSnapPath(IZKRSnapSystem2D* piSnapSystem, IZKRPath* piPath,
                                   VARIANT_BOOL* pbHandled) = 0;
    // An independent deep copy.
    virtual HRESULT Duplicate(IZKRPaintingOp** ppiCopy) = 0;
    virtual HRESULT Scale(double factor) = 0;
    // `angle`: the angle at which two segments meet (0 from the paint symbol).
    virtual HRESULT QueryInflateCoefs(double angle, double* factor, double* value) = 0;
    virtual HRESULT QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* piCanvas,
                                 IZKRPath* piPath, Trelmar::Transformation2D* transformation) = 0;
    virtual HRESULT QueryPathBounds(IZKRCanvas* piCanvas, IZKRPath* piPath,
                                    zoltZKRBoundsType boundsType, Trelmar::DRect* pRect) = 0;
    // Option 0: whether the painted shapes meet the test geometry; non-zero:
    // whether it contains them.
    virtual HRESULT IntersectTestPath(IFiguronWrapper* piTestPath, double tolerance,
                                      IZKRCanvas* piCanvas, IZKRPath* piPath, VARIANT_BOOL option,
                                      VARIANT_BOOL* pbYesNo) = 0;
};
ZOLT_DECLARE_IID(IZKRPaintingOp, "481B437E-35D5-4F3A-A296-C08662AEECCA");
