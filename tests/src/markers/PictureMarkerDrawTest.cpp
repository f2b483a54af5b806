// The picture marker's drawing: one DrawImage of the texture into the frame
// per marker, wire canvases, the marker-as-fill bracket of a single marker,
// the multipoint loop with its one texture, one local transformation and
// one saved state, its result rule, and tidy canvases on every failure.
#include <limits>

#include "MarkerTestSupport.h"
#include "PictureMarkerTestSupport.h"
#include "engine/raster/CanvasImage.h"

namespace ZKRTest {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::StartsWith;

// A texture of a size the test chooses, valid on every canvas.
class SizedTexture : public ComObject<SizedTexture, IZKRCanvasImage> {
public:
    // The sizes are handed out exactly as given, including fractions, negative values and NaN, so
    // that the conversion to whole pixels is left to the marker.
    SizedTexture(double w, double h) : m_w(w), m_h(h) {}
    HRESULT QuerySize(double* w, double* h) override {
        *w = m_w;
        *h = m_h;
        return S_OK;
    }
    // Because the answer is yes for every canvas, a marker that has cached this texture may go on
    // using it on another canvas. A test that changes the size has to empty the marker's cache.
    HRESULT IsValidFor(IZKRCanvas*, VARIANT_BOOL* valid) override {
        if (valid)
            *valid = VARIANT_TRUE;
        return S_OK;
    }

private:
    double m_w;
    double m_h;
};

// A reference canvas whose CreateImage hands out a texture of a chosen size.
class SizedTextureCanvas : public ZKR::ReferenceCanvas {
public:
    double width = 0.0;
    double height = 0.0;
    HRESULT CreateImage(IUnknown* image, IUnknown* colorMap, IZKRColor* tint, VARIANT_BOOL flag,
                        IZKRCanvasImage** result) override {
        // The base class runs first so that the call is recorded and a failure set by FailCall
        // still takes effect. After a failure the result is passed on untouched.
        const HRESULT hr = ReferenceCanvas::CreateImage(image, colorMap, tint, flag, result);
        if (FAILED(hr))
            return hr;
        (*result)->Release();
        *result = MakeComObject<SizedTexture>(width, height).Detach();
        // The name makes the texture appear as "sized" in the DrawImage line.
        Name(*result, "sized");
        return hr;
    }
};

class PictureDrawTest : public PictureMarkerTest {
protected:
    void SetUp() override {
        PictureMarkerTest::SetUp();
        SetUpPicture();  // 300 x 150 pixels, 72 x 72 points
    }
    // Draws one marker on layer 0 without a caller's transformation, on the fixture's canvas
    // unless another one is given.
    HRESULT DrawAt(double x, double y, ZKR::ReferenceCanvas* on = nullptr) {
        return marker->DrawMarker(on ? on : canvas.Get(), x, y, nullptr, 0);
    }
    std::vector<std::string> Images() const { return canvas->CallsOf({"DrawImage"}); }
    // The DrawImage line of the fixture's texture (made by the canvas, named "image").
    static std::string Drawn(const char* texture = "image", int w = 300, int h = 150,
                             const char* frame = "{0 0 300 150}") {
        // The closing 2 is the texture filter the marker has when no test sets one. The frame is a
        // separate argument because it does not follow the texture size: a sized texture is still
        // drawn into {0 0 300 150}.
        return std::string("DrawImage(") + texture + ", 0, 0, " + std::to_string(w) + ", " +
               std::to_string(h) + ", " + frame + ", 2)";
    }
};

TEST_F(PictureDrawTest, OneMarkerDrawsTheTextureIntoTheFrameAtThePoint) {
    EXPECT_EQ(DrawAt(5, 7), S_OK);
    EXPECT_THAT(canvas->CallsOf({"CreateImage", "DrawImage"}),
                ElementsAre("CreateImage(picture, map, tint, 0)", Drawn()));
    // The frame is mapped onto 72 x 72 at the point: its centre lands on it.
    const std::vector<std::string> lines = canvas->CallsOf({"Multiply61"});
    ASSERT_EQ(lines.size(), 1u);
    // 72 / 300 and 72 / 150, centred on (150, 75), moved to (5, 7).
    EXPECT_EQ(lines[0], "Multiply61([0.24 0 -31; 0 0.48 -29], 0)");
    // The texture filter is handed on as set.
    Marker()->put_TextureFilter(zoltZKRTextureFilter(7));
    canvas->ClearCalls();
    EXPECT_EQ(DrawAt(0, 0), S_OK);
    EXPECT_THAT(Images(), ElementsAre("DrawImage(image, 0, 0, 300, 150, {0 0 300 150}, 7)"));
}

// Each case is drawn once on a plain canvas and once on a wire canvas. Both answer S_OK, but only
// the wire canvas gets a DrawImage line, with a null texture of size 0 x 0 and the frame alone
// carrying the shape.
TEST_F(PictureDrawTest, AnInvisibleMarkerDrawsNothingExceptOnAWireCanvas) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::vector<std::string> reports;  // the frame checks of a marker without picture
        const char* frame;
    };
    // Without a picture there is no frame and the two frame checks report it. An engine image
    // without content does have a frame, of zero size, and nothing is reported. The zero height
    // leaves the frame at 300 x 150, since the frame is measured in the picture's pixels and not
    // in the marker's size.
    const Case cases[] = {
        {"disabled", [this] { marker->put_Enabled(VARIANT_FALSE); }, {}, "{0 0 300 150}"},
        {"no picture",
         [this] { Marker()->SetupPicture(nullptr, nullptr, nullptr, VARIANT_FALSE); },
         {"hr == ((HRESULT)0L)", "!frame.IsEmpty()"},
         "{empty}"},
        {"an empty picture",
         [this] {
             Marker()->SetupPicture(ZKR::EngineImage::Create().Get(), nullptr, nullptr,
                                    VARIANT_FALSE);
         },
         {},
         "{0 0 0 0}"},
        {"no height", [this] { Transformation()->put_Height(0); }, {}, "{0 0 300 150}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two of the cases replace the picture and one sets the height to 0, so both are put back
        // before the next case changes anything.
        SetUpPicture();
        Transformation()->put_Height(72);
        c.make();
        for (int wire = 0; wire < 2; ++wire) {
            // The reports are expected anew on each pass, because the frame is checked on the
            // plain canvas too, although nothing is drawn there.
            for (const std::string& report : c.reports)
                ExpectReport(report);
            canvas->SetModes(wire ? 0x1 : 0);
            canvas->ClearCalls();
            EXPECT_EQ(DrawAt(0, 0), S_OK);
            if (wire)
                EXPECT_THAT(Images(), ElementsAre(Drawn("null", 0, 0, c.frame)));
            else
                EXPECT_THAT(Images(), IsEmpty());
            // A wire canvas is given no texture.
            EXPECT_THAT(canvas->CallsOf({"CreateImage"}), IsEmpty());
        }
    }
    canvas->SetModes(0);
}

