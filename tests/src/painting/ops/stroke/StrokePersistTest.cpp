// The stream block: layout, round trips, older versions, and loads of
// damaged streams.
#include <cstring>

#include "StrokeTestSupport.h"
#include "engine/Results.h"
#include "engine/persist/MemoryStream.h"
#include "qoncore/Stream.h"
#include "support/painting/TestPenTemplateEffect.h"
#include "support/painting/TestRectPattern.h"

namespace ZKRTest {
namespace {

// Little-endian block bytes, field by field.
class Bytes {
public:
    // Appends the raw bytes of the value with no padding between fields. The width of T is
    // therefore part of the layout: uint8_t{1} adds one byte, where a plain 1 would add four. T
    // has to be a type that can be copied byte by byte.
    template <class T>
    Bytes& Put(T value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), p, p + sizeof(T));
        return *this;
    }
    // A null object takes the 16 bytes of an all-zero GUID and nothing after it.
    Bytes& NullObject() { return Put(GUID_NULL); }
    const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// The block of an op with a null pattern and effect and the given version
// and dash values (the rest as chosen here).
std::vector<uint8_t> Block(int16_t version, const std::vector<double>& dashes) {
    // The layout takes 87 bytes plus 8 for each dash: 2 for the version, 32 for the null objects,
    // 4 for flags, 32 for doubles, 8 for caps and joins, 4 for the count and 5 at the end. Two
    // dashes make 103 bytes, with the count at offset 78.
    Bytes b;
    b.Put(version).NullObject().NullObject();
    b.Put(uint8_t{0}).Put(uint8_t{1}).Put(uint8_t{1}).Put(uint8_t{1});  // flags
    b.Put(3.5).Put(1.0).Put(2.0).Put(7.0);                              // width, offsets, limit
    b.Put(uint32_t{1}).Put(uint32_t{2});                                // caps, joins
    b.Put(uint32_t(dashes.size()));
    for (double d : dashes)
        b.Put(d);
    // These last 5 bytes hold the dash option and the reset option. The tests that forge a count
    // find it by stepping back over them from the end, so a change here must be followed there.
    b.Put(uint8_t{1}).Put(uint32_t{256});
    return b.Get();
}

// A stream that cannot tell its size (no Seek, no Stat), over given bytes;
// writes collected and failing from a chosen byte on.
class UnsizedStream : public ComObject<UnsizedStream, IStream> {
public:
    explicit UnsizedStream(std::vector<uint8_t> bytes = {}) : m_bytes(std::move(bytes)) {}
    // The limit applies to whole writes: one that would end beyond the offset fails entirely. With
    // a limit of 2, a first write of 2 bytes passes and the next byte is refused.
    void FailWritesFrom(size_t offset) { m_failWriteFrom = offset; }
    size_t Position() const { return m_position; }

