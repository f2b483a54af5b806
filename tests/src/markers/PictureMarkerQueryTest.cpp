// The picture marker's queries: hit and intersection tests against what the
// transformation chain carries (the wire hit band by a table), outline and
// bounds on the flipped image rectangle, the unflipped estimate and inflate
// pair, the layer and visibility rules, visual snap, and the null pointers
// refused before anything is pushed.
#include <cmath>
#include <limits>

#include "MarkerTestSupport.h"
#include "PictureMarkerTestSupport.h"
#include "support/SnapSystemDouble.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {
namespace {

// An image of width x height pixels whose rows [from, to) are opaque and
// the others transparent: its opaque box is (0, from, width, to), rows
// counted from the top.
ComPtr<ZKR::EngineImage> RowsOpaque(uint32_t width, uint32_t height, uint32_t from, uint32_t to) {
    ZKR::RasterPixels raster;
    raster.width = width;
    raster.height = height;
    raster.resolutionX = 72.0;
    raster.resolutionY = 72.0;
    raster.rgba.assign(size_t(width) * height * 4, 0);
    for (uint32_t row = from; row < to; ++row)
        for (uint32_t column = 0; column < width; ++column)
            raster.rgba[(size_t(row) * width + column) * 4 + 3] = 255;
    ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
    EXPECT_EQ(image->AssignPixels(std::move(raster)), S_OK);
    return image;
}

void ExpectRect(const Trelmar::DRect& actual, const Trelmar::DRect& expected) {
    EXPECT_NEAR(actual.xmin, expected.xmin, 1e-9);
    EXPECT_NEAR(actual.ymin, expected.ymin, 1e-9);
    EXPECT_NEAR(actual.xmax, expected.xmax, 1e-9);
    EXPECT_NEAR(actual.ymax, expected.ymax, 1e-9);
}

ComPtr<IFiguronWrapper> Square(const Trelmar::DRect& r) {
    return ZKR::ConvertToFiguronWrapper(MakeRectPath(r).Get(), VARIANT_TRUE, 0.0);
}

class PictureQueryTest : public PictureMarkerTest {
protected:
    // A picture of 100 x 50 pixels, fully opaque, drawn at its pixel size:
    // the frame's centre lies on the marker point and nothing is scaled.
    void SetUp() override {
        PictureMarkerTest::SetUp();
        Use(RowsOpaque(100, 50, 0, 50), 100, 50);
    }
    void Use(const ComPtr<ZKR::EngineImage>& picture, double width, double height) {
        ASSERT_EQ(Marker()->SetupPicture(picture.Get(), nullptr, nullptr, VARIANT_FALSE), S_OK);
        Transformation()->put_Width(width);
        Transformation()->put_Height(height);
    }
    void PlaceHitTest(Trelmar::DPoint point, double tolerance) {
        ZKRChainQueryRecord record;
        record.kind = 1;
        record.point = point;
        record.tolerance = tolerance;
        canvas->Chain().Query7(&record);
    }
    void PlaceIntersectionTest(IFiguronWrapper* test) {
        ZKRChainQueryRecord record;
        record.kind = 2;
        record.point = {std::nan(""), std::nan("")};
        record.test = test;
        canvas->Chain().Query7(&record);
    }
    HRESULT HitAt(Trelmar::DPoint position, double tolerance, SHORT* hit,
                  Trelmar::DPoint at = {0, 0}, Trelmar::Transformation2D* transform = nullptr,
                  LONG layer = 0) {
        PlaceHitTest(position, tolerance);
        Trelmar::DPoint point{1000, 1000};  // not consulted
        return marker->HitTestMarker(&point, 1000.0, canvas.Get(), &at, transform, layer, hit);
    }
    HRESULT IntersectWith(IFiguronWrapper* test, SHORT option, SHORT* result,
                          Trelmar::DPoint at = {0, 0}, LONG layer = 0) {
        PlaceIntersectionTest(test);
        return marker->IntersectTestMarker(test, 1000.0, canvas.Get(), &at, nullptr, layer, option,
                                           result);
    }
    Trelmar::DRect BoundsAt(Trelmar::DPoint at, Trelmar::Transformation2D* transform = nullptr) {
        Trelmar::DRect r;
        EXPECT_EQ(
            marker->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0), transform, 0, &r),
            S_OK);
        return r;
    }
    Trelmar::DRect OutlineAt(Trelmar::DPoint at) {
        ComPtr<IZKRMultiPath> outline;
        zolt::engine::CreateMultiPath(nullptr, outline.Put());
        EXPECT_EQ(marker->QueryOutlineAtPoint(outline.Get(), canvas.Get(), &at, nullptr), S_OK);
        Trelmar::DRect r;
        outline->QueryBounds(&r);
        return r;
    }
};

