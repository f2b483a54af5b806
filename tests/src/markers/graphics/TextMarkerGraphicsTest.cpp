// Text marker graphics with the scripted text painter: the multipoint road
// of the bounds, the empty-text answers, the geometry type rules, the
// content check, copies and the stream block.
#include "GraphicsTestSupport.h"
#include "support/graphics/TestTextPainter.h"
#include "text/ZKRTextMarkerGraphics.h"

namespace ZKRTest {
namespace {

class TextMarkerGraphicsTest : public MarkerTest {
protected:
    void SetUp() override {
        MarkerTest::SetUp();
        log = GraphicLog::Make();
        painter = TestTextPainter::Create("P", log);
        element = ComPtr<ZKR::ZKRTextMarkerGraphics>::Attach(new ZKR::ZKRTextMarkerGraphics());
    }
    void TearDown() override {
        element = nullptr;
        painter = nullptr;
        MarkerTest::TearDown();
    }
    IZKRTextMarkerGraphics* Element() { return element.Get(); }
    int CallsOf(const std::string& prefix) const {
        int count = 0;
        for (const std::string& line : log->Lines())
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    std::shared_ptr<GraphicLog> log;
    ComPtr<TestTextPainter> painter;
    ComPtr<ZKR::ZKRTextMarkerGraphics> element;
};

TEST_F(TextMarkerGraphicsTest, BoundsOnAMultipointAskThePainterOnceAndRepeatTheText) {
    painter->bounds = Trelmar::DRect(-1, -1, 1, 1);
    ASSERT_EQ(Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get())), S_OK);
    const ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{0, 0}, {10, 0}, {0, 5}});
    ASSERT_EQ(Element()->putref_Geometry(points.Get()), S_OK);
    const Trelmar::Transformation2D scale = Trelmar::Transformation2D::Scaling(2, 3);
    Trelmar::DRect rect;
    ASSERT_EQ(Element()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), &scale, &rect), S_OK);
    EXPECT_EQ(CallsOf("P.QueryBounds"), 1);
    // (-1..1) placed at x 0 and 10, scaled by 2; y -1..1 and 4..6, scaled by 3.
    EXPECT_EQ(rect, Trelmar::DRect(-2, -3, 22, 18));
}

TEST_F(TextMarkerGraphicsTest, EmptyTextLeavesBoundsAndAnswersNoEstimate) {
    painter->empty = true;
    painter->bounds = Trelmar::DRect(0, 0, 1, 1);
    Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get()));
    const ComPtr<IZKRPath> path = MakePath({{0, 0}, {4, 0}, {4, 4}});
    Element()->putref_Geometry(path.Get());
    Trelmar::DRect rect(7, 7, 8, 8);
    EXPECT_EQ(Element()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), nullptr, &rect), S_OK);
    EXPECT_EQ(rect, Trelmar::DRect(7, 7, 8, 8));
    EXPECT_EQ(Element()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(1), nullptr, &rect), S_OK);
    EXPECT_TRUE(rect.IsEmpty());
    SHORT visible = VARIANT_TRUE;
    EXPECT_EQ(Element()->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
}

TEST_F(TextMarkerGraphicsTest, EstimateOfThePathBoundsMeasuresNoText) {
    Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get()));
    const ComPtr<IZKRPath> path = MakePath({{0, 0}, {4, 0}, {4, 2}});
    Element()->putref_Geometry(path.Get());
    const Trelmar::Transformation2D shift = Trelmar::Transformation2D::Translation(1, 1);
    Trelmar::DRect rect;
    log->Clear();
    EXPECT_EQ(Element()->QueryBoundsEstimateEx(zoltZKRBoundEstimatePlainGeometry, &shift, &rect),
              S_OK);
    EXPECT_EQ(rect, Trelmar::DRect(1, 1, 5, 3));
    EXPECT_EQ(CallsOf("P.QueryDefaultBounds"), 0);
    EXPECT_EQ(Element()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), &shift, &rect), S_OK);
    EXPECT_TRUE(rect.IsEmpty());
}

