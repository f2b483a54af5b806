// Text marker graphics with the scripted text painter: the multipoint road
// of the bounds, the empty-text answers, the geometry type rules, the
// content check, copies and the stream block.
#include "GraphicsTestSupport.h"
#include "host/HostMultiPart.h"
#include "support/graphics/TestTextPainter.h"
#include "support/painting/RecordingVisitor.h"
#include "text/ZKRTextMarkerGraphics.h"

namespace ZKRTest {
namespace {

// The painter's answers are set by the tests and its calls go to a log under the name P. That
// makes two things checkable apart: what the element computes itself, and how often and in what
// order it turns to the painter.
class TextMarkerGraphicsTest : public MarkerTest {
protected:
    void SetUp() override {
        MarkerTest::SetUp();
        // The log has to exist before the painter, which is given it at creation.
        log = GraphicLog::Make();
        painter = TestTextPainter::Create("P", log);
        // Attach takes over the reference the new object starts with, without adding another, so
        // releasing the pointer destroys the object.
        element = ComPtr<ZKR::ZKRTextMarkerGraphics>::Attach(new ZKR::ZKRTextMarkerGraphics());
    }
    void TearDown() override {
        // The element goes first because it may hold the painter, then the painter, then the
        // base's objects.
        element = nullptr;
        painter = nullptr;
        MarkerTest::TearDown();
    }
    // Calls go through the marker interface where it has them; Save, Load and Accept are reached
    // through the concrete object.
    IZKRTextMarkerGraphics* Element() { return element.Get(); }
    // Counts the log lines that begin with the prefix. "P." therefore counts every call to the
    // painter, and "P.QueryBounds" leaves out "P.QueryDefaultBounds".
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
    // The text's box around its origin, to be repeated at each point.
    painter->bounds = Trelmar::DRect(-1, -1, 1, 1);
    ASSERT_EQ(Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get())), S_OK);
    const ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{0, 0}, {10, 0}, {0, 5}});
    ASSERT_EQ(Element()->putref_Geometry(points.Get()), S_OK);
    const Trelmar::Transformation2D scale = Trelmar::Transformation2D::Scaling(2, 3);
    Trelmar::DRect rect;
    ASSERT_EQ(Element()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), &scale, &rect), S_OK);
    // Measuring once is enough because the text is the same at each point and its box is only
    // moved.
    EXPECT_EQ(CallsOf("P.QueryBounds"), 1);
    // (-1..1) placed at x 0 and 10, scaled by 2; y -1..1 and 4..6, scaled by 3.
    EXPECT_EQ(rect, Trelmar::DRect(-2, -3, 22, 18));
}

TEST_F(TextMarkerGraphicsTest, EmptyTextLeavesBoundsAndAnswersNoEstimate) {
    // The painter still has bounds to offer, so a result taken from them would show that the
    // emptiness was not checked.
    painter->empty = true;
    painter->bounds = Trelmar::DRect(0, 0, 1, 1);
    Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get()));
    const ComPtr<IZKRPath> path = MakePath({{0, 0}, {4, 0}, {4, 4}});
    Element()->putref_Geometry(path.Get());
    // An unlikely rectangle, so that one left alone can be told from one that was computed.
    Trelmar::DRect rect(7, 7, 8, 8);
    EXPECT_EQ(Element()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), nullptr, &rect), S_OK);
    EXPECT_EQ(rect, Trelmar::DRect(7, 7, 8, 8));
    // The two queries differ on purpose: QueryBounds leaves the caller's rectangle as it is, while
    // the estimate replaces it with an empty one. Both succeed.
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
    // Storing the content and geometry may have been logged, so the count starts here.
    log->Clear();
    EXPECT_EQ(Element()->QueryBoundsEstimateEx(zoltZKRBoundEstimatePlainGeometry, &shift, &rect),
              S_OK);
    // The path's box (0, 0, 4, 2) moved by (1, 1). The caller's transformation applies although no
    // text is involved.
    EXPECT_EQ(rect, Trelmar::DRect(1, 1, 5, 3));
    EXPECT_EQ(CallsOf("P.QueryDefaultBounds"), 0);
    EXPECT_EQ(Element()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), &shift, &rect), S_OK);
    // With type 0 neither the path nor the text is asked for, so the result is empty; the
    // rectangle of the call before must not remain.
    EXPECT_TRUE(rect.IsEmpty());
}

