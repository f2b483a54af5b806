// The reference background: its shape for each request, with and without
// an area transformation, the standalone road, its record and scripted
// failures, persistence and cloning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "com/Instance.h"
#include "engine/background/ReferenceBackground.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "engine/persist/MemoryStream.h"
#include "qoncore/Stream.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::Transformation2D;
using ZKR::ReferenceBackground;

// The path is created first and then given the rectangle through Query74. The results of both
// calls are ignored, so a failure here would surface in the test that uses the path.
ComPtr<IZKRPath> RectPath(const DRect& r) {
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    path->Query74(&r);
    return path;
}

class ReferenceBackgroundTest : public ::testing::Test {
protected:
    // The four margins differ, so a swapped pair of sides changes the expected numbers.
    void SetUp() override { ASSERT_TRUE(background->SetMargins(1, 2, 3, 4)); }

    // EXPECT is used because ASSERT needs a function returning void. On failure the result may
    // still be the zero rectangle it began as.
    DRect Bounds(const DRect& rect, const Transformation2D* t, const Transformation2D* area) {
        DRect result(0, 0, 0, 0);
        EXPECT_EQ(background->QueryBounds(canvas.Get(), nullptr, nullptr, &rect, t, area,
                                          zoltZKRBoundsType{}, &result),
                  S_OK);
        return result;
    }
    // The return code and the flag must agree: S_OK with a hit, S_FALSE without. The flag starts
    // at 7, so a call that never writes it cannot be taken for VARIANT_TRUE.
    bool Hit(const DPoint& p, double tolerance, const Transformation2D* area = nullptr) {
        VARIANT_BOOL hit = 7;
        const HRESULT hr = background->HitTest(&p, tolerance, canvas.Get(), nullptr, nullptr, &text,
                                               &identity, area, &hit);
        EXPECT_EQ(hr, hit ? S_OK : S_FALSE);
        return hit == VARIANT_TRUE;
    }

    ComPtr<ReferenceBackground> background = ReferenceBackground::Create();
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    const DRect text{0, 0, 10, 5};
    const Transformation2D identity;
};

TEST_F(ReferenceBackgroundTest, ShapeIsTheRectangleGrownByTheMarginsAndMapped) {
    // Margins left 1, top 2, right 3, bottom 4: {-1 -4 13 7} before mapping.
    const Transformation2D move = Transformation2D::Translation(100, 0);
    const Transformation2D quarter = Transformation2D::Rotation(std::numbers::pi / 2);
    const Transformation2D stretch = Transformation2D::Scaling(2, 1);
    const Transformation2D up = Transformation2D::Translation(0, 10);
    struct Case {
        const Transformation2D* transform;
        const Transformation2D* area;
        DRect expected;
    };
    // In the last case {-1 -4 13 7} is stretched to {-2 -4 26 7}, and moving it up by 10 gives {-2
    // 6 26 17}.
    const Case cases[] = {
        {&identity, nullptr, {-1, -4, 13, 7}},
        {&move, nullptr, {99, -4, 113, 7}},
        // (x, y) -> (-y, x): the corners go to (4 -1), (4 13), (-7 13), (-7 -1).
        {&identity, &quarter, {-7, -1, 4, 13}},
        // Stretched first, then moved up by the area transformation.
        {&stretch, &up, {-2, 6, 26, 17}},
    };
    for (const Case& c : cases) {
        const DRect got = Bounds(text, c.transform, c.area);
        // The cosine of a floating-point quarter turn is not exactly 0, so the bounds are compared
        // with a small tolerance.
        EXPECT_NEAR(got.xmin, c.expected.xmin, 1e-12);
        EXPECT_NEAR(got.ymin, c.expected.ymin, 1e-12);
        EXPECT_NEAR(got.xmax, c.expected.xmax, 1e-12);
        EXPECT_NEAR(got.ymax, c.expected.ymax, 1e-12);
    }

    // The outline is the same shape before the transformation (its caller
    // maps it), the area transformation applied, appended.
    ComPtr<IZKRMultiPath> outline;
    zolt::engine::CreateMultiPath(nullptr, outline.Put());
    // A path is already in the outline, so a call that replaced the contents instead of appending
    // would leave a count of 1.
    outline->AddPath(-1, RectPath(DRect(50, 50, 51, 51)).Get());
    ASSERT_EQ(background->QueryOutline(canvas.Get(), nullptr, nullptr, &text, &move, nullptr, 0,
                                       outline.Get()),
              S_OK);
    LONG count = 0;
    outline->get_PathCount(&count);
    ASSERT_EQ(count, 2);
    ComPtr<IZKRPath> shape;
    outline->get_Path(1, shape.Put());
    // The corners run from the lower left through the lower right. They start at x = -1 and not
    // 99, although the move by 100 was passed in.
    DPoint corners[4];
    ASSERT_EQ(shape->QueryPoints(corners, nullptr, 4), S_OK);
    EXPECT_THAT(corners, ElementsAre(DPoint(-1, -4), DPoint(13, -4), DPoint(13, 7), DPoint(-1, 7)));
}

