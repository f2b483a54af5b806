// The simple stroke op: strokes a path, a multipath or the canvas's current
// text with the canvas pen (width, caps, joins, miter limit, dash template),
// painted with a pattern and optionally turned into other geometry by a
// geometric effect first. Drawing and every query for one geometry run
// through one request routine (ComplexStrokeGeom), which evaluates the
// effect in device space and hands each output to the direct routine
// (SimpleStrokeGeom).
//
// A geometric effect that also answers IZKRPenTemplate steers the routes by
// its kind: 0 the effect works as geometry, 1 the pen applies it itself (no
// geometry pass), any other value: the template's own Apply replaces the
// effect's.
#pragma once

#include <boost/container/small_vector.hpp>

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "core/collections/ZKRCollectionItem.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/canvas/IZKRPen.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRColorLock.h"
#include "ostrivel/IZKRDrawOptimizer.h"
#include "ostrivel/IZKRGeometricEffect.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "ostrivel/IZKRVisitor.h"

namespace ZKR {

struct PaintOpRequestArgs;

class ZKRSimpleStrokeOp
    : public zolt::Implements<ZKRSimpleStrokeOp, ZKRClone, ZKRFTMarshaller, IZKRSimpleStrokeOp,
                              IZKRDrawOptimizer, IZKRVisitable, IZKRColorLock, ZKRCollectionItem> {
public:
    ZOLT_CLASS_IDENTITY(ZKRSimpleStrokeOp)

    explicit ZKRSimpleStrokeOp(IUnknown* outer = nullptr) : Implements(outer) {}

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

    // IZKRSimplePaintingOp
    HRESULT put_SaveCanvasState(VARIANT_BOOL save) override;
    HRESULT get_SaveCanvasState(VARIANT_BOOL* pbSave) override;

    // IZKRSimpleStrokeOp
    HRESULT putref_Pattern(IZKRPattern* piPattern) override;
    HRESULT get_Pattern(IZKRPattern** ppiPattern) override;
    HRESULT IsCompatibleWithPattern(IZKRPattern* piPattern, short* pbYesNo) override;
    HRESULT put_Width(double width) override;
    HRESULT get_Width(double* pWidth) override;
    HRESULT put_Caps(zoltZKRCaps caps) override;
    HRESULT get_Caps(zoltZKRCaps* pCaps) override;
    HRESULT put_Joins(zoltZKRJoins joins) override;
    HRESULT get_Joins(zoltZKRJoins* pJoins) override;
    HRESULT put_MiterLimit(double limit) override;
    HRESULT get_MiterLimit(double* pMiter) override;
    HRESULT put_UseDashTemplate(short use) override;
    HRESULT get_UseDashTemplate(short* pbUse) override;
    HRESULT SetDashTemplate(SAFEARRAY* dashes, double offset, double offset2,
                            zoltZKRTemplateOffsetResetOption reset, short option) override;
    HRESULT GetDashTemplate(SAFEARRAY** pTemplate, double* pTemplateOffset, double* offset2,
                            zoltZKRTemplateOffsetResetOption* reset, short* option) override;
    HRESULT put_TemplateOffset(double offset) override;
    HRESULT get_TemplateOffset(double* TemplateOffset) override;
    HRESULT put_BrushOption(short option) override;
    HRESULT get_BrushOption(short* pbOption) override;

    // IZKRDrawOptimizer: the stroke paints the combined fill and stroke.
    HRESULT CanBeBundled(IZKRCanvas* piCanvas) override;
    HRESULT FillAndStrokePath(IZKRCanvas* piCanvas, IZKRPath* piPath) override;
    HRESULT FillAndStrokeMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) override;
    HRESULT FillAndStrokeText(IZKRCanvas* piCanvas) override;

    // IZKRVisitable
    HRESULT Accept(IZKRVisitor* piVisitor, short* pbStop) override;

    // IZKRColorLock
    HRESULT put_ColorLock(VARIANT_BOOL locked) override;
    HRESULT get_ColorLock(VARIANT_BOOL* pbLocked) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override;

