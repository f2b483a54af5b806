// The graphic: a drawable made of an ordered list of primitives. Each
// primitive pairs an engine geometry with a symbol, or an engine geometry
// with a text painter and the geometry its text is laid out on (one entry
// may carry both parts; every operation treats them independently, the
// symbol part first). Around the list the graphic keeps what its drawing
// applies to all primitives at once: halo, drop shadow, transparency with a
// blending mode, material, and the options handed to drawing.
//
// The graphic always holds geometries of its own: engine geometries handed
// in are cloned, host geometries converted (with the graphic's fill mode and
// a conversion engine made on the first conversion and kept), so
// TransformGeometries never touches a caller's object. Symbols and text
// painters are held by reference except in Duplicate.
//
// Stream block (version 4): i16 version; material, halo colour (objects);
// f64 halo size, transparency, reference scale; shadow colour (object); f64
// shadow offsets x, y; from version 2: i16 align to map rotation, u32 fill
// mode, u32 blending mode; from 3: i16 text painter option; from 4: u8 halo
// pre-pass mode; u32 count; per entry: geometry, symbol, text painter, text
// geometry (objects), then u32 text geometry type, i32 layer, u32 geometry
// type.
#pragma once

#include <boost/container/small_vector.hpp>

#include "base/Implements.h"
#include "core/collections/ZKRCollectionItem.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRGraphic.h"

namespace ZKR {

class ZKRGraphic : public zolt::Implements<ZKRGraphic, ZKRClone, ZKRFTMarshaller, IZKRGraphic,
                                           ZKRCollectionItem, Ostrivel::ICPPZKRGraphic> {
public:
    ZOLT_CLASS_IDENTITY(ZKRGraphic)

    struct Primitive {
        ComPtr<IZKRGeometry> geometry;
        ComPtr<IZKRGeometry> textGeometry;
        ComPtr<IZKRSymbol> symbol;
        ComPtr<IZKRTextPainter> textPainter;
        LONG layer = 0;
        zoltGeometryType geometryType = zoltGeometryNull;
        zoltGeometryType textGeometryType = zoltGeometryNull;
    };
    // The first 16 entries live inside the object.
    using PrimitiveList = boost::container::small_vector<Primitive, 16>;

    // The most entries the list holds (the count is persisted and answered
    // as 32 bits).
    static constexpr size_t c_MaxPrimitives = 0x7FFFFFFF;

    ZKRGraphic();
    ~ZKRGraphic() override;

    // --- IZKRGraphic ---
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
    HRESULT GetPrimitiveCount(LONG* value) override;
    HRESULT GetPrimitive(LONG index, IZKRGeometry** geometry, zoltGeometryType* geometryType,
                         IZKRSymbol** symbol, IZKRTextPainter** textPainter,
                         IZKRGeometry** textGeometry, zoltGeometryType* textGeometryType,
                         LONG* layer) override;
    HRESULT RemoveAllPrimitives() override;
    HRESULT Draw(IZKRCanvas* canvas) override;
    HRESULT DrawEx(IZKRCanvas* canvas, LONG maxCachedImageSize) override;
    HRESULT Duplicate(IZKRGraphic** ppCopy) override;
    HRESULT ReleaseGeometries() override;
    // A geometry held in both fields of an entry moves once.
    HRESULT TransformGeometries(const Trelmar::Transformation2D* transform) override;
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                  Trelmar::Transformation2D* transform,
                                  Trelmar::DRect* rect) override;
    HRESULT QueryBounds(IZKRCanvas* canvas, zoltZKRBoundsType boundsType,
                        Trelmar::DRect* rect) override;
    HRESULT QueryTextBounds(IZKRCanvas* canvas, double* value) override;
    HRESULT ExpandZRange(double* zMin, double* zMax) override;
    HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                    SHORT* pbYesNo) override;
    HRESULT IsIntersecting(IFiguronWrapper* test, IZKRCanvas* canvas, SHORT option,
                           SHORT* pbYesNo) override;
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

    // --- Ostrivel::ICPPZKRGraphic ---
    void SetHaloPrePass(LONG mode) override;

    // --- IPersistStream ---
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* piStream) override;
    HRESULT Save(IStream* piStream, BOOL fClearDirty) override;

    // Grows the list by one empty entry at `index` (a negative index, or one
    // at or past the count, appends) and hands it out; null when memory runs
    // out.
    Primitive* InsertPrimitiveRecord(LONG index);

    // The halo pre-pass and the plain pass, inside the map-rotation guard.
    // Stops at ZKR_E_CANCELED, or with E_FAIL when the nesting bound was hit
    // below; otherwise the last draw call's result.
    HRESULT DrawPrimitives(IZKRCanvas* canvas, LONG maxCachedImageSize);
    // Draws the symbol part of one primitive with `symbolLayer`: sets the
    // canvas up when the symbol differs from `*lastSymbol` (not with the
    // override flag), then draws through the marker image cache (a positive
    // size), the canvas's override symbol (the flag) or the symbol itself.
    void DrawSymbolPrimitive(const Primitive& primitive, LONG symbolLayer, IZKRCanvas* canvas,
                             LONG maxCachedImageSize, HRESULT* result,
                             ComPtr<IZKRSymbol>* lastSymbol, SHORT overrideFlag);

    // True when no primitive would show anything: no visible symbol on a
    // non-empty geometry and no text on a non-empty text geometry.
    bool IsEmpty() const;
    // The hit test of the primitives at one point, the tolerance widened by
    // the halo: the first hit sets *pbYesNo and answers S_OK; no hit S_FALSE.
    HRESULT HitTestPrimitives(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                              SHORT* pbYesNo);

    const PrimitiveList& Primitives() const { return m_primitives; }
    LONG HaloPrePassMode() const { return m_haloPrePassMode; }

