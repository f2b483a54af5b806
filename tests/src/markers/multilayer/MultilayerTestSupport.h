// The multilayer marker tests' support: a fixture holding a multilayer
// marker, builders for its layers (generic markers of a given size, one
// with a recording content, simple markers), and a visitor that stops at a
// chosen marker. Stream helpers and the recording content are the generic
// marker tests'.
#pragma once

#include <string>
#include <vector>

#include "../generic/GenericMarkerTestSupport.h"
#include "com/ComObject.h"
#include "engine/background/ReferenceBackground.h"
#include "engine/persist/MemoryStream.h"
#include "markers/ZKRMarkerSymbol.h"
#include "markers/ZKRMultilayerMarkerSymbol.h"
#include "ostrivel/IZKRVisitor.h"

namespace ZKRTest {

// Records the marker symbols it is shown (by identity) and raises the stop
// at the visit number `stopAtVisit` (1 = the first marker symbol).
class MarkerVisitor : public ComObject<MarkerVisitor, IZKRVisitor> {
public:
    std::vector<IUnknown*> markers;  // identities, not counted
    std::vector<std::string> seen;
    size_t stopAtVisit = 0;

    HRESULT VisitMarkerSymbol(IZKRBasicMarkerSymbol* marker, short*, short* stop) override {
        markers.push_back(QueryAs<IUnknown>(marker).Get());
        seen.push_back("marker symbol");
        *stop = markers.size() == stopAtVisit ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT VisitPattern(IZKRPattern*, short*, short* s) override { return Other("pattern", s); }
    HRESULT VisitPaintingOp(IZKRPaintingOp*, short*, short* s) override { return Other("op", s); }
    HRESULT VisitPaintSymbol(IZKRBasicPaintSymbol*, short*, short* s) override {
        return Other("paint symbol", s);
    }
    HRESULT VisitMarkerGraphics(IZKRMarkerGraphics*, short*, short* s) override {
        return Other("marker graphics", s);
    }
    HRESULT VisitTextMarkerGraphics(IZKRTextMarkerGraphics*, short*, short* s) override {
        return Other("text marker graphics", s);
    }
    HRESULT VisitMarker(IZKRMarker*, short*, short* s) override { return Other("marker", s); }
    HRESULT VisitGeometricEffect(IZKRGeometricEffect*, short*, short* s) override {
        return Other("effect", s);
    }
    HRESULT VisitMarkerPlacement(IZKRMarkerPlacement*, short*, short* s) override {
        return Other("placement", s);
    }
    HRESULT VisitFormattedText(IZKRFormattedText*, short*, short* s) override {
        return Other("text", s);
    }
    HRESULT VisitTextPainter(IZKRTextPainter*, short*, short* s) override {
        return Other("painter", s);
    }
    HRESULT Default(IUnknown*, short*, short* s) override { return Other("other", s); }
    HRESULT Leave() override {
        seen.push_back("leave");
        return S_OK;
    }

private:
    HRESULT Other(const char* what, short* stop) {
        seen.push_back(what);
        *stop = VARIANT_FALSE;
        return S_OK;
    }
};

class MultilayerTest : public MarkerTest {
protected:
    void SetUp() override {
        MarkerTest::SetUp();
        multi = Fresh();
    }
    void TearDown() override {
        // A marker holding itself must let go of itself first.
        if (multi) {
            multi->Layers().RemoveAll();
            multi->ClippingLayers().RemoveAll();
        }
        multi = nullptr;
        MarkerTest::TearDown();
    }

    static ComPtr<ZKR::ZKRMultilayerMarkerSymbol> Fresh() {
        return ComPtr<ZKR::ZKRMultilayerMarkerSymbol>::Attach(new ZKR::ZKRMultilayerMarkerSymbol());
    }
    IZKRMultilayerMarkerSymbol* Multi() { return Main(multi.Get()); }
    static IZKRMultilayerMarkerSymbol* Main(ZKR::ZKRMultilayerMarkerSymbol* m) {
        return static_cast<IZKRMultilayerMarkerSymbol*>(m);
    }
    IZKRMarkerTransformation* MultiTransformation() {
        return static_cast<IZKRMarkerTransformation*>(multi.Get());
    }
    Ostrivel::ICPPZKRMultilayerMarkerSymbol* Native() {
        return static_cast<Ostrivel::ICPPZKRMultilayerMarkerSymbol*>(multi.Get());
    }

    // A generic marker of the given stored size.
    static ComPtr<ZKR::ZKRMarkerSymbol> Sized(double width, double height) {
        ComPtr<ZKR::ZKRMarkerSymbol> layer =
            ComPtr<ZKR::ZKRMarkerSymbol>::Attach(new ZKR::ZKRMarkerSymbol());
        static_cast<IZKRMarkerTransformation*>(layer.Get())->put_Width(width);
        static_cast<IZKRMarkerTransformation*>(layer.Get())->put_Height(height);
        return layer;
    }
    static IZKRMarkerTransformation* Size(ZKR::ZKRMarkerSymbol* layer) {
        return static_cast<IZKRMarkerTransformation*>(layer);
    }
    static double WidthOf(IUnknown* object) {
        double w = 0;
        QueryAs<IZKRMarkerTransformation>(object)->get_Width(&w);
        return w;
    }
    static double HeightOf(IUnknown* object) {
        double h = 0;
        QueryAs<IZKRMarkerTransformation>(object)->get_Height(&h);
        return h;
    }

    void AddLayer(IUnknown* layer) { ASSERT_EQ(multi->Layers().Add(layer), S_OK); }
    void AddClippingLayer(IUnknown* layer) { ASSERT_EQ(multi->ClippingLayers().Add(layer), S_OK); }
    // A generic marker whose content records what it is asked.
    static ComPtr<ZKR::ZKRMarkerSymbol> Recording(ComPtr<ContentDouble>* content) {
        ComPtr<ZKR::ZKRMarkerSymbol> layer =
            ComPtr<ZKR::ZKRMarkerSymbol>::Attach(new ZKR::ZKRMarkerSymbol());
        *content = MakeComObject<ContentDouble>();
        static_cast<IZKRMarkerSymbol*>(layer.Get())->putref_Marker(content->Get());
        return layer;
    }
    // A simple marker of the given size and centre offset.
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> Simple(double size, double offsetX, double offsetY) {
        ComPtr<ZKR::ZKRSimpleMarkerSymbol> layer =
            ComPtr<ZKR::ZKRSimpleMarkerSymbol>::Attach(new ZKR::ZKRSimpleMarkerSymbol());
        layer->putref_Color(fill.Get());
        auto* t = static_cast<IZKRMarkerTransformation*>(layer.Get());
        t->put_Height(size);
        t->put_OffsetX(offsetX);
        t->put_OffsetY(offsetY);
        return layer;
    }
    static IUnknown* Unk(ZKR::ZKRMarkerSymbol* m) { return static_cast<IZKRMarkerSymbol*>(m); }
    static IUnknown* Unk(ZKR::ZKRSimpleMarkerSymbol* m) {
        return static_cast<IZKRSimpleMarkerSymbol*>(m);
    }
    static IUnknown* Unk(ZKR::ZKRMultilayerMarkerSymbol* m) { return Main(m); }

    ComPtr<ZKR::ZKRMultilayerMarkerSymbol> multi;
};

}  // namespace ZKRTest
