// The graphic collection as an object and as a graphic: its class record and
// interfaces, membership, the element getter, the inert face, and the walks
// that hand drawing, queries, tests and snapping on to the elements.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GraphicCollectionFixture.h"
#include "core/nesting/NestingGuard.h"
#include "module/ModuleEntry.h"
#include "ostrivel/IZKRMultilayerMarkerSymbol.h"
#include "support/SnapSystemDouble.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Tests the collection both as a list and as a graphic. As a graphic it keeps nothing of its own:
// setters are accepted and dropped, getters answer fixed defaults. Drawing, bounds, hit tests,
// intersection and snapping walk the elements in list order past empty slots, and differ in what
// ends the walk and how answers combine. Scripted doubles write their calls to the shared log,
// which shows who was asked and where a walk stopped. The last tests draw real graphics on the
// reference canvas, also nested past the allowed depth.
TEST_F(GraphicCollectionTest, ClassRecordThirteenMakesCollectionsAndRefusesAnOuterObject) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRGraphicCollection, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRGraphicCollection> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRGraphicCollection>(), made.PutVoid()),
              S_OK);
    LONG count = -1;
    EXPECT_EQ(made->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    ComPtr<IUnknown> inner;
    // A non-null outer object is a request for aggregation. The collection made above only serves
    // as that outer object, and the output has to stay null.
    EXPECT_EQ(factory->CreateInstance(made.Get(), iid_of<IUnknown>(), inner.PutVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(inner);
}

TEST_F(GraphicCollectionTest, AnswersGraphicAndCollectionInterfacesButIsNoCollectionItem) {
    IUnknown* self = static_cast<IZKRGraphic*>(collection.Get());
    const ComPtr<IZKRGraphicCollection> list = QueryAs<IZKRGraphicCollection>(self);
    ASSERT_TRUE(list);
    // Asked for directly, the collection interface must be the same pointer as the base of the
    // graphic collection interface.
    EXPECT_EQ(QueryAs<IZKRCollection>(self).Get(), static_cast<IZKRCollection*>(list.Get()));
    EXPECT_TRUE(QueryAs<IZKRGraphic>(self));
    EXPECT_TRUE(QueryAs<IMarshal>(self));
    EXPECT_TRUE(QueryAs<IPersist>(self));
    EXPECT_TRUE(QueryAs<IClone>(self));
    // Two interface pointers belong to the same object only if both give the same IUnknown, which
    // is the COM identity rule.
    EXPECT_EQ(QueryAs<IUnknown>(list.Get()).Get(), QueryAs<IUnknown>(self).Get());
    // Members need this interface, so its absence is what keeps a collection out of another one,
    // as the next test shows at Add.
    EXPECT_FALSE(QueryAs<IZKRCollectionItemInternal>(self));
    EXPECT_FALSE(QueryAs<Ostrivel::ICPPZKRGraphic>(self));

    const ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(self);
    ASSERT_TRUE(persist);
    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRGraphicCollection);
    ExpectReport("pClassID");
    EXPECT_EQ(persist->GetClassID(nullptr), E_POINTER);
    EXPECT_EQ(std::u16string_view(collection->GetClassName()), u"ZKRGraphicCollection");
}

TEST_F(GraphicCollectionTest, MembersAreMarkedWhileHeldAndCollectionsAreRefused) {
    ComPtr<ZKR::ZKRGraphic> member = NewGraphic();
    ASSERT_EQ(List()->Add(static_cast<IZKRGraphic*>(member.Get())), S_OK);
    EXPECT_TRUE(IsInCollection(static_cast<IZKRGraphic*>(member.Get())));

    // Collections do not nest.
    ComPtr<ZKR::ZKRGraphicCollection> other = NewCollection();
    // Add fails because the item interface is missing. IsElementAccepted gives the same verdict
    // without a failure code: S_FALSE and a false flag.
    EXPECT_EQ(List()->Add(static_cast<IZKRGraphic*>(other.Get())), ZKR_E_MISSINGINTERFACE);
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_EQ(List()->IsElementAccepted(static_cast<IZKRGraphic*>(other.Get()), &accepted),
              S_FALSE);
    EXPECT_EQ(accepted, VARIANT_FALSE);

    // A member of this collection cannot join another.
    ExpectReport("inCollection == VARIANT_FALSE");
    // The mark sits on the element itself, so a collection that does not hold it can still tell
    // that it is taken.
    EXPECT_EQ(other->Add(static_cast<IZKRGraphic*>(member.Get())), ZKR_E_ALREADYINCOLLECTION);
    LONG count = -1;
    other->get_Count(&count);
    EXPECT_EQ(count, 0);

    // The collection's end lets its members go.
    collection = nullptr;
    EXPECT_FALSE(IsInCollection(static_cast<IZKRGraphic*>(member.Get())));
    // Once unmarked, the member may join the very collection that refused it above.
    EXPECT_EQ(other->Add(static_cast<IZKRGraphic*>(member.Get())), S_OK);
}

TEST_F(GraphicCollectionTest, GetGraphicHandsOutSlotsAndRefusesIndicesOutsideTheList) {
    ComPtr<ScriptedGraphic> a = Add("A");
    AddEmptySlot();

    ComPtr<IZKRGraphic> got;
    EXPECT_EQ(List()->get_Graphic(0, got.Put()), S_OK);
    EXPECT_EQ(got.Get(), static_cast<IZKRGraphic*>(a.Get()));
    // An empty slot is a valid index: it answers success with null, where an index outside the
    // list fails.
    EXPECT_EQ(List()->get_Graphic(1, got.Put()), S_OK);
    EXPECT_FALSE(got);

    // With two slots in the list, -1 and 2 are the nearest indices outside it on either side.
    for (LONG index : {LONG(-1), LONG(2)}) {
        SCOPED_TRACE(index);
        ExpectReport("0");
        IZKRGraphic* out = static_cast<IZKRGraphic*>(a.Get());  // must be overwritten
        EXPECT_EQ(List()->get_Graphic(index, &out), ZKR_E_OUTOFRANGE);
        EXPECT_EQ(out, nullptr);
    }
    ExpectReport("ppiElement");
    EXPECT_EQ(List()->get_Graphic(0, nullptr), E_POINTER);
}

// --- the inert face ---

TEST_F(GraphicCollectionTest, SettersStoreNothingAndGettersAnswerTheDefaultsOfANewGraphic) {
    // An element is present so that the log can show that no setter is passed on to it.
    Add("A");
    EXPECT_EQ(C()->put_ReferenceScale(500), S_OK);
    EXPECT_EQ(C()->put_Transparency(0.5), S_OK);
    EXPECT_EQ(C()->putref_Material(TestMaterial::Create("M", log).Get()), S_OK);
    EXPECT_EQ(C()->putref_HaloColor(Rgb(1, 2, 3).Get()), S_OK);
    EXPECT_EQ(C()->put_HaloSize(3), S_OK);
    EXPECT_EQ(C()->putref_ShadowColor(Rgb(1, 2, 3).Get()), S_OK);
    EXPECT_EQ(C()->put_ShadowOffsetX(2), S_OK);
    EXPECT_EQ(C()->put_ShadowOffsetY(-1), S_OK);
    EXPECT_EQ(C()->put_AlignToMapRotation(0), S_OK);
    EXPECT_EQ(C()->put_GeometryConversionFillMode(zoltZKRFillModeWinding), S_OK);
    EXPECT_EQ(C()->put_BlendingMode(zoltZKRGroupBlendingMode(3)), S_OK);
    EXPECT_EQ(C()->put_TextPainterOption(-1), S_OK);
    // The primitive calls succeed as well although none is stored, so the index 0 in the calls
    // after this one refers to nothing.
    EXPECT_EQ(C()->InsertPrimitive(-1, RectPath({0, 0, 4, 4}).Get(), zoltGeometryPolygon, Sym(), 0),
              S_OK);
    EXPECT_EQ(C()->SetPrimitive(0, RectPath({0, 0, 4, 4}).Get(), zoltGeometryPolygon, Sym(), 0),
              S_OK);
    EXPECT_EQ(C()->InsertTextPrimitive(-1, HostBox({0, 0, 6, 2}).Get(), zoltGeometryNull, Painter(),
                                       nullptr, zoltGeometryNull, 0),
              S_OK);
    EXPECT_EQ(C()->SetTextPrimitive(0, HostBox({0, 0, 6, 2}).Get(), zoltGeometryNull, Painter(),
                                    nullptr, zoltGeometryNull, 0),
              S_OK);
    EXPECT_EQ(C()->AddPointPrimitiveGeometry(0, 1, 2), S_OK);
    EXPECT_EQ(C()->AddPointZPrimitiveGeometry(0, 1, 2, 3), S_OK);
    // Nothing reached the element.
    EXPECT_THAT(log->Lines(), IsEmpty());

    // Five getters share one signature and are run through member pointers. The starting value -7
    // shows that the 0 was written.
    for (auto get : {&IZKRGraphic::get_ReferenceScale, &IZKRGraphic::get_Transparency,
                     &IZKRGraphic::get_HaloSize, &IZKRGraphic::get_ShadowOffsetX,
                     &IZKRGraphic::get_ShadowOffsetY}) {
        double value = -7;
        EXPECT_EQ((C()->*get)(&value), S_OK);
        EXPECT_EQ(value, 0.0);
    }
    ComPtr<IZKRMaterial> material = TestMaterial::Create("N", log);
    IZKRMaterial* out = material.Get();  // must be overwritten
    EXPECT_EQ(C()->get_Material(&out), S_OK);
    EXPECT_EQ(out, nullptr);
    // These getters clear what they are given and also accept a null output, as the material
    // getter does. The getters in the next test answer E_POINTER to null instead.
    for (auto get : {&IZKRGraphic::get_HaloColor, &IZKRGraphic::get_ShadowColor}) {
        ComPtr<IZKRColor> color = Rgb(9, 9, 9);
        EXPECT_EQ((C()->*get)(color.Put()), S_OK);
        EXPECT_FALSE(color);
        EXPECT_EQ((C()->*get)(nullptr), S_OK);
    }
    EXPECT_EQ(C()->get_Material(nullptr), S_OK);

    LONG count = -1;
    EXPECT_EQ(C()->GetPrimitiveCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    // False was put above and is the starting value here, so true can only be the fixed default.
    SHORT align = 0;
    EXPECT_EQ(C()->get_AlignToMapRotation(&align), S_OK);
    EXPECT_EQ(align, VARIANT_TRUE);
    zoltZKRFillMode fill = zoltZKRFillModeWinding;
    EXPECT_EQ(C()->get_GeometryConversionFillMode(&fill), S_OK);
    EXPECT_EQ(int(fill), 0);
    // Both the value put above and the starting value are 3, so the 1 is the getter's own answer.
    zoltZKRGroupBlendingMode blending = zoltZKRGroupBlendingMode(3);
    EXPECT_EQ(C()->get_BlendingMode(&blending), S_OK);
    EXPECT_EQ(int(blending), 1);
    SHORT option = -1;
    EXPECT_EQ(C()->get_TextPainterOption(&option), S_OK);
    EXPECT_EQ(option, 0);
}

TEST_F(GraphicCollectionTest, GettersRefuseANullPointer) {
    struct Case {
        const char* report;  // null: refused without a report
        std::function<HRESULT(IZKRGraphic*)> call;
    };
    // Eleven calls refuse null, the last three of them without a report. Material and the two
    // colours are missing here because they accept null.
    const Case cases[] = {
        {"scale", [](IZKRGraphic* g) { return g->get_ReferenceScale(nullptr); }},
        {"value", [](IZKRGraphic* g) { return g->get_Transparency(nullptr); }},
        {"value", [](IZKRGraphic* g) { return g->get_HaloSize(nullptr); }},
        {"value", [](IZKRGraphic* g) { return g->get_ShadowOffsetX(nullptr); }},
        {"value", [](IZKRGraphic* g) { return g->get_ShadowOffsetY(nullptr); }},
        {"count", [](IZKRGraphic* g) { return g->GetPrimitiveCount(nullptr); }},
        {"value", [](IZKRGraphic* g) { return g->get_AlignToMapRotation(nullptr); }},
        {"copy", [](IZKRGraphic* g) { return g->Duplicate(nullptr); }},
        {nullptr, [](IZKRGraphic* g) { return g->get_GeometryConversionFillMode(nullptr); }},
        {nullptr, [](IZKRGraphic* g) { return g->get_BlendingMode(nullptr); }},
        {nullptr, [](IZKRGraphic* g) { return g->get_TextPainterOption(nullptr); }},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // The report is declared per row, directly before the call that must make it.
        if (cases[i].report != nullptr)
            ExpectReport(cases[i].report);
        EXPECT_EQ(cases[i].call(C()), E_POINTER);
    }
}

TEST_F(GraphicCollectionTest, GetPrimitiveClearsEveryGivenOutputForAnyIndex) {
    // The collection has a slot 0, yet index 0 is answered just like -5 and 3. The index means a
    // primitive, and the collection has none.
    Add("A");
    for (LONG index : {LONG(-5), LONG(0), LONG(3)}) {
        SCOPED_TRACE(index);
        // All seven outputs start filled, so that the clearing can be seen in each of them.
        ComPtr<IZKRGeometry> geometry = RectPath({0, 0, 1, 1});
        ComPtr<IZKRGeometry> textGeometry = RectPath({0, 0, 1, 1});
        ComPtr<IZKRSymbol> held = Sym();
        ComPtr<IZKRTextPainter> heldPainter = Painter();
        zoltGeometryType type = zoltGeometryPolygon;
        zoltGeometryType textType = zoltGeometryPolygon;
        LONG layer = 9;
        EXPECT_EQ(C()->GetPrimitive(index, geometry.Put(), &type, held.Put(), heldPainter.Put(),
                                    textGeometry.Put(), &textType, &layer),
                  S_OK);
        EXPECT_FALSE(geometry);
        EXPECT_FALSE(textGeometry);
        EXPECT_FALSE(held);
        EXPECT_FALSE(heldPainter);
        EXPECT_EQ(type, zoltGeometryNull);
        EXPECT_EQ(textType, zoltGeometryNull);
        EXPECT_EQ(layer, -1);
    }
    // Each output is optional, down to a call that gives none.
    EXPECT_EQ(C()->GetPrimitive(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              S_OK);
}

// --- the walks ---

TEST_F(GraphicCollectionTest, EmptyCollectionAnswersWithoutCanvasCalls) {
    // The second round adds a slot without an element, which has to give the same answers as no
    // slot at all.
    for (bool withEmptySlot : {false, true}) {
        SCOPED_TRACE(withEmptySlot);
        if (withEmptySlot)
            AddEmptySlot();
        canvas->ClearCalls();
        EXPECT_EQ(C()->Draw(Canvas()), S_OK);
        EXPECT_EQ(C()->DrawEx(Canvas(), 100), S_OK);
        EXPECT_THAT(canvas->Calls(), IsEmpty());

        // Starts as a real rectangle, so an empty one afterwards means that the call resets it
        // before it walks.
        Trelmar::DRect rect(1, 1, 2, 2);
        EXPECT_EQ(C()->QueryBounds(Canvas(), zoltZKRBoundsType(0), &rect), S_OK);
        EXPECT_TRUE(rect.IsEmpty());
        rect = Trelmar::DRect(1, 1, 2, 2);
        EXPECT_EQ(C()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), nullptr, &rect), S_OK);
        EXPECT_TRUE(rect.IsEmpty());

        Trelmar::DPoint point{0, 0};
        SHORT flag = VARIANT_TRUE;
        EXPECT_EQ(C()->HitTest(&point, 1.0, Canvas(), &flag), S_FALSE);
        EXPECT_EQ(flag, VARIANT_FALSE);
        EXPECT_EQ(C()->VisualSnap(nullptr), S_FALSE);

        // The option is the answer when no element speaks.
        flag = 0;
        EXPECT_EQ(C()->IsIntersecting(nullptr, Canvas(), -1, &flag), S_OK);
        EXPECT_EQ(flag, -1);
        // With nobody to ask, "do all?" holds and "does any?" does not: option -1 answers yes and
        // option 0 answers no. The flag starts at the opposite both times.
        flag = -1;
        EXPECT_EQ(C()->IsIntersecting(nullptr, Canvas(), 0, &flag), S_FALSE);
        EXPECT_EQ(flag, 0);

        double text = 4;
        EXPECT_EQ(C()->QueryTextBounds(Canvas(), &text), S_OK);
        EXPECT_EQ(text, 0.0);
    }
}

// Operations that go to every element in order, skipping empty slots, and
// return the first failure.
TEST_F(GraphicCollectionTest, ForwardingWalksSkipEmptySlotsAndStopAtTheFirstFailure) {
    const Trelmar::Transformation2D shift = Trelmar::Transformation2D::Translation(1, 2);
    // Operation and log line are kept apart because some calls log an argument, as in DrawEx(7),
    // while a failure is scripted under the plain name.
    struct Case {
        std::string operation;  // the double's operation, as it logs it
        std::string line;       // one element's log line (without the label)
        std::function<HRESULT(IZKRGraphic*, IZKRCanvas*)> call;
    };
    const Case cases[] = {
        {"Draw", "Draw", [](IZKRGraphic* g, IZKRCanvas* c) { return g->Draw(c); }},
        {"DrawEx", "DrawEx(7)", [](IZKRGraphic* g, IZKRCanvas* c) { return g->DrawEx(c, 7); }},
        {"ReleaseGeometries", "ReleaseGeometries",
         [](IZKRGraphic* g, IZKRCanvas*) { return g->ReleaseGeometries(); }},
        {"TransformGeometries", "TransformGeometries",
         [&](IZKRGraphic* g, IZKRCanvas*) { return g->TransformGeometries(&shift); }},
        {"QueryBounds", "QueryBounds(2)",
         [](IZKRGraphic* g, IZKRCanvas* c) {
             Trelmar::DRect r;
             return g->QueryBounds(c, zoltZKRBoundsType(2), &r);
         }},
        {"QueryBoundsEstimateEx", "QueryBoundsEstimateEx(1)",
         [](IZKRGraphic* g, IZKRCanvas*) {
             Trelmar::DRect r;
             return g->QueryBoundsEstimateEx(zoltZKRBoundEstimate(1), nullptr, &r);
         }},
        {"QueryTextBounds", "QueryTextBounds",
         [](IZKRGraphic* g, IZKRCanvas* c) {
             double v = 0;
             return g->QueryTextBounds(c, &v);
         }},
        {"VisualSnap", "VisualSnap",
         [](IZKRGraphic* g, IZKRCanvas*) { return g->VisualSnap(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // A new collection with new doubles for each operation keeps B's scripted failure out of
        // the next round. The log is shared, so it has to be cleared too.
        collection = NewCollection();
        log->Clear();
        ComPtr<ScriptedGraphic> a = Add("A");
        AddEmptySlot();
        ComPtr<ScriptedGraphic> b = Add("B");
        ComPtr<ScriptedGraphic> d = Add("D");
        // Runs without a scripted failure first, so the full order of calls is known before the
        // walk is cut short.
        const HRESULT all = c.call(C(), Canvas());
        // SUCCEEDED and not S_OK, because VisualSnap answers S_FALSE when no element has snapped.
        EXPECT_TRUE(SUCCEEDED(all)) << std::hex << all;
        EXPECT_THAT(log->Lines(), ElementsAre("A." + c.line, "B." + c.line, "D." + c.line));

        log->Clear();
        // B stands in the middle, so both sides show: A was called before the failure, and D is
        // not called after it.
        b->Fail(c.operation, E_FAIL);
        EXPECT_EQ(c.call(C(), Canvas()), E_FAIL);
        EXPECT_THAT(log->Lines(), ElementsAre("A." + c.line, "B." + c.line + " -> failed"));
    }
    // Checked after all rounds, so the walks that broke off at B have to leave the canvas brackets
    // balanced as well.
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(GraphicCollectionTest, RemoveAllPrimitivesReachesEveryElementWhateverItAnswers) {
    ComPtr<ScriptedGraphic> a = Add("A");
    AddEmptySlot();
    ComPtr<ScriptedGraphic> b = Add("B");
    // The failure is on the first element. B being reached shows that the walk goes on, and S_OK
    // that A's result is dropped.
    a->Fail("RemoveAllPrimitives", E_FAIL);
    EXPECT_EQ(C()->RemoveAllPrimitives(), S_OK);
    EXPECT_THAT(log->Lines(),
                ElementsAre("A.RemoveAllPrimitives -> failed", "B.RemoveAllPrimitives"));
    // The elements stay in the list.
    LONG count = 0;
    List()->get_Count(&count);
    EXPECT_EQ(count, 3);
}

TEST_F(GraphicCollectionTest, BoundsAreTheUnionOfTheElementAnswersWithoutGrowth) {
    ComPtr<ScriptedGraphic> a = Add("A");
    // This double keeps the bounds it was created with, and they must leave the union as it is.
    ComPtr<ScriptedGraphic> empty = Add("E");
    ComPtr<ScriptedGraphic> b = Add("B");
    // What each graphic answers already holds its own halo and shadow.
    a->bounds = Trelmar::DRect(-1, -1, 3, 3);
    b->bounds = Trelmar::DRect(5, 1, 8, 4);

    Trelmar::DRect rect;
    EXPECT_EQ(C()->QueryBounds(Canvas(), zoltZKRBoundsType(0), &rect), S_OK);
    // The union takes the smaller of the low edges and the larger of the high ones: min(-1, 5),
    // min(-1, 1), max(3, 8), max(3, 4).
    EXPECT_EQ(rect, Trelmar::DRect(-1, -1, 8, 4));
    rect = Trelmar::DRect();
    EXPECT_EQ(C()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), nullptr, &rect), S_OK);
    EXPECT_EQ(rect, Trelmar::DRect(-1, -1, 8, 4));

    // A failure ends the walk with what was united so far.
    b->Fail("QueryBounds", ZKR_E_CANCELED);
    // The rectangle still holds the full union from the call before. It is reset at the start,
    // then A is added, then B fails, which leaves A's bounds alone.
    EXPECT_EQ(C()->QueryBounds(Canvas(), zoltZKRBoundsType(0), &rect), ZKR_E_CANCELED);
    EXPECT_EQ(rect, Trelmar::DRect(-1, -1, 3, 3));

    ExpectReport("pRect");
    EXPECT_EQ(C()->QueryBounds(Canvas(), zoltZKRBoundsType(0), nullptr), E_POINTER);
    ExpectReport("pRect");
    EXPECT_EQ(C()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), nullptr, nullptr), E_POINTER);
}

TEST_F(GraphicCollectionTest, TextBoundsAreTheSumOfTheElementValues) {
    Add("A")->textValue = 1.0;
    AddEmptySlot();
    Add("B")->textValue = 0.5;
    double value = -3;
    // The sum is 1.0 + 0.5. The starting -3 does not enter it, so the value is set to zero before
    // the walk.
    EXPECT_EQ(C()->QueryTextBounds(Canvas(), &value), S_OK);
    EXPECT_EQ(value, 1.5);
    // A null output gives E_INVALIDARG here, while the calls with a rectangle report it and answer
    // E_POINTER.
    EXPECT_EQ(C()->QueryTextBounds(Canvas(), nullptr), E_INVALIDARG);

    double zMin = 1, zMax = 2;
    // The z range is left as it is, null is accepted and no element is asked. The log below has
    // only the two lines of the text walk, so the refused call asked nobody either.
    EXPECT_EQ(C()->ExpandZRange(&zMin, &zMax), S_OK);
    EXPECT_EQ(zMin, 1);
    EXPECT_EQ(zMax, 2);
    EXPECT_EQ(C()->ExpandZRange(nullptr, nullptr), S_OK);
    EXPECT_THAT(log->Lines(), ElementsAre("A.QueryTextBounds", "B.QueryTextBounds"));
}

TEST_F(GraphicCollectionTest, HitTestEndsAtTheFirstHitAndIgnoresElementResults) {
    ComPtr<ScriptedGraphic> a = Add("A");
    AddEmptySlot();
    ComPtr<ScriptedGraphic> b = Add("B");
    ComPtr<ScriptedGraphic> d = Add("D");
    Trelmar::DPoint point{1, 1};
    SHORT flag = VARIANT_TRUE;

    // None of the doubles is set to hit, so the walk has to ask all three before it can answer no.
    EXPECT_EQ(C()->HitTest(&point, 0.5, Canvas(), &flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_THAT(log->Lines(), ElementsAre("A.HitTest", "B.HitTest", "D.HitTest"));

    log->Clear();
    a->Fail("HitTest", E_FAIL);  // ignored: the walk goes on
    b->hit = true;
    // A's failure code is lost and B's hit decides, so D is not asked any more.
    EXPECT_EQ(C()->HitTest(&point, 0.5, Canvas(), &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_THAT(log->Lines(), ElementsAre("A.HitTest -> failed", "B.HitTest"));

    ExpectReport("piCanvas");
    EXPECT_EQ(C()->HitTest(&point, 0.5, nullptr, &flag), E_POINTER);
    ExpectReport("pbYesNo");
    EXPECT_EQ(C()->HitTest(&point, 0.5, Canvas(), nullptr), E_POINTER);
}

TEST_F(GraphicCollectionTest, CancellationEndsHitAndIntersectionTestsWithItsCode) {
    ComPtr<ScriptedGraphic> a = Add("A");
    ComPtr<ScriptedGraphic> b = Add("B");
    ComPtr<ScriptedGraphic> d = Add("D");
    // Cancellation is the exception to ignoring element results: this code ends the walk at once
    // and is returned to the caller.
    b->Fail("HitTest", ZKR_E_CANCELED);
    b->Fail("IsIntersecting", ZKR_E_CANCELED);
    // D would be a hit, so the cancelled walk cannot end in a failure code if it goes on to D.
    d->hit = true;
    Trelmar::DPoint point{1, 1};
    SHORT flag = VARIANT_TRUE;
    EXPECT_EQ(C()->HitTest(&point, 0.5, Canvas(), &flag), ZKR_E_CANCELED);
    EXPECT_THAT(log->Lines(), ElementsAre("A.HitTest", "B.HitTest -> failed"));

    // The two options look for opposite answers, and a cancellation has to end the walk under
    // either.
    for (SHORT option : {SHORT(0), SHORT(-1)}) {
        SCOPED_TRACE(option);
        log->Clear();
        const std::string args = "(" + std::to_string(option) + ")";
        EXPECT_EQ(C()->IsIntersecting(nullptr, Canvas(), option, &flag), ZKR_E_CANCELED);
        EXPECT_THAT(log->Lines(), ElementsAre("A.IsIntersecting" + args,
                                              "B.IsIntersecting" + args + " -> failed"));
    }
}

TEST_F(GraphicCollectionTest, IsIntersectingStopsOnceTheAnswerIsDecided) {
    // One row: the option, what each element writes to the flag, and then the expected result, the
    // flag and the number of elements asked.
    struct Case {
        SHORT option;
        std::vector<std::optional<SHORT>> answers;  // per element; unset: flag left alone
        HRESULT expected;
        SHORT flag;
        size_t asked;
    };
    // In the first row the answers are 0, -1, -1 under option 0. The second element gives the
    // first yes, so the walk ends there with two asked and the flag at -1.
    const Case cases[] = {
        // Option 0: does any element meet the test? The first yes decides.
        {0, {SHORT(0), SHORT(-1), SHORT(-1)}, S_OK, -1, 2},
        {0, {SHORT(0), SHORT(0), SHORT(0)}, S_FALSE, 0, 3},
        // A non-zero option: do all lie in it? The first no decides.
        {-1, {SHORT(-1), SHORT(0), SHORT(-1)}, S_FALSE, 0, 2},
        {-1, {SHORT(-1), SHORT(-1), SHORT(-1)}, S_OK, -1, 3},
        // An element that writes nothing leaves the option's own value.
        {-1, {std::nullopt, std::nullopt}, S_OK, -1, 2},
        {0, {std::nullopt, std::nullopt}, S_FALSE, 0, 2},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        collection = NewCollection();
        log->Clear();
        for (size_t k = 0; k < c.answers.size(); ++k) {
            Add(std::string(1, char('A' + k)))->intersects = c.answers[k];
            // Each row gets an empty slot behind its first element. It leaves no log line, so the
            // number asked counts real elements only.
            if (k == 0)
                AddEmptySlot();
        }
        // Starts at the opposite of the option. In the rows where no element writes, the
        // collection itself must have set the flag.
        SHORT flag = c.option != 0 ? 0 : -1;
        EXPECT_EQ(C()->IsIntersecting(nullptr, Canvas(), c.option, &flag), c.expected);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(log->Lines().size(), c.asked);
    }
    // Element results are ignored.
    collection = NewCollection();
    log->Clear();
    // A plain failure does not end this walk as a cancellation does, so B still gets to answer
    // yes.
    Add("A")->Fail("IsIntersecting", E_FAIL);
    Add("B")->intersects = SHORT(-1);
    SHORT flag = 0;
    EXPECT_EQ(C()->IsIntersecting(nullptr, Canvas(), 0, &flag), S_OK);
    EXPECT_EQ(flag, -1);

    ExpectReport("piCanvas");
    EXPECT_EQ(C()->IsIntersecting(nullptr, nullptr, 0, &flag), E_POINTER);
    ExpectReport("pbYesNo");
    EXPECT_EQ(C()->IsIntersecting(nullptr, Canvas(), 0, nullptr), E_POINTER);
}

TEST_F(GraphicCollectionTest, VisualSnapAnswersOkOnlyWhenAnElementDoes) {
    ComPtr<zolt::test::SnapSystemDouble> snap = zolt::test::SnapSystemDouble::Create();
    ComPtr<ScriptedGraphic> a = Add("A");
    AddEmptySlot();
    ComPtr<ScriptedGraphic> b = Add("B");
    EXPECT_EQ(C()->VisualSnap(snap.Get()), S_FALSE);
    // Each double remembers the snap system it was given, which shows that the caller's pointer is
    // handed on to both.
    EXPECT_EQ(a->lastSnapSystem, snap.Get());
    EXPECT_EQ(b->lastSnapSystem, snap.Get());

    a->snapResult = S_OK;
    // One element that snaps is enough, although B is not set to do so.
    EXPECT_EQ(C()->VisualSnap(snap.Get()), S_OK);

    log->Clear();
    a->Fail("VisualSnap", ZKR_E_CANCELED);
    // A would still answer S_OK by its snap result, but the scripted failure takes its place, ends
    // the walk before B and comes back unchanged.
    EXPECT_EQ(C()->VisualSnap(snap.Get()), ZKR_E_CANCELED);
    EXPECT_THAT(log->Lines(), ElementsAre("A.VisualSnap -> failed"));
}

// Graphics nested through their content past the bound: each level is a
// collection whose one member draws the next collection.
TEST_F(GraphicCollectionTest, DrawingNestedPastTheBoundEndsWithFailureAndClosedBrackets) {
    ComPtr<ZKR::ZKRGraphicCollection> innermost = NewCollection();
    ComPtr<ZKR::ZKRGraphicCollection> level = innermost;
    // Built from the inside out: each round wraps the current level in a double and puts that
    // double into a new collection. Starting four levels beyond the bound makes sure that the
    // drawing reaches it.
    for (int i = 0; i < ZKR::kMaxNestingDepth + 4; ++i) {
        // Made without a log, since only the result and the canvas are looked at here.
        ComPtr<ScriptedGraphic> member = ScriptedGraphic::Create("L" + std::to_string(i), nullptr);
        member->inner = static_cast<IZKRGraphic*>(level.Get());
        level = NewCollection();
        ASSERT_EQ(level->Add(static_cast<IZKRGraphic*>(member.Get())), S_OK);
    }
    ExpectReport("nesting depth");
    EXPECT_EQ(static_cast<IZKRGraphic*>(level.Get())->Draw(Canvas()), E_FAIL);
    // Each level that was entered must be left again while the failure travels outwards. A depth
    // left over would shorten the limit for later drawing.
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    // The canvas was in fact used before the bound was met, so the check for closed brackets had
    // something to look at.
    EXPECT_FALSE(canvas->Calls().empty());
}

// --- real graphics on the reference canvas ---

class GraphicCollectionDrawTest : public GraphicCollectionTest {
protected:
    void SetUp() override {
        GraphicCollectionTest::SetUp();
        // Large enough to hold the point and the squares used below, of which the farthest reaches
        // x = 24.
        canvas->SetVisibleBounds({-100, -100, 100, 100});
        // Symbol calls now go to the canvas's record too, so symbol and canvas calls form one
        // sequence whose order can be checked.
        log->LogTo(canvas.Get());
    }
    void TearDown() override {
        // Placed in the teardown so that it holds for each test of this fixture, also one whose
        // drawing ends in failure.
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        // The log was given a raw pointer, so it has to let go of the canvas before the base
        // teardown drops it.
        log->LogTo(nullptr);
        GraphicCollectionTest::TearDown();
    }
    // A graphic of one square at x0 drawn with `s`, appended to the collection.
    void AddSquareGraphic(IZKRSymbol* s, double x0) {
        ComPtr<ZKR::ZKRGraphic> member = NewGraphic();
        ASSERT_EQ(member->InsertPrimitive(-1, RectPath({x0, 0, x0 + 4, 4}).Get(),
                                          zoltGeometryPolygon, s, 0),
                  S_OK);
        ASSERT_EQ(List()->Add(static_cast<IZKRGraphic*>(member.Get())), S_OK);
    }
};

// A multilayer marker whose only layer is a multilayer marker, `depth`
// levels down.
ComPtr<IZKRSymbol> NestedMarkers(int depth) {
    // Null in the first round, so the innermost marker gets no layer. Each later round wraps the
    // marker made before it: a depth of 3 gives three markers, and the outermost is returned.
    ComPtr<IZKRSymbol> inner;
    for (int level = 0; level < depth; ++level) {
        ComPtr<IZKRMultilayerMarkerSymbol> outer;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRMultilayerMarkerSymbol, outer.Put()), S_OK);
        if (inner) {
            ComPtr<IZKRMarkerSymbolCollection> layers;
            EXPECT_EQ(outer->get_Collection(layers.Put()), S_OK);
            EXPECT_EQ(layers->Add(inner.Get()), S_OK);
        }
        inner = QueryAs<IZKRSymbol>(outer.Get());
    }
    return inner;
}

TEST_F(GraphicCollectionDrawTest, MembersDrawInListOrderWithTheirBracketsClosed) {
    const ComPtr<RecordingSymbol> a = RecordingSymbol::Create("A", log);
    const ComPtr<RecordingSymbol> b = RecordingSymbol::Create("B", log);
    AddSquareGraphic(a.Get(), 0);
    AddEmptySlot();
    AddSquareGraphic(b.Get(), 10);
    EXPECT_EQ(C()->Draw(Canvas()), S_OK);
    // Only the lines of the two symbols are picked from the record. The path tells the squares
    // apart: with x0 = 10 it runs from 10 to 14.
    EXPECT_THAT(canvas->CallsOf({"A.DrawZKRGeometry", "B.DrawZKRGeometry"}),
                ElementsAre(StartsWith("A.DrawZKRGeometry(path {0 0 4 4}"),
                            StartsWith("B.DrawZKRGeometry(path {10 0 14 4}")));
    // Everything of the first graphic comes before the second.
    const std::vector<std::string> calls = canvas->Calls();
    // Finds the first line of B, behind which no line of A may follow. The check above makes sure
    // that B has a line; without one the range would be empty and the test below would pass for
    // nothing.
    const auto firstB = std::find_if(calls.begin(), calls.end(), [](const std::string& line) {
        return line.rfind("B.", 0) == 0;
    });
    EXPECT_TRUE(std::none_of(firstB, calls.end(),
                             [](const std::string& line) { return line.rfind("A.", 0) == 0; }));
}

TEST_F(GraphicCollectionDrawTest, MemberNestedPastTheBoundEndsTheWalkWithFailure) {
    const ComPtr<RecordingSymbol> a = RecordingSymbol::Create("A", log);
    const ComPtr<RecordingSymbol> c = RecordingSymbol::Create("C", log);
    AddSquareGraphic(a.Get(), 0);
    {
        // The inner scope gives up the test's own pointer, so the graphic is kept for the drawing
        // by its place in the collection.
        ComPtr<ZKR::ZKRGraphic> deep = NewGraphic();
        ASSERT_EQ(deep->InsertPrimitive(-1, Points({{1, 1}}).Get(), zoltGeometryMultipoint,
                                        NestedMarkers(ZKR::kMaxNestingDepth + 8).Get(), -1),
                  S_OK);
        ASSERT_EQ(List()->Add(static_cast<IZKRGraphic*>(deep.Get())), S_OK);
    }
    AddSquareGraphic(c.Get(), 20);
    ExpectReport("nesting depth");
    // The first square is drawn, the nested marker fails at the bound, and the square behind it is
    // not reached. Real graphics thus end the walk at the first failure just as the doubles do.
    EXPECT_EQ(C()->Draw(Canvas()), E_FAIL);
    EXPECT_EQ(canvas->CallsOf({"A.DrawZKRGeometry"}).size(), 1u);
    EXPECT_THAT(canvas->CallsOf({"C.DrawZKRGeometry"}), IsEmpty());
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
}

}  // namespace
}  // namespace ZKRTest