// A size that is not a number or lies outside the range of int has no defined conversion in C++,
// so it must be caught before the cast. 1e9 fits and is kept, while 3e9 is above 2147483647 and
// becomes 0. Width and height are judged separately: 0.99 truncates to 0 beside a height of
// 1000000000.
TEST_F(PictureDrawTest, TextureSizesAreTruncatedAndSizesThatDoNotFitDrawAsZero) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double w, h;
        int drawnW, drawnH;
    } cases[] = {
        {99.9, 50.5, 99, 50},
        {0.99, 1e9, 0, 1000000000},
        {kNaN, 3e9, 0, 0},
        {-1e12, std::numeric_limits<double>::infinity(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        ComPtr<SizedTextureCanvas> sized = MakeComObject<SizedTextureCanvas>();
        sized->width = c.w;
        sized->height = c.h;
        // The texture of the previous case calls itself valid on this canvas as well. Without the
        // emptied cache it could be drawn again and the new size would never be asked for.
        marker->ClearTextureCache();
        EXPECT_EQ(DrawAt(0, 0, sized.Get()), S_OK);
        EXPECT_THAT(sized->CallsOf({"DrawImage"}), ElementsAre(Drawn("sized", c.drawnW, c.drawnH)));
        // The fixture's teardown looks only at its own canvas, so this one has to be checked here.
        EXPECT_THAT(sized->BracketProblems(), IsEmpty());
    }
    marker->ClearTextureCache();
}

TEST_F(PictureDrawTest, MarkerAsFillBracketsASingleMarkerAndNotAMultipoint) {
    marker->put_MarkerAsFill(1);
    marker->put_SaveCanvasState(VARIANT_TRUE);
    EXPECT_EQ(DrawAt(0, 0), S_OK);
    // The saved state encloses the marker-as-fill bracket, so the bracket must be closed before
    // the state is restored.
    EXPECT_THAT(canvas->CallsOf({"SaveState", "Export.BeginMarkerAsFill", "DrawImage",
                                 "Export.EndMarkerAsFill", "RestoreState"}),
                ElementsAre("SaveState", "Export.BeginMarkerAsFill", Drawn(),
                            "Export.EndMarkerAsFill", StartsWith("RestoreState")));
    EXPECT_FALSE(canvas->MarkerAsFill());
    canvas->ClearCalls();
    // The flag is still set here, yet a multipoint draws its two images without opening the
    // bracket.
    EXPECT_EQ(marker->Draw(canvas.Get(), MakeMultiPoint({{0, 0}, {1, 1}}).Get(), -1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"Export.BeginMarkerAsFill", "Export.EndMarkerAsFill"}), IsEmpty());
    EXPECT_EQ(Images().size(), 2u);
    // A canvas that refuses the bracket still gets the marker and is not closed.
    canvas->ClearCalls();
    canvas->FailCall("Export.BeginMarkerAsFill", 1, E_FAIL);
    EXPECT_EQ(DrawAt(0, 0), S_OK);
    EXPECT_THAT(canvas->CallsOf({"Export.EndMarkerAsFill"}), IsEmpty());
    EXPECT_EQ(Images().size(), 1u);
}