TEST_F(TextMarkerGraphicsTest, GeometryTypeFollowsHowTheGeometryWasGiven) {
    const ComPtr<IZKRPath> path = MakePath({{0, 0}, {4, 0}});
    const auto typeAfterSave = [&] {
        ComPtr<IStream> stream = StreamOn({});
        EXPECT_EQ(element->Save(stream.Get(), FALSE), S_OK);
        const std::vector<uint8_t> bytes = BytesOf(stream.Get());
        int32_t type = 0;
        std::memcpy(&type, bytes.data() + bytes.size() - 4, 4);
        return type;
    };
    Element()->putref_Geometry(path.Get());
    EXPECT_EQ(typeAfterSave(), 4);
    EXPECT_EQ(Element()->SetGeometry(path.Get(), zoltGeometryPolyline), S_OK);
    EXPECT_EQ(typeAfterSave(), 3);
    ComPtr<IZKRGeometry> held;
    Element()->get_Geometry(held.Put());
    EXPECT_NE(held.Get(), static_cast<IZKRGeometry*>(path.Get()));  // a copy of its own
    EXPECT_EQ(Element()->SetGeometry(path.Get(), zoltGeometryNull), S_OK);
    EXPECT_EQ(typeAfterSave(), 4);
    // Neither kind of geometry: the old one goes.
    EXPECT_EQ(
        Element()->SetGeometry(static_cast<IZKRTextPainter*>(painter.Get()), zoltGeometryPolyline),
        S_OK);
    Element()->get_Geometry(held.Put());
    EXPECT_EQ(held.Get(), nullptr);
}

TEST_F(TextMarkerGraphicsTest, ContentMustBeATextPainter) {
    ASSERT_EQ(Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get())), S_OK);
    const ComPtr<IZKRPath> notAPainter = MakePath({{0, 0}, {1, 1}});
    EXPECT_EQ(Element()->putref_Content(notAPainter.Get()), E_NOINTERFACE);
    ComPtr<IZKRTextPainter> held;
    Element()->get_TextPainter(held.Put());
    EXPECT_EQ(held.Get(), static_cast<IZKRTextPainter*>(painter.Get()));
    EXPECT_EQ(Element()->putref_Content(nullptr), S_OK);
    Element()->get_TextPainter(held.Put());
    EXPECT_EQ(held.Get(), nullptr);
}

TEST_F(TextMarkerGraphicsTest, DuplicateCopiesPainterAndGeometryButNotMarkerAsFill) {
    Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get()));
    const ComPtr<IZKRPath> path = MakePath({{0, 0}, {4, 0}});
    Element()->SetGeometry(path.Get(), zoltGeometryPolyline);
    Element()->put_MarkerAsFill(VARIANT_TRUE);
    ComPtr<IZKRMarkerGraphics> copy;
    ASSERT_EQ(Element()->Duplicate(copy.Put()), S_OK);
    EXPECT_EQ(copy->get_MarkerAsFill(nullptr), S_FALSE);
    const ComPtr<IZKRTextMarkerGraphics> text = QueryAs<IZKRTextMarkerGraphics>(copy.Get());
    ASSERT_TRUE(text);
    ComPtr<IZKRTextPainter> copiedPainter;
    text->get_TextPainter(copiedPainter.Put());
    EXPECT_NE(copiedPainter.Get(), nullptr);
    EXPECT_NE(copiedPainter.Get(), static_cast<IZKRTextPainter*>(painter.Get()));
    ComPtr<IZKRGeometry> mine;
    ComPtr<IZKRGeometry> theirs;
    Element()->get_Geometry(mine.Put());
    text->get_Geometry(theirs.Put());
    EXPECT_NE(theirs.Get(), nullptr);
    EXPECT_NE(theirs.Get(), mine.Get());
}

TEST_F(TextMarkerGraphicsTest, LaterVersionIsRefusedAndChangesNothing) {
    Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get()));
    std::vector<uint8_t> bytes;
    AppendRaw<int16_t>(bytes, 2);
    const ComPtr<IStream> stream = StreamOn(bytes);
    EXPECT_EQ(element->Load(stream.Get()), ZKR_E_STREAMVERSION);
    ComPtr<IZKRTextPainter> held;
    Element()->get_TextPainter(held.Put());
    EXPECT_EQ(held.Get(), static_cast<IZKRTextPainter*>(painter.Get()));
}

TEST_F(TextMarkerGraphicsTest, SetupCanvasNeverCallsTheCanvas) {
    Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get()));
    const size_t before = canvas->Calls().size();
    EXPECT_EQ(Element()->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(canvas->Calls().size(), before);
    ExpectReport("piCanvas");
    EXPECT_EQ(Element()->SetupCanvas(nullptr), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
