// The text ops' stream block: exact bytes, round trips, older versions,
// newer versions and truncated streams.
#include "TextOpTestSupport.h"
#include "engine/Results.h"
#include "ostrivel/IZKRColorLock.h"
#include "qoncore/Stream.h"

namespace ZKRTest {
namespace {

// Checks how the area and curve text ops write themselves to a stream and read themselves back,
// with each test run once per op. Block builds the expected bytes by hand and Saved asks the
// current op for its real ones, so the two can be compared whole, or Block can be fed to Load.
// Both Persist and Saved work on whatever op holds at that moment, so Make has to run first. The
// queried stream interface stays in m_persist and is let go before the base fixture releases the
// op and its module.
class TextOpPersistTest : public TextOpTest, public ::testing::WithParamInterface<OpKind> {
protected:
    void TearDown() override {
        m_persist = nullptr;
        TextOpTest::TearDown();
    }
    // Queries op again on each call, so a replaced op is picked up. The returned pointer is
    // borrowed from m_persist and holds only until the next call.
    IPersistStream* Persist() {
        m_persist = QueryAs<IPersistStream>(op.Get());
        return m_persist.Get();
    }
    std::vector<uint8_t> Saved() {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        EXPECT_EQ(Persist()->Save(stream.Get(), TRUE), S_OK);
        return StreamBytes(stream.Get());
    }
    ComPtr<IPersistStream> m_persist;
};

INSTANTIATE_TEST_SUITE_P(BothOps, TextOpPersistTest, ::testing::Values(c_AreaOp, c_CurveOp),
                         [](const auto& info) { return std::string(info.param.name); });

// The op block up to the effect, then an empty text properties block.
std::vector<uint8_t> Block(int16_t version, uint8_t enabled, uint8_t save, uint8_t lock) {
    // Version 3 takes 98 bytes: 2 + 1 + 1 + 1 for the version and flags, 16 for the absent effect
    // and 77 for the text properties. Version 2 is one byte shorter, version 1 two.
    Bytes b;
    b.Put(version).Put(enabled);
    if (version >= 2)
        b.Put(save);
    if (version >= 3)
        b.Put(lock);
    b.NullObject();
    // The integer types are spelled out because Put writes sizeof(T) bytes; a plain 2 would take
    // four bytes instead of two.
    b.Put(int16_t{2}).NullObject().NullObject().Put(0.0).Put(0.0);
    b.Put(uint8_t{0}).Put(uint8_t{0}).Put(uint8_t{0}).Put(0.0).NullObject();
    return b.Get();
}

TEST_P(TextOpPersistTest, ANewOpSavesVersionThreeWithItsDefaults) {
    Make(GetParam());
    EXPECT_EQ(Saved(), Block(3, 1, 0, 1));
    CLSID clsid{};
    EXPECT_EQ(Persist()->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, *GetParam().clsid);
    ULARGE_INTEGER size{};
    EXPECT_EQ(Persist()->GetSizeMax(&size), E_NOTIMPL);
}

TEST_P(TextOpPersistTest, FlagsAreSavedAsOneOrZero) {
    Make(GetParam());
    op->put_Enabled(VARIANT_FALSE);
    // 5 is neither VARIANT_TRUE nor VARIANT_FALSE, yet the byte in the stream has to be 1.
    QueryAs<IZKRSimplePaintingOp>(op.Get())->put_SaveCanvasState(5);
    QueryAs<IZKRColorLock>(op.Get())->put_ColorLock(VARIANT_FALSE);
    EXPECT_EQ(Saved(), Block(3, 0, 1, 0));
}

TEST_P(TextOpPersistTest, AFullOpRoundTrips) {
    MakeWithText(GetParam(), u"Round trip");
    SetHalo(2.5);
    SetShadow(1, -2);
    props->put_Wrap(VARIANT_TRUE);
    QueryAs<IZKRSimplePaintingOp>(op.Get())->put_SaveCanvasState(VARIANT_TRUE);
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(3, 4);
    op->putref_GeometricEffect(effect.Get());
    const std::vector<uint8_t> saved = Saved();

    ComPtr<IZKRPaintingOp> loaded;
    ASSERT_EQ(CreateInstanceAs(*GetParam().clsid, loaded.Put()), S_OK);
    ASSERT_EQ(QueryAs<IPersistStream>(loaded.Get())->Load(StreamOn(saved).Get()), S_OK);
    ComPtr<IZKRTextProperties> loadedProps = QueryAs<IZKRTextProperties>(loaded.Get());
    ComPtr<IZKRFormattedText> text;
    loadedProps->get_FormattedText(text.Put());
    ASSERT_TRUE(text);
    zolt::Bstr characters;
    text->get_Text(characters.Put());
    EXPECT_EQ(characters.View(), u"Round trip");
    ComPtr<IZKRGeometricEffect> loadedEffect;
    loaded->get_GeometricEffect(loadedEffect.Put());
    EXPECT_TRUE(loadedEffect);
    EXPECT_EQ(QueryAs<IZKRSimplePaintingOp>(loaded.Get())->get_SaveCanvasState(nullptr), S_OK);

    // Saved reads from op, so the loaded op takes its place. Comparing whole blocks covers what is
    // not read back above, such as the halo, the shadow and the wrap flag.
    op = loaded;
    EXPECT_EQ(Saved(), saved);
}

TEST_P(TextOpPersistTest, OlderVersionsKeepTheFlagsTheyLack) {
    struct Case {
        int16_t version;
        HRESULT save, lock;
    };
    // A new op: save state off, colour lock on.
    for (const Case& c : {Case{1, S_FALSE, S_OK}, Case{2, S_OK, S_OK}}) {
        Make(GetParam());
        // The block holds the reverse of a new op: disabled, save state on, lock off. Version 1
        // carries only the first, so save state stays off (S_FALSE) and the lock on (S_OK).
        // Version 2 also turns save state on.
        ASSERT_EQ(Persist()->Load(StreamOn(Block(c.version, 0, 1, 0)).Get()), S_OK);
        VARIANT_BOOL enabled = VARIANT_TRUE;
        EXPECT_EQ(op->get_Enabled(&enabled), S_FALSE);
        EXPECT_EQ(QueryAs<IZKRSimplePaintingOp>(op.Get())->get_SaveCanvasState(nullptr), c.save)
            << c.version;
        EXPECT_EQ(QueryAs<IZKRColorLock>(op.Get())->get_ColorLock(nullptr), c.lock) << c.version;
    }
}

TEST_P(TextOpPersistTest, NewerVersionsAndTruncatedStreamsAreRefused) {
    Make(GetParam());
    // Block writes the same fields for 4 as for 3, so only the version number can cause the
    // refusal.
    EXPECT_EQ(Persist()->Load(StreamOn(Block(4, 1, 0, 1)).Get()), ZKR_E_STREAMVERSION);
    const std::vector<uint8_t> whole = Block(3, 1, 0, 1);
    // The cuts leave nothing, half the version, all but the lock flag of the head, part of the
    // effect's identifier, the op block without text properties, one byte of their second
    // identifier, and all but the last byte.
    for (size_t size :
         {size_t{0}, size_t{1}, size_t{4}, size_t{12}, size_t{21}, size_t{40}, whole.size() - 1}) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + long(size));
        ComPtr<IZKRPaintingOp> fresh;
        ASSERT_EQ(CreateInstanceAs(*GetParam().clsid, fresh.Put()), S_OK);
        EXPECT_TRUE(FAILED(QueryAs<IPersistStream>(fresh.Get())->Load(StreamOn(part).Get())))
            << size;
    }
}

TEST_P(TextOpPersistTest, CloneGoesThroughTheStreamBlock) {
    MakeWithText(GetParam());
    SetHalo(1);
    ComPtr<IClone> clone;
    ASSERT_EQ(QueryAs<IClone>(op.Get())->Clone(clone.Put()), S_OK);
    VARIANT_BOOL equal = 0;
    EXPECT_EQ(QueryAs<IClone>(op.Get())->IsEqual(clone.Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

}  // namespace
}  // namespace ZKRTest
