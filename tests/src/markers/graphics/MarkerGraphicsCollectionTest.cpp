// The marker graphics collection over recording elements: which element is
// set up, drawn, measured and tested, in which order, and with what result.
#include "GraphicsTestSupport.h"
#include "support/painting/RecordingVisitor.h"

namespace ZKRTest {
namespace {

// Each test starts with an empty collection and fills it through Add. The letters then serve
// twice: as keys to reach an element and set its answers, and as prefixes in the log that all
// elements share.
class CollectionTest : public MarkerTest {
protected:
    void SetUp() override {
        MarkerTest::SetUp();
        collection = NewCollection();
    }
    // The references go in the reverse order of SetUp: what this fixture made is released before
    // the base takes down what it provides.
    void TearDown() override {
        elements.clear();
        collection = nullptr;
        MarkerTest::TearDown();
    }

    // Appends recording elements named by the letters; '-' is an empty slot.
    void Add(const std::string& names) {
        // Each character takes one slot, so "AB-C" puts A at 0, B at 1, nothing at 2 and C at 3.
        // Use a letter once per test: a repeat would replace the map entry while the collection
        // still held both elements. A failed ASSERT leaves only this helper, not the calling test.
        for (char c : names) {
            if (c == '-') {
                ASSERT_EQ(collection->Add(nullptr), S_OK);
                continue;
            }
            ComPtr<RecordingGraphics> element = MakeComObject<RecordingGraphics>();
            element->log = &log;
            element->name = std::string(1, c);
            // The element has several interface bases, so the cast says which one is handed over.
            ASSERT_EQ(collection->Add(static_cast<IZKRMarkerGraphics*>(element.Get())), S_OK);
            // The map keeps its own reference, which lets a test change an element's answers after
            // the collection has taken it.
            elements[c] = element;
        }
    }
    IZKRMarker* Marker() { return static_cast<IZKRMarker*>(collection.Get()); }