TEST_F(ReferenceBackgroundTest, HitTestGrowsTheShapeByTheTolerance) {
    EXPECT_TRUE(Hit({12.5, 6.5}, 0.0)) << "inside the margins";
    // The right edge is at 10 + 3 = 13. A tolerance of 0.5 moves it to 13.5, which takes in 13.4
    // but not 14.
    EXPECT_TRUE(Hit({13.4, 0}, 0.5)) << "within the tolerance of the right edge";
    EXPECT_FALSE(Hit({14, 0}, 0.5));
    const Transformation2D quarter = Transformation2D::Rotation(std::numbers::pi / 2);
    // Turned, the shape is {-7 -1 4 13} and holds y = 12; unturned it ends at y = 7, so the same
    // point misses.
    EXPECT_TRUE(Hit({0, 12}, 0.0, &quarter));
    EXPECT_FALSE(Hit({0, 12}, 0.0));

    DPoint p(0, 0);
    EXPECT_EQ(background->HitTest(&p, 0, canvas.Get(), nullptr, nullptr, &text, &identity, nullptr,
                                  nullptr),
              E_POINTER);
}

TEST_F(ReferenceBackgroundTest, StandaloneRoadLaysItselfOutAroundTheTextGeometry) {
    VARIANT_BOOL handles = 7;
    LONG kind = 0;
    ASSERT_EQ(background->get_HandlesText(&handles), S_OK);
    EXPECT_EQ(handles, VARIANT_FALSE);
    ASSERT_EQ(background->get_Kind12(&kind), S_OK);
    EXPECT_EQ(kind, 1) << "a new background";
    // Handling text is off in a new background and has to be switched on here.
    background->SetHandlesText(true);
    background->get_HandlesText(&handles);
    EXPECT_EQ(handles, VARIANT_TRUE);

    // A default DRect stands for no text rectangle. The background then takes its shape from the
    // geometry set below; while there is none, its bounds are empty and Draw succeeds without
    // drawing.
    const DRect none;  // four NaN
    DRect bounds;
    DPoint anchor;
    // Starting at 1 shows later that the angle of 0 was really written.
    double angle = 1;
    EXPECT_EQ(background->QueryTextObject(canvas.Get(), nullptr, &bounds, &anchor, &angle), E_FAIL)
        << "no geometry yet";
    EXPECT_TRUE(Bounds(none, &identity, nullptr).IsEmpty());
    EXPECT_EQ(background->Draw(canvas.Get(), nullptr, nullptr, &none, &identity, nullptr), S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}), IsEmpty());

    ComPtr<IZKRPath> geometry = RectPath(DRect(20, 20, 30, 25));
    ASSERT_EQ(background->SetTextGeometry(geometry.Get(), zoltZKRGeometryTypePath), S_OK);
    // The geometry {20 20 30 25} grows by 1 on the left, 4 below, 3 on the right and 2 above. The
    // anchor checked below is the centre of the result: (19 + 33) / 2 = 26 and (16 + 27) / 2 =
    // 21.5.
    EXPECT_EQ(Bounds(none, &identity, nullptr), DRect(19, 16, 33, 27));
    ASSERT_EQ(background->QueryTextObject(canvas.Get(), nullptr, &bounds, &anchor, &angle), S_OK);
    EXPECT_EQ(bounds, DRect(19, 16, 33, 27));
    EXPECT_EQ(anchor, DPoint(26, 21.5));
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(background->Draw(canvas.Get(), nullptr, nullptr, &none, &identity, nullptr), S_OK);
    // The canvas record covers the whole test, so a single entry also shows that the earlier Draw
    // added nothing.
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}), ElementsAre("DrawPath(path, 1)"));
}

