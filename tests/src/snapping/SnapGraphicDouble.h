// A graphic whose visual snap records the snap system's current request
// index and hands the snap system to a real symbol on its geometry; every
// other operation answers E_NOTIMPL.
#pragma once

#include <vector>

#include "com/ComObject.h"
#include "ostrivel/IZKRGraphic.h"

namespace zolt::test {

class SnapGraphicDouble final : public ComObject<SnapGraphicDouble, IZKRGraphic> {
public:
    // Without a symbol the visual snap only records.
    void Set(IZKRSymbol* symbol, IUnknown* geometry) {
        m_symbol = symbol;
        m_geometry = geometry;
    }
    // What every visual snap answers (after doing its work).
    void Answer(HRESULT hr) { m_answer = hr; }
    // The current request index at each visual snap.
    const std::vector<LONG>& Indices() const { return m_indices; }

    HRESULT VisualSnap(IZKRSnapSystem2D* snapSystem) override {
        LONG index = -99;
        if (snapSystem)
            snapSystem->get_CurrentSnapRequestIndex(&index);
        m_indices.push_back(index);
        if (m_symbol) {
            const HRESULT hr = m_symbol->VisualSnap(snapSystem, m_geometry.Get(), -1);
            if (FAILED(hr))
                return hr;
        }
        return m_answer;
    }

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
    HRESULT GetPrimitiveCount(LONG*) override { return E_NOTIMPL; }
    HRESULT GetPrimitive(LONG, IZKRGeometry**, zoltGeometryType*, IZKRSymbol**, IZKRTextPainter**,
                         IZKRGeometry**, zoltGeometryType*, LONG*) override {
        return E_NOTIMPL;
    }
    HRESULT RemoveAllPrimitives() override { return E_NOTIMPL; }
    HRESULT Draw(IZKRCanvas*) override { return E_NOTIMPL; }
    HRESULT DrawEx(IZKRCanvas*, LONG) override { return E_NOTIMPL; }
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
    HRESULT HitTest(Trelmar::DPoint*, double, IZKRCanvas*, SHORT*) override { return E_NOTIMPL; }
    HRESULT IsIntersecting(IFiguronWrapper*, IZKRCanvas*, SHORT, SHORT*) override {
        return E_NOTIMPL;
    }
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

private:
    ComPtr<IZKRSymbol> m_symbol;
    ComPtr<IUnknown> m_geometry;
    HRESULT m_answer = S_OK;
    std::vector<LONG> m_indices;
};

}  // namespace zolt::test
