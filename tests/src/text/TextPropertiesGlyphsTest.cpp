// The text properties block's glyph queries on the canvas's current text:
// outlines, bounds, hit and intersection tests with the halo and the shadow.
#include "TextPropertiesTestSupport.h"
#include "core/geometry/FiguronWrapper.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {
namespace {

std::vector<double> BoundsOf(IZKRGeometry* geometry) {
    Trelmar::DRect r;
    geometry->QueryBounds13(&r);
    return Corners(r);
}

std::vector<std::vector<double>> PathBounds(IZKRMultiPath* outline) {
    LONG count = 0;
    outline->get_PathCount(&count);
    std::vector<std::vector<double>> bounds;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRPath> path;
        outline->get_Path(i, path.Put());
        bounds.push_back(BoundsOf(path.Get()));
    }
    return bounds;
}

ComPtr<IFiguronWrapper> WrapperOf(IZKRPath* path) {
    return ZKR::ConvertToFiguronWrapper(path, VARIANT_TRUE, 0.0);
}

ComPtr<IZKRMultiPath> NewMultiPath() {
    ComPtr<IZKRMultiPath> multi;
    EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, multi.Put()), S_OK);
    return multi;
}

TEST_F(TextPropertiesTest, TheOutlineOfOneGlyphHoldsGlyphBandShadowAndShadowBand) {
    SetGlyphs({Rectangle(0, 0, 10, 10)});
    SetHalo(1.0);
    SetShadow(3, 4);
    ComPtr<IZKRMultiPath> outline = NewMultiPath();
    EXPECT_TRUE(SUCCEEDED(block().CollectGlyphOutlines(outline.Get(), canvas.Get())));
    // The band is a stroke of twice the halo size around the glyph.
    EXPECT_THAT(PathBounds(outline.Get()),
                ElementsAre(ElementsAre(0, 0, 10, 10), ElementsAre(-1, -1, 11, 11),
                            ElementsAre(3, 4, 13, 14), ElementsAre(2, 3, 14, 15)));
}

TEST_F(TextPropertiesTest, TheOutlineWithoutDecorationsIsTheGlyphsAlone) {
    SetGlyphs({Rectangle(0, 0, 10, 10), Rectangle(20, 0, 30, 5)});
    // Offsets without a colour are no shadow, a colour without a size no halo.
    props()->put_GlyphShadowOffsetX(3);
    props()->putref_HaloColor(Rgb(1, 1, 1).Get());
    ComPtr<IZKRMultiPath> outline = NewMultiPath();
    EXPECT_TRUE(SUCCEEDED(block().CollectGlyphOutlines(outline.Get(), canvas.Get())));
    EXPECT_THAT(PathBounds(outline.Get()),
                ElementsAre(ElementsAre(0, 0, 10, 10), ElementsAre(20, 0, 30, 5)));
}

TEST_F(TextPropertiesTest, BoundsGrowByOneDeviceUnitAndTheHaloAndTakeInTheShadow) {
    SetGlyphs({Rectangle(0, 0, 10, 10)});
    SetHalo(1.0);
    SetShadow(3, 4);
    for (ULONG type : {0u, 1u}) {
        Trelmar::DRect bounds;
        EXPECT_EQ(block().CollectGlyphBounds(canvas.Get(), zoltZKRBoundsType(type), &bounds), S_OK);
        // 1 device unit + 1 halo on each side, then the same moved by (3, 4).
        EXPECT_THAT(Corners(bounds), ElementsAre(-2, -2, 15, 16)) << type;
    }
}

TEST_F(TextPropertiesTest, TheDeviceUnitComesFromTheInverseMapTransformation) {
    SetGlyphs({Rectangle(0, 0, 10, 10)});
    // The map doubles: one device unit is half a unit here.
    const Trelmar::Transformation2D map(2, 0, 0, 0, 2, 0);
    ASSERT_EQ(canvas->put_MapTransformation(&map), S_OK);
    Trelmar::DRect bounds(100, 100, 101, 101);  // extended, not reset
    EXPECT_EQ(block().CollectGlyphBounds(canvas.Get(), zoltZKRBoundsType(1), &bounds), S_OK);
    EXPECT_THAT(Corners(bounds), ElementsAre(-0.5, -0.5, 101, 101));
}

TEST_F(TextPropertiesTest, AnUnknownBoundsTypeIsReportedAndLeavesTheRectangle) {
    ExpectReport("Error: unrecognized bounds type requested");
    SetGlyphs({Rectangle(0, 0, 10, 10)});
    Trelmar::DRect bounds(1, 2, 3, 4);
    EXPECT_EQ(block().CollectGlyphBounds(canvas.Get(), zoltZKRBoundsType(2), &bounds),
              E_INVALIDARG);
    EXPECT_THAT(Corners(bounds), ElementsAre(1, 2, 3, 4));
}

