// The symbol base block: i16 version 2, u8 enabled, the effect as an object.
#include <cstring>

#include "SymbolTestSupport.h"
#include "engine/persist/MemoryStream.h"
#include "qoncore/Stream.h"

namespace ZKRTest {
namespace {

// Saves and loads go through memory streams, so a block can be compared byte for byte or built by
// hand.
class SymbolBaseBlockTest : public SymbolTest {
protected:
    // Reads the stream from its start whatever its position was, sized by Stat, and rewinds it
    // afterwards. The caller's read position is therefore not kept.
    static std::vector<uint8_t> Bytes(IStream* stream) {
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        std::vector<uint8_t> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        ULONG read = 0;
        if (!bytes.empty())
            stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        return bytes;
    }
    static ComPtr<IStream> StreamOf(std::vector<uint8_t> bytes) {
        ComPtr<IStream> stream;
        ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put());
        return stream;
    }
    // A block of the given version and enabled byte without an effect.
    static std::vector<uint8_t> Block(int16_t version, uint8_t enabled) {
        // 2 bytes of version, 1 enabled byte and a 16-byte class id make 19 bytes. The id stays
        // zeroed, which stands for a null object.
        std::vector<uint8_t> bytes(3 + sizeof(GUID), 0);
        std::memcpy(bytes.data(), &version, 2);
        bytes[2] = enabled;
        return bytes;
    }
};

TEST_F(SymbolBaseBlockTest, SaveWritesVersionEnabledByteAndEffect) {
    // An odd non-zero value on purpose: the block has to hold 1 and not 5.
    symbol->m_enabled = 5;
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStream(stream.Put());
    ASSERT_EQ(symbol->SaveSymbolBase(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(Bytes(stream.Get()), Block(2, 1)) << "no effect is written as a null object";

    symbol->m_enabled = 0;
    AttachEffect()->SetOffset(3, 4);
    ComPtr<IStream> withEffect;
    ZKR::CreateMemoryStream(withEffect.Put());
    ASSERT_EQ(symbol->SaveSymbolBase(withEffect.Get(), TRUE), S_OK);
    const std::vector<uint8_t> bytes = Bytes(withEffect.Get());
    // An effect writes its own data behind the class id, so the block must be longer than the 19
    // bytes of one without an effect.
    ASSERT_GT(bytes.size(), 3 + sizeof(GUID));
    EXPECT_EQ(bytes[2], 0);
    GUID clsid{};
    // The id starts at the odd offset 3, so it is copied out and not read through a GUID pointer,
    // which could be misaligned.
    std::memcpy(&clsid, bytes.data() + 3, sizeof(GUID));
    EXPECT_EQ(clsid, CLSID_ReferenceGeometricEffect);
}

TEST_F(SymbolBaseBlockTest, SaveHandsTheClearDirtyFlagToTheEffect) {
    // A clone saves with FALSE: the effect the caller owns must stay dirty.
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    effect->SetOffset(3, 4);
    // The effect has to be dirty to begin with, or the check after the first save would prove
    // nothing.
    ASSERT_EQ(effect->IsDirty(), S_OK);
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStream(stream.Put());
    ASSERT_EQ(symbol->SaveSymbolBase(stream.Get(), FALSE), S_OK);
    EXPECT_EQ(effect->IsDirty(), S_OK);
    // TRUE clears the flag through the symbol, so the symbol must pass its argument on and not a
    // fixed value.
    ASSERT_EQ(symbol->SaveSymbolBase(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(effect->IsDirty(), S_FALSE);
}

TEST_F(SymbolBaseBlockTest, LoadReadsWhatSaveWrote) {
    symbol->m_enabled = 0;
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    effect->SetOffset(3, 4);
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStream(stream.Put());
    ASSERT_EQ(symbol->SaveSymbolBase(stream.Get(), TRUE), S_OK);
    LARGE_INTEGER zero{};
    // Saving leaves the position at the end of the block; without the rewind the load would find
    // nothing to read.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);

    ComPtr<TestSymbol> loaded = TestSymbol::Create();
    ASSERT_EQ(loaded->LoadSymbolBase(stream.Get()), S_OK);
    EXPECT_EQ(loaded->m_enabled, 0);
    ComPtr<IZKRGeometricEffect> read;
    loaded->get_GeometricEffect(read.Put());
    ASSERT_TRUE(read);
    // Loading creates a new effect from the stream, so the two symbols do not share one.
    EXPECT_FALSE(IsSameObject(read.Get(), effect.Get()));
    // The loaded effect moves geometries as the saved one did.
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {1, 0}});
    ComPtr<IZKRGeometryEnumerator> output;
    // The offset is read back through its result: (0,0)-(1,0) moved by (3,4) has the bounds
    // (3,4)-(4,4).
    ASSERT_EQ(read->Apply(path.Get(), nullptr, nullptr, 0.0, 0.1, output.Put()), S_OK);
    ComPtr<IZKRGeometry> moved;
    VARIANT_BOOL fetched = VARIANT_FALSE;
    output->Next(moved.Put(), &fetched);
    Trelmar::DRect bounds;
    moved->QueryBounds(&bounds);
    EXPECT_EQ(bounds, Trelmar::DRect(3, 4, 4, 4));
}

TEST_F(SymbolBaseBlockTest, LoadCases) {
    struct Case {
        std::vector<uint8_t> bytes;
        HRESULT code;
        // A successful load stores -1 or 0, and 9 means that the value set before the load was
        // left alone.
        SHORT enabled;  // after the load
    };
    // Versions up to 2 load and 3 is refused. Version -1 passes as signed; read as unsigned it
    // would be 65535 and be refused as too new.
    const Case cases[] = {
        {Block(2, 2), S_OK, -1},  // any non-zero byte is enabled
        {Block(2, 0), S_OK, 0},   {Block(1, 1), S_OK, -1},
        {Block(0, 1), S_OK, -1},  {Block(3, 1), ZKR_E_STREAMVERSION, 9},
        {Block(-1, 1), S_OK, -1},  // the version is compared as signed
        {{2, 0}, E_FAIL, 9},       // cut short before the enabled byte
        {{2}, E_FAIL, 9},
    };
    for (const Case& c : cases) {
        ComPtr<TestSymbol> loaded = TestSymbol::Create();
        // The symbol starts with a marker value and an effect, so a failed load can be seen to
        // change neither.
        loaded->m_enabled = 9;
        loaded->putref_GeometricEffect(ZKR::ReferenceGeometricEffect::Create().Get());
        EXPECT_EQ(loaded->LoadSymbolBase(StreamOf(c.bytes).Get()), c.code);
        EXPECT_EQ(loaded->m_enabled, c.enabled);
        ComPtr<IZKRGeometricEffect> effect;
        loaded->get_GeometricEffect(effect.Put());
        // The effect is gone exactly when the load succeeded: the null object in the block
        // replaces it, while a refused or short block leaves it in place.
        EXPECT_EQ(effect.Get() == nullptr, c.code == S_OK)
            << "a loaded null effect replaces the held one";
    }
}

}  // namespace
}  // namespace ZKRTest
