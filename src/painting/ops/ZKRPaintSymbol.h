// The paint symbol: paints paths, multipaths and the canvas's current text
// with an ordered list of painting ops held in an embedded collection, and
// serves formatted text as its text-draw object. The symbol base turns what
// the host hands in into engine geometries (through the symbol's geometric
// effect) and calls the hooks below; every drawing and query hook reads the
// caller's word as a layer index (negative: every op).
//
// A fill op directly followed by a stroke op that both accept it is painted
// by one combined fill-and-stroke canvas call made by the stroke. For a
// symbol of exactly these two ops the decision is taken once, in
// SetupCanvas, and the stroke's optimizer is cached until the next
// SetupCanvas; longer lists pair their ops during each draw.
//
// On a wire-drawing canvas the symbol draws the geometry's outline once and
// then only its text-capable ops (those answering IZKRTextProperties).
//
// Stream block: i16 version 1, the symbol base block, the op-collection block.
#pragma once

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "core/collections/ZKRPaintingOpCollection.h"
#include "core/symbol/ZKRSymbolInterface.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRDrawOptimizer.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRTextDraw.h"
#include "ostrivel/IZKRVisitor.h"

namespace ZKR {

class ZKRPaintSymbol
    : public zolt::Implements<ZKRPaintSymbol, ZKRClone, ZKRFTMarshaller, ZKRSimpleSymbolHelper,
                              ZKRSymbolInterface<ZKRPaintSymbol, IZKRPaintSymbol>, IZKRTextDraw,
                              IZKRVisitable> {
public:
    ZOLT_CLASS_IDENTITY(ZKRPaintSymbol)

    // What a draw paints with each op.
    enum PaintType { paintTypePath = 0, paintTypeMultiPath = 1, paintTypeText = 2 };

    explicit ZKRPaintSymbol(IUnknown* outer = nullptr);
    ~ZKRPaintSymbol() override;

    // --- the class's own operations ---
    // TRUE (S_OK) for a host geometry and for an engine geometry that is no
    // multipoint; FALSE (S_FALSE) otherwise. `supported` may be null.
    virtual HRESULT SupportsGeometry(IUnknown* geometry, SHORT* supported);
    // The hit test of one path, through the geometric effect when `useEffect`
    // is non-zero and there is one.
    virtual HRESULT HitTestPathWithEffect(Trelmar::DPoint* point, double tolerance,
                                          IZKRCanvas* canvas, IZKRPath* path, LONG layer,
                                          SHORT useEffect, SHORT* result);

    // --- IZKRSymbol entries of the class (the rest come from the base) ---
    HRESULT SetupCanvas(IZKRCanvas* canvas) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT HasClipping(SHORT* clipping) override;
    HRESULT get_LayerCount(LONG* pCount) override;
    HRESULT IsVisible(SHORT* visible) override;
    HRESULT Duplicate(IZKRSymbol** ppiSymbol) override;
    // Shared with IZKRTextDraw: the same operations answer both.
    HRESULT QueryInflateCoefs(double* factor, double* value) override;
    HRESULT Scale(double factor) override;
    HRESULT ApplyColor(IZKRColor* color) override;
    HRESULT QueryColor(IZKRColor** color) override;

    // --- IZKRBasicPaintSymbol: each runs a visitor of its own through Accept ---
    HRESULT ApplyPattern(IZKRColor* color) override;
    HRESULT QueryPattern(IZKRColor** color) override;
    HRESULT ApplyWidth(double width) override;
    HRESULT QueryWidth(double* width) override;
    HRESULT ApplyFillSize(double size) override;
    HRESULT QueryFillSize(double* size) override;
    HRESULT ApplyFillRotation(double angle) override;

    // --- IZKRPaintSymbol ---
    HRESULT get_PaintingOpCollection(IZKRPaintingOpCollection** ppiOps) override;

    // --- IZKRTextDraw (SetupCanvas, QueryModifiedGSFlags, QueryInflateCoefs,
    // Scale, HasClipping, ApplyColor and QueryColor above) ---
    HRESULT DrawText(IZKRCanvas* canvas) override;
    HRESULT DuplicateTextDraw(IZKRTextDraw** ppCopy) override;

    // --- IZKRVisitable ---
    HRESULT Accept(IZKRVisitor* piVisitor, short* pbStop) override;

    // --- IPersistStream: dirty when an op is ---
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

    // What the colour hooks hand the visitors.
    IZKRVisitable* VisitableSelf() { return static_cast<IZKRVisitable*>(this); }

    // --- hooks of the symbol base (`flags` is the layer) ---
    HRESULT QueryInflateCoefsImpl(double* factor, double* value) override;
    HRESULT ScaleImpl(double factor) override;
    HRESULT ApplyColorImpl(IZKRVisitable* self, IZKRColor* color) override;
    HRESULT QueryColorImpl(IZKRVisitable* self, IZKRColor** color) override;
    HRESULT DrawZKRPathImpl(IZKRCanvas* canvas, IZKRPath* path, LONG flags) override;
    HRESULT DrawZKRMultiPathImpl(IZKRCanvas* canvas, IZKRMultiPath* multiPath, LONG flags) override;
    HRESULT DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* multiPoint,
                                  LONG flags) override;
    HRESULT HitTestPathImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                            IZKRPath* path, LONG flags, SHORT* result) override;
    HRESULT HitTestPointImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                             Trelmar::DPoint* markerPoint, Trelmar::Transformation2D* transform,
                             LONG flags, SHORT* result) override;
    HRESULT IntersectTestPathImpl(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                  IZKRPath* path, LONG flags, SHORT option, SHORT* result) override;
    HRESULT IntersectTestPointImpl(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                   Trelmar::DPoint* markerPoint,
                                   Trelmar::Transformation2D* transform, LONG flags, SHORT option,
                                   SHORT* result) override;
    HRESULT VisualSnapPathImpl(IZKRSnapSystem2D* snapSystem, IZKRPath* path, LONG flags,
                               SHORT* handled) override;
    HRESULT VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* point,
                                double pointValue, SHORT hasPointValue,
                                Trelmar::Transformation2D* transform, LONG flags,
                                SHORT* handled) override;
    HRESULT QueryZKRPathOutline(IZKRMultiPath* outline, IZKRCanvas* canvas, IZKRPath* path,
                                Trelmar::Transformation2D* transform) override;
    HRESULT QueryOutlineAtPoint(IZKRMultiPath* outline, IZKRCanvas* canvas, Trelmar::DPoint* point,
                                Trelmar::Transformation2D* transform) override;
    HRESULT QueryPathBounds(IZKRCanvas* canvas, IZKRPath* path, zoltZKRBoundsType type, LONG flags,
                            Trelmar::DRect* bounds) override;
    HRESULT QueryBoundsAtPoint(IZKRCanvas* canvas, Trelmar::DPoint* point, zoltZKRBoundsType type,
                               Trelmar::Transformation2D* transform, LONG flags,
                               Trelmar::DRect* bounds) override;

