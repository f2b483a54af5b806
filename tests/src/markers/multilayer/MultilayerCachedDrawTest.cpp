// The multilayer marker's cached multipoint drawing: the per-point
// attribute (plain indices, coloured points and their tint bracket, values
// that name no layer), the stamped images' device positions, the uncached
// road through the layers, the entry checks, the effect road, failures and
// the nesting bound, and the image cache emptied after every call.
#include <bit>
#include <cstdint>
#include <limits>

#include "MultilayerTestSupport.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "support/ForwardingClassFactory.h"
#include "support/markers/SquareMarker.h"

namespace ZKRTest {
namespace {

using ::testing::StartsWith;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// A cache option every test layer fits into, and one none fits into.
constexpr LONG kCached = 100;
constexpr LONG kUncached = 1;

// A coloured attribute built bit by bit: sign, layer in bits 52-61, colour
// bytes in bits 19-26, 27-34, 35-42 and 43-50.
double Coloured(uint64_t layer, uint64_t c0, uint64_t c1, uint64_t c2, uint64_t c3) {
    const uint64_t bits =
        uint64_t{1} << 63 | layer << 52 | c0 << 19 | c1 << 27 | c2 << 35 | c3 << 43;
    return std::bit_cast<double>(bits);
}

// The engine class factory, except that point colours cannot be made.
class NoPointColours : public zolt::test::ForwardingClassFactory<NoPointColours> {
public:
    HRESULT CreateObject4(IZKRObject4**) override { return E_OUTOFMEMORY; }
};

class MultilayerCachedDrawTest : public MultilayerTest {
protected:
    void TearDown() override {
        // Nothing survives a call: the image cache is empty again.
        if (multi) {
            EXPECT_EQ(multi->Layers().CachedImageCount(), 0u);
        }
        squares.clear();
        MultilayerTest::TearDown();
    }
    // Squares "L0", "L1", ... of half sides 1, 2, ...: at the origin their
    // images are 3, 5, ... pixels square.
    void Squares(int n) {
        for (int i = 0; i < n; ++i) {
            squares.push_back(SquareMarker::Create(i + 1.0, "L" + std::to_string(i)));
            squares.back()->LogTo(canvas.Get());
            AddLayer(squares.back()->Marker());
        }
    }
    // Points (10 i, 20) for i = 1 .., each with its attribute.
    static ComPtr<IZKRMultiPoint> Points(std::initializer_list<double> attributes) {
        ComPtr<IZKRMultiPoint> points;
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        LONG i = 0;
        for (double attribute : attributes) {
            const Trelmar::DPoint p{10.0 * (i + 1), 20.0};
            points->Query26(&p, 1);
            points->SetPointAttribute(i++, attribute);
        }
        return points;
    }
    HRESULT Draw(IZKRGeometry* geometry, LONG option, LONG layer = -1) {
        canvas->ClearCalls();
        return Multi()->CachedDrawZKRGeometry(canvas.Get(), geometry, option, layer);
    }
    HRESULT Draw(const ComPtr<IZKRMultiPoint>& points, LONG option, LONG layer = -1) {
        return Draw(points.Get(), option, layer);
    }
    // What was stamped and how points were tinted.
    std::vector<std::string> Stamps() const {
        return canvas->CallsOf({"DrawImage", "Call99", "RestoreState"});
    }
    // What the layers were asked to draw, and the tint bracket.
    std::vector<std::string> LayerDraws() const {
        std::vector<std::string> names = {"Call99", "RestoreState"};
        for (size_t i = 0; i < squares.size(); ++i)
            names.push_back("L" + std::to_string(i) + ".DrawMarker");
        return canvas->CallsOf(names);
    }