    // One stroked geometry: a path or a multipath (exactly one is set).
    struct Shape {
        IZKRPath* path = nullptr;
        IZKRMultiPath* multiPath = nullptr;
        IZKRGeometry* Geometry() const;
    };

    // The request routine of drawing and every query (draw, hit test,
    // outline, intersection, bounds) for one geometry.
    HRESULT ComplexStrokeGeom(IZKRCanvas* canvas, const Shape& shape, double dashOffset,
                              PaintOpRequestArgs* request);
    // The direct routine: one geometry, stroked or tested in the
    // coordinates it is given.
    HRESULT SimpleStrokeGeom(IZKRCanvas* canvas, const Shape& shape, double dashOffset,
                             PaintOpRequestArgs* request);

private:
    using DashValues = boost::container::small_vector<double, 8>;

    // The pen set-up: the full form (drawing) also puts the pattern's colour
    // or texture on the pen; the geometry-only form (queries) stops after
    // the dashes.
    HRESULT SetupPen(IZKRCanvas* canvas, bool full);
    HRESULT SetupPenColor(IZKRCanvas* canvas, IZKRPen* pen);
    // The effect template's kind, 0 without a template.
    LONG TemplateKind() const;
    void RefreshEffectTemplate();
    bool HasComplexEffect() const;
    bool IsDrawable() const;
    zoltZKRPatternType PatternType() const;
    bool PatternChangesPen() const;
    // The visible bounds grown by the op's own inflate pair for angle 0 and
    // an extra margin.
    Trelmar::DRect GrownClip(IZKRCanvas* canvas, const Trelmar::DRect& start, double margin);

    HRESULT DrawShape(IZKRCanvas* canvas, const Shape& shape, LONG modes, zoltZKRPatternType type,
                      bool needClip);
    HRESULT HitTestShape(IZKRCanvas* canvas, const Shape& shape, PaintOpRequestArgs* request);
    HRESULT OutlineShape(IZKRCanvas* canvas, const Shape& shape, PaintOpRequestArgs* request);
    HRESULT IntersectShape(IZKRCanvas* canvas, const Shape& shape, PaintOpRequestArgs* request);
    HRESULT BoundsOfShape(IZKRCanvas* canvas, const Shape& shape, PaintOpRequestArgs* request);
    HRESULT HitTestOnePath(IZKRCanvas* canvas, IZKRPath* path, PaintOpRequestArgs* request);
    HRESULT IntersectOnePath(IZKRCanvas* canvas, IZKRPath* path, PaintOpRequestArgs* request);

    HRESULT ComplexStrokeText(IZKRCanvas* canvas, zoltZKRPatternType type);
    HRESULT StrokeTextAsGeometry(IZKRCanvas* canvas);
    HRESULT StrokeTextClipped(IZKRCanvas* canvas);
    HRESULT FillAndStroke(IZKRCanvas* canvas, IZKRPath* path, IZKRMultiPath* multiPath);

    double m_Width = 1.0;
    double m_TemplateOffset = 0.0;
    double m_TemplateOffset2 = 0.0;
    double m_MiterLimit = 10.0;
    DashValues m_DashTemplate;
    ComPtr<IZKRPattern> m_ipPattern;
    ComPtr<IZKRGeometricEffect> m_ipEffect;
    ComPtr<IZKRPenTemplate> m_ipEffectTemplate;  // derived from m_ipEffect, never persisted
    zoltZKRCaps m_Caps = zoltZKRCapsRound;
    zoltZKRJoins m_Joins = zoltZKRJoinsRound;
    uint32_t m_ResetOption = 0;  // a zoltZKRTemplateOffsetResetOption
    uint8_t m_bUseDashTemplate = 0;
    uint8_t m_bEnabled = 1;
    uint8_t m_bDashOption = 0;
    uint8_t m_bSaveCanvasState = 0;
    uint8_t m_bColorLock = 0;
    uint8_t m_bBrushOption = 0;
};

}  // namespace ZKR
