// The multilayer marker's drawing: the order of background, clipping layers,
// halo and layers, the layer range, multipoints and host points, the
// failure rule, the export decisions (marker objects, marker-as-fill,
// groups, culling) and tidy brackets on every failure path.
#include <cmath>
#include <functional>
#include <limits>

#include "MultilayerTestSupport.h"
#include "host/HostPoint.h"
#include "markers/ZKRMarkerGraphicsCollection.h"
#include "markers/ZKRSymbolMarkerGraphics.h"

namespace ZKRTest {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A full export canvas: export, vector, marker fills, marker objects.
constexpr LONG kExport = 0xF00;

std::string GuidText(const GUID& g) {
    char text[48];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  unsigned(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

class MultilayerDrawTest : public MultilayerTest {
protected:
    void TearDown() override {
        layers.clear();
        MultilayerTest::TearDown();
    }
    // Simple layers of size 4 at the origin, drawn as "DrawSimpleMarker".
    void Layers(int n) {
        for (int i = 0; i < n; ++i) {
            layers.push_back(Simple(4, 0, 0));
            AddLayer(Unk(layers.back().Get()));
        }
    }
    void SetHalo(double size) {
        Multi()->put_HaloSize(size);
        Multi()->putref_HaloColor(fill.Get());
    }
    HRESULT Draw(LONG layer = -1, double x = 50, double y = 60) {
        return Multi()->DrawMarker(canvas.Get(), x, y, nullptr, layer);
    }
    size_t Drawn() const { return canvas->CallsOf({"DrawSimpleMarker"}).size(); }
    std::vector<std::string> Export() const {
        return canvas->CallsOf({"Export.BeginMarker", "Export.EndMarker", "Export.BeginGroup",
                                "Export.EndGroup", "Export.BeginMarkerAsFill",
                                "Export.EndMarkerAsFill", "DrawSimpleMarker"});
    }

    std::vector<ComPtr<ZKR::ZKRSimpleMarkerSymbol>> layers;
};

TEST_F(MultilayerDrawTest, ADisabledOnlyLayerStillBracketsTheSavedState) {
    Layers(1);
    layers[0]->put_Enabled(VARIANT_FALSE);
    Multi()->put_SaveCanvasState(VARIANT_TRUE);
    EXPECT_EQ(Draw(), S_OK);
    EXPECT_EQ(Drawn(), 0u);
    EXPECT_EQ(canvas->CallsOf({"SaveState"}).size(), 1u);
    EXPECT_EQ(canvas->CallsOf({"RestoreState"}).size(), 1u);
    // A canvas that forbids the bracket gets none.
    canvas->ClearCalls();
    canvas->SetModes(0x100);
    EXPECT_EQ(Draw(), S_OK);
    EXPECT_THAT(canvas->CallsOf({"SaveState"}), IsEmpty());
}

TEST_F(MultilayerDrawTest, TheLayerRange) {
    Layers(2);
    EXPECT_EQ(Draw(-5), S_OK);
    EXPECT_EQ(Drawn(), 2u);
    canvas->ClearCalls();
    EXPECT_EQ(Draw(1), S_OK);
    EXPECT_EQ(Drawn(), 1u);
    canvas->ClearCalls();
    ExpectReport("RETURN_ERROR");
    EXPECT_EQ(Draw(2), ZKR_E_OUTOFRANGE);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    ExpectReport("piCanvas");
    EXPECT_EQ(Multi()->DrawMarker(nullptr, 0, 0, nullptr, -1), E_POINTER);
}

TEST_F(MultilayerDrawTest, TheHaloBlockAndItsPasses) {
    Layers(2);
    SetHalo(2);
    struct Case {
        LONG modes;
        LONG pass;
        LONG layer;
        size_t halos;
        size_t drawn;  // layers in the halo block plus the layer pass
    };
    const Case cases[] = {
        {0, 0, -1, 1, 4},    // both layers in the halo, then both again
        {0x2, 0, -1, 0, 2},  // the canvas suppresses halos
        {0, 3, -1, 1, 2},    // the halo alone
        {0, 0, 0, 0, 1},     // one layer: no halo outside pass 1
        {0, 1, 0, 1, 3},     // pass 1: a halo covering every layer, then layer 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modes << " " << c.pass << " " << c.layer);
        canvas->ClearCalls();
        canvas->SetModes(c.modes);
        Native()->SetHaloPass(c.pass);
        EXPECT_EQ(Draw(c.layer), S_OK);
        EXPECT_EQ(canvas->CallsOf({"BeginHalo"}).size(), c.halos);
        EXPECT_EQ(Drawn(), c.drawn);
    }
}

TEST_F(MultilayerDrawTest, AComplexHaloLayerIsDrawnOnlyInTheLayerPass) {
    ComPtr<ContentDouble> content;
    ComPtr<ZKR::ZKRMarkerSymbol> complex = Recording(&content);
    complex->SetComplexHalo(true);
    AddLayer(Unk(complex.Get()));
    Layers(1);
    SetHalo(1);
    EXPECT_EQ(Draw(), S_OK);
    // The simple layer twice (halo and layer pass), the complex one once, outside the halo.
    EXPECT_EQ(Drawn(), 3u);
    std::vector<std::string> draws;
    for (const std::string& line : content->log) {
        if (line.rfind("Draw(", 0) == 0)
            draws.push_back(line);
    }
    EXPECT_THAT(draws, ElementsAre("Draw(-, -1)"));  // not ", halo)"
}

TEST_F(MultilayerDrawTest, ClippingTypesChooseTheClipAndGroupFlags) {
    Layers(1);
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> clip = Simple(6, 0, 0);
    AddClippingLayer(Unk(clip.Get()));
    struct Case {
        zoltZKRSymbolClippingType type;
        LONG deviceKind;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {ZKR::ZKRMultilayerMarkerSymbol::c_NoClipping, 0, {}},
        {zoltZKRSymbolClippingInside, 0, {"BeginClip(16)", "BeginGroup(256)"}},
        {zoltZKRSymbolClippingInside, 0x100, {"BeginClip(3)", "BeginGroup(0)"}},
        {zoltZKRSymbolClippingOutside, 0, {"BeginClip(3)", "BeginGroup(3)"}},
        {zoltZKRSymbolClippingOutside, 0x100, {"BeginClip(3)", "BeginGroup(3)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.deviceKind);
        canvas->ClearCalls();
        canvas->DeviceSettings().deviceKind = c.deviceKind;
        Native()->SetClippingType(c.type);
        EXPECT_EQ(Draw(), S_OK);
        EXPECT_EQ(canvas->CallsOf({"BeginClip", "BeginGroup"}), c.calls);
        // The clipping layer, then the layer.
        EXPECT_EQ(Drawn(), c.calls.empty() ? 1u : 2u);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }
}

TEST_F(MultilayerDrawTest, ASingleRequestedLayerDrawsNoBackgroundOrClippingLayer) {
    Layers(2);
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> clip = Simple(6, 0, 0);
    AddClippingLayer(Unk(clip.Get()));
    Native()->SetClippingType(zoltZKRSymbolClippingInside);
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    Multi()->putref_Background(background.Get());
    EXPECT_EQ(Draw(1), S_OK);
    EXPECT_EQ(Drawn(), 1u);
    EXPECT_THAT(canvas->CallsOf({"BeginClip", "DrawPath"}), IsEmpty());
    EXPECT_THAT(background->Calls(), IsEmpty());
    canvas->ClearCalls();
    // All layers: the background first, then the clip, the clipping layer and the layers.
    EXPECT_EQ(Draw(-1), S_OK);
    EXPECT_THAT(
        canvas->CallsOf({"DrawPath", "BeginClip", "DrawSimpleMarker"}),
        ElementsAre("DrawPath(path, 1)", "BeginClip(16)", testing::_, testing::_, testing::_));
}

TEST_F(MultilayerDrawTest, TheBackgroundRectangleIsTheEstimatePlacedByL) {
    // One layer of size 4 at (1, 0): its plain estimate is (-1, -2, 3, 2); the
    // marker at (50, 60) has L = translation by (50, 60).
    layers.push_back(Simple(4, 1, 0));
    AddLayer(Unk(layers.back().Get()));
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    Multi()->putref_Background(background.Get());
    EXPECT_EQ(Draw(), S_OK);
    EXPECT_THAT(background->CallsOf({"Draw"}),
                ElementsAre(testing::HasSubstr("{49 58 53 62}, [1 0 0; 0 1 0], null)")));
    // A failing background draw is the result, and no layer is drawn.
    canvas->ClearCalls();
    background->FailCall("Draw", 1, E_ACCESSDENIED);
    Multi()->put_SaveCanvasState(VARIANT_TRUE);
    EXPECT_EQ(Draw(), E_ACCESSDENIED);
    EXPECT_EQ(Drawn(), 0u);
    EXPECT_EQ(canvas->CallsOf({"RestoreState"}).size(), 1u);
}

TEST_F(MultilayerDrawTest, AFailedFirstBackgroundPushPopsOnlyTheOtherOne) {
    Layers(1);
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    Multi()->putref_Background(background.Get());
    // The location push comes first; the background's 0x1E0 push is the second.
    canvas->FailCall("PushGraphicState", 2, E_FAIL);
    EXPECT_EQ(Draw(), S_OK);
    // Pops for the location, the 0x3FF push and the layer's own location;
    // none for the failed 0x1E0 push.
    EXPECT_EQ(canvas->CallsOf({"PopGraphicState"}).size(), 3u);
    EXPECT_EQ(Drawn(), 1u);
}

TEST_F(MultilayerDrawTest, AMultipointSkipsNaNPointsAndPollsEveryThousandMarkers) {
    Layers(1);
    ComPtr<IZKRMultiPoint> points;
    zolt::engine::CreateMultiPoint(nullptr, points.Put());
    std::vector<Trelmar::DPoint> list;
    for (int i = 0; i < 1600; ++i)
        list.push_back(i % 16 < 5 ? Trelmar::DPoint{kNaN, 1} : Trelmar::DPoint{double(i), 1});
    points->Query26(list.data(), LONG(list.size()));
    Multi()->put_SaveCanvasState(VARIANT_TRUE);
    EXPECT_EQ(Multi()->DrawZKRMultiPoint(canvas.Get(), points.Get(), -1), S_OK);
    EXPECT_EQ(Drawn(), 1100u);
    EXPECT_EQ(canvas->CallsOf({"Continue"}).size(), 1u);
    // Every marker brackets itself.
    EXPECT_EQ(canvas->CallsOf({"SaveState"}).size(), 1100u);
    EXPECT_EQ(canvas->CallsOf({"Chain.BeginLocalTransformation"}).size(), 1101u);
    // A stop ends the loop with ZKR_E_CANCELED.
    canvas->ClearCalls();
    canvas->SetContinueAnswers(0);
    EXPECT_EQ(Multi()->DrawZKRMultiPoint(canvas.Get(), points.Get(), -1), ZKR_E_CANCELED);
    EXPECT_EQ(Drawn(), 1000u);
}

TEST_F(MultilayerDrawTest, AHostPointOutsideTheGrownVisibleRectangleDrawsNothing) {
    Layers(1);  // reach: the corner (2, 2) of the estimate, 2.83
    canvas->SetVisibleBounds({0, 0, 100, 100});
    for (const auto& [x, drawn] : {std::pair{102.5, 1u}, std::pair{103.0, 0u}}) {
        SCOPED_TRACE(x);
        canvas->ClearCalls();
        ComPtr<ZKR::HostPoint> host = ZKR::HostPoint::Create(x, 50);
        EXPECT_EQ(Multi()->Draw(canvas.Get(), static_cast<IGeometry*>(host.Get()), -1), S_OK);
        EXPECT_EQ(Drawn(), drawn);
    }
}

TEST_F(MultilayerDrawTest, SetupCanvasForwardsToASingleLayerOnly) {
    ComPtr<ContentDouble> content;
    ComPtr<ZKR::ZKRMarkerSymbol> layer = Recording(&content);
    AddLayer(Unk(layer.Get()));
    EXPECT_EQ(Multi()->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(content->log, ElementsAre("SetupCanvas"));
    // A single layer is not set up again inside the draw.
    content->log.clear();
    EXPECT_EQ(Draw(), S_OK);
    EXPECT_THAT(content->log, testing::Not(testing::Contains("SetupCanvas")));
    EXPECT_THAT(content->log, testing::Contains(testing::StartsWith("Draw(")));
    Layers(1);
    content->log.clear();
    EXPECT_EQ(Multi()->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(content->log, IsEmpty());
}

// --- export decisions ---

class MultilayerExportTest : public MultilayerDrawTest {
protected:
    void SetUp() override {
        MultilayerDrawTest::SetUp();
        canvas->DeviceSettings().deviceKind = kExport;
        Multi()->put_MarkerOptions(zoltZKRMarkerOpts(2));
    }
    std::string BeginMarkerLine() const {
        // One layer of size 4 at the origin, the marker at (50, 60).
        return "Export.BeginMarker({-2 -2 2 2}, [1 0 50; 0 1 60], " +
               GuidText(multi->ExportGuid()) + ")";
    }
};

TEST_F(MultilayerExportTest, ASingleLayerInsideTheCanvasBecomesAMarkerObject) {
    Layers(1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        canvas->ClearCalls();
        EXPECT_EQ(Draw(), S_OK);
        // Within the canvas: the group of the marker is whole (flag 1).
        EXPECT_THAT(Export(), ElementsAre(BeginMarkerLine(), "Export.BeginGroup(24, 1, \"\")",
                                          testing::StartsWith("DrawSimpleMarker"),
                                          "Export.EndGroup", "Export.EndMarker"));
        EXPECT_EQ(canvas->CallsOf({"Engine.put_Option25"}).back(), "Engine.put_Option25(0)");
    }
}

TEST_F(MultilayerExportTest, WhatKeepsAMarkerFromBecomingAnObject) {
    Layers(1);
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"partly outside",
         [&] {
             canvas->SetSurfaceBounds({0, 0, 51, 100});
         },
         [&] {
             canvas->SetSurfaceBounds({0, 0, 1000, 1000});
         }},
        {"halo", [&] { SetHalo(1); }, [&] { Multi()->put_HaloSize(0); }},
        {"SaveCanvasState", [&] { Multi()->put_SaveCanvasState(VARIANT_TRUE); },
         [&] { Multi()->put_SaveCanvasState(VARIANT_FALSE); }},
        {"a layer's SaveCanvasState", [&] { layers[0]->put_SaveCanvasState(VARIANT_TRUE); },
         [&] { layers[0]->put_SaveCanvasState(VARIANT_FALSE); }},
        {"two layers", [&] { AddLayer(nullptr); }, [&] { multi->Layers().Erase(1); }},
        {"objects not kept", [&] { canvas->DeviceSettings().deviceKind = 0x700; },
         [&] { canvas->DeviceSettings().deviceKind = kExport; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        canvas->ClearCalls();
        EXPECT_EQ(Draw(), S_OK);
        EXPECT_THAT(canvas->CallsOf({"Export.BeginMarker"}), IsEmpty());
        EXPECT_EQ(Drawn(), c.what == std::string("halo") ? 2u : 1u);
        c.undo();
    }
    // Partly outside with grouping: a group 24 with flag 0.
    canvas->SetSurfaceBounds({0, 0, 51, 100});
    canvas->ClearCalls();
    EXPECT_EQ(Draw(), S_OK);
    EXPECT_THAT(canvas->CallsOf({"Export.BeginGroup"}),
                ElementsAre("Export.BeginGroup(24, 0, \"\")"));
}

TEST_F(MultilayerExportTest, ANestedTwoLayerMultilayerGetsTheObjectDeferred) {
    // A generic layer whose first graphics holds a two-layer multilayer marker.
    ComPtr<ZKR::ZKRMultilayerMarkerSymbol> nested = Fresh();
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> n1 = Simple(4, 0, 0);
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> n2 = Simple(4, 0, 0);
    nested->Layers().Add(Unk(n1.Get()));
    nested->Layers().Add(Unk(n2.Get()));
    ComPtr<ZKR::ZKRSymbolMarkerGraphics> graphics =
        ComPtr<ZKR::ZKRSymbolMarkerGraphics>::Attach(new ZKR::ZKRSymbolMarkerGraphics());
    ASSERT_EQ(graphics->putref_Content(Main(nested.Get())), S_OK);
    ASSERT_EQ(graphics->putref_Geometry(MakeMultiPoint({{0, 0}}).Get()), S_OK);
    ComPtr<ZKR::ZKRMarkerGraphicsCollection> collection =
        ComPtr<ZKR::ZKRMarkerGraphicsCollection>::Attach(new ZKR::ZKRMarkerGraphicsCollection());
    ASSERT_EQ(collection->Add(static_cast<IZKRSymbolMarkerGraphics*>(graphics.Get())), S_OK);
    ComPtr<ZKR::ZKRMarkerSymbol> generic = Sized(4, 4);
    static_cast<IZKRMarkerSymbol*>(generic.Get())
        ->putref_Marker(static_cast<IZKRMarker*>(collection.Get()));
    AddLayer(Unk(generic.Get()));
    EXPECT_EQ(Draw(), S_OK);
    EXPECT_THAT(canvas->CallsOf({"Export.BeginMarker"}), IsEmpty());
    const std::vector<std::string> flags = canvas->CallsOf({"Engine.put_Option25"});
    ASSERT_GE(flags.size(), 2u);
    EXPECT_EQ(flags.front(), "Engine.put_Option25(-1)");
    EXPECT_EQ(flags.back(), "Engine.put_Option25(0)");
    EXPECT_FALSE(canvas->Engine().MarkerObjectDeferred());
    // A nested marker whose one layer holds no further multilayer marker is
    // wrapped by this marker's own object.
    nested->Layers().RemoveAll();
    ComPtr<ContentDouble> content;
    ComPtr<ZKR::ZKRMarkerSymbol> plain = Recording(&content);
    content->count = 1;
    nested->Layers().Add(Unk(plain.Get()));
    canvas->ClearCalls();
    EXPECT_EQ(Draw(), S_OK);
    EXPECT_EQ(canvas->CallsOf({"Export.BeginMarker"}).size(), 1u);
    EXPECT_EQ(canvas->CallsOf({"Engine.put_Option25"}),
              std::vector<std::string>{"Engine.put_Option25(0)"});
}

TEST_F(MultilayerExportTest, ANestedSingleLayerMultilayerIsWrappedByTheMarkersObject) {
    ComPtr<ZKR::ZKRMultilayerMarkerSymbol> nested = Fresh();
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> inner = Simple(4, 0, 0);
    nested->Layers().Add(Unk(inner.Get()));
    AddLayer(Unk(nested.Get()));
    EXPECT_EQ(Draw(), S_OK);
    EXPECT_THAT(Export(), ElementsAre(BeginMarkerLine(), "Export.BeginGroup(24, 1, \"\")",
                                      testing::StartsWith("DrawSimpleMarker"), "Export.EndGroup",
                                      "Export.EndMarker"));
}

TEST_F(MultilayerExportTest, MarkerAsFillBracketsTheMarkerOnlyWithOptionsTwo) {
    Layers(1);
    Multi()->put_MarkerAsFill(VARIANT_TRUE);
    EXPECT_EQ(Draw(), S_OK);
    EXPECT_THAT(canvas->CallsOf(
                    {"Export.BeginMarkerAsFill", "Export.EndMarkerAsFill", "Export.BeginMarker"}),
                ElementsAre("Export.BeginMarkerAsFill", "Export.EndMarkerAsFill"));
    canvas->ClearCalls();
    Multi()->put_MarkerOptions(zoltZKRMarkerOpts(0));
    EXPECT_EQ(Draw(), S_OK);
    EXPECT_THAT(canvas->CallsOf({"Export.BeginMarkerAsFill", "Export.EndMarkerAsFill"}), IsEmpty());
}

TEST_F(MultilayerExportTest, ADirtiedLayerRenewsTheGuidOnTheObjectPath) {
    ComPtr<ContentDouble> content;
    ComPtr<ZKR::ZKRMarkerSymbol> layer = Recording(&content);
    content->count = 1;  // one graphics: the layer can be an object
    AddLayer(Unk(layer.Get()));
    EXPECT_EQ(Draw(), S_OK);  // a new collection starts changed
    const GUID first = multi->ExportGuid();
    EXPECT_EQ(canvas->CallsOf({"Export.BeginMarker"}).size(), 1u);
    EXPECT_EQ(Draw(), S_OK);
    EXPECT_EQ(multi->ExportGuid(), first);
    // An edited layer: a new GUID, and the layer is clean again.
    Size(layer.Get())->put_OffsetX(1);
    EXPECT_EQ(layer->IsDirty(), S_OK);
    EXPECT_EQ(Draw(), S_OK);
    EXPECT_NE(multi->ExportGuid(), first);
    EXPECT_EQ(layer->IsDirty(), S_FALSE);
    EXPECT_THAT(canvas->CallsOf({"Export.BeginMarker"}).back(),
                testing::HasSubstr(GuidText(multi->ExportGuid())));
}

TEST_F(MultilayerExportTest, OneLayerIsGroupedAndAMarkerOutsideIsCulled) {
    Layers(2);
    EXPECT_EQ(Draw(0), S_OK);
    EXPECT_THAT(Export(), ElementsAre("Export.BeginGroup(24, 1, \"\")",
                                      testing::StartsWith("DrawSimpleMarker"), "Export.EndGroup"));
    EXPECT_EQ(canvas->CallsOf({"Engine.put_ExportGrouping"}),
              (std::vector<std::string>{"Engine.put_ExportGrouping(0)",
                                        "Engine.put_ExportGrouping(-1)"}));
    // Wholly outside the canvas: nothing drawn, all layers or one.
    for (const LONG layer : {-1, 0}) {
        canvas->ClearCalls();
        EXPECT_EQ(Draw(layer, 5000, 5000), S_OK);
        EXPECT_THAT(Export(), IsEmpty());
    }
}

// --- tidy brackets ---

TEST_F(MultilayerDrawTest, EveryFailureLeavesTheBracketsClosed) {
    Layers(1);
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> clip = Simple(6, 0, 0);
    AddClippingLayer(Unk(clip.Get()));
    Native()->SetClippingType(zoltZKRSymbolClippingInside);
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    Multi()->putref_Background(background.Get());
    Multi()->put_SaveCanvasState(VARIANT_TRUE);
    Multi()->put_MarkerOptions(zoltZKRMarkerOpts(2));
    canvas->DeviceSettings().deviceKind = kExport;
    struct Case {
        const char* call;
        int nth;
        HRESULT result;  // of the draw
        bool layerDrawn;
    };
    const Case cases[] = {
        // A failed save is overruled by the background draw that follows.
        {"SaveState", 1, S_OK, true},        {"PushGraphicState", 1, S_OK, true},
        {"PushGraphicState", 3, S_OK, true}, {"BeginClip", 1, E_FAIL, false},
        {"BeginGroup", 1, E_FAIL, false},    {"Export.BeginGroup", 1, S_OK, true},
        {"background", 1, E_FAIL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.call << " " << c.nth);
        canvas->ClearCalls();
        if (std::string(c.call) == "background")
            background->FailCall("Draw", 1, E_FAIL);
        else
            canvas->FailCall(c.call, c.nth, E_FAIL);
        // The marker location's push is reported by the placement.
        if (std::string(c.call) == "PushGraphicState" && c.nth == 1)
            ExpectReport("hr == ((HRESULT)0L)");
        const HRESULT hr = Draw();
        EXPECT_EQ(hr, c.result);
        EXPECT_EQ(Drawn() > 0, c.layerDrawn);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }
    // The halo's BeginHalo and a marker object's BeginMarker.
    multi->ClippingLayers().RemoveAll();
    Multi()->put_SaveCanvasState(VARIANT_FALSE);
    Multi()->putref_Background(nullptr);
    canvas->ClearCalls();
    canvas->FailCall("Export.BeginMarker", 1, E_FAIL);
    EXPECT_EQ(Draw(), S_OK);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    SetHalo(1);
    canvas->ClearCalls();
    canvas->FailCall("BeginHalo", 1, E_OUTOFMEMORY);
    EXPECT_EQ(Draw(), E_OUTOFMEMORY);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(MultilayerDrawTest, AMarkerDrawnThroughItsOwnLayerEndsAtTheBound) {
    Layers(1);
    AddLayer(Unk(multi.Get()));
    // Once by each walk that reaches the bound: the placement's size walk,
    // the draw's frame and the layer pass.
    for (int i = 0; i < 3; ++i)
        ExpectReport("nesting depth");
    EXPECT_EQ(Draw(), S_OK);  // a failing layer ends its pass only
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    // The layer under the marker was drawn at every level that got there.
    EXPECT_GT(Drawn(), 1u);
}

}  // namespace
}  // namespace ZKRTest