TEST_F(TextMarkerGraphicsTest, GeometryTypeFollowsHowTheGeometryWasGiven) {
    const ComPtr<IZKRPath> path = MakePath({{0, 0}, {4, 0}});
    // The element's stored type is read from its stream block, where it is the last four bytes.
    // This way the test needs no access to the element's inner state.
    const auto typeAfterSave = [&] {
        ComPtr<IStream> stream = StreamOn({});
        EXPECT_EQ(element->Save(stream.Get(), FALSE), S_OK);
        const std::vector<uint8_t> bytes = BytesOf(stream.Get());
        int32_t type = 0;
        std::memcpy(&type, bytes.data() + bytes.size() - 4, 4);
        return type;
    };
    Element()->putref_Geometry(path.Get());
    // A geometry put without a type is stored as 4.
    EXPECT_EQ(typeAfterSave(), 4);
    EXPECT_EQ(Element()->SetGeometry(path.Get(), zoltGeometryPolyline), S_OK);
    // SetGeometry keeps the type it is given, although the path is the same one as before.
    EXPECT_EQ(typeAfterSave(), 3);
    ComPtr<IZKRGeometry> held;
    Element()->get_Geometry(held.Put());
    EXPECT_NE(held.Get(), static_cast<IZKRGeometry*>(path.Get()));  // a copy of its own
    EXPECT_EQ(Element()->SetGeometry(path.Get(), zoltGeometryNull), S_OK);
    // The null type is not stored as such: it falls back to the 4 that putref_Geometry gives.
    EXPECT_EQ(typeAfterSave(), 4);
    // Neither kind of geometry: the old one goes.
    EXPECT_EQ(
        Element()->SetGeometry(static_cast<IZKRTextPainter*>(painter.Get()), zoltGeometryPolyline),
        S_OK);
    Element()->get_Geometry(held.Put());
    // The call succeeded, yet the element is left without geometry. A caller that passes the wrong
    // object loses the old one.
    EXPECT_EQ(held.Get(), nullptr);
}

TEST_F(TextMarkerGraphicsTest, ContentMustBeATextPainter) {
    ASSERT_EQ(Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get())), S_OK);
    const ComPtr<IZKRPath> notAPainter = MakePath({{0, 0}, {1, 1}});
    // A path is an object of the wrong sort. The refusal must leave the old painter in place,
    // unlike SetGeometry, which drops what it held.
    EXPECT_EQ(Element()->putref_Content(notAPainter.Get()), E_NOINTERFACE);
    ComPtr<IZKRTextPainter> held;
    Element()->get_TextPainter(held.Put());
    EXPECT_EQ(held.Get(), static_cast<IZKRTextPainter*>(painter.Get()));
    // Null takes the painter away and is not measured against the interface.
    EXPECT_EQ(Element()->putref_Content(nullptr), S_OK);
    Element()->get_TextPainter(held.Put());
    EXPECT_EQ(held.Get(), nullptr);
}

