// The area text op: lays the formatted text of its text properties block
// into the area of a path or multipath and draws it through the canvas's
// text calls, with an optional glyph shadow and halo. Drawing and every
// query run through one request routine (ComplexFillGeom), which applies
// the geometric effect and hands its first output to the text routine
// (SimpleFillGeom). In a paint symbol it is a text-capable op; it does not
// paint the canvas's current text.
#pragma once

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "core/collections/ZKRCollectionItem.h"
#include "core/request/PaintOpRequestArgs.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRAreaTextPaintingOp.h"
#include "ostrivel/IZKRColorLock.h"
#include "ostrivel/IZKRGeometricEffect.h"
#include "ostrivel/IZKRVisitor.h"
#include "text/ZKRTextPropertiesImpl.h"

namespace ZKR {

class ZKRAreaTextPaintingOp
    : public zolt::Implements<ZKRAreaTextPaintingOp, ZKRClone, ZKRFTMarshaller,
                              IZKRAreaTextPaintingOp, IZKRVisitable, IZKRColorLock,
                              ZKRTextPropertiesImpl, ZKRCollectionItem> {
public:
    ZOLT_CLASS_IDENTITY(ZKRAreaTextPaintingOp)

    explicit ZKRAreaTextPaintingOp(IUnknown* outer = nullptr) : Implements(outer) {}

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

    // The request routine of drawing and every query for one geometry.
    HRESULT ComplexFillGeom(IZKRCanvas* canvas, IZKRGeometry* geometry, bool isMultiPath,
                            PaintOpRequestArgs* request);
    // The text routine: the text laid into the geometry, then drawn or tested.
    HRESULT SimpleFillGeom(IZKRCanvas* canvas, IZKRGeometry* geometry, bool isMultiPath,
                           PaintOpRequestArgs* request);

private:
    HRESULT DrawAreaText(IZKRCanvas* canvas);
    // One pass of the text: the shadow (when there is one), then the text.
    HRESULT DrawPass(IZKRCanvas* canvas);

    ComPtr<IZKRGeometricEffect> m_ipEffect;
    uint8_t m_bEnabled = 1;
    uint8_t m_bColorLock = 1;
    uint8_t m_bSaveCanvasState = 0;
};

}  // namespace ZKR
