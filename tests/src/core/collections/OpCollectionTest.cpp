// The list operations of the op-collection template: codes, reports, empty
// slots and the in-collection mark.
#include <gmock/gmock.h>

#include <functional>

#include "CollectionTestSupport.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;

using OpCollectionTest = CollectionTest;

TEST_F(OpCollectionTest, NewCollectionIsEmptyAndModified) {
    // Both out values start as the opposite of the expected answer, so a getter that returns S_OK
    // without writing would fail here.
    LONG count = -1;
    EXPECT_EQ(Ops().get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    VARIANT_BOOL empty = VARIANT_FALSE;
    EXPECT_EQ(Ops().get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, VARIANT_TRUE);
    // S_FALSE from Compact is a success code meaning there was no empty slot to drop.
    EXPECT_EQ(Ops().Compact(), S_FALSE);
    EXPECT_TRUE(Ops().Modified());

    // RemoveAll of an empty list changes nothing, the modified flag included.
    Ops().SetModified(false);
    EXPECT_EQ(Ops().RemoveAll(), S_OK);
    EXPECT_FALSE(Ops().Modified());
}

// One row of the table below. The reports are compared as a whole list, so a missing, extra or
// reordered report fails the row.
struct NullPointerCase {
    const char* name;
    std::function<HRESULT(IZKRCollection*)> call;
    HRESULT expected;
    std::vector<std::string> reports;
};

TEST_F(OpCollectionTest, NullOutPointersAreReported) {
    const std::vector<NullPointerCase> cases = {
        {"get_Count",
         [](IZKRCollection* c) { return c->get_Count(nullptr); },
         E_POINTER,
         {"pCount"}},
        // Reported, but the call answers through its result.
        {"get_IsEmpty",
         [](IZKRCollection* c) { return c->get_IsEmpty(nullptr); },
         S_FALSE,
         {"pbYesNo"}},
        {"get_ElementInternal",
         [](IZKRCollection* c) { return c->get_ElementInternal(0, nullptr); },
         E_POINTER,
         {"ppiElement"}},
        {"IndexOf",
         [](IZKRCollection* c) { return c->IndexOf(nullptr, nullptr); },
         E_POINTER,
         {"index"}},
        {"IsElementAccepted",
         [](IZKRCollection* c) { return c->IsElementAccepted(nullptr, nullptr); },
         E_POINTER,
         {"pbYesNo"}},
        {"InsertCollectionCopy both",
         [](IZKRCollection* c) { return c->InsertCollectionCopy(nullptr, 0, nullptr); },
         E_POINTER,
         {"piCol", "pTheNumberOfInsertedElements"}},
        {"InsertCollectionCopy out",
         [](IZKRCollection* c) { return c->InsertCollectionCopy(c, 0, nullptr); },
         E_POINTER,
         {"pTheNumberOfInsertedElements"}},
    };
    // One element makes index 0 valid, leaving the null pointer as the only fault in the
    // get_ElementInternal row. It also decides the get_IsEmpty row: that call answers S_FALSE
    // because the list holds an op, and an empty list would give S_OK.
    Fill(&Ops(), {1});
    for (const NullPointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each row keeps the reports of earlier rows out of the comparison.
        zolt::AssertCapture capture;
        EXPECT_EQ(c.call(&Ops()), c.expected);
        EXPECT_EQ(capture.Expressions(), c.reports);
        for (const std::string& report : c.reports)
            ExpectReport(report);
    }

    // A null source with a good out pointer: the out is cleared first.
    LONG inserted = 7;
    ExpectReport("piCol");
    EXPECT_EQ(Ops().InsertCollectionCopy(nullptr, 0, &inserted), E_POINTER);
    EXPECT_EQ(inserted, 0);
}

// One row of the range table. Each call breaks a single check, so one report is enough.
struct RangeCase {
    const char* name;
    std::function<HRESULT(IZKRCollection*)> call;
    const char* report;
};

TEST_F(OpCollectionTest, IndexesOutsideTheListAreReportedOutOfRange) {
    // These strings must match the asserted conditions character for character, down to Count() in
    // one and count in another. Rewording a condition in the collection means rewording it here.
    const char* const elementCheck = "index >= 0 && index < count";
    const char* const eraseCheck = "index >= 0 && index < Count()";
    const char* const insertCheck = "index >= 0 && index <= count && count < c_MaxCount";
    const char* const moveCheck = "from >= 0 && from < count && to >= 0 && to < count";
    const std::vector<RangeCase> cases = {
        {"get_ElementInternal -1",
         [](IZKRCollection* c) {
             // A dummy non-null value that is never dereferenced. It shows that a refused call
             // still sets the out pointer to null.
             IUnknown* out = reinterpret_cast<IUnknown*>(1);
             const HRESULT hr = c->get_ElementInternal(-1, &out);
             EXPECT_EQ(out, nullptr);
             return hr;
         },
         elementCheck},
        {"get_ElementInternal count",
         [](IZKRCollection* c) {
             IUnknown* out = reinterpret_cast<IUnknown*>(1);
             const HRESULT hr = c->get_ElementInternal(3, &out);
             EXPECT_EQ(out, nullptr);
             return hr;
         },
         elementCheck},
        {"Erase -1", [](IZKRCollection* c) { return c->Erase(-1); }, eraseCheck},
        {"Erase count", [](IZKRCollection* c) { return c->Erase(3); }, eraseCheck},
        {"Insert -1", [](IZKRCollection* c) { return c->Insert(nullptr, -1); }, insertCheck},
        {"Insert count + 1", [](IZKRCollection* c) { return c->Insert(nullptr, 4); }, insertCheck},
        {"Move to count", [](IZKRCollection* c) { return c->Move(1, 3); }, moveCheck},
        {"Move from -1", [](IZKRCollection* c) { return c->Move(-1, 0); }, moveCheck},
        {"InsertCollectionCopy count + 1",
         [](IZKRCollection* c) {
             // The list serves as its own source, so the source is valid and only the index can be
             // refused. Index 3 would still append; 4 is the first one outside.
             LONG inserted = 0;
             return c->InsertCollectionCopy(c, 4, &inserted);
         },
         "BeforeIndex >= 0 && BeforeIndex <= Count()"},
    };
    // Three elements fix the borders used above: reading, Erase and Move take 0 to 2, while Insert
    // and InsertCollectionCopy also take 3, the count, to append.
    Fill(&Ops(), {1, 2, 3});
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        zolt::AssertCapture capture;
        EXPECT_EQ(c.call(&Ops()), ZKR_E_OUTOFRANGE);
        EXPECT_THAT(capture.Expressions(), ElementsAre(c.report));
        ExpectReport(c.report);
        // The rows share one list, so a refused call must leave it as it was. Checking here ties a
        // change to the row that caused it.
        EXPECT_THAT(Values(&Ops()), ElementsAre(1, 2, 3));
    }
}