TEST_F(TextMarkerGraphicsTest, DuplicateCopiesPainterAndGeometryButNotMarkerAsFill) {
    Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get()));
    const ComPtr<IZKRPath> path = MakePath({{0, 0}, {4, 0}});
    Element()->SetGeometry(path.Get(), zoltGeometryPolyline);
    // Set in the original so that its absence in the copy means something.
    Element()->put_MarkerAsFill(VARIANT_TRUE);
    ComPtr<IZKRMarkerGraphics> copy;
    ASSERT_EQ(Element()->Duplicate(copy.Put()), S_OK);
    EXPECT_EQ(copy->get_MarkerAsFill(nullptr), S_FALSE);
    const ComPtr<IZKRTextMarkerGraphics> text = QueryAs<IZKRTextMarkerGraphics>(copy.Get());
    ASSERT_TRUE(text);
    ComPtr<IZKRTextPainter> copiedPainter;
    text->get_TextPainter(copiedPainter.Put());
    EXPECT_NE(copiedPainter.Get(), nullptr);
    // A painter of its own, so later changes to the original's text do not show in the copy.
    EXPECT_NE(copiedPainter.Get(), static_cast<IZKRTextPainter*>(painter.Get()));
    ComPtr<IZKRGeometry> mine;
    ComPtr<IZKRGeometry> theirs;
    Element()->get_Geometry(mine.Put());
    text->get_Geometry(theirs.Put());
    EXPECT_NE(theirs.Get(), nullptr);
    // The geometry is likewise copied and not shared between the two elements.
    EXPECT_NE(theirs.Get(), mine.Get());
}

TEST_F(TextMarkerGraphicsTest, LaterVersionIsRefusedAndChangesNothing) {
    Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get()));
    std::vector<uint8_t> bytes;
    // The stream holds the version and nothing more. The version error can only come back if the
    // number is judged before anything further is read; otherwise the load would meet the end of
    // the stream.
    AppendRaw<int16_t>(bytes, 2);
    const ComPtr<IStream> stream = StreamOn(bytes);
    EXPECT_EQ(element->Load(stream.Get()), ZKR_E_STREAMVERSION);
    ComPtr<IZKRTextPainter> held;
    Element()->get_TextPainter(held.Put());
    // The painter set before the refused load is still the same object, so nothing was cleared in
    // advance.
    EXPECT_EQ(held.Get(), static_cast<IZKRTextPainter*>(painter.Get()));
}

TEST_F(TextMarkerGraphicsTest, TheBlockIsVersionPainterGeometryAndType) {
    // Built by hand: i16 version 1, the painter (none), the geometry object
    // (the engine's own block of the geometry the element holds), i32
    // geometry type 3.
    const ComPtr<IZKRPath> path = MakePath({{0, 0}, {4, 0}});
    ASSERT_EQ(Element()->SetGeometry(path.Get(), zoltGeometryPolyline), S_OK);
    ComPtr<IZKRGeometry> held;
    Element()->get_Geometry(held.Put());
    const ComPtr<IStream> object = StreamOn({});
    // The object is saved from the geometry the element holds and not from the path passed in,
    // because the element made a copy and the bytes must be those of that copy.
    ASSERT_EQ(Qon::SaveObject(object.Get(), held.Get()), S_OK);
    std::vector<uint8_t> block;
    AppendRaw<int16_t>(block, 1);
    // A missing painter takes just the 16 bytes of a null class identifier.
    AppendRaw(block, GUID_NULL);
    const std::vector<uint8_t> geometry = BytesOf(object.Get());
    block.insert(block.end(), geometry.begin(), geometry.end());
    AppendRaw<int32_t>(block, 3);

    const ComPtr<IStream> saved = StreamOn({});
    ASSERT_EQ(element->Save(saved.Get(), FALSE), S_OK);
    EXPECT_EQ(BytesOf(saved.Get()), block);

    const ComPtr<ZKR::ZKRTextMarkerGraphics> loaded =
        ComPtr<ZKR::ZKRTextMarkerGraphics>::Attach(new ZKR::ZKRTextMarkerGraphics());
    // A painter is put in first, so that loading a block without one has to remove it.
    loaded->putref_Content(static_cast<IZKRTextPainter*>(painter.Get()));
    ASSERT_EQ(loaded->Load(StreamOn(block).Get()), S_OK);
    ComPtr<IZKRTextPainter> loadedPainter;
    loaded->get_TextPainter(loadedPainter.Put());
    EXPECT_EQ(loadedPainter.Get(), nullptr);
    ComPtr<IZKRGeometry> loadedPath;
    loaded->get_Geometry(loadedPath.Put());
    ASSERT_NE(loadedPath.Get(), nullptr);
    Trelmar::DRect box;
    loadedPath->QueryBounds(&box);
    // The path runs level from (0, 0) to (4, 0), so its box has no height.
    EXPECT_EQ(box, Trelmar::DRect(0, 0, 4, 0));
    const ComPtr<IStream> again = StreamOn({});
    ASSERT_EQ(loaded->Save(again.Get(), FALSE), S_OK);
    EXPECT_EQ(BytesOf(again.Get()), block) << "the type came back as 3";
}

