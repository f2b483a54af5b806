// The picture paint symbol's drawing: the clip of everything but a plain
// rectangle, the fit with its anchor, the crop margins, the plain fill of
// plain canvases, wire canvases, the shared texture and tidy canvases when
// a step fails.
#include "PicturePaintTestSupport.h"
#include "symbols/ExportCanvas.h"

namespace ZKRTest {
namespace {

// Draws a picture of 200 x 100 pixels, twice as wide as high, so that stretching it to a square
// and keeping its aspect ratio give different targets.
class PicturePaintDrawTest : public PicturePaintTest {
protected:
    void SetUp() override {
        PicturePaintTest::SetUp();
        SetUpPicture();
    }
    // Builds the record line expected for one drawn picture. Image("{0 0 100 100}") gives
    // "DrawImage(image, 0, 0, 200, 100, {0 0 100 100}, 2)": the source rectangle in pixels first,
    // then the target.
    static std::string Image(const char* target, const char* texture = "image", int w = 200,
                             int h = 100) {
        return std::string("DrawImage(") + texture + ", 0, 0, " + std::to_string(w) + ", " +
               std::to_string(h) + ", " + target + ", 2)";
    }
};

TEST_F(PicturePaintDrawTest, WithoutAPictureNothingIsDrawnAndTheSymbolIsNotVisible) {
    ComPtr<IZKRPicturePaintSymbol> empty;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPicturePaintSymbol, empty.Put()), S_OK);
    // Starts as true, so the false that is expected must have been written by the call.
    SHORT visible = VARIANT_TRUE;
    EXPECT_EQ(empty->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
    // Having nothing to draw is a success, not an error; the empty record shows that nothing
    // happened.
    EXPECT_EQ(empty->DrawZKRGeometry(canvas.Get(), square.Get(), -1), S_OK);
    EXPECT_THAT(Drawing(), IsEmpty());

    EXPECT_EQ(symbol->IsVisible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
    ASSERT_EQ(symbol->put_Enabled(VARIANT_FALSE), S_OK);
    // A disabled symbol answers S_FALSE even without an output to write to.
    EXPECT_EQ(symbol->IsVisible(nullptr), S_FALSE);
    EXPECT_EQ(Draw(square.Get()), S_OK);
    EXPECT_THAT(Drawing(), IsEmpty());
}

TEST_F(PicturePaintDrawTest, APlainRectangleIsDrawnWithoutClip) {
    EXPECT_EQ(Draw(square.Get()), S_OK);
    // The picture is stretched over the whole square, 2:1 into 1:1, since no aspect ratio is kept
    // by default. The image is the one entry, with no clip or group around it.
    EXPECT_THAT(Drawing(), ElementsAre(Image("{0 0 100 100}")));
    // One rectangle in a multipath is a rectangle too.
    canvas->ClearCalls();
    EXPECT_EQ(Draw(Several({square.Get()}).Get()), S_OK);
    EXPECT_THAT(Drawing(), ElementsAre(Image("{0 0 100 100}")));
}

// One kind of canvas with the flags that clip and group are expected to be opened with on it.
struct ClipCase {
    const char* name;
    bool exporting;
    LONG clipFlags;
    LONG groupFlags;
};

// Runs the same drawing on each kind of canvas; the flags differ but the order of the steps does
// not.
class PicturePaintClipTest : public PicturePaintDrawTest,
                             public ::testing::WithParamInterface<ClipCase> {};

TEST_P(PicturePaintClipTest, OtherShapesAndAnyCropMarginAreDrawnInsideAClipOfTheGeometry) {
    const ClipCase& c = GetParam();
    // Set before the first draw, since the device kind decides which flags are used.
    canvas->DeviceSettings().deviceKind = c.exporting ? zoltZKRDeviceExport : 0;
    const std::string clip = "BeginClip(" + std::to_string(c.clipFlags) + ")";
    const std::string group = "BeginGroup(" + std::to_string(c.groupFlags) + ")";

    EXPECT_EQ(Draw(triangle.Get()), S_OK);
    std::vector<std::string> lines = Drawing();
    // Clip, group, the shape, then the picture: the shape has to be drawn before the picture it
    // bounds. The size is asserted first because the fixed indexes below would otherwise read past
    // the end.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], clip);
    EXPECT_EQ(lines[1], group);
    EXPECT_EQ(lines[2], "DrawPath(triangle, 1)");
    // The target is the shape's bounding box, not the shape; the clip does the cutting.
    EXPECT_EQ(lines[4], Image("{0 0 100 100}"));

    ComPtr<IZKRMultiPath> two = Several({square.Get(), Box(200, 0, 300, 50).Get()});
    canvas->Name(two.Get(), "two");
    canvas->ClearCalls();
    EXPECT_EQ(Draw(two.Get()), S_OK);
    lines = Drawing();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "DrawMultiPath(two, 1)");
    // The box spans both parts: x from 0 to 300, y up to the taller part's 100. The gap between
    // them from 100 to 200 is covered by the target too, which is why a clip is needed.
    EXPECT_EQ(lines[4], Image("{0 0 300 100}"));

    // A negative margin pushes nothing out but still asks for the clip.
    ASSERT_EQ(symbol->SetCropMargins(0, 0, 0, -1), S_OK);
    canvas->ClearCalls();
    EXPECT_EQ(Draw(square.Get()), S_OK);
    lines = Drawing();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], clip);
    EXPECT_EQ(lines[2], "DrawPath(square, 1)");
    EXPECT_EQ(lines[4], Image("{0 0 100 100}"));
}