TEST_F(ReferenceBackgroundTest, RecordsItsCallsAndFailsTheScriptedOne) {
    ComPtr<IZKRPath> owner = RectPath(DRect(0, 0, 1, 1));
    // The name replaces the object in the recorded call, which keeps the expected text independent
    // of addresses.
    background->Name(owner.Get(), "marker");
    background->FailCall("Draw", 1, E_UNEXPECTED);
    EXPECT_EQ(background->Draw(canvas.Get(), nullptr, owner.Get(), &text, &identity, nullptr),
              E_UNEXPECTED);
    EXPECT_THAT(canvas->Calls(), IsEmpty()) << "a failed call has no effect";
    EXPECT_EQ(background->Draw(canvas.Get(), nullptr, owner.Get(), &text, &identity, nullptr),
              S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}), ElementsAre("DrawPath(path, 1)"));
    // The failed call is recorded as well, with its result appended. The canvas, Draw's first
    // argument, is left out of the record, which starts with the second.
    EXPECT_THAT(background->Calls(),
                ElementsAre("Draw(null, marker, {0 0 10 5}, [1 0 0; 0 1 0], null) -> E_UNEXPECTED",
                            "Draw(null, marker, {0 0 10 5}, [1 0 0; 0 1 0], null)"));

    // The number counts from the moment of scripting: the canvas has already drawn one path, yet
    // its next DrawPath is the one that fails.
    canvas->FailCall("DrawPath", 1, E_FAIL);
    EXPECT_EQ(background->Draw(canvas.Get(), nullptr, nullptr, &text, &identity, nullptr), E_FAIL)
        << "the canvas's failure is returned";
    EXPECT_EQ(background->Draw(nullptr, nullptr, nullptr, &text, &identity, nullptr), E_POINTER);

    double m[4] = {};
    ASSERT_EQ(background->QueryMargins(&m[0], &m[1], &m[2], &m[3]), S_OK);
    EXPECT_THAT(m, ElementsAre(1, 2, 3, 4));
    // One NaN is enough to refuse the whole set, including the three zeros beside it.
    EXPECT_FALSE(background->SetMargins(std::nan(""), 0, 0, 0));
    background->QueryMargins(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[0], 1.0) << "refused margins leave the old ones";

    // The count is judged before the arrays: a negative one is invalid in itself, a positive one
    // needs arrays, and zero accepts null pointers.
    EXPECT_EQ(background->SetHighlights(nullptr, nullptr, -1), E_INVALIDARG);
    EXPECT_EQ(background->SetHighlights(nullptr, nullptr, 2), E_POINTER);
    EXPECT_EQ(background->SetHighlights(nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(background->HighlightCount(), 0u);
}

TEST_F(ReferenceBackgroundTest, PersistsClonesAndIsCreatedByClassIdentifier) {
    ComPtr<IZKRBackground> created;
    ASSERT_EQ(CreateInstanceAs(CLSID_ReferenceBackground, created.Put()), S_OK);
    background->SetKind(2);
    background->SetHandlesText(true);

    ComPtr<IStream> stream;
    ZKR::CreateMemoryStream(stream.Put());
    ASSERT_EQ(Qon::SaveObject(stream.Get(), static_cast<IZKRBackground*>(background.Get())), S_OK);
    LARGE_INTEGER start{};
    // Saving leaves the stream positioned after the object, so it has to be rewound before
    // loading.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ComPtr<IZKRBackground> loaded;
    ASSERT_EQ(Qon::LoadObjectAs(stream.Get(), loaded.Put()), S_OK);
    double m[4] = {};
    loaded->QueryMargins(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_THAT(m, ElementsAre(1, 2, 3, 4));
    LONG kind = 0;
    loaded->get_Kind12(&kind);
    EXPECT_EQ(kind, 2);
    VARIANT_BOOL handles = 0;
    loaded->get_HandlesText(&handles);
    EXPECT_EQ(handles, VARIANT_TRUE);

    ComPtr<IZKRBackground> copy;
    ASSERT_EQ(background->Clone(copy.Put()), S_OK);
    copy->get_Kind12(&kind);
    EXPECT_EQ(kind, 2);
    // Clone has already succeeded once, so this again means the next call. It must leave the
    // output null, not the earlier clone.
    background->FailCall("Clone", 1, E_OUTOFMEMORY);
    EXPECT_EQ(background->Clone(copy.Put()), E_OUTOFMEMORY);
    EXPECT_EQ(copy.Get(), nullptr);

    // The saved data as laid out in the stream: 2 + 32 + 4 + 2 = 40 bytes. Without packing,
    // padding after version would shift the margins and the loads below would read the wrong
    // bytes.
    struct Block {
        int16_t version;
        double margins[4];
        int32_t kind;
        int16_t handles;
    } __attribute__((packed));
    const Block nan{1, {0, std::nan(""), 0, 0}, 1, 0};
    ZKR::CreateMemoryStreamOnBytes(&nan, sizeof(nan), stream.Put());
    // This is another interface of the loaded object, so each failing load below works on the
    // background that holds margins 1 to 4.
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(loaded.Get());
    EXPECT_EQ(persist->Load(stream.Get()), E_FAIL) << "a margin that is not finite";
    // The values are valid here; the version number alone causes the refusal, which has its own
    // error code.
    const Block newer{2, {0, 0, 0, 0}, 1, 0};
    ZKR::CreateMemoryStreamOnBytes(&newer, sizeof(newer), stream.Put());
    EXPECT_EQ(persist->Load(stream.Get()), ZKR_E_STREAMVERSION);
    const Block fine{1, {5, 6, 7, 8}, 3, 0};
    // With 39 of 40 bytes, the margins 5 to 8 can be read in full and just the last field is cut.
    // They must still not show up afterwards, so loading may not store anything until the whole
    // block has been read.
    ZKR::CreateMemoryStreamOnBytes(&fine, sizeof(fine) - 1, stream.Put());
    EXPECT_EQ(persist->Load(stream.Get()), E_FAIL) << "cut short";
    loaded->QueryMargins(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_THAT(m, ElementsAre(1, 2, 3, 4)) << "a failed load keeps what was there";
}

}  // namespace