TEST_F(TextMarkerGraphicsTest, SetupCanvasNeverCallsTheCanvas) {
    Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get()));
    // Compared with the count before and not with zero, as setting up may already have called the
    // canvas.
    const size_t before = canvas->Calls().size();
    EXPECT_EQ(Element()->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(canvas->Calls().size(), before);
    ExpectReport("piCanvas");
    // The canvas is required even though a valid one is not called.
    EXPECT_EQ(Element()->SetupCanvas(nullptr), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest

namespace ZKRTest {
namespace {

// Sends the painter's log to the canvas as well, so painter and canvas calls end up in one list.
// Their order relative to each other can then be checked, which two separate logs could not show.
class TextMarkerGraphicsCallsTest : public TextMarkerGraphicsTest {
protected:
    void SetUp() override {
        TextMarkerGraphicsTest::SetUp();
        Element()->putref_Content(static_cast<IZKRTextPainter*>(painter.Get()));
        // Done last, so that putting the content into the element does not get into the canvas
        // log.
        log->LogTo(canvas.Get());
    }
    void TearDown() override {
        // The log is cut off from the canvas before the base fixture takes the canvas down.
        log->LogTo(nullptr);
        TextMarkerGraphicsTest::TearDown();
    }
    // Only the calls whose order matters: the transformation and state changes, and the painter's
    // work between them.
    std::vector<std::string> Sequence() const {
        return canvas->CallsOf({"put_Transformation", "PushGraphicState", "PopGraphicState",
                                "ResetTransformation", "P.DrawZKRGeometry", "P.QueryOutline"});
    }
    // A square of side 2 at the origin as the text's outline.
    void ScriptSquareOutline() {
        // The painter hands out this outline when it is asked, so the element's own placing of it
        // can be checked against known numbers.
        zolt::engine::CreateMultiPath(nullptr, painter->outline.Put());
        painter->outline->AddPath(-1, MakeRectPath(Trelmar::DRect(0, 0, 2, 2)).Get());
    }
};

TEST_F(TextMarkerGraphicsCallsTest, DrawRunsThePainterUnderTheCallersTransformation) {
    const ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{1, 1}, {2, 2}});
    Element()->SetGeometry(points.Get(), zoltGeometryPoint);
    const Trelmar::Transformation2D shift = Trelmar::Transformation2D::Translation(5, 0);
    ASSERT_EQ(Element()->Draw(canvas.Get(), &shift), S_OK);
    const std::vector<std::string> calls = Sequence();
    // Set, the whole multipoint to the painter with the stored type, put back.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].rfind("put_Transformation", 0), 0u);
    EXPECT_EQ(calls[1].rfind("P.DrawZKRGeometry", 0), 0u);
    // The type given to SetGeometry is passed on to the painter as its last argument, here 1 for a
    // point geometry.
    EXPECT_NE(calls[1].find(", 1)"), std::string::npos) << calls[1];
    // Three calls for two points: the painter places the text at each point itself, so the
    // transformation is set and put back only once.
    EXPECT_EQ(calls[2].rfind("put_Transformation", 0), 0u);
    Trelmar::Transformation2D after;
    canvas->get_Transformation(&after);
    EXPECT_TRUE(after.IsIdentity());
}

TEST_F(TextMarkerGraphicsCallsTest, OutlineOnAMultipointPlacesOneCopyAtEachPoint) {
    ScriptSquareOutline();
    const ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{0, 0}, {10, 0}});
    Element()->putref_Geometry(points.Get());
    ComPtr<IZKRMultiPath> outline;
    zolt::engine::CreateMultiPath(nullptr, outline.Put());
    ASSERT_EQ(Element()->QueryOutline(outline.Get(), canvas.Get(), nullptr), S_OK);
    // The outline is built once and then copied, so the cost of the text does not grow with the
    // number of points.
    EXPECT_EQ(CallsOf("P.QueryOutline"), 1);
    LONG count = 0;
    outline->get_PathCount(&count);
    // Asserted, because the second path is fetched by index below.
    ASSERT_EQ(count, 2);
    ComPtr<IZKRPath> second;
    outline->get_Path(1, second.Put());
    Trelmar::DRect placed;
    second->QueryBounds(&placed);
    // The square (0, 0, 2, 2) moved by 10 to the right. The first point is at the origin and would
    // not show whether the placing works.
    EXPECT_EQ(placed, Trelmar::DRect(10, 0, 12, 2));
    // The identity on the canvas: nothing is pushed.
    EXPECT_EQ(canvas->CallsOf({"PushGraphicState"}).size(), 0u);
}