    std::vector<ComPtr<SquareMarker>> squares;
};

// The image of layer i (half side i + 1) stamped at device point (x, y)
// with an identity map: its pixel box (-h, -h, h, h) moved by (x, y).
std::string Stamp(int layer, int x, int y) {
    const int h = layer + 1;
    const int side = 2 * h + 1;
    const int left = x - h;
    const int top = y - h;
    return "DrawImage(image, 0, 0, " + std::to_string(side) + ", " + std::to_string(side) + ", {" +
           std::to_string(left) + " " + std::to_string(top - 1) + " " +
           std::to_string(left + side) + " " + std::to_string(top + side - 1) + "}, 2)";
}

TEST_F(MultilayerCachedDrawTest, APlainAttributeIsRoundedHalfUpToItsLayer) {
    Squares(4);
    struct Case {
        double attribute;
        int layer;
    };
    const Case cases[] = {{0.0, 0}, {2.4, 2}, {2.5, 3}, {0.49, 0}, {1.5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        EXPECT_EQ(Draw(Points({c.attribute}), kCached), S_OK);
        EXPECT_THAT(Stamps(), ElementsAre(Stamp(c.layer, 10, 20)));

        EXPECT_EQ(Draw(Points({c.attribute}), kUncached), S_OK);
        EXPECT_THAT(LayerDraws(),
                    ElementsAre("L" + std::to_string(c.layer) + ".DrawMarker((10 20), null, -1)"));
    }
}

TEST_F(MultilayerCachedDrawTest, TheFourthColourByteDecidesPlainTintedOrNothing) {
    Squares(3);
    const std::string tint = "Call99(object, color, 0x80332211)";
    struct Case {
        uint64_t c3;
        std::vector<std::string> cached;
        std::vector<std::string> uncached;
    };
    const std::string plain = Stamp(2, 10, 20);
    const std::string drawn = "L2.DrawMarker((10 20), null, -1)";
    auto tintOf = [](uint64_t c3) {
        char text[48];
        std::snprintf(text, sizeof text, "Call99(object, color, 0x%02X332211)", unsigned(c3));
        return std::string(text);
    };
    const Case cases[] = {
        {4, {}, {}},
        {5, {plain}, {drawn}},
        {128, {plain, tint, plain, "RestoreState"}, {drawn, tint, drawn, "RestoreState"}},
        {255, {tintOf(255), plain, "RestoreState"}, {tintOf(255), drawn, "RestoreState"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c3);
        const ComPtr<IZKRMultiPoint> points = Points({Coloured(2, 0x11, 0x22, 0x33, c.c3)});
        for (LONG option : {kCached, kUncached}) {
            SCOPED_TRACE(option);
            EXPECT_EQ(Draw(points, option), S_OK);
            std::vector<std::string> seen = option == kCached ? Stamps() : LayerDraws();
            // The cookie of the restore is the canvas's own.
            for (std::string& line : seen)
                if (line.rfind("RestoreState(", 0) == 0)
                    line = "RestoreState";
            EXPECT_EQ(seen, option == kCached ? c.cached : c.uncached);
        }
    }
}

TEST_F(MultilayerCachedDrawTest, TheTintIsClosedWithItsOwnCookie) {
    Squares(3);
    ASSERT_EQ(Draw(Points({Coloured(2, 0x11, 0x22, 0x33, 0x80)}), kCached), S_OK);
    const std::vector<std::string> calls = canvas->CallsOf({"Call99", "RestoreState"});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "Call99(object, color, 0x80332211)");
    EXPECT_THAT(calls[1], StartsWith("RestoreState("));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(MultilayerCachedDrawTest, AnAttributeNamingNoLayerEndsTheDraw) {
    Squares(3);
    const double refused[] = {7.0, kNaN, kInf, 1e300, 2147483647.5};
    for (double attribute : refused) {
        SCOPED_TRACE(attribute);
        for (LONG option : {kCached, kUncached}) {
            SCOPED_TRACE(option);
            // The first point is drawn, the draw ends at the second.
            EXPECT_EQ(Draw(Points({0.0, attribute, 1.0}), option), E_UNEXPECTED);
            if (option == kCached)
                EXPECT_THAT(Stamps(), ElementsAre(Stamp(0, 10, 20)));
            else
                EXPECT_THAT(LayerDraws(), ElementsAre("L0.DrawMarker((10 20), null, -1)"));
        }
    }
}

TEST_F(MultilayerCachedDrawTest, AColouredPointNamingAnEmptySlotOrNoSlotIsRefused) {
    Squares(2);
    ASSERT_EQ(multi->Layers().Add(nullptr), S_OK);  // slot 2 holds nothing
    const double attributes[] = {Coloured(2, 1, 2, 3, 5), Coloured(1023, 1, 2, 3, 5)};
    for (double attribute : attributes) {
        EXPECT_EQ(Draw(Points({attribute}), kUncached), E_UNEXPECTED);
        EXPECT_THAT(LayerDraws(), IsEmpty());
    }
    // The cache keeps the empty slot's place: nothing is stamped for it.
    EXPECT_EQ(Draw(Points({attributes[0]}), kCached), S_OK);
    EXPECT_THAT(Stamps(), IsEmpty());
    EXPECT_EQ(Draw(Points({attributes[1]}), kCached), E_UNEXPECTED);
}

TEST_F(MultilayerCachedDrawTest, ARequestedLayerIsStampedAtEveryPointWhateverTheAttributes) {
    Squares(3);
    EXPECT_EQ(Draw(Points({7.0, Coloured(0, 1, 2, 3, 200), kNaN}), kCached, 1), S_OK);
    EXPECT_THAT(Stamps(), ElementsAre(Stamp(1, 10, 20), Stamp(1, 20, 20), Stamp(1, 30, 20)));
}

TEST_F(MultilayerCachedDrawTest, ImagesAreStampedAtTheDevicePositionsOfThePoints) {
    Squares(1);
    const Trelmar::Transformation2D scale(2, 0, 0, 0, 2, 0);
    const Trelmar::Transformation2D shift(1, 0, 100, 0, 1, 50);
    canvas->put_Transformation(&scale);
    canvas->put_MapTransformation(&shift);
    canvas->put_FlipY(VARIANT_TRUE);

    EXPECT_EQ(Draw(Points({0.0, 0.0}), kCached), S_OK);
    // (10, 20) -> scaled (20, 40) -> shifted (120, 90); (20, 20) -> (140, 90).
    // The cache was made under the map: box (99, 49, 101, 51), origin (100, 50),
    // so a stamp's box starts at the device point minus 1.
    EXPECT_THAT(canvas->CallsOf({"DrawImage"}),
                ElementsAre("DrawImage(image, 0, 0, 3, 3, {119 88 122 91}, 2)",
                            "DrawImage(image, 0, 0, 3, 3, {139 88 142 91}, 2)"));
    // Stamped in device space, then everything put back.
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "put_FlipY", "ResetTransformation",
                                 "ResetMapTransformation", "DrawImage", "PopGraphicState"}),
                ElementsAre("PushGraphicState(32)", "ResetTransformation", "PopGraphicState",
                            "PushGraphicState(992)", "put_FlipY(0)", "ResetTransformation",
                            "ResetMapTransformation", StartsWith("DrawImage"),
                            StartsWith("DrawImage"), "PopGraphicState"));
    Trelmar::Transformation2D after;
    canvas->get_Transformation(&after);
    EXPECT_EQ(after, scale);
    canvas->get_MapTransformation(&after);
    EXPECT_EQ(after, shift);
}

TEST_F(MultilayerCachedDrawTest, WithoutTheCacheARequestedLayerIsDrawnAsTheSymbolDrawsIt) {
    Squares(3);
    EXPECT_EQ(Draw(Points({7.0, 7.0}), kUncached, 1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawImage"}), IsEmpty());
    // Each point placed by the marker, layer 1 drawn at the marker's origin.
    const std::vector<std::string> draws = LayerDraws();
    ASSERT_EQ(draws.size(), 2u);
    for (const std::string& line : draws)
        EXPECT_THAT(line, StartsWith("L1.DrawMarker((0 0)"));
}

TEST_F(MultilayerCachedDrawTest, AFailingLayerDrawEndsTheUncachedRoadWithItsCode) {
    Squares(2);
    squares[1]->Fail("DrawMarker", E_ABORT);
    EXPECT_EQ(Draw(Points({0.0, 1.0, 0.0}), kUncached), E_ABORT);
    EXPECT_THAT(LayerDraws(), ElementsAre("L0.DrawMarker((10 20), null, -1)",
                                          "L1.DrawMarker((20 20), null, -1)"));
    // Inside the tint the state is still restored.
    EXPECT_EQ(Draw(Points({Coloured(1, 0, 0, 0, 255)}), kUncached), E_ABORT);
    EXPECT_THAT(canvas->CallsOf({"RestoreState"}), ElementsAre(StartsWith("RestoreState(")));
}

TEST_F(MultilayerCachedDrawTest, FailuresOnTheCachedRoadCloseWhatWasOpened) {
    Squares(3);
    const ComPtr<IZKRMultiPoint> tinted = Points({Coloured(2, 0x11, 0x22, 0x33, 0x80), 0.0});
    struct Case {
        const char* call;
        int nth;
        HRESULT code;
        size_t restores;
    };
    const Case cases[] = {
        {"DrawImage", 1, E_FAIL, 0},          // the plain stamp
        {"DrawImage", 2, E_OUTOFMEMORY, 1},   // the tinted stamp, inside the tint
        {"Call99", 1, E_ACCESSDENIED, 0},     // the tint never opened
        {"PushGraphicState", 2, E_ABORT, 0},  // the stamp state
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
        canvas->ClearCalls();
        canvas->FailCall(c.call, c.nth, c.code);
        EXPECT_EQ(Multi()->CachedDrawZKRGeometry(canvas.Get(), tinted.Get(), kCached, -1), c.code);
        EXPECT_EQ(multi->Layers().CachedImageCount(), 0u);
        EXPECT_EQ(canvas->CallsOf({"RestoreState"}).size(), c.restores);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        canvas->Record().ClearFaults();
    }
}

TEST_F(MultilayerCachedDrawTest, NoPointColourMeansNoTintedDraw) {
    Squares(3);
    ComPtr<NoPointColours> factory = MakeComObject<NoPointColours>();
    ZKR::ReplaceZKRClassFactory(factory.Get());
    for (LONG option : {kCached, kUncached}) {
        EXPECT_EQ(Draw(Points({0.0, Coloured(1, 0, 0, 0, 128), 0.0}), option), E_OUTOFMEMORY);
        // The plain draws up to the tinted one, then nothing.
        EXPECT_EQ(option == kCached ? canvas->CallsOf({"DrawImage"}).size() : LayerDraws().size(),
                  2u);
        EXPECT_THAT(canvas->CallsOf({"Call99"}), IsEmpty());
    }
    ZKR::ReplaceZKRClassFactory(factory->Engine());
}

TEST_F(MultilayerCachedDrawTest, AGeometricEffectDrawsTheRequestedLayerWithoutCache) {
    Squares(3);
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetSquareHalfSize(0.0);
    multi->putref_GeometricEffect(effect.Get());
    EXPECT_EQ(Draw(Points({Coloured(2, 1, 2, 3, 128), 7.0}), kCached, 1), S_OK);
    EXPECT_EQ(effect->ApplyCalls().size(), 1u);
    EXPECT_THAT(canvas->CallsOf({"DrawImage", "Call99"}), IsEmpty());
    const std::vector<std::string> draws = LayerDraws();
    ASSERT_EQ(draws.size(), 2u);
    for (const std::string& line : draws)
        EXPECT_THAT(line, StartsWith("L1.DrawMarker("));
}

TEST_F(MultilayerCachedDrawTest, SaveCanvasStateBracketsTheSymbolsOwnDraw) {
    Squares(2);
    Multi()->put_SaveCanvasState(VARIANT_TRUE);
    EXPECT_EQ(Draw(Points({1.0}), kCached, 0), S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawImage"}), IsEmpty());
    const std::vector<std::string> calls =
        canvas->CallsOf({"SaveState", "RestoreState", "L0.DrawMarker", "L1.DrawMarker"});
    ASSERT_FALSE(calls.empty());
    EXPECT_THAT(calls.front(), StartsWith("SaveState"));
    EXPECT_THAT(calls.back(), StartsWith("RestoreState"));
    // The requested layer only, once for the one point.
    EXPECT_EQ(canvas->CallsOf({"L0.DrawMarker"}).size(), 1u);
    EXPECT_THAT(canvas->CallsOf({"L1.DrawMarker"}), IsEmpty());
}

TEST_F(MultilayerCachedDrawTest, TheEntryChecks) {
    // No layers: the cache builds empty and the stamp is refused.
    EXPECT_EQ(Draw(Points({0.0}), kCached), E_UNEXPECTED);
    EXPECT_THAT(canvas->CallsOf({"DrawImage"}), IsEmpty());

    Squares(1);
    ExpectReport("RETURN_ERROR");
    EXPECT_EQ(Draw(MakeRectPath({0, 0, 1, 1}).Get(), kCached), E_UNEXPECTED);
    ExpectReport("RETURN_ERROR");
    EXPECT_EQ(Draw(static_cast<IZKRGeometry*>(nullptr), kCached), E_UNEXPECTED);

    ComPtr<IZKRMultiPoint> empty;
    zolt::engine::CreateMultiPoint(nullptr, empty.Put());
    EXPECT_EQ(Draw(empty, kCached), S_OK);
    Multi()->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(Draw(Points({7.0}), kCached), S_OK);
    Multi()->put_Enabled(VARIANT_TRUE);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(MultilayerCachedDrawTest, ALayerLeadingBackToTheMarkerEndsEitherRoadAtTheBound) {
    Squares(1);
    AddLayer(Unk(multi.Get()));
    for (LONG option : {kCached, kUncached}) {
        SCOPED_TRACE(option);
        // Cached: building the second image reaches the bound; uncached: the
        // first layer is already too large and the point's layer 1 does.
        ExpectReport("nesting depth");
        EXPECT_EQ(Draw(Points({1.0, 0.0}), option), E_FAIL);
        EXPECT_EQ(multi->Layers().CachedImageCount(), 0u);
        EXPECT_THAT(canvas->CallsOf({"DrawImage"}), IsEmpty());
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }
}

}  // namespace
}  // namespace ZKRTest