    ComPtr<ZKR::ZKRMarkerGraphicsCollection> collection;
    std::map<char, ComPtr<RecordingGraphics>> elements;
    std::vector<std::string> log;
    // Any non-null transformation would do: the elements log only that one arrived, as "Draw(T)".
    const Trelmar::Transformation2D T = Trelmar::Transformation2D::Translation(5, 5);
};

TEST_F(CollectionTest, AnEmptyCollectionIsInvisibleWithoutFrameAndDrawsOnlyAllLayers) {
    // The results start with values the collection must not answer, here and for the count and the
    // frame below, so an output that was left unwritten would show.
    SHORT visible = VARIANT_TRUE;
    EXPECT_EQ(Marker()->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
    LONG count = -1;
    EXPECT_EQ(Marker()->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    Trelmar::DRect frame{0, 0, 1, 1};
    EXPECT_EQ(Marker()->QueryFrame(&frame), S_OK);
    EXPECT_TRUE(frame.IsEmpty());
    // Layer -1 means all elements, and drawing none of them succeeds. Layer 0 names a slot, and an
    // empty collection has none.
    EXPECT_EQ(Marker()->Draw(canvas.Get(), nullptr, -1), S_OK);
    EXPECT_EQ(Marker()->Draw(canvas.Get(), nullptr, 0), ZKR_E_OUTOFRANGE);
    // The all-elements intersection test leaves the flag as it was.
    SHORT flag = VARIANT_TRUE;
    EXPECT_EQ(Marker()->IntersectTest(nullptr, 1, canvas.Get(), nullptr, -1, 0, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

// The names are those of Add, the layer is a slot index or -1 for all, and expected is the
// complete log in order. An extra call fails the case just as a missing one does.
struct DrawCase {
    const char* names;
    LONG layer;
    std::vector<std::string> expected;
};

class CollectionDrawTest : public CollectionTest, public ::testing::WithParamInterface<DrawCase> {};

// The fill setting is given to the collection before drawing. It reaches the elements only during
// Draw: the case of layer 1 in "AB-C" expects no put_MarkerAsFill at all, so the setter itself
// must not forward it.
TEST_P(CollectionDrawTest, SetsUpAndDrawsTheElementsOfTheLayer) {
    Add(GetParam().names);
    ASSERT_EQ(Marker()->put_MarkerAsFill(3), S_OK);
    // Element results are not consulted.
    if (elements.count('A'))
        elements['A']->failures["Draw(T)"] = E_FAIL;
    // Although A answers E_FAIL, the result stays S_OK and the elements after it are still drawn.
    EXPECT_EQ(Marker()->Draw(canvas.Get(), &T, GetParam().layer), S_OK);
    EXPECT_EQ(log, GetParam().expected);
}

// With several slots, Draw sets up each element right before drawing it, and only a draw of all
// layers passes the fill setting on. A lone element receives the setting for layer 0 as well as
// for -1. An empty slot draws nothing, yet is a valid layer.
INSTANTIATE_TEST_SUITE_P(Layers, CollectionDrawTest,
                         ::testing::Values(
                             // A single element was set up through SetupCanvas already.
                             DrawCase{"A", 0, {"A.put_MarkerAsFill(3)", "A.Draw(T)"}},
                             DrawCase{"A", -1, {"A.put_MarkerAsFill(3)", "A.Draw(T)"}},
                             DrawCase{"-", -1, {}},
                             DrawCase{"AB-C", 1, {"B.SetupCanvas", "B.Draw(T)"}},
                             DrawCase{"AB-C", 2, {}},
                             DrawCase{"AB-C",
                                      -1,
                                      {"A.SetupCanvas", "A.put_MarkerAsFill(3)", "A.Draw(T)",
                                       "B.SetupCanvas", "B.put_MarkerAsFill(3)", "B.Draw(T)",
                                       "C.SetupCanvas", "C.put_MarkerAsFill(3)", "C.Draw(T)"}}));

// Two elements make 0 and 1 the valid layers, so 2 is the first one refused. Both refusals come
// before any element is touched, which the empty log shows.
TEST_F(CollectionTest, DrawRefusesALayerBeyondTheElementsAndANullCanvas) {
    Add("AB");
    EXPECT_EQ(Marker()->Draw(canvas.Get(), nullptr, 2), ZKR_E_OUTOFRANGE);
    // The expected report is announced before the call that raises it.
    ExpectReport("piCanvas");
    EXPECT_EQ(Marker()->Draw(nullptr, nullptr, -1), E_POINTER);
    EXPECT_THAT(log, IsEmpty());
}

// A lone element's code comes back unchanged. With two elements SetupCanvas does nothing and
// succeeds, even though A would still refuse, because Draw then sets up each element in its turn.
TEST_F(CollectionTest, OnlyASingleElementIsSetUpBySetupCanvas) {
    Add("A");
    elements['A']->failures["SetupCanvas"] = E_ACCESSDENIED;
    EXPECT_EQ(Marker()->SetupCanvas(canvas.Get()), E_ACCESSDENIED);
    Add("B");
    log.clear();
    EXPECT_EQ(Marker()->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(log, IsEmpty());
}

// The empty slot is passed over, and C is not asked since B has already settled the answer. The
// flag may be null; the code then says it alone.
TEST_F(CollectionTest, VisibleAsSoonAsOneElementIs) {
    Add("A-BC");
    elements['A']->visible = false;
    EXPECT_EQ(Marker()->IsVisible(nullptr), S_OK);
    EXPECT_EQ(log, (std::vector<std::string>{"A.IsVisible", "B.IsVisible"}));
    elements['B']->visible = false;
    elements['C']->visible = false;
    SHORT visible = VARIANT_TRUE;
    EXPECT_EQ(Marker()->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
}

// A spans (0, 0) to (2, 2) and C spans (-1, 1) to (1, 5), which together give (-1, 0, 2, 5). B's
// empty frame and the empty slot add nothing.
TEST_F(CollectionTest, TheFrameIsTheUnionUnlessOneIsAssigned) {
    Add("A-BC");
    elements['A']->frame = {0, 0, 2, 2};
    elements['C']->frame = {-1, 1, 1, 5};  // B answers the empty frame
    Trelmar::DRect frame;
    EXPECT_EQ(Marker()->QueryFrame(&frame), S_OK);
    EXPECT_EQ(frame, Trelmar::DRect(-1, 0, 2, 5));

    // An assigned frame replaces the union altogether, although it does not touch any element's
    // frame here. ResetFrame brings the computed union back.
    const Trelmar::DRect assigned{10, 10, 20, 30};
    ASSERT_EQ(Marker()->AssignFrame(&assigned), S_OK);
    EXPECT_EQ(Marker()->QueryFrame(&frame), S_OK);
    EXPECT_EQ(frame, assigned);
    ASSERT_EQ(Marker()->ResetFrame(), S_OK);
    EXPECT_EQ(Marker()->QueryFrame(&frame), S_OK);
    EXPECT_EQ(frame, Trelmar::DRect(-1, 0, 2, 5));

    // The first failing element ends the query.
    elements['B']->failures["QueryFrame"] = E_ABORT;
    // The earlier queries logged as well, so the log is cleared to show this one alone: C is not
    // asked after B fails.
    log.clear();
    EXPECT_EQ(Marker()->QueryFrame(&frame), E_ABORT);
    EXPECT_EQ(log, (std::vector<std::string>{"A.QueryFrame", "B.QueryFrame"}));
}

// The union takes the outermost edges: x from A's 0 to B's 6 and y from B's -2 to A's 1. The
// estimate has to agree, since the elements answer both queries with the same rectangle.
TEST_F(CollectionTest, BoundsOfAllElementsOrOfOneLayer) {
    Add("A-B");
    elements['A']->bounds = {0, 0, 1, 1};
    elements['B']->bounds = {4, -2, 6, 0};
    Trelmar::DRect rect;
    EXPECT_EQ(Marker()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), nullptr, -1, &rect), S_OK);
    EXPECT_EQ(rect, Trelmar::DRect(0, -2, 6, 1));
    EXPECT_EQ(Marker()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), nullptr, &rect), S_OK);
    EXPECT_EQ(rect, Trelmar::DRect(0, -2, 6, 1));

    // One layer: that element's answer, an empty slot the empty rectangle.
    EXPECT_EQ(Marker()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), nullptr, 2, &rect), S_OK);
    EXPECT_EQ(rect, Trelmar::DRect(4, -2, 6, 0));
    EXPECT_EQ(Marker()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), nullptr, 1, &rect), S_OK);
    EXPECT_TRUE(rect.IsEmpty());
    // A failing element ends the query with its own code, whether it is asked for alone or as one
    // of all. Drawing differs here, as it ignores such codes.
    elements['A']->failures["QueryBounds"] = E_ABORT;
    EXPECT_EQ(Marker()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), nullptr, 0, &rect),
              E_ABORT);
    EXPECT_EQ(Marker()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), nullptr, -1, &rect),
              E_ABORT);

    // Three slots allow layers 0 to 2, so 3 is refused, and with a report.
    ExpectReport("RETURN_ERROR");
    EXPECT_EQ(Marker()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), nullptr, 3, &rect),
              ZKR_E_OUTOFRANGE);
}