TEST_F(PictureQueryTest, OutlineAndBoundsFlipTheImageRectangleAndTheEstimateDoesNot) {
    struct Case {
        uint32_t from, to;         // opaque rows of a 100 x 50 picture
        Trelmar::DRect flipped;    // outline and bounds, in pixels
        Trelmar::DRect unflipped;  // the estimate's rectangle
    } cases[] = {
        {0, 20, {0, 30, 100, 50}, {0, 0, 100, 20}},
        // Symmetric in the height: the flip changes nothing.
        {10, 40, {0, 10, 100, 40}, {0, 10, 100, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Use(RowsOpaque(100, 50, c.from, c.to), 100, 50);
        // At (50, 25) the frame's pixel coordinates are the marker's.
        ExpectRect(OutlineAt({50, 25}), c.flipped);
        ExpectRect(BoundsAt({50, 25}), c.flipped);
        Trelmar::DRect estimate;
        Trelmar::Transformation2D toParent;
        EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &estimate, &toParent), S_OK);
        ExpectRect(estimate, c.unflipped);
        EXPECT_EQ(toParent, Trelmar::Transformation2D::Translation(-50, -25));
    }
}

TEST_F(PictureQueryTest, APictureDrawnAtTenByTenHasItsBoundsAroundThePoint) {
    Use(RowsOpaque(100, 50, 0, 50), 10, 10);
    ExpectRect(BoundsAt({0, 0}), {-5, -5, 5, 5});
    ExpectRect(BoundsAt({3, 4}), {-2, -1, 8, 9});
    // The caller's transformation maps the placed marker.
    Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    ExpectRect(BoundsAt({3, 4}, &twice), {-4, -2, 16, 18});
    // Bounds unite with what the rectangle held; the estimate folds the transformation in.
    Trelmar::DPoint at{20, 0};
    Trelmar::DRect r(0, 0, 1, 1);
    EXPECT_EQ(marker->QueryBoundsAtPoint(canvas.Get(), &at, zoltZKRBoundsType(0), nullptr, 0, &r),
              S_OK);
    ExpectRect(r, {0, -5, 25, 5});
    Trelmar::DRect estimate;
    Trelmar::Transformation2D toParent;
    EXPECT_EQ(marker->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), &twice, &estimate, &toParent),
              S_OK);
    ExpectRect(toParent.ApplyToRect(estimate), {-10, -10, 10, 10});
    double factor = 0, value = 0;
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, std::sqrt(50.0));
    EXPECT_EQ(factor, 1.0);
}

TEST_F(PictureQueryTest, BoundsFollowTheCanvasTransformationAndTheOutlineDoesNot) {
    canvas->Transformations().local = Trelmar::Transformation2D::Translation(10, 0);
    const Trelmar::DRect outline = OutlineAt({0, 0});
    const Trelmar::DRect bounds = BoundsAt({0, 0});
    ExpectRect(outline, {-50, -25, 50, 25});
    ExpectRect(bounds, {-40, -25, 60, 25});
}

TEST_F(PictureQueryTest, InvisibleMarkersMeasureNothing) {
    marker->put_Enabled(VARIANT_FALSE);
    EXPECT_TRUE(BoundsAt({0, 0}).IsEmpty());
    EXPECT_TRUE(OutlineAt({0, 0}).IsEmpty());
    Trelmar::DRect estimate(1, 2, 3, 4);
    Trelmar::Transformation2D toParent = Trelmar::Transformation2D::Scaling(3, 3);
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &estimate, &toParent), S_OK);
    EXPECT_TRUE(estimate.IsEmpty());
    EXPECT_EQ(toParent, Trelmar::Transformation2D::Scaling(3, 3));
    double factor = 0, value = 7;
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(factor, 1.0);
    // The inflate pair asks only for an enabled marker with a picture, of any size.
    marker->put_Enabled(VARIANT_TRUE);
    Transformation()->put_Height(0);
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, std::sqrt(50.0 * 50.0));  // width 100, height 0: corners at (+-50, 0)
    // On a wire canvas bounds are the frame's, visible or not.
    Transformation()->put_Height(50);
    Use(RowsOpaque(100, 50, 0, 10), 100, 50);
    marker->put_Enabled(VARIANT_FALSE);
    canvas->SetModes(0x1);
    ExpectRect(BoundsAt({0, 0}), {-50, -25, 50, 25});
    canvas->SetModes(0);
}