// get_Count counts slots, get_IsEmpty looks for elements. Two null inserts therefore give a count
// of 2 and still VARIANT_TRUE.
TEST_F(OpCollectionTest, EmptySlotsCountButLeaveTheListEmpty) {
    EXPECT_EQ(Ops().Insert(nullptr, 0), S_OK);
    EXPECT_EQ(Ops().Insert(nullptr, 0), S_OK);
    LONG count = 0;
    Ops().get_Count(&count);
    EXPECT_EQ(count, 2);
    VARIANT_BOOL empty = VARIANT_FALSE;
    EXPECT_EQ(Ops().get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, VARIANT_TRUE);
    // -5 is neither an index nor the -1 for "not found". Searching for null finds the first empty
    // slot, here 0 of the two.
    LONG index = -5;
    EXPECT_EQ(Ops().IndexOf(nullptr, &index), S_OK);
    EXPECT_EQ(index, 0);
    IUnknown* element = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(Ops().get_ElementInternal(1, &element), S_OK);
    EXPECT_EQ(element, nullptr);
    EXPECT_EQ(Ops().Compact(), S_OK);
    Ops().get_Count(&count);
    EXPECT_EQ(count, 0);

    // One element makes the list non-empty; Compact keeps the elements' order.
    Fill(&Ops(), {1, -1, 2, -1});
    // The result code repeats the answer: S_OK for empty, S_FALSE for not empty. Both are success
    // codes, so SUCCEEDED cannot tell them apart.
    EXPECT_EQ(Ops().get_IsEmpty(&empty), S_FALSE);
    EXPECT_EQ(empty, VARIANT_FALSE);
    // [1, empty, 2, empty] becomes [1, 2]. The second Compact finds nothing to drop and says so
    // with S_FALSE.
    EXPECT_EQ(Ops().Compact(), S_OK);
    EXPECT_THAT(Values(&Ops()), ElementsAre(1, 2));
    EXPECT_EQ(Ops().Compact(), S_FALSE);
}

TEST_F(OpCollectionTest, InsertPlacesBeforeTheIndexAndAppendsAtCount) {
    auto ops = Fill(&Ops(), {1, 2});
    ComPtr<TestPaintingOp> first = NewOp(10);
    ComPtr<TestPaintingOp> last = NewOp(20);
    EXPECT_EQ(Ops().Insert(first->Unk(), 0), S_OK);
    // Index 3 is the count after the insert above made the list [10, 1, 2], so this one appends.
    EXPECT_EQ(Ops().Insert(last->Unk(), 3), S_OK);
    EXPECT_THAT(Values(&Ops()), ElementsAre(10, 1, 2, 20));
    EXPECT_TRUE(first->IsMarked());
    EXPECT_TRUE(last->IsMarked());
}