TEST_F(TextMarkerGraphicsCallsTest, OutlineUnderALocalTransformationPushesAndPops) {
    ScriptSquareOutline();
    const ComPtr<IZKRPath> path = MakePath({{0, 0}, {4, 0}});
    Element()->putref_Geometry(path.Get());
    const Trelmar::Transformation2D local = Trelmar::Transformation2D::Scaling(2, 2);
    // This is the canvas's own local transformation; the caller passes none to QueryOutline. It
    // alone is the reason for the state change below.
    canvas->put_Transformation(&local);
    ComPtr<IZKRMultiPath> outline;
    zolt::engine::CreateMultiPath(nullptr, outline.Put());
    ASSERT_EQ(Element()->QueryOutline(outline.Get(), canvas.Get(), nullptr), S_OK);
    // The state is saved before the reset and restored after the painter is done. With the order
    // changed, the painter would work under the scaling, or the caller would lose it.
    const std::vector<std::string> calls = canvas->CallsOf(
        {"PushGraphicState", "ResetTransformation", "P.QueryOutline", "PopGraphicState"});
    // Exactly four, so each push has its pop and the painter is asked once.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].rfind("PushGraphicState(32", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1].rfind("ResetTransformation", 0), 0u);
    EXPECT_EQ(calls[2].rfind("P.QueryOutline", 0), 0u);
    EXPECT_EQ(calls[3].rfind("PopGraphicState", 0), 0u);
}

TEST_F(TextMarkerGraphicsCallsTest, RequiredFlagsAndRectangleAreChecked) {
    const ComPtr<IZKRPath> path = MakePath({{0, 0}, {4, 0}});
    Element()->putref_Geometry(path.Get());
    Trelmar::DPoint point{0, 0};
    ExpectReport("pbHit");
    EXPECT_EQ(Element()->HitTest(&point, 1, canvas.Get(), nullptr, nullptr), E_POINTER);
    ExpectReport("pbResult");
    // The cast only yields a pointer that is not null and must not be called through. That holds
    // because the missing flag is refused before the figure is used.
    EXPECT_EQ(Element()->IntersectTest(reinterpret_cast<IFiguronWrapper*>(painter.Get()), 1,
                                       canvas.Get(), nullptr, 0, nullptr),
              E_POINTER);
    ExpectReport("pRect");
    EXPECT_EQ(Element()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), nullptr, nullptr),
              E_POINTER);
    // The three checks come before any work, so the painter is not reached even though a geometry
    // is present.
    EXPECT_EQ(CallsOf("P."), 0);
}