// The simple marker reports "Layer <= 0" for the same mistake; the picture marker gives only the
// result code, so no report is expected before these two calls.
TEST_F(PictureDrawTest, ALayerAboveZeroIsRefusedWithoutAReport) {
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 0, 0, nullptr, 1), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(marker->DrawZKRMultiPointImpl(canvas.Get(), MakeRow(2).Get(), 1), ZKR_E_OUTOFRANGE);
    EXPECT_THAT(Images(), IsEmpty());
    // The record is emptied so that the null arguments below can be held to the stricter rule of
    // no canvas call at all.
    canvas->ClearCalls();
    ExpectReport("piCanvas");
    EXPECT_EQ(marker->DrawMarker(nullptr, 0, 0, nullptr, 0), E_POINTER);
    ExpectReport("piMP");
    EXPECT_EQ(marker->DrawZKRMultiPointImpl(canvas.Get(), nullptr, 0), E_POINTER);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

// The texture and the local transformation are made once and shared by all points. Exactly 1000
// points also bring the first poll of the canvas, which lets the draw go on here.
TEST_F(PictureDrawTest, AMultipointMakesOneTextureAndOneDrawPerPoint) {
    EXPECT_EQ(marker->Draw(canvas.Get(), MakeRow(1000).Get(), -1), S_OK);
    EXPECT_EQ(canvas->CallsOf({"CreateImage"}).size(), 1u);
    EXPECT_EQ(Images().size(), 1000u);
    EXPECT_EQ(canvas->CallsOf({"Chain.BeginLocalTransformation"}).size(), 1u);
    EXPECT_EQ(canvas->CallsOf({"Continue"}).size(), 1u);
    // Each marker is placed at its own point.
    const std::vector<std::string> placed = canvas->CallsOf({"Multiply61"});
    ASSERT_EQ(placed.size(), 1000u);
    // Half the size is again 36: the first point (1, 0) gives 1 - 36 = -35 and the last one (1000,
    // 0) gives 1000 - 36 = 964. The placements do not add up from one point to the next.
    EXPECT_EQ(placed[0], "Multiply61([0.24 0 -35; 0 0.48 -36], 0)");
    EXPECT_EQ(placed[999], "Multiply61([0.24 0 964; 0 0.48 -36], 0)");
}

