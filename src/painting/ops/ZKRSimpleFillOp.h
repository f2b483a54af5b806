// The simple fill op: fills the inside of a path, a multipath or the
// canvas's current text with its pattern, after an optional geometric
// effect, with an optional fill-op effect (emboss, soft edge) on the brush.
//
// The pattern's type word picks the road. Solid and brush patterns go on
// the canvas brush once in SetupCanvas and each paint is one canvas fill;
// rectangle patterns (hatch, marker) fill a rectangle inside a clip made
// from the geometry; custom patterns (gradient) paint the geometry
// themselves. The canvas modes 0x2 and 0x8 send every pattern on the plain
// road. Queries (hit test, outline, bounds, intersection) go through one
// request routine, ComplexFillGeom.
#pragma once

#include "base/Implements.h"
#include "core/collections/ZKRCollectionItem.h"
#include "core/request/PaintOpRequestArgs.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRColorLock.h"
#include "ostrivel/IZKRDrawOptimizer.h"
#include "ostrivel/IZKRFillOpEffect.h"
#include "ostrivel/IZKRGeometricEffect.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRVisitor.h"

namespace ZKR {

class ZKRSimpleFillOp
    : public zolt::Implements<ZKRSimpleFillOp, ZKRClone, ZKRFTMarshaller, IZKRSimpleFillOp,
                              IZKRVisitable, IZKRColorLock, IZKRDrawOptimizer, ZKRCollectionItem> {
public:
    ZOLT_CLASS_IDENTITY(ZKRSimpleFillOp)

    explicit ZKRSimpleFillOp(IUnknown* outer = nullptr) : Implements(outer) {}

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
    HRESULT VisualSnapPath(IZKRSnapSystem2D* piSnapSystem, IZKRPath* ipPath,
                           VARIANT_BOOL* pbHandled) override;
    HRESULT Duplicate(IZKRPaintingOp** ppiFill) override;
    HRESULT Scale(double factor) override;
    HRESULT QueryInflateCoefs(double angle, double* factor, double* pValue) override;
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

    // IZKRSimpleFillOp
    HRESULT putref_Pattern(IZKRPattern* piPattern) override;
    HRESULT get_Pattern(IZKRPattern** ppiPattern) override;
    HRESULT SetFillEffect(IZKRFillOpEffect* piEffect) override;
    HRESULT GetFillEffect(IZKRFillOpEffect** ppiEffect) override;
    HRESULT IsCompatibleWithPattern(IZKRPattern* piPattern, short* pbYesNo) override;

    // IZKRVisitable
    HRESULT Accept(IZKRVisitor* piVisitor, short* pbStop) override;

    // IZKRColorLock: stored and persisted only.
    HRESULT put_ColorLock(VARIANT_BOOL locked) override;
    HRESULT get_ColorLock(VARIANT_BOOL* pbLocked) override;

    // IZKRDrawOptimizer: the fill only says whether it can be combined; the
    // combined paint is always made by the stroke op.
    HRESULT CanBeBundled(IZKRCanvas* piCanvas) override;
    HRESULT FillAndStrokePath(IZKRCanvas* piCanvas, IZKRPath* piPath) override;
    HRESULT FillAndStrokeMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) override;
    HRESULT FillAndStrokeText(IZKRCanvas* piCanvas) override;

    // IPersistStream: the op counts as dirty when its pattern does.
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

private:
    // What PaintInt paints.
    enum class PaintKind { Path = 0, MultiPath = 1, Text = 2 };

    bool IsEnabled() const { return m_bEnabled != 0; }
    // The inflate pair of the effects, (1, 0) when disabled or without
    // pattern: the geometric effect's pair, then the fill effect's, folded
    // as value = f * value + a, factor = factor * f.
    void InflatePair(double* factor, double* value);
    // The canvas's visible bounds grown by the inflate pair, its value
    // raised by `extraValue`: the clip handed to the geometric effect.
    Trelmar::DRect EffectClip(IZKRCanvas* canvas, double extraValue);

    // The one painting routine. `geometry` is the path or multipath of the
    // kind, converted from that interface (null for text).
    HRESULT PaintInt(IZKRCanvas* canvas, IZKRGeometry* geometry, PaintKind kind);
    HRESULT PaintPlain(IZKRCanvas* canvas, IZKRGeometry* geometry, PaintKind kind,
                       zoltZKRPatternType type);
    HRESULT PaintLayered(IZKRCanvas* canvas, IZKRPath* path);
    HRESULT PaintPattern(IZKRCanvas* canvas, IZKRGeometry* geometry, PaintKind kind,
                         zoltZKRPatternType type);
    HRESULT FillCustomText(IZKRCanvas* canvas, IZKRCustomPattern* pattern);
    // PaintPath and PaintMultiPath with a geometric effect.
    HRESULT PaintThroughEffect(IZKRCanvas* canvas, IZKRGeometry* geometry, double position);
    HRESULT PaintPiece(IZKRCanvas* canvas, IZKRGeometry* piece);

    // The request routine of the queries, and its step for one path.
    HRESULT ComplexFillGeom(IZKRCanvas* canvas, IZKRPath* path, PaintOpRequestArgs& request);
    HRESULT SimpleFillPath(IZKRCanvas* canvas, IZKRPath* path, bool deviceSpace,
                           PaintOpRequestArgs& request);

    ComPtr<IZKRPattern> m_ipPattern;
    ComPtr<IZKRGeometricEffect> m_ipEffect;
    ComPtr<IZKRFillOpEffect> m_ipFillEffect;
    SHORT m_bEnabled = VARIANT_TRUE;  // any non-zero value counts as true
    bool m_bColorLock = false;
    bool m_bSaveCanvasState = false;
};

}  // namespace ZKR