private:
    using Base = ZKRSymbolInterface<ZKRPaintSymbol, IZKRPaintSymbol>;

    // The one drawing routine: `geometry` is the path or multipath of the
    // kind, as that interface (null for text).
    HRESULT DrawZKRGeomImpl(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG layer, PaintType kind);

    // SetupCanvas of an enabled symbol.
    HRESULT SetupOps(IZKRCanvas* canvas);
    // The wire road: the outline once, then the text-capable ops.
    HRESULT DrawZKRGeomWireImpl(IZKRCanvas* canvas, IZKRGeometry* geometry, PaintType kind);
    HRESULT DrawAllLayers(IZKRCanvas* canvas, IZKRGeometry* geometry, PaintType kind, bool setUp);
    // Replaces the cached optimizer (null drops it) under the process-wide lock.
    void CacheOptimizer(ComPtr<IZKRDrawOptimizer> optimizer);
    // Whether the layer word names an op that does not exist.
    bool IsOutOfRange(LONG layer) const { return layer >= m_ops.Count(); }

    HRESULT HitTestOps(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas, IZKRPath* path,
                       LONG layer, SHORT* result);
    HRESULT HitTestWire(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                        IZKRPath* path, SHORT* result);
    HRESULT IntersectOps(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                         IZKRPath* path, LONG layer, SHORT option, SHORT* result);
    HRESULT IntersectWire(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                          IZKRPath* path, SHORT option, SHORT* result);

    // The stroke op's optimizer of a combined pair, set by SetupCanvas.
    ComPtr<IZKRDrawOptimizer> m_ipDrawOptimizer;
    // Destroyed first: the ops go before the optimizer and the effect.
    ZKRPaintingOpCollection m_ops;
};

}  // namespace ZKR
