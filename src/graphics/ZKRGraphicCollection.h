// The graphic collection: an ordered list of graphics that answers
// IZKRGraphic itself, so that whatever draws, measures, tests or snaps a
// graphic can be handed a whole list. Operations that make sense for a list
// go to every element in order (empty slots skipped); the others are inert
// or answer the defaults of a new graphic. The collection has no
// primitives, halo, shadow, transparency or material of its own.
//
// The class is its own controlling unknown (it cannot be aggregated) and is
// the op-collection instance itself. It has no IZKRCollectionItemInternal,
// so a collection refuses another collection as an element: collections of
// graphics do not nest.
//
// Every walk over the elements, Duplicate and Save enter the shared nesting
// bound: a member whose content nests past the bound ends the walk.
//
// Stream block: i16 collection version 1; the op collection's inner part
// (i16 version 1, u32 slot count, each slot as an object, an empty slot as
// the null object).
#pragma once

#include "base/Implements.h"
#include "core/collections/ZKROpCollection.h"
#include "engine/persist/ZKRClone.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRGraphic.h"

namespace ZKR {

using ZKRGraphicList =
    ZKROpCollection<IZKRGraphicCollection, IZKRGraphic, IZKRGraphic, ZKRTrue, ZKRLongMax>;

class ZKRGraphicCollection
    : public zolt::Implements<ZKRGraphicCollection, ZKRClone, IZKRGraphic, ZKRGraphicList> {
public:
    ZOLT_CLASS_IDENTITY(ZKRGraphicCollection)

    ZKRGraphicCollection();
    ~ZKRGraphicCollection() override;

    // --- IZKRGraphicCollection ---
    // The element getter, with this interface's own report for an index
    // outside the list.
    HRESULT get_Graphic(LONG index, IZKRGraphic** ppiElement) override;

    // --- IZKRGraphic: properties are not stored; getters answer the
    // defaults of a new graphic ---
    HRESULT put_ReferenceScale(double scale) override;
    HRESULT get_ReferenceScale(double* scale) override;
    HRESULT put_Transparency(double value) override;
    HRESULT get_Transparency(double* value) override;
    HRESULT putref_Material(IZKRMaterial* material) override;
    HRESULT get_Material(IZKRMaterial** material) override;
    HRESULT putref_HaloColor(IZKRColor* color) override;
    HRESULT get_HaloColor(IZKRColor** color) override;
    HRESULT put_HaloSize(double value) override;
    HRESULT get_HaloSize(double* value) override;
    HRESULT putref_ShadowColor(IZKRColor* color) override;
    HRESULT get_ShadowColor(IZKRColor** color) override;
    HRESULT put_ShadowOffsetX(double value) override;
    HRESULT get_ShadowOffsetX(double* value) override;
    HRESULT put_ShadowOffsetY(double value) override;
    HRESULT get_ShadowOffsetY(double* value) override;
    HRESULT InsertPrimitive(LONG index, IUnknown* geometry, zoltGeometryType geometryType,
                            IZKRSymbol* symbol, LONG layer) override;
    HRESULT InsertTextPrimitive(LONG index, IUnknown* geometry, zoltGeometryType geometryType,
                                IZKRTextPainter* textPainter, IZKRGeometry* textGeometry,
                                zoltGeometryType textGeometryType, LONG layer) override;
    HRESULT SetPrimitive(LONG index, IUnknown* geometry, zoltGeometryType geometryType,
                         IZKRSymbol* symbol, LONG layer) override;
    HRESULT SetTextPrimitive(LONG index, IUnknown* geometry, zoltGeometryType geometryType,
                             IZKRTextPainter* textPainter, IZKRGeometry* textGeometry,
                             zoltGeometryType textGeometryType, LONG layer) override;
    HRESULT GetPrimitiveCount(LONG* count) override;
    // Clears every given output; the collection has no primitives.
    HRESULT GetPrimitive(LONG index, IZKRGeometry** geometry, zoltGeometryType* geometryType,
                         IZKRSymbol** symbol, IZKRTextPainter** textPainter,
                         IZKRGeometry** textGeometry, zoltGeometryType* textGeometryType,
                         LONG* layer) override;
    // Empties every element; the elements stay in the list.
    HRESULT RemoveAllPrimitives() override;
    HRESULT Draw(IZKRCanvas* canvas) override;
    HRESULT DrawEx(IZKRCanvas* canvas, LONG maxCachedImageSize) override;
    // A new collection of deep copies of the elements.
    HRESULT Duplicate(IZKRGraphic** copy) override;
    HRESULT ReleaseGeometries() override;
    HRESULT TransformGeometries(const Trelmar::Transformation2D* transform) override;
    // The union of the elements' answers: their halos and shadows are in them.
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                  Trelmar::Transformation2D* transform,
                                  Trelmar::DRect* pRect) override;
    HRESULT QueryBounds(IZKRCanvas* canvas, zoltZKRBoundsType boundsType,
                        Trelmar::DRect* pRect) override;
    // The sum of the elements' values.
    HRESULT QueryTextBounds(IZKRCanvas* canvas, double* value) override;
    // A collection adds nothing to a z range.
    HRESULT ExpandZRange(double* zMin, double* zMax) override;
    // The first hit ends the test.
    HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* piCanvas,
                    SHORT* pbYesNo) override;
    // A non-zero option asks whether every element answers true, option 0
    // whether any does: the first element answer that differs decides.
    HRESULT IsIntersecting(IFiguronWrapper* test, IZKRCanvas* piCanvas, SHORT option,
                           SHORT* pbYesNo) override;
    // S_OK only when an element answers S_OK.
    HRESULT VisualSnap(IZKRSnapSystem2D* snapSystem) override;
    HRESULT AddPointPrimitiveGeometry(LONG index, double x, double y) override;
    HRESULT AddPointZPrimitiveGeometry(LONG index, double x, double y, double z) override;
    HRESULT put_AlignToMapRotation(SHORT value) override;
    HRESULT get_AlignToMapRotation(SHORT* value) override;
    HRESULT put_GeometryConversionFillMode(zoltZKRFillMode fillMode) override;
    HRESULT get_GeometryConversionFillMode(zoltZKRFillMode* pFillMode) override;
    HRESULT put_BlendingMode(zoltZKRGroupBlendingMode mode) override;
    HRESULT get_BlendingMode(zoltZKRGroupBlendingMode* pBlendingMode) override;
    HRESULT put_TextPainterOption(SHORT value) override;
    HRESULT get_TextPainterOption(SHORT* value) override;

    // --- IPersistStream ---
    HRESULT GetClassID(CLSID* pClassID) override;
    // Dirty after a change of the list, or when an element is.
    HRESULT IsDirty() override;
    HRESULT Load(IStream* piStream) override;
    HRESULT Save(IStream* piStream, BOOL fClearDirty) override;

private:
    // Calls `call(element)` for each non-empty slot in order while it
    // answers true. S_OK, or the bound's failure when the nesting bound
    // refused a call below an element: every other element would lead
    // there again.
    template <class Call>
    HRESULT ForEachElement(Call&& call);
    // Calls `op(element)` for each non-empty slot in order: the first
    // failure, else S_OK.
    template <class Op>
    HRESULT ForwardToEach(Op&& op);
};

}  // namespace ZKR