TEST_F(OpCollectionTest, IndexOfComparesIdentities) {
    auto ops = Fill(&Ops(), {1, -1, 2});
    ComPtr<TestPaintingOp> stranger = NewOp(3);
    // Any interface of the element finds it.
    const ComPtr<IZKRCollectionItemInternal> item =
        QueryAs<IZKRCollectionItemInternal>(ops[2]->Unk());
    LONG index = -5;
    // Under COM rules two interface pointers to one object may differ in value, so a plain pointer
    // comparison could miss this element.
    EXPECT_EQ(Ops().IndexOf(item.Get(), &index), S_OK);
    EXPECT_EQ(index, 2);
    // Not finding an element is no error: the code stays S_OK and only the index, -1, tells.
    EXPECT_EQ(Ops().IndexOf(stranger->Unk(), &index), S_OK);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(Ops().IndexOf(nullptr, &index), S_OK);
    EXPECT_EQ(index, 1);
}

TEST_F(OpCollectionTest, ElementsNeedTheElementInterfaceAndTheCollectionItem) {
    ComPtr<IZKRPaintingOp> plain = TestPlainOp::Make();
    ComPtr<IZKRSimplePaintingOp> withoutItem = TestOpWithoutItem::Make();
    // Stored in the other collection, this op carries the mark when SimpleOps is asked about it.
    // Acceptance is thus no promise that Add succeeds: a marked op is accepted here, yet Add
    // refuses it with ZKR_E_ALREADYINCOLLECTION.
    ComPtr<TestPaintingOp> stored = NewOp(1);
    ASSERT_EQ(Ops().Add(stored->Unk()), S_OK);

    struct Case {
        const char* name;
        IUnknown* element;
        VARIANT_BOOL accepted;
    };
    const Case cases[] = {
        {"null", nullptr, VARIANT_TRUE},
        {"painting op only", plain.Get(), VARIANT_FALSE},
        {"no collection item", withoutItem.Get(), VARIANT_FALSE},
        // Acceptance does not look at the mark.
        {"stored elsewhere", stored->Unk(), VARIANT_TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an unwritten answer shows up.
        VARIANT_BOOL accepted = 7;
        EXPECT_EQ(SimpleOps().IsElementAccepted(c.element, &accepted), c.accepted ? S_OK : S_FALSE);
        EXPECT_EQ(accepted, c.accepted);
    }

    // Refused without a report.
    EXPECT_EQ(SimpleOps().Add(plain.Get()), ZKR_E_MISSINGINTERFACE);
    EXPECT_EQ(SimpleOps().Insert(withoutItem.Get(), 0), ZKR_E_MISSINGINTERFACE);
    EXPECT_THAT(Values(&SimpleOps()), ElementsAre());
    // The painting-op collection takes a plain painting op.
    EXPECT_EQ(Ops().Add(plain.Get()), S_OK);
}

TEST_F(OpCollectionTest, AnElementBelongsToOneCollectionAtATime) {
    ComPtr<TestPaintingOp> op = NewOp(1);
    ASSERT_EQ(Ops().Add(op->Unk()), S_OK);
    EXPECT_TRUE(op->IsMarked());

    // One expected report for each of the three refused calls that follow.
    ExpectReport("inCollection == VARIANT_FALSE");
    ExpectReport("inCollection == VARIANT_FALSE");
    ExpectReport("inCollection == VARIANT_FALSE");
    EXPECT_EQ(SimpleOps().Add(op->Unk()), ZKR_E_ALREADYINCOLLECTION);
    EXPECT_EQ(SimpleOps().Insert(op->Unk(), 0), ZKR_E_ALREADYINCOLLECTION);
    // The mark lives on the element and does not say which collection set it, so adding an op
    // again to its own collection is refused too. One op cannot fill two slots.
    EXPECT_EQ(Ops().Add(op->Unk()), ZKR_E_ALREADYINCOLLECTION);
    EXPECT_THAT(Values(&Ops()), ElementsAre(1));
    EXPECT_THAT(Values(&SimpleOps()), ElementsAre());

    // Leaving the first collection clears the mark; the other then takes it.
    EXPECT_EQ(Ops().Erase(0), S_OK);
    EXPECT_FALSE(op->IsMarked());
    EXPECT_EQ(SimpleOps().Add(op->Unk()), S_OK);
    EXPECT_TRUE(op->IsMarked());

    // RemoveAll has to clear the mark just as Erase does, or the Add after it would be refused.
    EXPECT_EQ(SimpleOps().RemoveAll(), S_OK);
    EXPECT_FALSE(op->IsMarked());
    EXPECT_EQ(Ops().Add(op->Unk()), S_OK);
}

TEST_F(OpCollectionTest, AnElementOutlivingItsOwnerCanJoinAnotherCollection) {
    ComPtr<TestPaintingOp> op = NewOp(1);
    // Taken before the Add, so the checks measure only the reference that the collection holds.
    const ULONG before = RefCount(op->Unk());
    ASSERT_EQ(Ops().Add(op->Unk()), S_OK);
    EXPECT_EQ(RefCount(op->Unk()), before + 1);

    owner = nullptr;  // destroys the owner and its collections
    EXPECT_EQ(RefCount(op->Unk()), before);
    EXPECT_FALSE(op->IsMarked());

    ComPtr<TestOwner> other = MakeComObject<TestOwner>();
    EXPECT_EQ(other->ops.Add(op->Unk()), S_OK);
}

// The target is the index in the finished list, not a slot to insert before. Moving 0 to 2 in [1,
// 2, 3] gives [2, 3, 1]; inserting before index 2 would give [2, 1, 3].
TEST_F(OpCollectionTest, MoveEndsTheSlotAtTheTargetIndex) {
    struct Case {
        LONG from;
        LONG to;
        std::vector<LONG> expected;
    };
    const Case cases[] = {
        {0, 2, {2, 3, 1}},
        {2, 0, {3, 1, 2}},
        {0, 1, {2, 1, 3}},
        {1, 1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // Clears what the previous row left, so each row starts from [1, 2, 3].
        Ops().RemoveAll();
        auto ops = Fill(&Ops(), {1, 2, 3});
        Ops().SetModified(false);
        EXPECT_EQ(Ops().Move(c.from, c.to), S_OK);
        EXPECT_EQ(Values(&Ops()), c.expected);
        // This holds for the 1 -> 1 row as well: a move that changes no order still sets the flag.
        EXPECT_TRUE(Ops().Modified());
        for (const auto& op : ops)
            EXPECT_TRUE(op->IsMarked());
    }
}

TEST_F(OpCollectionTest, EraseAndRemoveAllReleaseAndUnmark) {
    auto ops = Fill(&Ops(), {1, -1, 2});
    // Counted after Fill, so it includes the collection's own reference; erasing the op must bring
    // it to held - 1.
    const ULONG held = RefCount(ops[0]->Unk());
    Ops().SetModified(false);
    EXPECT_EQ(Ops().Erase(1), S_OK);  // an empty slot
    EXPECT_THAT(Values(&Ops()), ElementsAre(1, 2));
    EXPECT_TRUE(Ops().Modified());
    // With the empty slot gone the list is [1, 2], so index 0 is op 1. The ops vector keeps the
    // positions given to Fill, which is why op 2 is still ops[2].
    EXPECT_EQ(Ops().Erase(0), S_OK);
    EXPECT_EQ(RefCount(ops[0]->Unk()), held - 1);
    EXPECT_FALSE(ops[0]->IsMarked());
    EXPECT_TRUE(ops[2]->IsMarked());
    EXPECT_EQ(Ops().RemoveAll(), S_OK);
    EXPECT_FALSE(ops[2]->IsMarked());
    EXPECT_THAT(Values(&Ops()), ElementsAre());
}

TEST_F(OpCollectionTest, TypedGettersHandOutTheStoredPointer) {
    auto ops = Fill(&SimpleOps(), {1, -1});
    ComPtr<IUnknown> element;
    ComPtr<IZKRPaintingOp> op;
    ComPtr<IZKRSimplePaintingOp> simple;
    EXPECT_EQ(SimpleOps().get_ElementInternal(0, element.Put()), S_OK);
    EXPECT_EQ(SimpleOps().get_PaintingOp(0, op.Put()), S_OK);
    EXPECT_EQ(SimpleOps().get_SimplePaintingOp(0, simple.Put()), S_OK);
    // All three are the element's IZKRSimplePaintingOp pointer.
    EXPECT_EQ(static_cast<void*>(element.Get()), static_cast<void*>(ops[0]->Op()));
    EXPECT_EQ(static_cast<void*>(op.Get()), static_cast<void*>(ops[0]->Op()));
    EXPECT_EQ(simple.Get(), ops[0]->Op());
    // An empty slot is a valid index: the getter gives S_OK with a null pointer, so callers must
    // test the pointer too. Index 2, the count, is an error instead.
    EXPECT_EQ(SimpleOps().get_PaintingOp(1, op.Put()), S_OK);
    EXPECT_EQ(op.Get(), nullptr);

    ExpectReport("index >= 0 && index < count");
    EXPECT_EQ(SimpleOps().get_SimplePaintingOp(2, simple.Put()), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(simple.Get(), nullptr);
}

}  // namespace
}  // namespace ZKRTest