// B's code is returned as it is, and C is missing from the log because the collection did not go
// on to it.
TEST_F(CollectionTest, TheOutlineStopsAtTheFirstFailure) {
    Add("ABC");
    ComPtr<IZKRMultiPath> outline;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, outline.Put()), S_OK);
    elements['B']->failures["QueryOutline"] = E_ABORT;
    EXPECT_EQ(Marker()->QueryOutline(outline.Get(), canvas.Get(), nullptr), E_ABORT);
    EXPECT_EQ(log, (std::vector<std::string>{"A.QueryOutline", "B.QueryOutline"}));
}

// For all elements the flag decides and not the code: A fails without a hit, so the search goes on
// to B and ends there, leaving C unasked.
TEST_F(CollectionTest, TheHitTestOfAllElementsEndsAtTheFirstHit) {
    Add("A-BC");
    elements['A']->failures["HitTest"] = E_FAIL;  // codes are not consulted
    elements['B']->hit = true;
    Trelmar::DPoint point{0, 0};
    SHORT hit = VARIANT_FALSE;
    EXPECT_EQ(Marker()->HitTest(&point, 1, canvas.Get(), nullptr, -1, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_EQ(log, (std::vector<std::string>{"A.HitTest", "B.HitTest"}));

    // With no hit left the whole search misses, and the flag that the previous call set to true
    // has to be cleared.
    elements['B']->hit = false;
    EXPECT_EQ(Marker()->HitTest(&point, 1, canvas.Get(), nullptr, -1, &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);
    // One layer answers with the element's own code; an empty slot misses.
    EXPECT_EQ(Marker()->HitTest(&point, 1, canvas.Get(), nullptr, 0, &hit), E_FAIL);
    EXPECT_EQ(Marker()->HitTest(&point, 1, canvas.Get(), nullptr, 1, &hit), S_FALSE);
    // "A-BC" fills four slots, so 4 is the first index past the end.
    ExpectReport("layer < Count()");
    EXPECT_EQ(Marker()->HitTest(&point, 1, canvas.Get(), nullptr, 4, &hit), ZKR_E_OUTOFRANGE);
    ExpectReport("pbHit");
    EXPECT_EQ(Marker()->HitTest(&point, 1, canvas.Get(), nullptr, -1, nullptr), E_POINTER);
}

// The recording elements ignore the shape they are tested against, so null will do for it. The
// first -1 in the calls is the layer, and the argument after it is the option.
TEST_F(CollectionTest, TheIntersectionTestStopsAtTheFirstAnswerThatDiffersFromTheOption) {
    Add("ABC");
    // Option -1: do all lie inside? The second does not.
    elements['B']->intersects = VARIANT_FALSE;
    SHORT flag = VARIANT_FALSE;
    // A's true agrees with the nonzero option, so the test goes on; B's false differs and becomes
    // the answer, and C is not asked.
    EXPECT_EQ(Marker()->IntersectTest(nullptr, 1, canvas.Get(), nullptr, -1, -1, &flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(log, (std::vector<std::string>{"A.IntersectTest", "B.IntersectTest"}));

    // Option 0: does any meet it? The first does.
    log.clear();
    flag = VARIANT_FALSE;
    // Against option 0, A's true already differs and ends the test, so B's false no longer
    // matters.
    EXPECT_EQ(Marker()->IntersectTest(nullptr, 1, canvas.Get(), nullptr, -1, 0, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(log, (std::vector<std::string>{"A.IntersectTest"}));
}

// The masks are joined bit by bit: 0x20 and 0x3 give 0x23. For clipping, one clipping element is
// enough.
TEST_F(CollectionTest, FlagsClippingAndOptionsGatherOverTheElements) {
    Add("A-B");
    elements['A']->mask = 0x20;
    elements['B']->mask = 0x3;
    LONG mask = 0;
    EXPECT_EQ(Marker()->QueryModifiedGSFlags(&mask), S_OK);
    EXPECT_EQ(mask, 0x23);

    SHORT clipping = VARIANT_TRUE;
    EXPECT_EQ(Marker()->HasClipping(&clipping), S_FALSE);
    EXPECT_EQ(clipping, VARIANT_FALSE);
    elements['B']->clipping = true;
    EXPECT_EQ(Marker()->HasClipping(&clipping), S_OK);
    EXPECT_EQ(clipping, VARIANT_TRUE);

    log.clear();
    // The key carries the argument because the element looks failures up by the whole logged text.
    // A's failure neither keeps the option from B nor changes the result.
    elements['A']->failures["ApplyMarkerOptions(2)"] = E_FAIL;
    EXPECT_EQ(Marker()->ApplyMarkerOptions(zoltZKRMarkerOptsPage), S_OK);
    EXPECT_EQ(log,
              (std::vector<std::string>{"A.ApplyMarkerOptions(2)", "B.ApplyMarkerOptions(2)"}));

    SHORT asFill = VARIANT_TRUE;
    EXPECT_EQ(Marker()->get_MarkerAsFill(&asFill), S_FALSE);
    EXPECT_EQ(asFill, VARIANT_FALSE);
    // Any nonzero value counts as set and reads back as VARIANT_TRUE, so the 5 is not returned.
    // Draw, by contrast, passes the stored number on unchanged.
    ASSERT_EQ(Marker()->put_MarkerAsFill(5), S_OK);
    EXPECT_EQ(Marker()->get_MarkerAsFill(&asFill), S_OK);
    EXPECT_EQ(asFill, VARIANT_TRUE);
}

// An empty slot is a valid answer, S_OK with a null element, and so differs from an index past the
// end, which is an error.
TEST_F(CollectionTest, TheTypedGetterHandsOutSlotsAndRefusesOthers) {
    Add("A-");
    auto* graphics = static_cast<IZKRMarkerGraphicsCollection*>(collection.Get());
    ComPtr<IZKRMarkerGraphics> element;
    EXPECT_EQ(graphics->get_MarkerGraphics(0, element.Put()), S_OK);
    EXPECT_EQ(element.Get(), static_cast<IZKRMarkerGraphics*>(elements['A'].Get()));
    EXPECT_EQ(graphics->get_MarkerGraphics(1, element.Put()), S_OK);
    EXPECT_EQ(element, nullptr);
    ExpectReport("index >= 0 && index < count");
    // The address 1 is a mark that is not followed: it shows that the getter clears the caller's
    // pointer even when it refuses the index.
    IZKRMarkerGraphics* out = reinterpret_cast<IZKRMarkerGraphics*>(1);
    EXPECT_EQ(graphics->get_MarkerGraphics(2, &out), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(out, nullptr);
    ExpectReport("ppiElement");
    EXPECT_EQ(graphics->get_MarkerGraphics(0, nullptr), E_POINTER);
}

// COM asks that IUnknown, queried from any interface of an object, give one and the same pointer.
// IMarshal and the persistence interface must keep to this too, or comparing objects for identity
// would fail.
TEST_F(CollectionTest, OneObjectAnswersEveryInterfaceOfTheContentAndTheCollection) {
    IUnknown* self = static_cast<IZKRMarker*>(collection.Get());
    const ComPtr<IUnknown> identity = QueryAs<IUnknown>(self);
    for (const ComPtr<IUnknown>& answer :
         {ComPtr<IUnknown>(QueryAs<IZKRMarkerGraphicsCollection>(self)),
          ComPtr<IUnknown>(QueryAs<IZKRCollection>(self)),
          ComPtr<IUnknown>(QueryAs<IMarshal>(self)), ComPtr<IUnknown>(QueryAs<IZKRVisitable>(self)),
          ComPtr<IUnknown>(QueryAs<IClone>(self)),
          ComPtr<IUnknown>(QueryAs<IPersistStream>(self))}) {
        // Fatal on purpose: the next line would otherwise query through a null pointer.
        ASSERT_TRUE(answer);
        EXPECT_EQ(QueryAs<IUnknown>(answer.Get()), identity);
    }
    // The collection holds items but is not one itself.
    EXPECT_FALSE(QueryAs<IZKRCollectionItemInternal>(self));
}

// The empty slot causes no visit at all, and the last "leave" belongs to the collection, after
// both elements have closed theirs. The stop flag starts as true to show that Accept clears it.
TEST_F(CollectionTest, TheVisitorSeesTheContentThenEachElement) {
    Add("A-B");
    const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    SHORT stop = VARIANT_TRUE;
    EXPECT_EQ(QueryAs<IZKRVisitable>(Marker())->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    EXPECT_THAT(visitor->seen, ElementsAre("marker", "marker graphics", "leave", "marker graphics",
                                           "leave", "leave"));
    visitor->seen.clear();
    // A visitor that does not descend skips the elements, but the collection's own visit is still
    // closed.
    visitor->descend = false;
    EXPECT_EQ(QueryAs<IZKRVisitable>(Marker())->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_THAT(visitor->seen, ElementsAre("marker", "leave"));
    ExpectReport("pbStop");
    EXPECT_EQ(QueryAs<IZKRVisitable>(Marker())->Accept(visitor.Get(), nullptr), E_POINTER);
}

// Real graphics are needed here because the test looks at the copied element's symbol, which a
// recording element does not have.
TEST_F(CollectionTest, DuplicateCopiesEveryElementDeeplyAndTheFrame) {
    const ComPtr<ZKR::ZKRSymbolMarkerGraphics> real = NewGraphics(
        static_cast<IZKRSimpleMarkerSymbol*>(marker.Get()), MakeMultiPoint({{1, 2}}).Get());
    ASSERT_EQ(collection->Add(static_cast<IZKRSymbolMarkerGraphics*>(real.Get())), S_OK);
    ASSERT_EQ(collection->Add(nullptr), S_OK);
    const Trelmar::DRect assigned{0, 0, 4, 4};
    ASSERT_EQ(Marker()->AssignFrame(&assigned), S_OK);
    ASSERT_EQ(Marker()->put_MarkerAsFill(1), S_OK);

    ComPtr<IZKRMarker> copy;
    ASSERT_EQ(Marker()->Duplicate(copy.Put()), S_OK);
    LONG count = 0;
    EXPECT_EQ(copy->get_Count(&count), S_OK);
    // The empty slot is copied as well, so the indices in the copy match those of the original.
    EXPECT_EQ(count, 2);
    Trelmar::DRect frame;
    EXPECT_EQ(copy->QueryFrame(&frame), S_OK);
    EXPECT_EQ(frame, assigned);
    // The fill setting was set to 1 on the original but is not carried into the copy, unlike the
    // frame.
    EXPECT_EQ(copy->get_MarkerAsFill(nullptr), S_FALSE);

    const ComPtr<IZKRMarkerGraphicsCollection> copies =
        QueryAs<IZKRMarkerGraphicsCollection>(copy.Get());
    ComPtr<IZKRMarkerGraphics> first;
    ASSERT_EQ(copies->get_MarkerGraphics(0, first.Put()), S_OK);
    ASSERT_TRUE(first);
    EXPECT_NE(first.Get(), static_cast<IZKRMarkerGraphics*>(real.Get()));
    // The copied element has to be marked as being in a collection, as one put there by Add would
    // be. The null argument asks through the code alone.
    EXPECT_EQ(QueryAs<IZKRCollectionItemInternal>(first.Get())->get_IsInCollection(nullptr), S_OK);
    ComPtr<IZKRSymbol> symbol;
    ASSERT_EQ(QueryAs<IZKRSymbolMarkerGraphics>(first.Get())->get_Symbol(symbol.Put()), S_OK);
    ASSERT_TRUE(symbol);
    // Identities are compared through IUnknown because pointers to different interfaces of one
    // object may differ. The copied symbol must be neither the collection nor the original marker.
    EXPECT_NE(QueryAs<IUnknown>(symbol.Get()), QueryAs<IUnknown>(Marker()));
    EXPECT_NE(QueryAs<IUnknown>(symbol.Get()),
              QueryAs<IUnknown>(static_cast<IZKRSimpleMarkerSymbol*>(marker.Get())));
    ComPtr<IZKRMarkerGraphics> second;
    ASSERT_EQ(copies->get_MarkerGraphics(1, second.Put()), S_OK);
    EXPECT_EQ(second, nullptr);

    // A failing element copy gives no copy.
    Add("A");
    elements['A']->failures["Duplicate"] = E_OUTOFMEMORY;
    IZKRMarker* failed = reinterpret_cast<IZKRMarker*>(1);
    EXPECT_EQ(Marker()->Duplicate(&failed), E_OUTOFMEMORY);
    EXPECT_EQ(failed, nullptr);
}

// The third argument in the second call is the outer object of COM aggregation, which this class
// does not support. That request asks for IUnknown, as COM requires when aggregating.
TEST_F(CollectionTest, TheFactoryMakesTheCollectionAndRefusesAnOuterObject) {
    ComPtr<IZKRMarker> made;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRMarkerGraphicsCollection, made.Put()), S_OK);
    CLSID clsid{};
    EXPECT_EQ(QueryAs<IPersistStream>(made.Get())->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRMarkerGraphicsCollection);
    ComPtr<IUnknown> aggregated;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRMarkerGraphicsCollection, aggregated.Put(), made.Get()),
              CLASS_E_NOAGGREGATION);
}

}  // namespace
}  // namespace ZKRTest