TEST_F(TextMarkerGraphicsCallsTest, AcceptVisitsTheElementAndAlwaysLeaves) {
    const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    SHORT stop = VARIANT_TRUE;
    ASSERT_EQ(element->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    // No painter has been visited between the two: the list holds the element and its end alone.
    EXPECT_THAT(visitor->seen, ElementsAre("text marker graphics", "leave"));
    visitor->seen.clear();
    // Makes the visitor stop at the element itself.
    visitor->stopAt = "text marker graphics";
    ASSERT_EQ(element->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_TRUE);
    // The closing call comes even after a stop, so a visitor that counts its depth stays balanced.
    EXPECT_THAT(visitor->seen, ElementsAre("text marker graphics", "leave"));
}

TEST_F(TextMarkerGraphicsCallsTest, StreamBlockRoundTripsPainterPathAndType) {
    const ComPtr<IZKRPath> path = MakePath({{0, 0}, {4, 0}});
    Element()->SetGeometry(path.Get(), zoltGeometryPolyline);
    const ComPtr<IStream> stream = StreamOn({});
    ASSERT_EQ(element->Save(stream.Get(), TRUE), S_OK);
    const std::vector<uint8_t> bytes = BytesOf(stream.Get());
    // The version takes two bytes and the type four, which the reads at both ends below need.
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
    // Type 3 in little-endian order, the polyline type given above.
    EXPECT_THAT(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), ElementsAre(3, 0, 0, 0));

    const ComPtr<ZKR::ZKRTextMarkerGraphics> loaded =
        ComPtr<ZKR::ZKRTextMarkerGraphics>::Attach(new ZKR::ZKRTextMarkerGraphics());
    const ComPtr<IStream> input = StreamOn(bytes);
    ASSERT_EQ(loaded->Load(input.Get()), S_OK);
    ComPtr<IZKRTextPainter> loadedPainter;
    loaded->get_TextPainter(loadedPainter.Put());
    // The loaded painter is a new object, so only its presence is checked here; its content is
    // covered by the bytes compared at the end.
    EXPECT_NE(loadedPainter.Get(), nullptr);
    ComPtr<IZKRGeometry> loadedPath;
    loaded->get_Geometry(loadedPath.Put());
    ASSERT_NE(loadedPath.Get(), nullptr);
    Trelmar::DRect box;
    loadedPath->QueryBounds(&box);
    EXPECT_EQ(box, Trelmar::DRect(0, 0, 4, 0));
    const ComPtr<IStream> again = StreamOn({});
    ASSERT_EQ(loaded->Save(again.Get(), TRUE), S_OK);
    // The second save repeats the first byte for byte, so loading lost nothing that the block can
    // hold.
    EXPECT_EQ(BytesOf(again.Get()), bytes);
}

TEST_F(TextMarkerGraphicsCallsTest, APainterDrawingBackIntoTheElementEndsAtTheBound) {
    const ComPtr<IZKRPath> path = MakePath({{0, 0}, {4, 0}});
    Element()->putref_Geometry(path.Get());
    IZKRTextMarkerGraphics* self = Element();
    // The painter draws the element, which draws the painter again, so only a depth limit ends
    // this. The lambda holds a plain pointer, as a counted reference would make the element and
    // its painter keep each other alive.
    painter->onDraw = [self](IZKRCanvas* drawn) { return self->Draw(drawn, nullptr); };
    ExpectReport("nesting depth");
    // The limit turns endless nesting into an error that comes back through all the levels to the
    // outermost Draw.
    EXPECT_EQ(Element()->Draw(canvas.Get(), nullptr), E_FAIL);
    // Taken off again so that the painter does not keep a pointer to the element.
    painter->onDraw = nullptr;
}