private:
    // What the geometry intake made of an IUnknown argument.
    struct Intake {
        ComPtr<IZKRGeometry> geometry;
        zoltGeometryType type = zoltGeometryNull;
        ComPtr<IGeometry> host;  // set when the argument answers IGeometry
        bool converted = false;  // the geometry was converted from `host`
    };
    HRESULT TakeGeometry(IUnknown* argument, zoltGeometryType callerType, Intake* intake);
    // Makes the conversion engine on first use.
    HRESULT EnsureEngine();
    // Reports at the list's bound; true when another entry still fits.
    bool RoomForAnother() const;
    HRESULT CheckIndex(LONG index, bool countAllowed) const;
    HRESULT CopyInto(ZKRGraphic* copy) const;
    HRESULT LoadFields(IStream* piStream);
    // The visible part of the primitives' grown bounds; false when it is
    // empty or degenerate (nothing to draw).
    bool ClipRectangle(IZKRCanvas* canvas, Trelmar::DRect* clip);
    // The primitives inside a halo bracket; nothing when the halo cannot be
    // opened.
    HRESULT DrawInHalo(IZKRCanvas* canvas);
    // The last step of both bounds queries; an empty rectangle stays empty.
    void GrowByHaloAndShadow(Trelmar::DRect* rect) const;
    bool HaloShown() const;
    bool ShadowShown() const;

    double m_haloSize = 0.0;
    double m_transparency = 0.0;
    double m_referenceScale = 0.0;
    double m_shadowOffsetX = 0.0;
    double m_shadowOffsetY = 0.0;
    PrimitiveList m_primitives;
    ComPtr<IZKRMaterial> m_ipMaterial;
    ComPtr<IZKRColor> m_ipHaloColor;
    ComPtr<IZKRColor> m_ipShadowColor;
    ComPtr<IZKREngine> m_ipEngine;
    zoltZKRFillMode m_fillMode = zoltZKRFillModeAlternate;
    zoltZKRGroupBlendingMode m_blendingMode = zoltZKRGroupBlendingModeDefault;
    LONG m_haloPrePassMode = 0;
    SHORT m_alignToMapRotation = VARIANT_TRUE;
    SHORT m_textPainterOption = VARIANT_FALSE;
};

}  // namespace ZKR
