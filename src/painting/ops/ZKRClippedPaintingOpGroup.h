// The clipped painting-op group: a painting op holding its own simple ops
// and a clipping paint symbol. To paint, the clipping symbol draws the same
// geometry into a canvas clip group, so that its shape becomes the clip,
// and the ops then paint inside that shape (clipping type 0) or outside it
// (type 1). In a paint symbol the group is a composite op (type 100) that
// never pairs with its neighbours; inside the group a fill and the stroke
// after it pair whatever their save-state flags.
//
// Queries combine the ops' answers with the clipping symbol's: hit tests
// and bounds through the symbol's own tests, outlines and intersection
// tests through the geometry library's area operations. The geometric
// effect is stored and handed back only.
//
// Every operation that reaches the ops or the clipping symbol enters the
// shared nesting bound, so a clipping symbol holding the group ends instead
// of recursing.
//
// Stream block: i16 version 1, u8 enabled, u32 clipping type, the
// op-collection block, the clipping symbol as an object.
#pragma once

#include "base/Implements.h"
#include "core/collections/ZKRCollectionItem.h"
#include "core/collections/ZKRSimplePaintingOpCollection.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRClippedPaintingOpGroup.h"
#include "ostrivel/IZKRGeometricEffect.h"
#include "ostrivel/IZKRVisitor.h"

namespace ZKR {

class ZKRClippedPaintingOpGroup
    : public zolt::Implements<ZKRClippedPaintingOpGroup, ZKRClone, ZKRFTMarshaller,
                              IZKRClippedPaintingOpGroup, IZKRVisitable, ZKRCollectionItem> {
public:
    ZOLT_CLASS_IDENTITY(ZKRClippedPaintingOpGroup)

    explicit ZKRClippedPaintingOpGroup(IUnknown* outer = nullptr);
    ~ZKRClippedPaintingOpGroup() override;

    // IZKRPaintingOp
    HRESULT get_Type(zoltZKRPaintingOp* pType) override;
    // Nothing: the group sets its ops up while it draws.
    HRESULT SetupCanvas(IZKRCanvas* piCanvas) override;
    HRESULT putref_GeometricEffect(IZKRGeometricEffect* piEffect) override;
    HRESULT get_GeometricEffect(IZKRGeometricEffect** ppiEffect) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    // The offset is not used (the ops are given 0), nor the rectangle.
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
    HRESULT VisualSnapPath(IZKRSnapSystem2D* piSnapSystem, IZKRPath* piPath,
                           VARIANT_BOOL* pbHandled) override;
    HRESULT Duplicate(IZKRPaintingOp** ppiCopy) override;
    HRESULT Scale(double factor) override;
    HRESULT QueryInflateCoefs(double angle, double* factor, double* pValue) override;
    HRESULT QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* piCanvas, IZKRPath* piPath,
                         Trelmar::Transformation2D* transformation) override;
    HRESULT QueryPathBounds(IZKRCanvas* piCanvas, IZKRPath* piPath, zoltZKRBoundsType boundsType,
                            Trelmar::DRect* pRect) override;
    HRESULT IntersectTestPath(IFiguronWrapper* piTestPath, double tolerance, IZKRCanvas* piCanvas,
                              IZKRPath* piPath, VARIANT_BOOL option,
                              VARIANT_BOOL* pbYesNo) override;

    // IZKRClippedPaintingOpGroup
    HRESULT get_Collection(IZKRSimplePaintingOpCollection** ppiCollection) override;
    HRESULT putref_ClippingSymbol(IZKRBasicPaintSymbol* piSymbol) override;
    HRESULT get_ClippingSymbol(IZKRBasicPaintSymbol** ppiClippingSymbol) override;
    // Any value is kept.
    HRESULT put_ClippingType(zoltZKRSymbolClippingType type) override;
    HRESULT get_ClippingType(zoltZKRSymbolClippingType* pType) override;

    // IZKRVisitable: the group, then its ops; the clipping symbol is not
    // part of the walk.
    HRESULT Accept(IZKRVisitor* piVisitor, short* pbStop) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

private:
    // What DrawZKRGeomImpl paints.
    enum DrawKind : LONG { drawPath = 0, drawMultiPath = 1, drawText = 2 };

    // Visible: enabled, with a clipping symbol and an op, some op visible,
    // the clipping symbol visible and not clipping by itself.
    bool Visible();
    // Enabled, with a clipping symbol and at least one op.
    bool IsComplete() const;
    HRESULT DrawZKRGeomImpl(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG kind);
    // The clipping symbol draws the geometry into the open clip group.
    HRESULT DrawClippingShape(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG kind);
    // The op walk, pairing a fill with the stroke after it.
    HRESULT PaintOps(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG kind);

    // The clipping symbol's outline merged into `clipPath` (a new path of
    // the engine), and the clip multipath it was built in.
    HRESULT MakeClipPath(IZKREngine* engine, IZKRCanvas* canvas, IZKRPath* path,
                         Trelmar::Transformation2D* transformation, IZKRMultiPath** clipShapes,
                         IZKRPath** clipPath);
    // The test of one op's painting (outline, widened by the tolerance,
    // combined with the clip path) against the test wrapper: contained, or
    // not disjoint.
    HRESULT TestOpArea(IZKRPaintingOp* op, IFiguronWrapper* test, double tolerance,
                       IZKRCanvas* canvas, IZKRPath* path, IZKRPath* clipPath,
                       IZKRMultiPath* opShapes, IZKRPath* opPath, VARIANT_BOOL option,
                       VARIANT_BOOL* result);

    ZKRSimplePaintingOpCollection m_Ops;
    ComPtr<IZKRBasicPaintSymbol> m_ipClippingSymbol;
    ComPtr<IZKRGeometricEffect> m_ipEffect;
    ULONG m_ClippingType = zoltZKRSymbolClippingInside;
    bool m_bEnabled = true;
};

}  // namespace ZKR
