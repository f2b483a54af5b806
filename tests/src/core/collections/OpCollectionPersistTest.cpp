// The op-collection block: its bytes, reloading, refused versions and
// counts, failing elements, and the dirty rule.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <gmock/gmock.h>

#include "CollectionTestSupport.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;

// Leaves the process (a death-test child) with 0 when the load gives E_FAIL
// once the address space is capped 256 MB above what is in use; 1 for any
// other answer, 2 when the cap cannot be set.
[[noreturn]] void LoadWithBoundedAddressSpace(ZKR::ZKRPaintingOpCollection& ops, IStream* stream) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
    const rlimit bounded{cap, cap};
    if (pages == 0 || setrlimit(RLIMIT_AS, &bounded) != 0)
        _exit(2);
    _exit(ops.LoadBlock(stream) == E_FAIL ? 0 : 1);
}

class OpCollectionPersistTest : public CollectionTest {
protected:
    // The bytes of a saved test op with this value.
    static Bytes& PutOp(Bytes& bytes, LONG value, const CLSID& clsid = CLSID_TestPaintingOp) {
        return bytes.Put(clsid).Put(static_cast<SHORT>(1)).Put(value);
    }
    // The block header: block version, collection version, count.
    static Bytes Header(SHORT blockVersion, SHORT version, uint32_t count) {
        Bytes bytes;
        bytes.Put(blockVersion).Put(version).Put(count);
        return bytes;
    }
};

TEST_F(OpCollectionPersistTest, SavedSlotsReloadWithTheirEmptySlots) {
    auto ops = Fill(&SimpleOps(), {11, -1, 22});
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(ZKR::ZKRSimplePaintingOpCollection::Save(&SimpleOps(), stream.Get(), TRUE), S_OK);

    Bytes expected = Header(1, 1, 3);
    PutOp(expected, 11).Put(GUID_NULL);
    PutOp(expected, 22);
    EXPECT_EQ(StreamBytes(stream.Get()), expected.Get());

    ComPtr<TestOwner> loaded = MakeComObject<TestOwner>();
    Fill(&loaded->simpleOps, {99});  // replaced by the load
    loaded->simpleOps.SetModified(false);
    EXPECT_EQ(ZKR::ZKRSimplePaintingOpCollection::Load(&loaded->simpleOps, stream.Get()), S_OK);
    EXPECT_THAT(Values(&loaded->simpleOps), ElementsAre(11, -1, 22));
    EXPECT_TRUE(AsTestOp(loaded->simpleOps.At(0))->IsMarked());
    EXPECT_NE(AsTestOp(loaded->simpleOps.At(0)), ops[0].Get());
}