TEST_F(TextPropertiesTest, CellsOfALaidOutLineAreWhereTheGlyphMetricsPutThem) {
    // "AB" at size 10 along (0, 0)-(100, 0): advances of 6, cells from the
    // descent (2 below, y down) to the ascent (8 above); ink 0.1 to 0.4 em
    // across each cell.
    ComPtr<IZKRFormattedText> text = Text(u"AB");
    ComPtr<IZKRPath> line;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, line.Put()), S_OK);
    line->MoveToXY(0, 0);
    line->LineToXY(100, 0);
    const Trelmar::Transformation2D identity;
    ASSERT_EQ(
        canvas->SetCharacterText(text.Get(), line.Get(), &identity, VARIANT_FALSE, VARIANT_FALSE),
        S_OK);
    Trelmar::DRect cells, ink;
    ASSERT_EQ(block().CollectGlyphBounds(canvas.Get(), zoltZKRBoundsType(1), &cells), S_OK);
    ASSERT_EQ(block().CollectGlyphBounds(canvas.Get(), zoltZKRBoundsType(0), &ink), S_OK);
    EXPECT_THAT(Corners(cells), ElementsAre(-1, -9, 13, 3));
    EXPECT_THAT(Corners(ink), ElementsAre(0, -9, 11, 3));

    // The hit test uses the cells: the gap between the inks of A and B hits.
    VARIANT_BOOL hit = 0;
    EXPECT_EQ(block().HitTestGlyphs({5.5, -3}, 0.0, canvas.Get(), &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    hit = 0;
    EXPECT_EQ(block().HitTestGlyphs({12.5, -3}, 0.0, canvas.Get(), &hit), S_FALSE);
    EXPECT_EQ(hit, 0);
}

TEST_F(TextPropertiesTest, HitTestsFindTheGlyphItsHaloBandAndItsShadow) {
    SetGlyphs({Rectangle(0, 0, 10, 10)});
    SetHalo(1.0);
    SetShadow(20, 0);
    struct Case {
        Trelmar::DPoint point;
        bool hit;
    };
    // Deep inside the glyph, farther than the halo size from its edge; in
    // the band; in the shadow only; in the shadow's band; nowhere.
    for (const Case& c : {Case{{5, 5}, true}, Case{{10.5, 5}, true}, Case{{25, 5}, true},
                          Case{{19.5, 5}, true}, Case{{15, 5}, false}, Case{{5, 12}, false}}) {
        VARIANT_BOOL hit = 7;
        const HRESULT hr = block().HitTestGlyphs(c.point, 0.0, canvas.Get(), &hit);
        EXPECT_EQ(hr, c.hit ? S_OK : S_FALSE) << c.point.x << " " << c.point.y;
        EXPECT_EQ(hit, c.hit ? VARIANT_TRUE : 7) << c.point.x << " " << c.point.y;
    }
    // The glyph path the canvas handed out is not changed by the test.
    ComPtr<IZKRMultiPath> outline = NewMultiPath();
    props()->putref_HaloColor(nullptr);
    props()->putref_GlyphShadowColor(nullptr);
    block().CollectGlyphOutlines(outline.Get(), canvas.Get());
    EXPECT_THAT(PathBounds(outline.Get()), ElementsAre(ElementsAre(0, 0, 10, 10)));
}

TEST_F(TextPropertiesTest, HitTestsWithoutGlyphsMissWithTheFlagUntouched) {
    SetGlyphs({});
    VARIANT_BOOL hit = 3;
    EXPECT_EQ(block().HitTestGlyphs({0, 0}, 100.0, canvas.Get(), &hit), S_FALSE);
    EXPECT_EQ(hit, 3);
}

TEST_F(TextPropertiesTest, IntersectionWithoutGlyphsAnswersTheOptionsTruth) {
    SetGlyphs({});
    ComPtr<IFiguronWrapper> test = WrapperOf(Rectangle(0, 0, 1, 1).Get());
    VARIANT_BOOL result = 5;
    EXPECT_EQ(block().IntersectTestGlyphs(test.Get(), 0.0, canvas.Get(), 0, &result), S_FALSE);
    EXPECT_EQ(result, 0);
    result = 5;
    EXPECT_EQ(block().IntersectTestGlyphs(test.Get(), 0.0, canvas.Get(), -1, &result), S_OK);
    EXPECT_EQ(result, -1);
}

TEST_F(TextPropertiesTest, IntersectionMeetsAndContainsTheGlyphsAndTheirShadow) {
    SetGlyphs({Rectangle(0, 0, 10, 10)});
    SetShadow(50, 0);
    struct Case {
        Trelmar::DRect test;
        VARIANT_BOOL option;
        HRESULT answer;
    };
    for (const Case& c : {
             Case{{5, 5, 8, 8}, 0, S_OK},          // meets the glyph
             Case{{55, 5, 58, 8}, 0, S_OK},        // meets the shadow only
             Case{{20, 20, 30, 30}, 0, S_FALSE},   // meets neither
             Case{{-1, -1, 70, 11}, -1, S_OK},     // holds glyph and shadow
             Case{{-1, -1, 11, 11}, -1, S_FALSE},  // holds the glyph, not the shadow
         }) {
        const Trelmar::DRect& r = c.test;
        ComPtr<IFiguronWrapper> test = WrapperOf(Rectangle(r.xmin, r.ymin, r.xmax, r.ymax).Get());
        VARIANT_BOOL result = c.option;
        EXPECT_EQ(block().IntersectTestGlyphs(test.Get(), 0.0, canvas.Get(), c.option, &result),
                  c.answer)
            << r.xmin << " " << c.option;
        EXPECT_EQ(result != 0, c.answer == S_OK);
    }
}

TEST_F(TextPropertiesTest, TheHaloPlaysNoPartInIntersections) {
    SetGlyphs({Rectangle(0, 0, 10, 10)});
    SetHalo(5.0);
    ComPtr<IFiguronWrapper> test = WrapperOf(Rectangle(12, 0, 14, 10).Get());
    VARIANT_BOOL result = 0;
    EXPECT_EQ(block().IntersectTestGlyphs(test.Get(), 0.0, canvas.Get(), 0, &result), S_FALSE);
}

}  // namespace
}  // namespace ZKRTest
