// The tiled pattern between real ops: a simple fill fills a polygon with the
// texture brush, a simple stroke puts it on its pen, and the fill-size and
// fill-rotation visitors resize and turn the pattern inside a fill.
#include "TiledTestSupport.h"
#include "core/visitors/ZKRVisitorApplyFillRotation.h"
#include "core/visitors/ZKRVisitorApplyFillSize.h"
#include "core/visitors/ZKRVisitorQueryFillSize.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"

namespace ZKRTest {
namespace {

using ::testing::IsEmpty;

// Drives one tiled pattern through real fill and stroke ops on a reference canvas, then reads back
// the engine texture brush that those ops left there. SetUp gives the pattern an image and
// differing values for width and height, the two offsets and the two wrap modes, so a swapped pair
// shows up in ExpectTile. The last test sets its own size and rotation and sends visitors through
// the fill, which must reach the pattern held inside it.
class TiledRealOpsTest : public TiledTest {
protected:
    void SetUp() override {
        TiledTest::SetUp();
        ASSERT_TRUE(canvas);
        image = ImageOfSize(4, 4);
        tiled->SetupPicture(image.Get(), nullptr, nullptr, 0);
        tiled->put_Width(2.0);
        tiled->put_Height(3.0);
        tiled->put_OffsetX(5.0);
        tiled->put_OffsetY(7.0);
        tiled->put_TextureFilter(zoltZKRTextureFilter(1));
        tiled->put_WrapModeX(zoltZKRWrapMode(2));
        tiled->put_WrapModeY(zoltZKRWrapMode(3));
    }
    // Image and canvas are let go before the base class releases the pattern and tears down the
    // module, so the fixture holds no object past that point.
    void TearDown() override {
        image = nullptr;
        canvas = nullptr;
        TiledTest::TearDown();
    }

    // The engine texture brush the canvas was handed, checked for the tile.
    void ExpectTile(IUnknown* texture) {
        // A fatal assertion in this helper returns from the helper alone; the calling test carries
        // on after it.
        ASSERT_TRUE(texture);
        const ComPtr<IZKRTextureBrush> brush = QueryAs<IZKRTextureBrush>(texture);
        ASSERT_TRUE(brush);
        // The cast is not checked at run time: it relies on the texture brush being the engine's
        // own class.
        const auto* engine = static_cast<ZKR::TextureBrush*>(brush.Get());
        EXPECT_EQ(engine->Image(), image.Get());
        ASSERT_TRUE(engine->Transformation());
        // Width 2 and height 3 land as the scale terms, offsets 5 and 7 as the translation; both
        // cross terms are 0 because no rotation was set.
        EXPECT_EQ(*engine->Transformation(), Trelmar::Transformation2D(2, 0, 5, 0, 3, 7));
        EXPECT_EQ(engine->Filter(), 1);
        EXPECT_EQ(engine->WrapModeX(), 2);
        EXPECT_EQ(engine->WrapModeY(), 3);
    }

    // Created by the member initializer, hence before SetUp runs, which then checks it for null.
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRImage> image;
};

ComPtr<IZKRPath> Polyline(std::initializer_list<Trelmar::DPoint> points, bool closed) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    bool first = true;
    for (const Trelmar::DPoint& p : points) {
        if (first)
            path->MoveToXY(p.x, p.y);
        else
            path->LineToXY(p.x, p.y);
        first = false;
    }
    if (closed)
        path->CloseFigure();
    return path;
}

bool Walk(IUnknown* object, IZKRVisitor* visitor) {
    short stop = VARIANT_FALSE;
    EXPECT_EQ(QueryAs<IZKRVisitable>(object)->Accept(visitor, &stop), S_OK);
    return stop != VARIANT_FALSE;
}

TEST_F(TiledRealOpsTest, AFillOpFillsAPolygonWithTheTextureBrush) {
    ComPtr<IZKRSimpleFillOp> fill;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    ASSERT_EQ(fill->putref_Pattern(tiled.Get()), S_OK);
    const ComPtr<IZKRPath> triangle = Polyline({{0, 0}, {40, 0}, {0, 25}}, true);
    // The call log prints this name, which lets the expected text below say triangle.
    canvas->Name(triangle.Get(), "triangle");

    ASSERT_EQ(fill->SetupCanvas(canvas.Get()), S_OK);
    // Checked between setup and painting, because SetupCanvas is the step that puts the brush on
    // the canvas.
    ExpectTile(canvas->Brush().State().texture.Get());
    EXPECT_EQ(fill->PaintPath(canvas.Get(), triangle.Get(), nullptr, 0.0), S_OK);
    EXPECT_EQ(canvas->CallsOf({"DrawPath"}), std::vector<std::string>{"DrawPath(triangle, 1)"});
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(TiledRealOpsTest, AStrokeOpPutsTheTextureBrushOnItsPen) {
    ComPtr<IZKRSimpleStrokeOp> stroke;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
    ASSERT_EQ(stroke->putref_Pattern(tiled.Get()), S_OK);
    ASSERT_EQ(stroke->SetupCanvas(canvas.Get()), S_OK);
    ExpectTile(canvas->Pen().State().texture.Get());
}

TEST_F(TiledRealOpsTest, TheFillVisitorsResizeAndTurnThePatternOfAFill) {
    ComPtr<IZKRSimpleFillOp> fill;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    ASSERT_EQ(fill->putref_Pattern(tiled.Get()), S_OK);
    // The query reports 12 for a height of -12, so the sign is dropped there. The apply visitor
    // takes the new and the old size and scales by 6 / 12: height -12 becomes -6, keeping its
    // sign, and width 6 becomes 3.
    tiled->put_Height(-12.0);
    tiled->put_Width(6.0);

    ZKR::ZKRVisitorQueryFillSize query;
    Walk(fill.Get(), query.AsVisitor());
    EXPECT_EQ(query.Size(), 12.0);
    ZKR::ZKRVisitorApplyFillSize apply(6.0, query.Size());
    Walk(fill.Get(), apply.AsVisitor());
    double value = 0.0;
    tiled->get_Height(&value);
    EXPECT_EQ(value, -6.0);
    // Resize keeps the aspect: the width halves with the height.
    tiled->get_Width(&value);
    EXPECT_EQ(value, 3.0);

    // The turn is added to the present rotation, 0.5 + 0.25 = 0.75; a visitor that replaced it
    // would leave 0.25.
    tiled->put_Rotation(0.5);
    ZKR::ZKRVisitorApplyFillRotation turn(0.25);
    Walk(fill.Get(), turn.AsVisitor());
    tiled->get_Rotation(&value);
    EXPECT_EQ(value, 0.75);
}

}  // namespace
}  // namespace ZKRTest