    HRESULT Read(void* pv, ULONG cb, ULONG* read) override {
        // The copy is cut to what is left, so m_position never passes the end and the subtraction
        // cannot wrap around.
        const size_t n = std::min<size_t>(cb, m_bytes.size() - m_position);
        std::memcpy(pv, m_bytes.data() + m_position, n);
        m_position += n;
        if (read)
            *read = ULONG(n);
        // A short read answers S_FALSE, which is a success code. A loader that tests only with
        // FAILED would take the missing bytes for real ones.
        return n == cb ? S_OK : S_FALSE;
    }
    HRESULT Write(const void*, ULONG cb, ULONG* written) override {
        // Zeroed before the limit is checked, so that a refused write reports 0 bytes. The data
        // itself is not kept, only its length is counted.
        if (written)
            *written = 0;
        if (m_written + cb > m_failWriteFrom)
            return STG_E_MEDIUMFULL;
        m_written += cb;
        if (written)
            *written = cb;
        return S_OK;
    }
    // With Seek and Stat both refused, a loader has no way to learn how many bytes remain and
    // cannot check a dash count against them.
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

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
    size_t m_written = 0;
    // SIZE_MAX means no limit, so a stream accepts writes until FailWritesFrom is called.
    size_t m_failWriteFrom = SIZE_MAX;
};

// Adds the ways between an op and plain bytes: Saved writes an object to a memory stream and reads
// it back, and LoadBytes feeds given bytes to an op. Tests can so compare whole blocks or damage
// single bytes.
class StrokePersistTest : public StrokeOpTest {
protected:
    // Saves with the clear-dirty argument TRUE, so calling this also resets the object's dirty
    // state. EXPECT is used because ASSERT cannot return from a function that has a result.
    std::vector<uint8_t> Saved(IPersistStream* object) {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        EXPECT_EQ(object->Save(stream.Get(), TRUE), S_OK);
        return Contents(stream.Get());
    }
    static std::vector<uint8_t> Contents(IStream* stream) {
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        std::vector<uint8_t> bytes(size_t(stat.cbSize.QuadPart));
        LARGE_INTEGER zero{};
        // Saving leaves the stream position behind the last byte written. Without going back to
        // the start, the read would find nothing.
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        ULONG read = 0;
        stream->Read(bytes.data(), ULONG(bytes.size()), &read);
        return bytes;
    }
    // The result of Load is handed back unchecked, since many tests expect it to fail. Only the
    // creation of the stream is checked here.
    HRESULT LoadBytes(ZKR::ZKRSimpleStrokeOp* target, const std::vector<uint8_t>& bytes) {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
        return static_cast<IPersistStream*>(target)->Load(stream.Get());
    }
    static IPersistStream* Persist(ZKR::ZKRSimpleStrokeOp* target) { return target; }
    ComPtr<ZKR::ZKRSimpleStrokeOp> NewOp() {
        // Attach takes over the reference the new object already has, without adding another that
        // nobody would release.
        return ComPtr<ZKR::ZKRSimpleStrokeOp>::Attach(new ZKR::ZKRSimpleStrokeOp());
    }
};

// The values set here are the ones written out in Block, and the unset pattern and effect match
// its two null objects. A change to either side needs the same change on the other.
TEST_F(StrokePersistTest, BlockHoldsTheFieldsInOrder) {
    Op()->put_Enabled(VARIANT_FALSE);
    Op()->put_SaveCanvasState(VARIANT_TRUE);
    op->put_ColorLock(VARIANT_TRUE);
    Op()->put_BrushOption(VARIANT_TRUE);
    Op()->put_Width(3.5);
    Op()->put_MiterLimit(7.0);
    Op()->put_Caps(zoltZKRCapsButt);
    Op()->put_Joins(zoltZKRJoinsMiter);
    UseDashes({6, 2}, 1.0, 2.0, 256, VARIANT_TRUE);
    EXPECT_EQ(Saved(op.Get()), Block(3, {6, 2}));
}

TEST_F(StrokePersistTest, RoundTripKeepsEveryFieldAndTheObjects) {
    ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    ComPtr<TestPenTemplateEffect> effect = TestPenTemplateEffect::Create(3);
    // These numbers live in the effect and not in the op, so they can come back from the loaded op
    // only if the effect's own state was saved and read.
    effect->SetInflateCoefs(2.0, 1.5);
    Op()->putref_Pattern(hatch->Pattern());
    Op()->putref_GeometricEffect(effect.Get());
    Op()->put_Width(2.25);
    Op()->put_Caps(zoltZKRCapsSquare);
    Op()->put_Joins(zoltZKRJoinsBevel);
    Op()->put_MiterLimit(3.0);
    Op()->put_SaveCanvasState(VARIANT_TRUE);
    Op()->put_BrushOption(VARIANT_TRUE);
    UseDashes({1, 2, 3}, 0.5, 0.75, 256, VARIANT_FALSE);
    const std::vector<uint8_t> bytes = Saved(op.Get());

    ComPtr<ZKR::ZKRSimpleStrokeOp> loaded = NewOp();
    ASSERT_EQ(LoadBytes(loaded.Get(), bytes), S_OK);
    // The loaded op saves the very same block.
    EXPECT_EQ(Saved(loaded.Get()), bytes);
    ComPtr<IZKRPattern> pattern;
    ASSERT_EQ(loaded->get_Pattern(pattern.Put()), S_OK);
    zoltZKRPatternType type{};
    ASSERT_TRUE(pattern);
    pattern->get_Type(&type);
    EXPECT_EQ(type, zoltZKRPatternHatch);
    // The answer is in the return code, S_OK for in use and S_FALSE for not, so no result pointer
    // is needed.
    EXPECT_EQ(loaded->get_UseDashTemplate(nullptr), S_OK);
    double factor = 0, value = 0;
    ASSERT_EQ(loaded->QueryInflateCoefs(0.0, &factor, &value), S_OK);
    EXPECT_EQ(factor, 2.0);
    // Half the width times the effect's factor plus its constant: 2.25 / 2 * 2.0 + 1.5 = 3.75.
    EXPECT_EQ(value, 2.25 / 2 * 2.0 + 1.5);
}

TEST_F(StrokePersistTest, LoadedEffectGivesItsPenTemplateAgain) {
    UseSolid();
    Op()->putref_GeometricEffect(TestPenTemplateEffect::Create(1).Get());
    ComPtr<ZKR::ZKRSimpleStrokeOp> loaded = NewOp();
    ASSERT_EQ(LoadBytes(loaded.Get(), Saved(op.Get())), S_OK);
    // Kind 1: the pen applies the effect, so the stroke still bundles with a fill.
    EXPECT_EQ(loaded->CanBeBundled(canvas.Get()), S_OK);
    ASSERT_EQ(loaded->SetupCanvas(canvas.Get()), S_OK);
    // The dashes 4 and 2 come from the effect's template, as the op has none of its own. They show
    // that the loaded op found the template again without putref_GeometricEffect being called on
    // it.
    EXPECT_THAT(canvas->Pen().State().dashes, ElementsAre(4, 2));
}

TEST_F(StrokePersistTest, OlderVersionsReadTheSameLayout) {
    // Only the version number differs between these blocks. Whatever version was read, saving
    // writes version 3.
    for (int16_t version : {0, 1, 2, 3}) {
        SCOPED_TRACE(version);
        ComPtr<ZKR::ZKRSimpleStrokeOp> loaded = NewOp();
        ASSERT_EQ(LoadBytes(loaded.Get(), Block(version, {6, 2})), S_OK);
        EXPECT_EQ(Saved(loaded.Get()), Block(3, {6, 2}));
    }
}

TEST_F(StrokePersistTest, UnknownVersionsAreRefused) {
    // The values lie just outside the accepted range of 0 to 3 on both sides. Read as a signed
    // number, -1 would slip past a check made only against the highest version.
    for (int16_t version : {4, 100, -1}) {
        SCOPED_TRACE(version);
        // 9.0 differs from the 3.5 in the block, so finding it again shows that the version is
        // refused before the width is replaced.
        Op()->put_Width(9.0);
        EXPECT_EQ(LoadBytes(op.Get(), Block(version, {})), ZKR_E_STREAMVERSION);
        double width = 0;
        Op()->get_Width(&width);
        EXPECT_EQ(width, 9.0);
    }
}

TEST_F(StrokePersistTest, DashesOutOfUseAreNotSaved) {
    UseDashes({6, 2});
    Op()->put_UseDashTemplate(VARIANT_FALSE);
    // The values are still there for GetDashTemplate...
    EXPECT_THAT(DashValues(), ElementsAre(6, 2));
    ComPtr<ZKR::ZKRSimpleStrokeOp> loaded = NewOp();
    ASSERT_EQ(LoadBytes(loaded.Get(), Saved(op.Get())), S_OK);
    // ...but the stream holds none, and the reloaded op neither values nor the flag.
    op = loaded;
    // DashValues looks at the fixture's op, which is why the loaded one was put in its place.
    EXPECT_THAT(DashValues(), IsEmpty());
    EXPECT_EQ(Op()->get_UseDashTemplate(nullptr), S_FALSE);
}

TEST_F(StrokePersistTest, ForgedDashCountIsRefusedBeforeAnythingIsAllocated) {
    std::vector<uint8_t> bytes = Block(3, {6, 2});
    // The count sits 16 bytes and two values before the end.
    const size_t countAt = bytes.size() - 5 - 16 - 4;
    // After the count 21 bytes remain, the two values and the 5 at the end. A count of 3 needs 24
    // and is the smallest that cannot fit. 0x20000000 times 8 is 2^32, which becomes 0 in 32-bit
    // arithmetic, so a size check done that way would let it pass.
    for (uint32_t forged : {3u, 1000u, 0x20000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(forged);
        std::memcpy(bytes.data() + countAt, &forged, sizeof forged);
        ComPtr<ZKR::ZKRSimpleStrokeOp> loaded = NewOp();
        EXPECT_EQ(LoadBytes(loaded.Get(), bytes), E_FAIL);
        ComPtr<IZKRSimpleStrokeOp> target(loaded.Get());
        zolt::SafeArrayPtr values;
        double o1, o2;
        zoltZKRTemplateOffsetResetOption reset{};
        short option = 0;
        // Asking for the template still succeeds after the failed load, and the null array shows
        // that no dash values were left behind.
        ASSERT_EQ(target->GetDashTemplate(values.Put(), &o1, &o2, &reset, &option), S_OK);
        EXPECT_EQ(values.Get(), nullptr);
    }
}

TEST_F(StrokePersistTest, StreamThatCannotTellItsSizeIsHeldToACap) {
    // A count no real template reaches is refused at once.
    std::vector<uint8_t> huge = Block(3, {});
    const uint32_t count = 0x10000000u;
    // This block has no dashes, so the count is the 4 bytes directly before the last 5. The forged
    // value would call for 2^31 bytes of dashes.
    std::memcpy(huge.data() + huge.size() - 5 - 4, &count, sizeof count);
    ComPtr<UnsizedStream> stream = MakeComObject<UnsizedStream>(huge);
    EXPECT_EQ(Persist(op.Get())->Load(stream.Get()), E_FAIL);
    // The position is just behind the count: the load gave up without trying to read a single dash
    // value.
    EXPECT_EQ(stream->Position(), huge.size() - 5);

    // A count within the cap is read, and a short block fails.
    std::vector<uint8_t> shortBlock = Block(3, {6, 2});
    const uint32_t three = 3;
    // Three values need 24 bytes and 21 are left. The count is small enough to be accepted, so
    // here it is the short read that has to end the load.
    std::memcpy(shortBlock.data() + shortBlock.size() - 5 - 16 - 4, &three, sizeof three);
    ComPtr<UnsizedStream> second = MakeComObject<UnsizedStream>(shortBlock);
    EXPECT_EQ(Persist(op.Get())->Load(second.Get()), E_FAIL);
    EXPECT_THAT(DashValues(), IsEmpty());

    // The same op has now been through two failed loads, and a sound block must still load into it
    // completely.
    ComPtr<UnsizedStream> good = MakeComObject<UnsizedStream>(Block(3, {6, 2}));
    EXPECT_EQ(Persist(op.Get())->Load(good.Get()), S_OK);
    EXPECT_THAT(DashValues(), ElementsAre(6, 2));
}

TEST_F(StrokePersistTest, TruncatedBlockFailsWherePartsAreMissing) {
    const std::vector<uint8_t> full = Block(3, {6, 2});
    // Runs through each proper prefix, from no bytes to one byte short. The full length is left
    // out because that block is valid.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        ComPtr<ZKR::ZKRSimpleStrokeOp> loaded = NewOp();
        const std::vector<uint8_t> part(full.begin(), full.begin() + cut);
        // Only failure as such is required, so the error code may depend on where the block was
        // cut.
        EXPECT_TRUE(FAILED(LoadBytes(loaded.Get(), part)));
    }
}

TEST_F(StrokePersistTest, FirstFailingWriteEndsTheSave) {
    UseDashes({6, 2});
    const size_t size = Saved(op.Get()).size();
    // A limit of 0 refuses the first write, 2 leaves room for the version alone, and one byte less
    // than the measured size refuses the last write. Errors are thus checked at the start, between
    // fields and at the very end.
    for (size_t limit : {size_t{0}, size_t{2}, size - 1}) {
        SCOPED_TRACE(limit);
        ComPtr<UnsizedStream> stream = MakeComObject<UnsizedStream>();
        stream->FailWritesFrom(limit);
        EXPECT_EQ(Persist(op.Get())->Save(stream.Get(), TRUE), STG_E_MEDIUMFULL);
    }
}

TEST_F(StrokePersistTest, DirtyStateIsThePatterns) {
    EXPECT_EQ(Persist(op.Get())->IsDirty(), S_FALSE);
    ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    Op()->putref_Pattern(hatch->Pattern());
    // Changing the op's own width does not make it dirty. IsDirty reports the pattern's state, and
    // callers cannot use it to detect changed op fields.
    Op()->put_Width(5.0);
    EXPECT_EQ(Persist(op.Get())->IsDirty(), S_FALSE);
    hatch->MarkDirty(true);
    EXPECT_EQ(Persist(op.Get())->IsDirty(), S_OK);
    // A save that keeps the dirty state keeps the pattern's too.
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(Persist(op.Get())->Save(stream.Get(), FALSE), S_OK);
    EXPECT_EQ(Persist(op.Get())->IsDirty(), S_OK);
    // Both saves go to the same stream one after the other, which does no harm as only the dirty
    // state is examined.
    ASSERT_EQ(Persist(op.Get())->Save(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(Persist(op.Get())->IsDirty(), S_FALSE);

    ULARGE_INTEGER size{};
    // Starts at a value other than 0 to show that GetSizeMax clears the size even though it
    // answers E_NOTIMPL.
    size.QuadPart = 5;
    EXPECT_EQ(Persist(op.Get())->GetSizeMax(&size), E_NOTIMPL);
    EXPECT_EQ(size.QuadPart, 0u);
}

}  // namespace
}  // namespace ZKRTest
