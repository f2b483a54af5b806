// The embedded collections' identity and references, and the collection-item
// mix-in.
#include <gmock/gmock.h>

#include "CollectionTestSupport.h"

namespace ZKRTest {
namespace {

using EmbeddedCollectionTest = CollectionTest;

// Checks how the painting-op collections behave as parts of another object, and what the
// collection-item mix-in adds to an element. Each test gets a new owner from the fixture and reads
// its reference count through RefCount, whose AddRef and Release pair leaves the count as it was.
// Interface pointers obtained from a collection are expected to count on that owner, although the
// collection has an identity of its own. The last two tests need no collection: they work on a
// single op and its IZKRCollectionItemInternal interface.
TEST_F(EmbeddedCollectionTest, EveryReferenceIsOneOnTheOwner) {
    IUnknown* ownerUnknown = owner->GetUnknown();
    // The checks below are relative to this count, so they don't depend on how many references the
    // fixture itself holds.
    const ULONG before = RefCount(ownerUnknown);

    ComPtr<IZKRCollection> collection;
    ASSERT_EQ(SimpleOps().QueryInterface(iid_of<IZKRCollection>(), collection.PutVoid()), S_OK);
    EXPECT_EQ(RefCount(ownerUnknown), before + 1);
    EXPECT_EQ(collection->AddRef(), before + 2);
    EXPECT_EQ(collection->Release(), before + 1);

    // The collection's IUnknown is its own, not the owner's.
    ComPtr<IUnknown> identity;
    ASSERT_EQ(collection->QueryInterface(iid_of<IUnknown>(), identity.PutVoid()), S_OK);
    EXPECT_NE(identity.Get(), ownerUnknown);
    // Two references are out now, collection and identity, and both count on the owner.
    EXPECT_EQ(RefCount(ownerUnknown), before + 2);
    ComPtr<ISupportErrorInfo> errorInfo = QueryAs<ISupportErrorInfo>(identity.Get());
    EXPECT_FALSE(errorInfo);
}

TEST_F(EmbeddedCollectionTest, EachClassAnswersItsRow) {
    struct Case {
        const char* name;
        IUnknown* object;
        std::vector<IID> answered;
        std::vector<IID> refused;
    };
    const Case cases[] = {
        {"painting ops",
         static_cast<IZKRCollection*>(&Ops()),
         {iid_of<IZKRPaintingOpCollection>(), iid_of<IZKRCollection>(), iid_of<IMarshal>()},
         {iid_of<IZKRSimplePaintingOpCollection>(), iid_of<IZKRSymbolCollection>(),
          iid_of<ISupportErrorInfo>()}},
        {"simple painting ops",
         static_cast<IZKRCollection*>(&SimpleOps()),
         {iid_of<IZKRSimplePaintingOpCollection>(), iid_of<IZKRPaintingOpCollection>(),
          iid_of<IZKRCollection>(), iid_of<IMarshal>()},
         {iid_of<IZKRMarkerSymbolCollection>(), iid_of<IZKRGraphicCollection>(),
          iid_of<ISupportErrorInfo>()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const IID& iid : c.answered) {
            ComPtr<IUnknown> itf;
            EXPECT_EQ(c.object->QueryInterface(iid, itf.PutVoid()), S_OK) << zolt::FormatGuid(iid);
            EXPECT_TRUE(itf);
        }
        for (const IID& iid : c.refused) {
            // Preset to a non-null value, so the check below proves that a refusal writes null.
            void* itf = reinterpret_cast<void*>(1);
            EXPECT_EQ(c.object->QueryInterface(iid, &itf), E_NOINTERFACE) << zolt::FormatGuid(iid);
            EXPECT_EQ(itf, nullptr);
        }
    }
    EXPECT_EQ(std::u16string(Ops().GetClassName()), u"ZKRPaintingOpCollection");
    EXPECT_EQ(std::u16string(SimpleOps().GetClassName()), u"ZKRSimplePaintingOpCollection");
    EXPECT_EQ(SimpleOps().InterfaceSupportsErrorInfo(iid_of<IZKRCollection>()), S_OK);
}

TEST_F(EmbeddedCollectionTest, AHeldCollectionKeepsTheOwnerAlive) {
    // The returned pointers keep the op alive past its collection, so its flag and count can still
    // be read at the end.
    auto ops = Fill(&Ops(), {1});
    ComPtr<IZKRPaintingOpCollection> held;
    ASSERT_EQ(Ops().QueryInterface(iid_of<IZKRPaintingOpCollection>(), held.PutVoid()), S_OK);
    // Drops the fixture's reference; from here only held keeps the owner, and with it the
    // collection, in existence.
    owner = nullptr;
    LONG count = 0;
    EXPECT_EQ(held->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    held = nullptr;  // the owner goes now, and releases the op
    EXPECT_FALSE(ops[0]->IsMarked());
    EXPECT_EQ(RefCount(ops[0]->Unk()), 1u);
}

TEST_F(EmbeddedCollectionTest, TheCollectionItemStoresOneOrZero) {
    ComPtr<TestPaintingOp> op = NewOp(1);
    IZKRCollectionItemInternal* item = op.Get();
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so reading back VARIANT_FALSE proves that the
    // getter wrote it.
    VARIANT_BOOL in = 7;
    EXPECT_EQ(item->get_IsInCollection(&in), S_FALSE);
    EXPECT_EQ(in, VARIANT_FALSE);
    EXPECT_EQ(item->put_IsInCollection(5), S_OK);
    EXPECT_EQ(item->get_IsInCollection(&in), S_OK);
    EXPECT_EQ(in, VARIANT_TRUE);
    // The out pointer may be null: the return code alone tells the state, S_OK for set and S_FALSE
    // for clear.
    EXPECT_EQ(item->get_IsInCollection(nullptr), S_OK);
    EXPECT_EQ(item->put_IsInCollection(0), S_OK);
    EXPECT_EQ(item->get_IsInCollection(&in), S_FALSE);
    EXPECT_EQ(in, VARIANT_FALSE);
}

TEST_F(EmbeddedCollectionTest, TryQueryInterfaceAnswersOnlyTheItemInterface) {
    ComPtr<TestPaintingOp> op = NewOp(1);
    const ULONG before = RefCount(op->Unk());
    void* itf = nullptr;
    EXPECT_TRUE(ZKR::ZKRCollectionItem::TryQueryInterface(
        op.Get(), iid_of<IZKRCollectionItemInternal>(), &itf));
    EXPECT_EQ(itf, static_cast<IZKRCollectionItemInternal*>(op.Get()));
    EXPECT_EQ(RefCount(op->Unk()), before + 1);
    // A successful call added a reference that no ComPtr owns, so it is released by hand. The void
    // pointer is first cast back to the interface it was made from.
    static_cast<IUnknown*>(static_cast<IZKRCollectionItemInternal*>(itf))->Release();

    // Unlike QueryInterface, a refusal here leaves the out pointer as it was and adds no
    // reference.
    void* untouched = reinterpret_cast<void*>(1);
    EXPECT_FALSE(
        ZKR::ZKRCollectionItem::TryQueryInterface(op.Get(), iid_of<IZKRPaintingOp>(), &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<void*>(1));
    EXPECT_EQ(RefCount(op->Unk()), before);
}

}  // namespace
}  // namespace ZKRTest