TEST_F(OpCollectionPersistTest, SaveHandsTheClearDirtyFlagToEveryElement) {
    auto ops = Fill(&Ops(), {1});
    ops[0]->SetValue(2);
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(Ops().SaveBlock(stream.Get(), FALSE), S_OK);
    EXPECT_EQ(Ops().IsDirty(), S_OK);
    ASSERT_EQ(Ops().SaveBlock(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(Ops().IsDirty(), S_FALSE);
}

TEST_F(OpCollectionPersistTest, IsDirtyAsksTheElementsOnly) {
    ComPtr<IZKRPaintingOp> plain = TestPlainOp::Make();  // not persistent: skipped
    auto ops = Fill(&Ops(), {1, -1});
    ASSERT_EQ(Ops().Add(plain.Get()), S_OK);
    ops[0]->MarkClean();
    EXPECT_TRUE(Ops().Modified());
    EXPECT_EQ(Ops().IsDirty(), S_FALSE);
    ops[0]->SetValue(3);
    EXPECT_EQ(Ops().IsDirty(), S_OK);
    Ops().RemoveAll();
    EXPECT_EQ(Ops().IsDirty(), S_FALSE);
}

TEST_F(OpCollectionPersistTest, ANewerBlockVersionIsRefusedBeforeAnythingChanges) {
    auto ops = Fill(&Ops(), {1});
    ComPtr<IStream> stream = StreamOn(Header(2, 1, 0).Get());
    EXPECT_EQ(Ops().LoadBlock(stream.Get()), ZKR_E_STREAMVERSION);
    EXPECT_THAT(Values(&Ops()), ElementsAre(1));
    EXPECT_TRUE(ops[0]->IsMarked());
}

TEST_F(OpCollectionPersistTest, ANewerCollectionVersionLeavesTheCollectionEmpty) {
    auto ops = Fill(&Ops(), {1});
    ComPtr<IStream> stream = StreamOn(Header(1, 2, 0).Get());
    EXPECT_EQ(Ops().LoadBlock(stream.Get()), ZKR_E_STREAMVERSION);
    EXPECT_THAT(Values(&Ops()), ElementsAre());
    EXPECT_FALSE(ops[0]->IsMarked());
}

TEST_F(OpCollectionPersistTest, CountsBeyondTheLimitOrTheStreamAreRefused) {
    // Above the collection's limit: refused before any element is read.
    ComPtr<IStream> tooMany = StreamOn(Header(1, 1, 0x80000000u).Get());
    EXPECT_EQ(Ops().LoadBlock(tooMany.Get()), ZKR_E_OUTOFRANGE);

    // The largest count with one element behind it: the load keeps that
    // element and fails on the missing second one, with no allocation for
    // the stored count (which would fail with E_OUTOFMEMORY instead).
    Bytes bytes = Header(1, 1, 0x7FFFFFFFu);
    PutOp(bytes, 5);
    ComPtr<IStream> truncated = StreamOn(bytes.Get());
    EXPECT_EQ(Ops().LoadBlock(truncated.Get()), E_FAIL);
    EXPECT_THAT(Values(&Ops()), ElementsAre(5));
}

// The same block in a process whose address space ends a few hundred
// megabytes above what it uses: a reserve for the stored count (16 GB of
// slots) cannot succeed there, so only a load that trusts nothing but the
// elements it reads gets to the missing second element.
TEST_F(OpCollectionPersistTest, AnUntrustedCountIsNotReservedEvenWhenMemoryIsShort) {
    Bytes bytes = Header(1, 1, 0x7FFFFFFFu);
    PutOp(bytes, 5);
    ComPtr<IStream> truncated = StreamOn(bytes.Get());
    EXPECT_EXIT(LoadWithBoundedAddressSpace(Ops(), truncated.Get()), testing::ExitedWithCode(0),
                "");
}

TEST_F(OpCollectionPersistTest, AFailingElementEndsTheLoadKeepingWhatWasRead) {
    struct Case {
        const char* name;
        CLSID second;
        HRESULT expected;
    };
    const Case cases[] = {
        {"no collection item", CLSID_TestOpWithoutItem, ZKR_E_MISSINGINTERFACE},
        {"unknown class", MakeGuid("5C1A7E40-2B3D-4F61-9A0B-7E2D4C6F8AFF"), REGDB_E_CLASSNOTREG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = Header(1, 1, 3);
        PutOp(bytes, 1).Put(c.second).Put(static_cast<SHORT>(1)).Put(LONG{2});
        PutOp(bytes, 3);
        ComPtr<IStream> stream = StreamOn(bytes.Get());
        EXPECT_EQ(Ops().LoadBlock(stream.Get()), c.expected);
        EXPECT_THAT(Values(&Ops()), ElementsAre(1));
    }
}

TEST_F(OpCollectionPersistTest, ALoadedElementAlreadyInACollectionIsRefused) {
    // A class whose creation hands out one shared object: loading it twice
    // gives an element that is already stored.
    ComPtr<TestPaintingOp> shared =
        ComPtr<TestPaintingOp>::Attach(new TestPaintingOp(4, CLSID_TestSharedOp));
    TestOpClasses::SetShared(shared.Get());
    ASSERT_EQ(SimpleOps().Add(shared->Unk()), S_OK);

    Bytes bytes = Header(1, 1, 2);
    PutOp(bytes, 1);
    PutOp(bytes, 4, CLSID_TestSharedOp);
    ComPtr<IStream> stream = StreamOn(bytes.Get());
    ExpectReport("inCollection == VARIANT_FALSE");
    EXPECT_EQ(Ops().LoadBlock(stream.Get()), ZKR_E_ALREADYINCOLLECTION);
    EXPECT_THAT(Values(&Ops()), ElementsAre(1));
    EXPECT_THAT(Values(&SimpleOps()), ElementsAre(4));
    TestOpClasses::SetShared(nullptr);
}

TEST_F(OpCollectionPersistTest, TruncatedAndFailingStreamsEndTheLoad) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"no block version", {}},
        {"half a block version", {1}},
        {"no collection version", Bytes().Put(SHORT{1}).Get()},
        {"half a count", Bytes().Put(SHORT{1}).Put(SHORT{1}).Put(SHORT{1}).Get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IStream> stream = StreamOn(c.bytes);
        EXPECT_EQ(Ops().LoadBlock(stream.Get()), E_FAIL);
    }

    // The first failing write ends the save with its code.
    auto ops = Fill(&Ops(), {1});
    class FullStream : public ComObject<FullStream, IStream> {
    public:
        HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
        HRESULT Write(const void*, ULONG cb, ULONG* written) override {
            if (written)
                *written = 0;
            if (m_room < cb)
                return STG_E_MEDIUMFULL;
            m_room -= cb;
            if (written)
                *written = cb;
            return S_OK;
        }
        HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
        HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
        HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
            return E_NOTIMPL;
        }
        HRESULT Commit(DWORD) override { return S_OK; }
        HRESULT Revert() override { return E_NOTIMPL; }
        HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
        HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
        HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
        HRESULT Clone(IStream**) override { return E_NOTIMPL; }
        ULONG m_room = 8;  // the header, not the element
    };
    ComPtr<FullStream> full = MakeComObject<FullStream>();
    EXPECT_EQ(Ops().SaveBlock(full.Get(), TRUE), STG_E_MEDIUMFULL);
}

}  // namespace
}  // namespace ZKRTest