TEST_F(PictureDrawTest, TheMultipointResultIsTheLastDrawOrTheSave) {
    marker->put_SaveCanvasState(VARIANT_TRUE);
    // A non-negative draw result stays.
    canvas->FailCall("DrawImage", 3, S_FALSE);
    // The third draw is the last of the row, so its S_FALSE is what the caller gets.
    EXPECT_EQ(marker->Draw(canvas.Get(), MakeRow(3).Get(), -1), S_FALSE);
    // A negative one ends the loop.
    canvas->ClearCalls();
    canvas->FailCall("DrawImage", 2, E_ABORT);
    // Unlike the simple marker, which goes on after a failed draw, this loop stops at the second
    // of five points and returns its error. The saved state is still restored once.
    EXPECT_EQ(marker->Draw(canvas.Get(), MakeRow(5).Get(), -1), E_ABORT);
    EXPECT_EQ(Images().size(), 2u);
    EXPECT_EQ(canvas->CallsOf({"RestoreState"}).size(), 1u);
    // Cancelled by the poll after the 1000th marker.
    canvas->ClearCalls();
    // With 0 the first poll already says stop, so point 1001 is not drawn.
    canvas->SetContinueAnswers(0);
    EXPECT_EQ(marker->Draw(canvas.Get(), MakeRow(1001).Get(), -1), ZKR_E_CANCELED);
    EXPECT_EQ(Images().size(), 1000u);
    canvas->SetContinueAnswers(-1);
}

TEST_F(PictureDrawTest, AnEmptyMultipointDrawsNothing) {
    // Saving is switched on so that the missing SaveState line proves something: an empty
    // multipoint is answered before the state is saved or a texture made.
    marker->put_SaveCanvasState(VARIANT_TRUE);
    EXPECT_EQ(marker->Draw(canvas.Get(), MakeMultiPoint({}).Get(), -1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"SaveState", "DrawImage", "CreateImage"}), IsEmpty());
}

TEST_F(PictureDrawTest, FailuresLeaveTheCanvasTidyAndAreAnsweredAsTheySay) {
    struct Case {
        const char* call;
        HRESULT single;      // DrawMarker's answer
        HRESULT multipoint;  // a multipoint of three points
        // For DrawImage the count is 1 and not 0, because the failed call is recorded as well.
        size_t drawn;        // DrawImage calls of the multipoint, the failed one too
    } cases[] = {
        {"Lock", E_ABORT, E_ABORT, 0},
        {"CreateImage", E_ABORT, E_ABORT, 0},
        // A refused save only means that nothing is restored.
        {"SaveState", S_OK, S_OK, 3},
        {"DrawImage", E_ABORT, E_ABORT, 1},  // the failed call ends the loop
        {"Export.BeginMarkerAsFill", S_OK, S_OK, 3},
    };
    marker->put_SaveCanvasState(VARIANT_TRUE);
    // Both flags are needed, or SaveState and Export.BeginMarkerAsFill would not be called and
    // their failures could not occur. The multipoint does not open the marker-as-fill bracket, so
    // that case draws its three images as usual.
    marker->put_MarkerAsFill(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A texture left in the cache would spare the marker the CreateImage call, and the failure
        // set for it would not be met. The cache is emptied again before the multipoint for the
        // same reason, and the failure is set again because the single marker has used it up.
        marker->ClearTextureCache();
        canvas->ClearCalls();
        canvas->FailCall(c.call, 1, E_ABORT);
        EXPECT_EQ(DrawAt(0, 0), c.single);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        marker->ClearTextureCache();
        canvas->ClearCalls();
        canvas->FailCall(c.call, 1, E_ABORT);
        EXPECT_EQ(marker->Draw(canvas.Get(), MakeRow(3).Get(), -1), c.multipoint);
        EXPECT_EQ(Images().size(), c.drawn);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        // The lock has to be released on each of these ways out, and a refused Lock must not count
        // as held.
        EXPECT_EQ(canvas->LockDepth(), 0);
    }
}

