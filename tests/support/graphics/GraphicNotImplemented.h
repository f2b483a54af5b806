// A graphic whose every operation answers E_NOTIMPL: the base of graphic
// doubles, which override only what their test asks of them. It answers
// the graphic's interface identifier.
#pragma once

#include "ostrivel/IZKRGraphic.h"

namespace zolt::test {

// Each method returns its failure code without touching its arguments, so output values keep what
// the caller put in them and must not be read as results. Reference counting and QueryInterface
// are not defined here; the concrete double has to bring them, for instance through ComObject. The
// override on each method makes the build fail if a signature in IZKRGraphic changes, instead of
// leaving a stray overload behind.
struct GraphicNotImplemented : IZKRGraphic {
    // Setters keep nothing, so a double that needs a property to round-trip must override both the
    // setter and the getter.
    HRESULT put_ReferenceScale(double) override { return E_NOTIMPL; }
    HRESULT get_ReferenceScale(double*) override { return E_NOTIMPL; }
    HRESULT put_Transparency(double) override { return E_NOTIMPL; }
    HRESULT get_Transparency(double*) override { return E_NOTIMPL; }
    HRESULT putref_Material(IZKRMaterial*) override { return E_NOTIMPL; }
    HRESULT get_Material(IZKRMaterial**) override { return E_NOTIMPL; }
    HRESULT putref_HaloColor(IZKRColor*) override { return E_NOTIMPL; }
    HRESULT get_HaloColor(IZKRColor**) override { return E_NOTIMPL; }
    HRESULT put_HaloSize(double) override { return E_NOTIMPL; }
    HRESULT get_HaloSize(double*) override { return E_NOTIMPL; }
    HRESULT putref_ShadowColor(IZKRColor*) override { return E_NOTIMPL; }
    HRESULT get_ShadowColor(IZKRColor**) override { return E_NOTIMPL; }
    HRESULT put_ShadowOffsetX(double) override { return E_NOTIMPL; }
    HRESULT get_ShadowOffsetX(double*) override { return E_NOTIMPL; }
    HRESULT put_ShadowOffsetY(double) override { return E_NOTIMPL; }
    HRESULT get_ShadowOffsetY(double*) override { return E_NOTIMPL; }
    // Inserting and setting primitives take no reference to the geometry, symbol or painter passed
    // in.
    HRESULT InsertPrimitive(LONG, IUnknown*, zoltGeometryType, IZKRSymbol*, LONG) override {
        return E_NOTIMPL;
    }
    HRESULT InsertTextPrimitive(LONG, IUnknown*, zoltGeometryType, IZKRTextPainter*, IZKRGeometry*,
                                zoltGeometryType, LONG) override {
        return E_NOTIMPL;
    }
    HRESULT SetPrimitive(LONG, IUnknown*, zoltGeometryType, IZKRSymbol*, LONG) override {
        return E_NOTIMPL;
    }
    HRESULT SetTextPrimitive(LONG, IUnknown*, zoltGeometryType, IZKRTextPainter*, IZKRGeometry*,
                             zoltGeometryType, LONG) override {
        return E_NOTIMPL;
    }
    // The count is not written. A caller that ignores the code and loops up to its own variable
    // runs as often as that variable already said.
    HRESULT GetPrimitiveCount(LONG*) override { return E_NOTIMPL; }
    HRESULT GetPrimitive(LONG, IZKRGeometry**, zoltGeometryType*, IZKRSymbol**, IZKRTextPainter**,
                         IZKRGeometry**, zoltGeometryType*, LONG*) override {
        return E_NOTIMPL;
    }
    HRESULT RemoveAllPrimitives() override { return E_NOTIMPL; }
    HRESULT Draw(IZKRCanvas*) override { return E_NOTIMPL; }
    HRESULT DrawEx(IZKRCanvas*, LONG) override { return E_NOTIMPL; }
    // The output pointer is not cleared, so it stays null only if the caller started it as null.
    HRESULT Duplicate(IZKRGraphic**) override { return E_NOTIMPL; }
    HRESULT ReleaseGeometries() override { return E_NOTIMPL; }
    HRESULT TransformGeometries(const Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate, Trelmar::Transformation2D*,
                                  Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT QueryBounds(IZKRCanvas*, zoltZKRBoundsType, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT QueryTextBounds(IZKRCanvas*, double*) override { return E_NOTIMPL; }
    HRESULT ExpandZRange(double*, double*) override { return E_NOTIMPL; }
    // A failure code is not a miss: the hit flag stays unwritten, and a test that needs "not hit"
    // has to override this and write the flag.
    HRESULT HitTest(Trelmar::DPoint*, double, IZKRCanvas*, SHORT*) override { return E_NOTIMPL; }
    HRESULT IsIntersecting(IFiguronWrapper*, IZKRCanvas*, SHORT, SHORT*) override {
        return E_NOTIMPL;
    }
    HRESULT VisualSnap(IZKRSnapSystem2D*) override { return E_NOTIMPL; }
    HRESULT AddPointPrimitiveGeometry(LONG, double, double) override { return E_NOTIMPL; }
    HRESULT AddPointZPrimitiveGeometry(LONG, double, double, double) override { return E_NOTIMPL; }
    HRESULT put_AlignToMapRotation(SHORT) override { return E_NOTIMPL; }
    HRESULT get_AlignToMapRotation(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_GeometryConversionFillMode(zoltZKRFillMode) override { return E_NOTIMPL; }
    HRESULT get_GeometryConversionFillMode(zoltZKRFillMode*) override { return E_NOTIMPL; }
    HRESULT put_BlendingMode(zoltZKRGroupBlendingMode) override { return E_NOTIMPL; }
    HRESULT get_BlendingMode(zoltZKRGroupBlendingMode*) override { return E_NOTIMPL; }
    HRESULT put_TextPainterOption(SHORT) override { return E_NOTIMPL; }
    HRESULT get_TextPainterOption(SHORT*) override { return E_NOTIMPL; }
};

}  // namespace zolt::test

// Stands outside the namespace above because a specialisation belongs to the namespace of its
// primary template. It must be seen before any code uses InterfaceId with this struct.
template <>
struct InterfaceId<zolt::test::GraphicNotImplemented> {
    // Sharing the identifier lets a double built on this struct be asked for as an IZKRGraphic.
    static constexpr IID value = InterfaceId<IZKRGraphic>::value;
    using parents = TypeList<>;
};
