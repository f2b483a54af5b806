// The hatch pattern as an object: its class record, interfaces, defaults,
// properties and their checks, the queries over its strokes, copies and
// visiting.
#include <limits>

#include "HatchTestSupport.h"
#include "engine/Results.h"
#include "module/ModuleEntry.h"
#include "support/painting/RecordingVisitor.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;

using HatchObjectTest = HatchTest;

// Creation goes through the module's class object, so the test covers the class record as well as
// the hatch. The type starts at 0, so a match can only come from get_Type writing it.
TEST_F(HatchObjectTest, ClassRecordFiveGivesAFactoryThatMakesHatchesAndRefusesAnOuterObject) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRHatchPattern, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRPattern> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRPattern>(), made.PutVoid()), S_OK);
    zoltZKRPatternType type = zoltZKRPatternType(0);
    EXPECT_EQ(made->get_Type(&type), S_OK);
    EXPECT_EQ(type, 0x4300001);
    ComPtr<IUnknown> inner;
    // COM lets a caller pass an outer object only when it asks for IUnknown. The request is valid
    // in that respect, so the refusal is due to the outer object alone, and the out pointer must
    // stay null.
    EXPECT_EQ(factory->CreateInstance(made.Get(), iid_of<IUnknown>(), inner.PutVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(inner);
}

TEST_F(HatchObjectTest, ThePatternAnswersItsInterfacesWithTheMainOneForThePatternFamily) {
    IZKRHatchPattern* main = hatch.Get();
    // Comparing addresses pins which base the query hands out. The pointer must equal the plain
    // upcast from IZKRHatchPattern, so a second pattern base answering at another address would
    // fail here.
    EXPECT_EQ(QueryAs<IZKRRectPattern>(main).Get(), static_cast<IZKRRectPattern*>(main));
    EXPECT_EQ(QueryAs<IZKRPattern>(main).Get(), static_cast<IZKRPattern*>(main));
    EXPECT_TRUE(QueryAs<IZKRVisitable>(main));
    EXPECT_TRUE(QueryAs<IMarshal>(main));
    EXPECT_TRUE(QueryAs<IClone>(main));
    EXPECT_TRUE(QueryAs<IPersist>(main));
    CLSID clsid{};
    EXPECT_EQ(QueryAs<IPersistStream>(main)->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRHatchPattern);
    // The stroke collection belongs to the pattern and is not one of its interfaces.
    EXPECT_FALSE(QueryAs<IZKRSimplePaintingOpCollection>(main));
}

TEST_F(HatchObjectTest, ANewPatternHasTheDefaultsAndAlwaysNeedsAClip) {
    const ComPtr<IZKRHatchPattern> fresh = NewHatch();
    // Starts at a value that no default has, so the first getter has to write it.
    double value = -1.0;
    EXPECT_EQ(fresh->get_Separation(&value), S_OK);
    EXPECT_EQ(value, 10.0);
    EXPECT_EQ(fresh->get_Rotation(&value), S_OK);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(fresh->get_OffsetX(&value), S_OK);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(fresh->get_OffsetY(&value), S_OK);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(StrokeCount(fresh.Get()), 0);
    short clipping = VARIANT_FALSE;
    EXPECT_EQ(fresh->HasClipping(&clipping), S_OK);
    EXPECT_EQ(clipping, VARIANT_TRUE);
    // Unlike the getters, which answer E_POINTER, HasClipping accepts a null out pointer and still
    // reports success.
    EXPECT_EQ(fresh->HasClipping(nullptr), S_OK);
    EXPECT_EQ(QueryAs<IPersistStream>(fresh.Get())->IsDirty(), S_FALSE);
}

// The values pass through exactly as given: a negative rotation is not wrapped into a range and an
// offset of 1e300 is not clamped. IsDirty still answers S_FALSE after four changes, so a caller
// cannot use it to find out whether a property was set.
TEST_F(HatchObjectTest, SettersStoreWhatTheyAreGivenWithoutMarkingThePatternDirty) {
    EXPECT_EQ(hatch->put_Separation(0.25), S_OK);
    EXPECT_EQ(hatch->put_Rotation(-3.0), S_OK);
    EXPECT_EQ(hatch->put_OffsetX(1e300), S_OK);
    EXPECT_EQ(hatch->put_OffsetY(-7.5), S_OK);
    double separation = 0, rotation = 0, x = 0, y = 0;
    EXPECT_EQ(hatch->get_Separation(&separation), S_OK);
    EXPECT_EQ(hatch->get_Rotation(&rotation), S_OK);
    EXPECT_EQ(hatch->get_OffsetX(&x), S_OK);
    EXPECT_EQ(hatch->get_OffsetY(&y), S_OK);
    EXPECT_EQ(separation, 0.25);
    EXPECT_EQ(rotation, -3.0);
    EXPECT_EQ(x, 1e300);
    EXPECT_EQ(y, -7.5);
    EXPECT_EQ(QueryAs<IPersistStream>(hatch.Get())->IsDirty(), S_FALSE);
}

TEST_F(HatchObjectTest, ASeparationThatIsNotAboveZeroIsRefusedWithoutAReport) {
    // Negative zero compares equal to zero and must be refused like it. NaN fails every ordered
    // comparison, so a check written as "value <= 0" would let it in; the setter has to demand
    // that the value is above zero.
    for (const double refused : {0.0, -1.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                                 -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(hatch->put_Separation(refused), ZKR_E_OUTOFRANGE);
        double separation = 0.0;
        EXPECT_EQ(hatch->get_Separation(&separation), S_OK);
        // The default is still there on each pass, so a refused value is never stored, not even
        // for a moment that a later pass could see.
        EXPECT_EQ(separation, 10.0);
    }
}

TEST_F(HatchObjectTest, NullOutPointersAreReportedByName) {
    // One expected report for each of the nine calls below, in the same order. pOffset stands
    // twice because the getters for X and Y use the same parameter name. HasClipping and IsVisible
    // are left out, as they accept null.
    for (const char* name : {"pType", "pGraphicStateMask", "ppiCopy", "ppiStrokes", "pSeparation",
                             "pRad", "pOffset", "pOffset", "pbStop"})
        ExpectReport(name);
    EXPECT_EQ(hatch->get_Type(nullptr), E_POINTER);
    EXPECT_EQ(hatch->QueryModifiedGSFlags(nullptr), E_POINTER);
    EXPECT_EQ(hatch->Duplicate(nullptr), E_POINTER);
    EXPECT_EQ(hatch->get_StrokeCollection(nullptr), E_POINTER);
    EXPECT_EQ(hatch->get_Separation(nullptr), E_POINTER);
    EXPECT_EQ(hatch->get_Rotation(nullptr), E_POINTER);
    EXPECT_EQ(hatch->get_OffsetX(nullptr), E_POINTER);
    EXPECT_EQ(hatch->get_OffsetY(nullptr), E_POINTER);
    const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    EXPECT_EQ(QueryAs<IZKRVisitable>(hatch.Get())->Accept(visitor.Get(), nullptr), E_POINTER);
    // The stop pointer is checked before the walk begins, so the visitor has not even seen the
    // pattern.
    EXPECT_TRUE(visitor->seen.empty());
}

// The mask is the bitwise or of the strokes' masks: 0x2 | 0x20 = 0x22, with the empty slot between
// them adding nothing.
TEST_F(HatchObjectTest, TheGraphicStateFlagsAreTheStrokesTogether) {
    stroke->gsFlags = 0x2;
    const ComPtr<TestPaintOp> other = TestPaintOp::Stroke("T");
    other->gsFlags = 0x20;
    AddStroke(hatch.Get(), nullptr);
    AddStroke(hatch.Get(), static_cast<IZKRSimplePaintingOp*>(other.Get()));
    // All bits are set at the start. If the query merged into the caller's value without clearing
    // it first, the result would stay -1 instead of 0x22.
    LONG flags = -1;
    EXPECT_EQ(hatch->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0x22);
    // With no strokes the query must still write, turning the 0x22 left from the call before into
    // 0.
    EXPECT_EQ(NewHatch()->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0);
}

// The slots are the hidden fixture stroke, an empty one and T. The walk has to get past the first
// two to find T, so neither a hidden stroke nor an empty slot may end it early.
TEST_F(HatchObjectTest, ThePatternIsVisibleWhenOneStrokeIs) {
    const ComPtr<TestPaintOp> other = TestPaintOp::Stroke("T");
    AddStroke(hatch.Get(), nullptr);
    AddStroke(hatch.Get(), static_cast<IZKRSimplePaintingOp*>(other.Get()));
    short visible = VARIANT_FALSE;
    stroke->visible = false;
    EXPECT_EQ(hatch->IsVisible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
    // T is still marked visible but is now disabled, while the first stroke is enabled but hidden.
    // Either flag alone is enough to keep a stroke from counting.
    other->enabled = false;
    EXPECT_EQ(hatch->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
    // The answer is also in the result code, S_OK or S_FALSE, so a caller may pass null and read
    // only that. FAILED and SUCCEEDED cannot tell the two apart.
    EXPECT_EQ(hatch->IsVisible(nullptr), S_FALSE);
    EXPECT_EQ(NewHatch()->IsVisible(&visible), S_FALSE);
}

// Scale succeeds but does nothing: the separation stays at 10 and the call is not handed on, as
// the stroke's own scale of 1 shows.
TEST_F(HatchObjectTest, ScaleChangesNeitherThePatternNorItsStrokes) {
    EXPECT_EQ(hatch->Scale(3.0), S_OK);
    double separation = 0.0;
    EXPECT_EQ(hatch->get_Separation(&separation), S_OK);
    EXPECT_EQ(separation, 10.0);
    EXPECT_EQ(stroke->scale, 1.0);
}

TEST_F(HatchObjectTest, ADuplicateHasCopiesOfTheStrokesAndItsOwnProperties) {
    // Four different values, none of them a default, so a property that is left out or swapped
    // with another shows up in the copy.
    ASSERT_EQ(hatch->put_Separation(4.0), S_OK);
    ASSERT_EQ(hatch->put_Rotation(0.5), S_OK);
    ASSERT_EQ(hatch->put_OffsetX(1.0), S_OK);
    ASSERT_EQ(hatch->put_OffsetY(2.0), S_OK);
    AddStroke(hatch.Get(), nullptr);

    ComPtr<IZKRPattern> copy;
    ASSERT_EQ(hatch->Duplicate(copy.Put()), S_OK);
    const ComPtr<IZKRHatchPattern> twin = QueryAs<IZKRHatchPattern>(copy.Get());
    ASSERT_TRUE(twin);
    double value = 0.0;
    EXPECT_EQ(twin->get_Separation(&value), S_OK);
    EXPECT_EQ(value, 4.0);
    EXPECT_EQ(twin->get_Rotation(&value), S_OK);
    EXPECT_EQ(value, 0.5);
    EXPECT_EQ(twin->get_OffsetX(&value), S_OK);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(twin->get_OffsetY(&value), S_OK);
    EXPECT_EQ(value, 2.0);

    // The strokes are copies, slot for slot.
    ComPtr<IZKRSimplePaintingOpCollection> strokes;
    ASSERT_EQ(twin->get_StrokeCollection(strokes.Put()), S_OK);
    ComPtr<IZKRSimplePaintingOp> first, second;
    ASSERT_EQ(strokes->get_SimplePaintingOp(0, first.Put()), S_OK);
    ASSERT_EQ(strokes->get_SimplePaintingOp(1, second.Put()), S_OK);
    EXPECT_NE(first.Get(), static_cast<IZKRSimplePaintingOp*>(stroke.Get()));
    EXPECT_EQ(static_cast<TestPaintOp*>(first.Get())->name, "S'");
    // The empty slot is copied as an empty slot. Dropping it would shift the index of each stroke
    // behind it.
    EXPECT_FALSE(second);

    // Changing one leaves the other.
    ASSERT_EQ(twin->put_Separation(8.0), S_OK);
    // Emptying the twin's collection must leave both slots in the source, which proves that the
    // two patterns do not share a collection.
    ASSERT_EQ(strokes->RemoveAll(), S_OK);
    EXPECT_EQ(hatch->get_Separation(&value), S_OK);
    EXPECT_EQ(value, 4.0);
    EXPECT_EQ(StrokeCount(hatch.Get()), 2);
}

TEST_F(HatchObjectTest, AStrokeThatCannotBeCopiedFailsTheDuplicate) {
    stroke->failures["Duplicate"] = E_OUTOFMEMORY;
    // A non-null start value shows that a failing Duplicate clears the out pointer. It is only
    // compared, never dereferenced. The stroke's own error code must come back unchanged.
    IZKRPattern* copy = reinterpret_cast<IZKRPattern*>(1);
    EXPECT_EQ(hatch->Duplicate(&copy), E_OUTOFMEMORY);
    EXPECT_EQ(copy, nullptr);
}

TEST_F(HatchObjectTest, AVisitorSeesThePatternThenEachStrokeInOrder) {
    const ComPtr<TestPaintOp> other = TestPaintOp::Stroke("T");
    AddStroke(hatch.Get(), nullptr);
    AddStroke(hatch.Get(), static_cast<IZKRSimplePaintingOp*>(other.Get()));
    const ComPtr<IZKRVisitable> visitable = QueryAs<IZKRVisitable>(hatch.Get());
    // The slots are the fixture stroke, an empty one and T, so a full walk gives two "op" entries
    // and nothing for the empty slot. Each object entered is left again, even when the visitor
    // declines to descend or asks to stop. In the last case the stop at the first stroke skips T,
    // yet both "leave" entries still come.
    struct Case {
        bool descend;
        const char* stopAt;
        std::vector<std::string> seen;
        bool stopped;
    } cases[] = {
        {true, "", {"pattern", "op", "leave", "op", "leave", "leave"}, false},
        {false, "", {"pattern", "leave"}, false},
        {true, "pattern", {"pattern", "leave"}, true},
        {true, "op", {"pattern", "op", "leave", "leave"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        // The record grows with each call, so each case needs a visitor of its own.
        const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
        visitor->descend = c.descend;
        visitor->stopAt = c.stopAt;
        short stop = VARIANT_TRUE;  // reset by Accept first
        EXPECT_EQ(visitable->Accept(visitor.Get(), &stop), S_OK);
        EXPECT_EQ(visitor->seen, c.seen);
        // VARIANT_TRUE is -1, so the flag is turned into a bool by comparing it with
        // VARIANT_FALSE, not by comparing it with true.
        EXPECT_EQ(stop != VARIANT_FALSE, c.stopped);
    }
}

}  // namespace
}  // namespace ZKRTest