TEST_F(PictureQueryTest, AHitLiesInTheFramePlacedAtThePoint) {
    struct Case {
        Trelmar::DPoint position;  // what the chain carries
        double tolerance;
        Trelmar::DPoint at;
        bool hit;
    } cases[] = {
        {{49, 24}, 0, {0, 0}, true},
        {{51, 0}, 0, {0, 0}, false},
        {{51, 0}, 2, {0, 0}, true},
        // The frame moves with the marker point.
        {{59, 0}, 0, {10, 0}, true},
        {{-45, 0}, 0, {10, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.x);
        SHORT hit = 7;
        EXPECT_EQ(HitAt(c.position, c.tolerance, &hit, c.at), S_OK);
        EXPECT_EQ(hit, c.hit ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // The caller's transformation: twice the size.
    Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    SHORT hit = 7;
    EXPECT_EQ(HitAt({90, 40}, 0, &hit, {0, 0}, &twice), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_EQ(HitAt({90, 60}, 0, &hit, {0, 0}, &twice), S_OK);
    EXPECT_EQ(hit, VARIANT_FALSE);
}

TEST_F(PictureQueryTest, OnAWireCanvasOnlyTheOutlineBandIsHit) {
    // Frame pixels are the marker's shifted by (-50, -25); one unit is d = 1.
    canvas->SetModes(0x1);
    struct Case {
        Trelmar::DPoint position;
        bool hit;
    } cases[] = {
        {{0, 0}, false},      // well inside
        {{-48.5, 0}, false},  // inside the shrunk rectangle
        {{-49.5, 0}, true},   // on the band, inside
        {{-50, 0}, true},     // on the edge
        {{-50.9, 0}, true},   // on the band, outside
        {{-51.5, 0}, false},  // outside the grown rectangle
        {{0, 25.5}, true},    // the top edge's band
        {{51, 26}, true},     // the grown corner
        {{51, 26.5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.x * 100 + c.position.y);
        SHORT hit = 7;
        EXPECT_EQ(HitAt(c.position, 0, &hit), S_OK);
        EXPECT_EQ(hit, c.hit ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // A disabled marker is tested all the same; one without picture is never hit.
    marker->put_Enabled(VARIANT_FALSE);
    SHORT hit = 7;
    EXPECT_EQ(HitAt({-50, 0}, 0, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // Squeezed to no width it has no band: no position maps back onto one.
    Transformation()->put_Width(0);
    for (const Trelmar::DPoint p : {Trelmar::DPoint{0, 0}, Trelmar::DPoint{0, 25}}) {
        EXPECT_EQ(HitAt(p, 0, &hit), S_OK);
        EXPECT_EQ(hit, VARIANT_FALSE);
    }
    Marker()->SetupPicture(nullptr, nullptr, nullptr, VARIANT_FALSE);
    ExpectReport("hr == ((HRESULT)0L)");
    ExpectReport("!frame.IsEmpty()");
    EXPECT_EQ(HitAt({-50, 0}, 0, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_FALSE);
    canvas->SetModes(0);
}

TEST_F(PictureQueryTest, IntersectionsMeetOrContainTheImageRectangle) {
    struct Case {
        Trelmar::DRect test;
        SHORT option;
        Trelmar::DPoint at;
        bool wire;
        bool answer;
    } cases[] = {
        {{40, 20, 60, 30}, 0, {0, 0}, false, true},    // overlaps a corner
        {{60, 0, 70, 10}, 0, {0, 0}, false, false},    // beside it
        {{60, 0, 70, 10}, 0, {20, 0}, false, true},    // the marker moved onto it
        {{-60, -30, 60, 30}, 1, {0, 0}, false, true},  // contains it
        {{-40, -30, 60, 30}, 1, {0, 0}, false, false},
        // Wire: the frame's outline only.
        {{-10, -10, 10, 10}, 0, {0, 0}, true, false},  // inside, off the outline
        {{40, -10, 60, 10}, 0, {0, 0}, true, true},    // across the right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test.xmin * 100 + c.at.x + (c.wire ? 1000 : 0));
        canvas->SetModes(c.wire ? 0x1 : 0);
        const ComPtr<IFiguronWrapper> test = Square(c.test);
        SHORT result = 7;
        EXPECT_EQ(IntersectWith(test.Get(), c.option, &result, c.at), S_OK);
        EXPECT_EQ(result, c.answer ? VARIANT_TRUE : VARIANT_FALSE);
    }
    canvas->SetModes(0);
    // A transparent top half is not met.
    Use(RowsOpaque(100, 50, 25, 50), 100, 50);
    const ComPtr<IFiguronWrapper> top = Square({-10, 10, 10, 20});
    SHORT result = 7;
    EXPECT_EQ(IntersectWith(top.Get(), 0, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    const ComPtr<IFiguronWrapper> bottom = Square({-10, -20, 10, -10});
    EXPECT_EQ(IntersectWith(bottom.Get(), 0, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
}

TEST_F(PictureQueryTest, AnInvisibleMarkerIsNeitherHitNorTested) {
    marker->put_Enabled(VARIANT_FALSE);
    SHORT hit = 7;
    EXPECT_EQ(HitAt({0, 0}, 1.0, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_FALSE);
    const ComPtr<IFiguronWrapper> test = Square({-1, -1, 1, 1});
    for (const SHORT preset : {VARIANT_TRUE, VARIANT_FALSE}) {
        SHORT result = preset;
        EXPECT_EQ(IntersectWith(test.Get(), 0, &result), preset ? S_OK : S_FALSE);
        EXPECT_EQ(result, preset);
    }
    EXPECT_THAT(canvas->CallsOf({"Chain.QueryTransformation8"}), IsEmpty());
}

TEST_F(PictureQueryTest, ALayerAboveZeroIsRefusedAndOnlyIntersectionAndBoundsReportIt) {
    SHORT flag = 7;
    EXPECT_EQ(HitAt({0, 0}, 0, &flag, {0, 0}, nullptr, 1), ZKR_E_OUTOFRANGE);
    const ComPtr<IFiguronWrapper> test = Square({-1, -1, 1, 1});
    ExpectReport("RETURN_ERROR");
    EXPECT_EQ(IntersectWith(test.Get(), 0, &flag, {0, 0}, 1), ZKR_E_OUTOFRANGE);
    ExpectReport("RETURN_ERROR");
    Trelmar::DPoint at{0, 0};
    Trelmar::DRect r;
    EXPECT_EQ(marker->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0), nullptr, 1, &r),
              ZKR_E_OUTOFRANGE);
    ComPtr<zolt::test::SnapSystemDouble> snap = zolt::test::SnapSystemDouble::Create();
    snap->SetCanvas(canvas.Get());
    EXPECT_EQ(marker->VisualSnapMarker(snap.Get(), &at, 1.0, 0, nullptr, 1, &flag),
              ZKR_E_OUTOFRANGE);
}

TEST_F(PictureQueryTest, NullPointersAreRefusedBeforeAnythingIsPushed) {
    Trelmar::DPoint point{0, 0};
    Trelmar::DPoint at{0, 0};
    SHORT flag = 7;
    const ComPtr<IFiguronWrapper> test = Square({-1, -1, 1, 1});
    ExpectReport("pbHit");
    EXPECT_EQ(marker->HitTestMarker(&point, 1, canvas.Get(), &at, nullptr, 0, nullptr), E_POINTER);
    ExpectReport("piCanvas");
    EXPECT_EQ(marker->HitTestMarker(&point, 1, nullptr, &at, nullptr, 0, &flag), E_POINTER);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(marker->HitTestMarker(&point, 1, canvas.Get(), nullptr, nullptr, 0, &flag),
              E_POINTER);
    ExpectReport("piTestPath");
    EXPECT_EQ(marker->IntersectTestMarker(nullptr, 1, canvas.Get(), &at, nullptr, 0, 0, &flag),
              E_POINTER);
    ExpectReport("pbYesNo && piCanvas");
    EXPECT_EQ(marker->IntersectTestMarker(test.Get(), 1, nullptr, &at, nullptr, 0, 0, &flag),
              E_POINTER);
    EXPECT_EQ(
        marker->IntersectTestMarker(test.Get(), 1, canvas.Get(), nullptr, nullptr, 0, 0, &flag),
        E_POINTER);
    Trelmar::DRect r;
    Trelmar::Transformation2D toParent;
    ExpectReport("pRect");
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), nullptr, &toParent), E_POINTER);
    ExpectReport("rectToParent");
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &r, nullptr), E_POINTER);
    ExpectReport("piCanvas");
    EXPECT_EQ(marker->QueryMarkerBounds(nullptr, &at, zoltZKRBoundsType(0), nullptr, 0, &r),
              E_POINTER);
    ExpectReport("pBBox");
    EXPECT_EQ(
        marker->QueryBoundsAtPoint(canvas.Get(), &at, zoltZKRBoundsType(0), nullptr, 0, nullptr),
        E_POINTER);
    ExpectReport("piOutlinePath");
    EXPECT_EQ(marker->QueryMarkerOutline(nullptr, canvas.Get(), nullptr), E_POINTER);
    double value = 0;
    ExpectReport("factor");
    EXPECT_EQ(marker->QueryInflateCoefs(nullptr, &value), E_POINTER);
    EXPECT_THAT(canvas->CallsOf({"Chain.BeginLocalTransformation", "PushGraphicState"}), IsEmpty());
}

TEST_F(PictureQueryTest, FailuresOfTheTestsAreReturnedWithTheCanvasTidy) {
    const ComPtr<IFiguronWrapper> test = Square({-1, -1, 1, 1});
    SHORT flag = 7;
    canvas->FailCall("get_Engine", 1, E_ABORT);
    EXPECT_EQ(HitAt({0, 0}, 0, &flag), E_ABORT);
    canvas->FailCall("get_Engine", 1, E_ABORT);
    EXPECT_EQ(IntersectWith(test.Get(), 0, &flag), E_ABORT);
    canvas->FailCall("Chain.QueryTransformation8", 1, E_ABORT);
    EXPECT_EQ(HitAt({0, 0}, 0, &flag), E_ABORT);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(PictureQueryTest, ADisplacedMarkerSnapsToItsPointOnTheSnapSystemsCanvas) {
    ComPtr<zolt::test::SnapSystemDouble> snap = zolt::test::SnapSystemDouble::Create();
    Trelmar::DPoint at{10, 10};
    SHORT snapped = 7;
    ExpectReport("ipCanvas");
    EXPECT_EQ(marker->VisualSnapMarker(snap.Get(), &at, 1.0, 0, nullptr, 0, &snapped), E_POINTER);
    snap->SetCanvas(canvas.Get());
    // On its point it adds nothing.
    EXPECT_EQ(marker->VisualSnapMarker(snap.Get(), &at, 1.0, 0, nullptr, 0, &snapped), S_FALSE);
    Transformation()->put_OffsetX(3);
    EXPECT_EQ(marker->VisualSnapMarker(snap.Get(), &at, 1.0, 0, nullptr, 0, &snapped), S_OK);
    EXPECT_EQ(snapped, VARIANT_TRUE);
    EXPECT_THAT(snap->DescribeObjects(), ElementsAre("point {13 10}"));
    // Invisible: nothing, unless the snap system's canvas draws wire.
    marker->put_Enabled(VARIANT_FALSE);
    snapped = 7;
    EXPECT_EQ(marker->VisualSnapMarker(snap.Get(), &at, 1.0, 0, nullptr, 0, &snapped), S_FALSE);
    EXPECT_EQ(snapped, 7);
    canvas->SetModes(0x1);
    EXPECT_EQ(marker->VisualSnapMarker(snap.Get(), &at, 1.0, 0, nullptr, 0, &snapped), S_OK);
    EXPECT_EQ(snap->Objects().size(), 2u);
    canvas->SetModes(0);
}

}  // namespace
}  // namespace ZKRTest