// An enumerator that yields no point.
class NoPoints : public ComObject<NoPoints, IZKRPointEnum> {
public:
    HRESULT Query3(LONG* count) override {
        *count = 0;
        return S_OK;
    }
    // S_FALSE is a success code, so a loop that tests only for failure would go on with a point
    // that was never written. The valid flag is what says that there is none.
    HRESULT First(Trelmar::DPoint*, VARIANT_BOOL* valid) override {
        *valid = VARIANT_FALSE;
        return S_FALSE;
    }
    HRESULT Reset() override { return S_OK; }
    HRESULT Next(Trelmar::DPoint* point, VARIANT_BOOL* valid) override {
        return First(point, valid);
    }
    HRESULT get_PointAttribute(double*) override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Query10(double*) override { return E_NOTIMPL; }
};

// A multipoint that says it is not empty and whose enumerator yields nothing.
class PointlessMultiPoint : public ComObject<PointlessMultiPoint, IZKRMultiPoint> {
public:
    HRESULT get_Engine(IZKREngine**) override { return E_NOTIMPL; }
    HRESULT IsEmpty(VARIANT_BOOL* empty) override {
        if (empty)
            *empty = VARIANT_FALSE;
        // This answer gets the multipoint past the emptiness check, so the draw reaches its loop
        // and finds nothing to do there. A truly empty multipoint would be answered earlier.
        return S_FALSE;
    }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT get_GeometryType(LONG* type) override {
        *type = zoltZKRGeometryTypeMultiPoint;
        return S_OK;
    }
    HRESULT QueryBounds(Trelmar::DRect*) override { return E_NOTIMPL; }
    HRESULT QueryTransformedBounds(const Trelmar::Transformation2D*, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT Transform(const Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT QueryBounds13(Trelmar::DRect*) override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT QueryBounds15(const Trelmar::Transformation2D*, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Query17(LONG, Trelmar::DPoint*, double*) override { return E_NOTIMPL; }
    HRESULT Clone(IZKRGeometry**) override { return E_NOTIMPL; }
    HRESULT get_ZAware(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_ZAware(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT SetEmpty() override { return E_NOTIMPL; }
    HRESULT AddPointsZ(const double*, LONG) override { return E_NOTIMPL; }
    HRESULT SetPointAttribute(LONG, double) override { return E_NOTIMPL; }
    HRESULT QueryPointsZ(double*, LONG) override { return E_NOTIMPL; }
    HRESULT Query25(LONG*) override { return E_NOTIMPL; }
    HRESULT Query26(const Trelmar::DPoint*, LONG) override { return E_NOTIMPL; }
    HRESULT Reserved27() override { return E_NOTIMPL; }
    HRESULT get_Points(IZKRPointEnum** points) override {
        *points = MakeComObject<NoPoints>().Detach();
        return S_OK;
    }
};

// With no point there is no draw result to replace the result of the save, so a refused save
// reaches the caller as E_ACCESSDENIED. As soon as one point is drawn, the draw's result takes its
// place and a refused save goes unseen.
TEST_F(PictureDrawTest, AMultipointWithoutPointsAnswersTheSave) {
    const ComPtr<PointlessMultiPoint> pointless = MakeComObject<PointlessMultiPoint>();
    EXPECT_EQ(marker->DrawZKRMultiPointImpl(canvas.Get(), pointless.Get(), -1), S_OK);
    marker->put_SaveCanvasState(VARIANT_TRUE);
    EXPECT_EQ(marker->DrawZKRMultiPointImpl(canvas.Get(), pointless.Get(), -1), S_OK);
    canvas->FailCall("SaveState", 1, E_ACCESSDENIED);
    EXPECT_EQ(marker->DrawZKRMultiPointImpl(canvas.Get(), pointless.Get(), -1), E_ACCESSDENIED);
    EXPECT_THAT(Images(), IsEmpty());
    // The first draw ran without the flag and leaves no line, the second gives the pair, and the
    // third gives only the failed save with its code, 0x80070005 for E_ACCESSDENIED, and no
    // restore after it.
    EXPECT_THAT(canvas->CallsOf({"SaveState", "RestoreState"}),
                ElementsAre("SaveState", StartsWith("RestoreState"), "SaveState -> 0x80070005"));
}

}  // namespace
}  // namespace ZKRTest