// The case names become part of the test names, so they have to be unique and made of plain
// letters.
INSTANTIATE_TEST_SUITE_P(Canvases, PicturePaintClipTest,
                         ::testing::Values(ClipCase{"Screen", false, 16, 256},
                                           ClipCase{"Export", true, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A vertical anchor with the target it leads to.
struct FitCase {
    const char* name;
    double anchorY;
    const char* target;
};

// The picture is fitted by its width, so there is free room above and below but none at the sides.
// That is why the cases vary the anchor in y alone.
class PicturePaintFitTest : public PicturePaintDrawTest,
                            public ::testing::WithParamInterface<FitCase> {};

TEST_P(PicturePaintFitTest, AKeptAspectRatioFitsThePictureAndTheAnchorMovesIt) {
    // 200 x 100 pixels in 100 x 100: 100 x 50, 25 free above and below.
    Trelmar::DPoint anchor{0.0, GetParam().anchorY};
    // The lower edge lies at 25 + 25 * anchorY: 0 gives 25 to 75, 1 gives 50 to 100 and -1 gives 0
    // to 50. A positive anchor moves the picture up.
    ASSERT_EQ(symbol->SetPreserveAspectRatio(VARIANT_TRUE, &anchor), S_OK);
    EXPECT_EQ(Draw(square.Get()), S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawImage"}), ElementsAre(Image(GetParam().target)));
}

INSTANTIATE_TEST_SUITE_P(Anchors, PicturePaintFitTest,
                         ::testing::Values(FitCase{"Centred", 0.0, "{0 25 100 75}"},
                                           FitCase{"Up", 1.0, "{0 50 100 100}"},
                                           FitCase{"Down", -1.0, "{0 0 100 50}"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PicturePaintDrawTest, OnlyMarginsAboveZeroEnlargeThePictureAndTheClipFollowsTheGeometry) {
    // The margins come in the order left, top, right, bottom. Left 10 moves the left edge from 0
    // to -10; the bottom's -5 moves nothing.
    ASSERT_EQ(symbol->SetCropMargins(10, 0, 0, -5), S_OK);
    EXPECT_EQ(Draw(square.Get()), S_OK);
    const std::vector<std::string> lines = Drawing();
    ASSERT_EQ(lines.size(), 6u);
    // The clip is still drawn with the square itself, so the part of the picture from -10 to 0 is
    // cut off.
    EXPECT_EQ(lines[2], "DrawPath(square, 1)");
    EXPECT_EQ(lines[4], Image("{-10 0 100 100}"));

    ASSERT_EQ(symbol->SetCropMargins(1, 2, 3, 4), S_OK);
    canvas->ClearCalls();
    EXPECT_EQ(Draw(square.Get()), S_OK);
    // Left 1 and right 3 give x from -1 to 103. As y grows upwards, bottom 4 gives -4 and top 2
    // gives 102.
    EXPECT_THAT(canvas->CallsOf({"DrawImage"}), ElementsAre(Image("{-1 -4 103 102}")));
}

TEST_F(PicturePaintDrawTest, PlainCanvasesFillTheGeometryWithTheCurrentBrush) {
    // Either mode alone is enough to replace the picture with a plain fill.
    for (LONG mode : {LONG(0x2), LONG(0x8)}) {
        canvas->SetModes(mode);
        canvas->ClearCalls();
        EXPECT_EQ(Draw(triangle.Get()), S_OK);
        // Even a triangle needs no clip here, because the shape itself is filled with whatever
        // brush the canvas has.
        EXPECT_THAT(Drawing(), ElementsAre("DrawPath(triangle, 1)"));
        // The texture is not created either, so such canvases do not pay for loading an image they
        // do not show.
        EXPECT_THAT(canvas->CallsOf({"CreateImage"}), IsEmpty());
    }
}

TEST_F(PicturePaintDrawTest, AWireCanvasSkipsTheChecksAndDrawsNoTexture) {
    canvas->SetModes(0x1);
    // A picture without image is drawn as well: the wire shows where it goes.
    ComPtr<IZKRPicturePaintSymbol> empty;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPicturePaintSymbol, empty.Put()), S_OK);
    EXPECT_EQ(empty->DrawZKRGeometry(canvas.Get(), square.Get(), -1), S_OK);
    // The record shows a null texture with a source of 0 x 0, but the target is worked out as
    // usual. No CreateImage comes before it.
    EXPECT_THAT(canvas->CallsOf({"CreateImage", "DrawImage"}),
                ElementsAre(Image("{0 0 100 100}", "null", 0, 0)));
}

TEST_F(PicturePaintDrawTest, TwoDrawsShareOneTexture) {
    EXPECT_EQ(Draw(square.Get()), S_OK);
    EXPECT_EQ(Draw(triangle.Get()), S_OK);
    // The record was not cleared between the two draws, so the count covers both: the second one,
    // of another shape, reused the first one's texture.
    EXPECT_EQ(canvas->CallsOf({"CreateImage"}).size(), 1u);
    // Until the cache is cleared.
    EXPECT_EQ(symbol->ClearTextureCache(), S_OK);
    EXPECT_EQ(Draw(square.Get()), S_OK);
    // The total since the start of the test: one texture before the cache was cleared and one
    // after.
    EXPECT_EQ(canvas->CallsOf({"CreateImage"}).size(), 2u);
}

TEST_F(PicturePaintDrawTest, AFailingStepClosesWhatWasOpenedAndIsReturned) {
    // The triangle is drawn because its road passes through all of these calls; a plain rectangle
    // would skip the clip, the group and the shape.
    for (const char* call : {"BeginClip", "BeginGroup", "DrawPath", "CreateImage", "DrawImage"}) {
        SCOPED_TRACE(call);
        canvas->ClearCalls();
        // Without this a texture kept from an earlier round would be reused, and CreateImage would
        // never be called to fail.
        EXPECT_EQ(symbol->ClearTextureCache(), S_OK);
        canvas->FailCall(call, 1, E_ACCESSDENIED);
        // The canvas's own error has to come out unchanged, not a general failure code.
        EXPECT_EQ(Draw(triangle.Get()), E_ACCESSDENIED);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        // Every clip and group begun is restored.
        const size_t begun = canvas->CallsOf({"BeginClip", "BeginGroup"}).size();
        // A refused call is in the record as well. For BeginClip one was begun and none opened;
        // for BeginGroup two were begun and one opened; for the later steps both were opened and
        // need two restores.
        size_t opened = begun;
        if (std::string(call) == "BeginClip" || std::string(call) == "BeginGroup")
            --opened;  // the refused one opened nothing
        EXPECT_EQ(canvas->CallsOf({"RestoreState"}).size(), opened);
    }
}

}  // namespace
}  // namespace ZKRTest
