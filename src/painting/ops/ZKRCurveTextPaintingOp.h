// The curve text op: lays the formatted text of its text properties block
// along a line (a path, or the first path of a multipath) and draws it
// through the canvas's text calls, with an optional glyph shadow and halo;
// on export canvases the text is wrapped in a group named by the text.
// Drawing and every query run through one request routine
// (ComplexStrokeGeom), which applies the geometric effect and hands its
// first output to the text routine (SimpleStrokeGeom). The position along
// the line comes from PaintPath's HatchPatternOffset, so that a hatch line
// shifts the text along itself.
#pragma once

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "core/collections/ZKRCollectionItem.h"
#include "core/request/PaintOpRequestArgs.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRColorLock.h"
#include "ostrivel/IZKRCurveTextPaintingOp.h"
#include "ostrivel/IZKRGeometricEffect.h"
#include "ostrivel/IZKRVisitor.h"
#include "text/ZKRTextPropertiesImpl.h"

namespace ZKR {

class ZKRCurveTextPaintingOp
    : public zolt::Implements<ZKRCurveTextPaintingOp, ZKRClone, ZKRFTMarshaller,
                              IZKRCurveTextPaintingOp, IZKRVisitable, IZKRColorLock,
                              ZKRTextPropertiesImpl, ZKRCollectionItem> {
public:
    ZOLT_CLASS_IDENTITY(ZKRCurveTextPaintingOp)

    explicit ZKRCurveTextPaintingOp(IUnknown* outer = nullptr) : Implements(outer) {}

    // IZKRPaintingOp
    HRESULT get_Type(zoltZKRPaintingOp* pType) override;
    HRESULT SetupCanvas(IZKRCanvas* piCanvas) override;
    HRESULT putref_GeometricEffect(IZKRGeometricEffect* piEffect) override;
    HRESULT get_GeometricEffect(IZKRGeometricEffect** ppiEffect) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT PaintPath(IZKRCanvas* piCanvas, IZKRPath* piPath, Trelmar::DRect* pClip,
                      double HatchPatternOffset) override;
    HRESULT PaintMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piPath) override;
    HRESULT PaintText(IZKRCanvas* piCanvas) override;
    HRESULT HasClipping(VARIANT_BOOL* pbYesNo) override;
    HRESULT put_Enabled(VARIANT_BOOL enabled) override;
    HRESULT get_Enabled(VARIANT_BOOL* pbYesNo) override;
    HRESULT IsVisible(VARIANT_BOOL* pbVisible) override;
    HRESULT HitTestPath(Trelmar::DPoint* pTestPoint, double tolerance, IZKRCanvas* piCanvas,
                        IZKRPath* piSymbolGeometry, VARIANT_BOOL* pbYesNo) override;
    HRESULT VisualSnapPath(IZKRSnapSystem2D* piSnapSystem, IZKRPath* piPath,
                           VARIANT_BOOL* pbHandled) override;
    HRESULT Duplicate(IZKRPaintingOp** ppiCopy) override;
    HRESULT Scale(double factor) override;
    HRESULT QueryInflateCoefs(double angle, double* factor, double* pValue) override;
    HRESULT QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* piCanvas,
                         IZKRPath* piSymbolGeometry,
                         Trelmar::Transformation2D* transformation) override;
    HRESULT QueryPathBounds(IZKRCanvas* piCanvas, IZKRPath* piSymbolGeometry,
                            zoltZKRBoundsType boundsType, Trelmar::DRect* pRect) override;
    HRESULT IntersectTestPath(IFiguronWrapper* piTestPath, double tolerance, IZKRCanvas* piCanvas,
                              IZKRPath* piSymbolGeometry, VARIANT_BOOL option,
                              VARIANT_BOOL* pbYesNo) override;

    // IZKRSimplePaintingOp
    HRESULT put_SaveCanvasState(VARIANT_BOOL save) override;
    HRESULT get_SaveCanvasState(VARIANT_BOOL* pbSave) override;

    // IZKRVisitable
    HRESULT Accept(IZKRVisitor* piVisitor, short* pbStop) override;

    // IZKRColorLock
    HRESULT put_ColorLock(VARIANT_BOOL locked) override;
    HRESULT get_ColorLock(VARIANT_BOOL* pbLocked) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

    // The request routine of drawing and every query for one geometry;
    // `position`: where along the line the text starts.
    HRESULT ComplexStrokeGeom(IZKRCanvas* canvas, IZKRGeometry* geometry, bool isMultiPath,
                              double position, PaintOpRequestArgs* request);
    // The text routine: the text laid along the line, then drawn or tested.
    HRESULT SimpleStrokeGeom(IZKRCanvas* canvas, IZKRGeometry* geometry, bool isMultiPath,
                             double position, PaintOpRequestArgs* request);

private:
    HRESULT DrawCurveText(IZKRCanvas* canvas, double position);
    // One pass of the text: the shadow (when a shadow colour is set), then
    // the text.
    HRESULT DrawPass(IZKRCanvas* canvas, double position);

    ComPtr<IZKRGeometricEffect> m_ipEffect;
    uint8_t m_bEnabled = 1;
    uint8_t m_bColorLock = 1;
    uint8_t m_bSaveCanvasState = 0;
};

}  // namespace ZKR
