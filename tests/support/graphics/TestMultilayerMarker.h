// The graphics tests' multilayer marker: answers IZKRSymbol,
// IZKRBasicMarkerSymbol and Ostrivel::ICPPZKRMultilayerMarkerSymbol with
// a scripted complex-halo layer index and simple-halo flag, and logs every
// SetupCanvas, SetHaloPass, draw and cached draw (with its size) into the
// shared log ("A.SetHaloPass(2)", "A.DrawZKRGeometry(geometry {0 0 0 0}, -1)",
// "A.CachedDrawZKRGeometry(..., 32, 0)"). Any operation can be made to
// fail (Fail).
#pragma once

#include "base/Implements.h"
#include "ostrivel/IZKRMultilayerMarkerSymbol.h"
#include "support/graphics/GraphicDouble.h"
#include "support/graphics/TestGraphicClasses.h"
#include "support/markers/MarkerSlots.h"

namespace ZKRTest {

class TestMultilayerMarker final : public zolt::Implements<TestMultilayerMarker, MarkerSlots,
                                                           Ostrivel::ICPPZKRMultilayerMarkerSymbol>,
                                   public GraphicDouble {
public:
    ZOLT_CLASS_IDENTITY(TestMultilayerMarker)

    static ComPtr<TestMultilayerMarker> Create(std::string name = "A",
                                               std::shared_ptr<GraphicLog> log = nullptr);

    LONG complexHaloLayer = -1;
    bool simpleHalo = false;
    LONG haloPass = 0;  // the last pass set

    // IZKRSymbol
    HRESULT SetupCanvas(IZKRCanvas* canvas) override;
    HRESULT QueryInflateCoefs(double* factor, double* value) override;
    HRESULT IsVisible(SHORT* visible) override;
    HRESULT DrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG layer) override;
    HRESULT Duplicate(IZKRSymbol**) override { return E_NOTIMPL; }
    // IZKRBasicMarkerSymbol
    HRESULT DrawMarker(IZKRCanvas*, double, double, const Trelmar::Transformation2D*,
                       LONG) override {
        return E_NOTIMPL;
    }
    HRESULT QueryMarkerBounds(IZKRCanvas*, Trelmar::DPoint*, zoltZKRBoundsType,
                              Trelmar::Transformation2D*, LONG, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT CachedDrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                  LONG maxCachedImageSize, LONG layer) override;
    // Ostrivel::ICPPZKRMultilayerMarkerSymbol
    LONG GetComplexHaloLayerIndex() override { return complexHaloLayer; }
    bool HasSimpleHalo() override { return simpleHalo; }
    void SetHaloPass(LONG pass) override;
    IZKRMarkerSymbolCollection* GetClippingCollection() override { return nullptr; }
    void SetClippingType(zoltZKRSymbolClippingType) override {}
    zoltZKRSymbolClippingType GetClippingType() override { return zoltZKRSymbolClippingType(-1); }

    explicit TestMultilayerMarker(std::string label) : GraphicDouble(std::move(label)) {}
};

}  // namespace ZKRTest