TEST_F(TextMarkerGraphicsCallsTest, TheElementJoinsAMarkerGraphicsCollection) {
    const ComPtr<ZKR::ZKRMarkerGraphicsCollection> collection = NewCollection();
    // The collection takes text elements as it does symbol elements.
    ASSERT_EQ(collection->Add(static_cast<IZKRTextMarkerGraphics*>(element.Get())), S_OK);
    LONG count = 0;
    collection->get_Count(&count);
    EXPECT_EQ(count, 1);
}

TEST_F(TextMarkerGraphicsCallsTest, TextBitsOfTheEstimateGiveTheTextsDefaultBoundsAlone) {
    painter->bounds = Trelmar::DRect(-1, -2, 3, 4);
    const ComPtr<IZKRPath> path = MakePath({{10, 10}, {20, 10}});
    Element()->putref_Geometry(path.Get());
    Trelmar::DRect rect(0, 0, 100, 100);
    ASSERT_EQ(Element()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(1), nullptr, &rect), S_OK);
    // The text's box stays around its own origin: it is not moved to the path at (10, 10) nor
    // joined with it, and nothing of the earlier (0, 0, 100, 100) remains.
    EXPECT_EQ(rect, Trelmar::DRect(-1, -2, 3, 4));
    EXPECT_EQ(CallsOf("P.QueryDefaultBounds"), 1);
}

TEST_F(TextMarkerGraphicsCallsTest, HostGeometryTakesTheHostsType) {
    const ComPtr<IGeometry> polyline =
        QueryAs<IGeometry>(ZKR::HostPolyline::Create({{{0, 0}, {4, 0}}}).Get());
    // The envelope type is passed on purpose although the geometry is a polyline. For a host
    // geometry the argument is ignored and the type comes from the object, so 3 is stored.
    ASSERT_EQ(Element()->SetGeometry(polyline.Get(), zoltGeometryEnvelope), S_OK);
    const ComPtr<IStream> stream = StreamOn({});
    ASSERT_EQ(element->Save(stream.Get(), FALSE), S_OK);
    const std::vector<uint8_t> bytes = BytesOf(stream.Get());
    EXPECT_THAT(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), ElementsAre(3, 0, 0, 0));
    ComPtr<IZKRGeometry> held;
    Element()->get_Geometry(held.Put());
    ASSERT_NE(held.Get(), nullptr);
    Trelmar::DRect box;
    held->QueryBounds(&box);
    // The converted geometry keeps the polyline's extent.
    EXPECT_EQ(box, Trelmar::DRect(0, 0, 4, 0));
}

TEST_F(TextMarkerGraphicsCallsTest, WithoutAGeometryTheTestsAskNoPainter) {
    SHORT flag = VARIANT_TRUE;
    Trelmar::DPoint point{0, 0};
    EXPECT_EQ(Element()->HitTest(&point, 1, canvas.Get(), nullptr, &flag), S_FALSE);
    // Without geometry nothing can be hit, and the flag is cleared from its preset value.
    EXPECT_EQ(flag, VARIANT_FALSE);
    // The caller's flag stands and gives the answer.
    flag = VARIANT_TRUE;
    EXPECT_EQ(Element()->IntersectTest(reinterpret_cast<IFiguronWrapper*>(painter.Get()), 1,
                                       canvas.Get(), nullptr, 0, &flag),
              S_OK);
    // Unlike HitTest, this test leaves the flag untouched, so S_OK here only repeats the true that
    // the caller passed in. A caller must set the flag before it asks.
    EXPECT_EQ(flag, VARIANT_TRUE);
    // Both answers are given without the painter, so a missing geometry has to be noticed before
    // the text is tested.
    EXPECT_EQ(CallsOf("P.HitTest") + CallsOf("P.IsIntersecting"), 0);
}

}  // namespace
}  // namespace ZKRTest
