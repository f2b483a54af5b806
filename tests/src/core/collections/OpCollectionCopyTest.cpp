// Deep copies: InsertCollectionCopy and CopyTo.
#include <gmock/gmock.h>

#include "CollectionTestSupport.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;

using OpCollectionCopyTest = CollectionTest;

// The op stored at an index (null for an empty slot).
TestPaintingOp* OpAt(IZKRCollection* collection, LONG index) {
    ComPtr<IUnknown> element;
    collection->get_ElementInternal(index, element.Put());
    return AsTestOp(element.Get());
}

// A collection of another kind: it hands out whatever it was given.
class ListCollection : public ComObject<ListCollection, IZKRCollection> {
public:
    explicit ListCollection(std::vector<ComPtr<IUnknown>> slots) : m_slots(std::move(slots)) {}

    HRESULT get_Count(LONG* pCount) override {
        *pCount = static_cast<LONG>(m_slots.size());
        return S_OK;
    }
    HRESULT get_ElementInternal(LONG index, IUnknown** ppiElement) override {
        if (index < 0 || index >= static_cast<LONG>(m_slots.size()))
            return ZKR_E_OUTOFRANGE;
        return m_slots[index].CopyTo(ppiElement);
    }
    HRESULT get_IsEmpty(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT IndexOf(IUnknown*, LONG*) override { return E_NOTIMPL; }
    HRESULT RemoveAll() override { return E_NOTIMPL; }
    HRESULT Erase(LONG) override { return E_NOTIMPL; }
    HRESULT IsElementAccepted(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT Insert(IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT InsertCollectionCopy(IZKRCollection*, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT Add(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Compact() override { return E_NOTIMPL; }
    HRESULT Move(LONG, LONG) override { return E_NOTIMPL; }

private:
    std::vector<ComPtr<IUnknown>> m_slots;
};

TEST_F(OpCollectionCopyTest, InsertsCopiesOfAcceptedElementsAndEmptySlots) {
    // Source [X, empty, Y] where Y is no collection item, into [1, 2] before 1.
    ComPtr<TestPaintingOp> x = NewOp(5);
    ComPtr<IZKRSimplePaintingOp> y = TestOpWithoutItem::Make();
    ComPtr<ListCollection> source =
        MakeComObject<ListCollection>(std::vector<ComPtr<IUnknown>>{x->Unk(), nullptr, y.Get()});

    auto targetOps = Fill(&SimpleOps(), {1, 2});
    SimpleOps().SetModified(false);
    LONG inserted = -1;
    EXPECT_EQ(SimpleOps().InsertCollectionCopy(source.Get(), 1, &inserted), S_OK);
    EXPECT_EQ(inserted, 2);
    EXPECT_THAT(Values(&SimpleOps()), ElementsAre(1, 5, -1, 2));
    EXPECT_TRUE(SimpleOps().Modified());

    TestPaintingOp* copy = OpAt(&SimpleOps(), 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, x.Get());
    EXPECT_TRUE(copy->IsMarked());
    // The source element itself is not touched.
    EXPECT_FALSE(x->IsMarked());

    // From a painting-op collection, ops that are no simple painting ops are
    // skipped the same way; the source keeps its elements.
    auto sourceOps = Fill(&Ops(), {6});
    ComPtr<IZKRPaintingOp> plain = TestPlainOp::Make();
    ASSERT_EQ(Ops().Add(plain.Get()), S_OK);
    EXPECT_EQ(SimpleOps().InsertCollectionCopy(&Ops(), 4, &inserted), S_OK);
    EXPECT_EQ(inserted, 1);
    EXPECT_THAT(Values(&SimpleOps()), ElementsAre(1, 5, -1, 2, 6));
    EXPECT_TRUE(sourceOps[0]->IsMarked());
    EXPECT_THAT(Values(&Ops()), ElementsAre(6, -2));
}

TEST_F(OpCollectionCopyTest, CopyingACollectionIntoItselfCopiesWhatItHeld) {
    auto ops = Fill(&Ops(), {1, -1, 2});
    LONG inserted = 0;
    EXPECT_EQ(Ops().InsertCollectionCopy(&Ops(), 1, &inserted), S_OK);
    EXPECT_EQ(inserted, 3);
    EXPECT_THAT(Values(&Ops()), ElementsAre(1, 1, -1, 2, -1, 2));
    // The copies are new objects, marked; the originals stay where they were.
    EXPECT_EQ(OpAt(&Ops(), 0), ops[0].Get());
    EXPECT_NE(OpAt(&Ops(), 1), ops[0].Get());
    EXPECT_NE(OpAt(&Ops(), 3), ops[2].Get());
    EXPECT_EQ(OpAt(&Ops(), 5), ops[2].Get());
    EXPECT_TRUE(OpAt(&Ops(), 1)->IsMarked());
    EXPECT_TRUE(OpAt(&Ops(), 3)->IsMarked());
}

TEST_F(OpCollectionCopyTest, NothingToCopyInsertsNothing) {
    auto target = Fill(&SimpleOps(), {1});
    ComPtr<IZKRPaintingOp> plain = TestPlainOp::Make();
    LONG inserted = -1;
    // An empty source.
    EXPECT_EQ(SimpleOps().InsertCollectionCopy(&Ops(), 0, &inserted), S_OK);
    EXPECT_EQ(inserted, 0);
    // A source whose only element the target cannot take.
    ASSERT_EQ(Ops().Add(plain.Get()), S_OK);
    SimpleOps().SetModified(false);
    EXPECT_EQ(SimpleOps().InsertCollectionCopy(&Ops(), 0, &inserted), S_OK);
    EXPECT_EQ(inserted, 0);
    EXPECT_THAT(Values(&SimpleOps()), ElementsAre(1));
    EXPECT_FALSE(SimpleOps().Modified());
}

TEST_F(OpCollectionCopyTest, AFailingDuplicateLeavesItsSlotAndTheRestEmpty) {
    auto source = Fill(&Ops(), {1, 2, 3});
    source[1]->duplicateFailure = E_ACCESSDENIED;
    auto target = Fill(&SimpleOps(), {9});
    LONG inserted = -1;
    EXPECT_EQ(SimpleOps().InsertCollectionCopy(&Ops(), 1, &inserted), E_ACCESSDENIED);
    EXPECT_EQ(inserted, 0);
    EXPECT_THAT(Values(&SimpleOps()), ElementsAre(9, 1, -1, -1));
}

TEST_F(OpCollectionCopyTest, ACopyWithoutTheElementInterfaceIsReported) {
    auto source = Fill(&Ops(), {1});
    source[0]->duplicateAsPlainOp = true;  // the copy is no IZKRSimplePaintingOp
    LONG inserted = -1;
    ExpectReport("(((HRESULT)(hr)) >= 0)");
    EXPECT_EQ(SimpleOps().InsertCollectionCopy(&Ops(), 0, &inserted), E_NOINTERFACE);
    EXPECT_EQ(inserted, 0);
    EXPECT_THAT(Values(&SimpleOps()), ElementsAre(-1));
}

TEST_F(OpCollectionCopyTest, CopyToReplacesTheTargetWithDeepCopies) {
    ComPtr<TestOwner> target = MakeComObject<TestOwner>();
    auto old = Fill(&target->simpleOps, {7, 8});
    auto source = Fill(&SimpleOps(), {1, -1, 2});
    target->simpleOps.SetModified(false);

    EXPECT_EQ(SimpleOps().CopyTo(&target->simpleOps), S_OK);
    EXPECT_THAT(Values(&target->simpleOps), ElementsAre(1, -1, 2));
    EXPECT_TRUE(target->simpleOps.Modified());
    // The target's former elements were unmarked and released.
    EXPECT_FALSE(old[0]->IsMarked());
    EXPECT_FALSE(old[1]->IsMarked());
    EXPECT_EQ(RefCount(old[0]->Unk()), 1u);
    for (LONG i : {0, 2}) {
        TestPaintingOp* copy = OpAt(&target->simpleOps, i);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, OpAt(&SimpleOps(), i));
        EXPECT_TRUE(copy->IsMarked());
    }
    EXPECT_THAT(Values(&SimpleOps()), ElementsAre(1, -1, 2));

    // Copying a collection onto itself keeps it.
    EXPECT_EQ(SimpleOps().CopyTo(&SimpleOps()), S_OK);
    EXPECT_THAT(Values(&SimpleOps()), ElementsAre(1, -1, 2));
}

TEST_F(OpCollectionCopyTest, AFailedCopyToLeavesTheTargetEmpty) {
    ComPtr<TestOwner> target = MakeComObject<TestOwner>();
    auto old = Fill(&target->ops, {7});
    auto source = Fill(&Ops(), {1, 2, 3});
    source[2]->duplicateFailure = E_ABORT;
    target->ops.SetModified(false);

    EXPECT_EQ(Ops().CopyTo(&target->ops), E_ABORT);
    EXPECT_THAT(Values(&target->ops), ElementsAre());
    EXPECT_TRUE(target->ops.Modified());
    EXPECT_FALSE(old[0]->IsMarked());
    // The copies made before the failure are gone (the fixture checks that
    // no object is left behind); the source is untouched.
    EXPECT_THAT(Values(&Ops()), ElementsAre(1, 2, 3));
    for (const auto& op : source)
        EXPECT_TRUE(op->IsMarked());

    // A copy of the wrong kind is reported and rolls back the same way.
    source[2]->duplicateFailure = S_OK;
    ComPtr<TestOwner> simpleTarget = MakeComObject<TestOwner>();
    auto simpleSource = Fill(&SimpleOps(), {4, 5});
    simpleSource[1]->duplicateAsPlainOp = true;
    ExpectReport("(((HRESULT)(hr)) >= 0)");
    EXPECT_EQ(SimpleOps().CopyTo(&simpleTarget->simpleOps), E_NOINTERFACE);
    EXPECT_THAT(Values(&simpleTarget->simpleOps), ElementsAre());
}

}  // namespace
}  // namespace ZKRTest
