// The character marker's stream block: a round trip, the older versions,
// a newer one, short fields, and what a load does to the glyph box.
#include "CharacterMarkerTestSupport.h"
#include "engine/color/ColorCreation.h"
#include "engine/persist/MemoryStream.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "qoncore/BString.h"

namespace ZKRTest {
namespace {

// A paint symbol that fills with one solid colour (persistent, unlike the
// fixture's logging op).
ComPtr<IZKRPaintSymbol> SolidFillSymbol() {
    // EXPECT is used throughout because an ASSERT cannot stand in a function that returns a value.
    ComPtr<IZKRPaintSymbol> symbol;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(0, 128, 255, 255, color.Put()), S_OK);
    ComPtr<IZKRSolidPattern> solid;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
    EXPECT_EQ(solid->SetColor(color.Get()), S_OK);
    ComPtr<IZKRSimpleFillOp> fill;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    EXPECT_EQ(fill->putref_Pattern(solid.Get()), S_OK);
    // The collection belongs to the symbol, so adding the fill to it changes the symbol without a
    // further setter.
    ComPtr<IZKRPaintingOpCollection> ops;
    EXPECT_EQ(symbol->get_PaintingOpCollection(ops.Put()), S_OK);
    EXPECT_EQ(ops->Add(fill.Get()), S_OK);
    return symbol;
}

// Reads a stream from its first byte to its end. The stream position is at the end afterwards, so
// a load from the same stream needs a rewind first.
std::vector<uint8_t> StreamBytes(IStream* stream) {
    STATSTG stat{};
    stream->Stat(&stat, 0);
    // The size comes from Stat, so the buffer fits the whole stream in one read.
    std::vector<uint8_t> bytes(size_t(stat.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    return bytes;
}

// The reverse of StreamBytes: a new stream holding the bytes, set back to its start so that Load
// can take it as it is.
ComPtr<IStream> StreamOf(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ULONG written = 0;
    stream->Write(bytes.data(), ULONG(bytes.size()), &written);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    return stream;
}

class CharacterPersistTest : public CharacterMarkerTest {
protected:
    // Gives the marker field values that a new one does not have, among them options 2 instead of
    // 0 and an x offset of 4, so a field lost on the way through the stream would be noticed.
    void SetUp() override {
        CharacterMarkerTest::SetUp();
        solid = SolidFillSymbol();
        ASSERT_EQ(marker->put_CharacterCode(short(u'Q')), S_OK);
        ASSERT_EQ(marker->putref_Symbol(solid.Get()), S_OK);
        marker->put_MarkerOptions(zoltZKRMarkerOpts(2));
        marker->put_SaveCanvasState(VARIANT_TRUE);
        QueryAs<IZKRColorLock>(marker.Get())->put_ColorLock(VARIANT_TRUE);
        Transformation()->put_OffsetX(4);
    }
    // The paint symbol is let go before the base fixture takes its own parts down, the reverse of
    // the order in SetUp.
    void TearDown() override {
        solid = nullptr;
        CharacterMarkerTest::TearDown();
    }
    std::vector<uint8_t> Saved() {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        EXPECT_EQ(QueryAs<IPersistStream>(marker.Get())->Save(stream.Get(), TRUE), S_OK);
        return StreamBytes(stream.Get());
    }
    // A new marker loaded from the bytes.
    HRESULT LoadInto(const std::vector<uint8_t>& bytes, ComPtr<IZKRCharacterMarkerSymbol>* into) {
        // The new marker stays in the caller's pointer even if the load fails, so a test can look
        // at what a failed load leaves behind.
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRCharacterMarkerSymbol, into->Put()), S_OK);
        // The temporary stream lives until the end of the statement and so outlasts the load.
        return QueryAs<IPersistStream>(into->Get())->Load(StreamOf(bytes).Get());
    }
    // Makes a block of another version from a current one. The version is in the first two bytes,
    // low byte first, and later fields are dropped by cutting bytes from the end. The vector comes
    // by value, so the caller's block stays whole. It needs at least two bytes and a cut no longer
    // than the block.
    static std::vector<uint8_t> WithVersion(std::vector<uint8_t> bytes, int16_t version,
                                            size_t cut) {
        bytes[0] = uint8_t(version & 0xFF);
        bytes[1] = uint8_t(version >> 8);
        bytes.resize(bytes.size() - cut);
        return bytes;
    }

    // A paint symbol that can be saved.
    ComPtr<IZKRPaintSymbol> solid;
};

TEST_F(CharacterPersistTest, ARoundTripKeepsEveryFieldAndThePaintSymbolComesFromTheText) {
    const std::vector<uint8_t> bytes = Saved();
    // Guards the accesses that follow: two bytes at the front and six at the end.
    ASSERT_GE(bytes.size(), 8u);
    // Version 3 as a 16-bit number with its low byte first: 3, 0.
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 0);
    // The tail: colour lock, options 2, SaveCanvasState.
    EXPECT_THAT(std::vector<uint8_t>(bytes.end() - 6, bytes.end()), ElementsAre(1, 2, 0, 0, 0, 1));

    ComPtr<IZKRCharacterMarkerSymbol> loaded;
    ASSERT_EQ(LoadInto(bytes, &loaded), S_OK);
    LONG code = 0;
    loaded->get_CharacterCode(&code);
    EXPECT_EQ(code, LONG(u'Q'));
    zoltZKRMarkerOpts options{};
    loaded->get_MarkerOptions(&options);
    EXPECT_EQ(options, zoltZKRMarkerOpts(2));
    // The flag is read from the return code, so no output is needed.
    EXPECT_EQ(loaded->get_SaveCanvasState(nullptr), S_OK);
    EXPECT_EQ(QueryAs<IZKRColorLock>(loaded.Get())->get_ColorLock(nullptr), S_OK);
    double offset = 0;
    QueryAs<IZKRMarkerTransformation>(loaded.Get())->get_OffsetX(&offset);
    EXPECT_EQ(offset, 4);
    ComPtr<IZKRPaintSymbol> symbol;
    // The marker's own block has no field for the paint symbol. It comes back as part of the glyph
    // text, whose draw it is.
    EXPECT_EQ(loaded->get_Symbol(symbol.Put()), S_OK);
    EXPECT_TRUE(symbol);
    EXPECT_EQ(loaded->IsVisible(nullptr), S_OK);
    // What it saves again is what it was loaded from.
    ComPtr<IStream> again;
    ASSERT_EQ(ZKR::CreateMemoryStream(again.Put()), S_OK);
    ASSERT_EQ(QueryAs<IPersistStream>(loaded.Get())->Save(again.Get(), TRUE), S_OK);
    // Comparing bytes also covers fields for which this test calls no getter.
    EXPECT_EQ(StreamBytes(again.Get()), bytes);
}

// Version 3 field by field: the symbol base block, the marker transformation
// block, the glyph text as an object (its class, then the text's own block,
// whose layout is the engine's), then colour lock, options and
// SaveCanvasState.
TEST_F(CharacterPersistTest, TheBlockHasEveryFieldInOrder) {
    std::vector<uint8_t> expected;
    // Appends a value exactly as it lies in memory, so the block is written without gaps between
    // its fields. The type given decides the width: int16_t adds two bytes, a double eight and a
    // GUID sixteen.
    auto put = [&expected](const auto& value) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        expected.insert(expected.end(), bytes, bytes + sizeof value);
    };
    put(int16_t(3));
    put(int16_t(2));  // symbol base: enabled, no effect
    put(uint8_t(1));
    put(GUID_NULL);
    put(int16_t(3));  // marker transformation
    put(int16_t(3));  // its base: offsets, shears, rotation, flag
    // The x offset of 4 from SetUp comes first; the other four values are still zero.
    for (double value : {4.0, 0.0, 0.0, 0.0, 0.0})
        put(value);
    put(uint8_t(1));
    put(uint8_t(0));  // no frame
    for (double value : {10.0, 10.0, 0.0, 0.0})
        put(value);
    put(uint32_t(0));  // anchor units
    // The class identifier comes before the text's data, so that the load knows which object to
    // create. A null GUID in this place means that there is no object.
    put(CLSID_ReferenceFormattedText);
    ComPtr<IStream> text;
    ASSERT_EQ(ZKR::CreateMemoryStream(text.Put()), S_OK);
    // The text is saved on its own to get its part of the block. This keeps the test independent
    // of how the engine lays that part out.
    ASSERT_EQ(QueryAs<IPersistStream>(impl->GlyphText())->Save(text.Get(), TRUE), S_OK);
    const std::vector<uint8_t> textBlock = StreamBytes(text.Get());
    expected.insert(expected.end(), textBlock.begin(), textBlock.end());
    put(uint8_t(1));   // colour lock
    put(uint32_t(2));  // marker options
    put(uint8_t(1));   // SaveCanvasState
    EXPECT_EQ(Saved(), expected);

    ComPtr<IZKRCharacterMarkerSymbol> loaded;
    // The same bytes built by hand are loaded as well, so reading is checked against the layout
    // and not just against the marker's own writing.
    ASSERT_EQ(LoadInto(expected, &loaded), S_OK);
    double offset = 0;
    QueryAs<IZKRMarkerTransformation>(loaded.Get())->get_OffsetX(&offset);
    EXPECT_EQ(offset, 4.0);
    zoltZKRMarkerOpts options{};
    loaded->get_MarkerOptions(&options);
    EXPECT_EQ(options, zoltZKRMarkerOpts(2));
}

TEST_F(CharacterPersistTest, OlderBlocksLoadWithoutTheLaterFieldsAndNewerOnesAreRefused) {
    const std::vector<uint8_t> bytes = Saved();
    // The cut follows from the last fields: options take four bytes and SaveCanvasState one.
    // Version 1 ends after the colour lock, so 4 + 1 = 5 bytes go; version 2 has the options, so
    // one byte goes. Cutting three from version 2 leaves two of the four option bytes, a short
    // read. The version 4 block is complete and is turned down for its number.
    struct Case {
        const char* name;
        int16_t version;
        size_t cut;
        HRESULT result;
        zoltZKRMarkerOpts options;
        HRESULT saveState;
    } cases[] = {
        {"version 1", 1, 5, S_OK, zoltZKRMarkerOpts(0), S_FALSE},
        {"version 2", 2, 1, S_OK, zoltZKRMarkerOpts(2), S_FALSE},
        {"version 2, short options", 2, 3, E_FAIL, zoltZKRMarkerOpts(0), S_FALSE},
        {"version 4", 4, 0, ZKR_E_STREAMVERSION, zoltZKRMarkerOpts(0), S_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IZKRCharacterMarkerSymbol> loaded;
        EXPECT_EQ(LoadInto(WithVersion(bytes, c.version, c.cut), &loaded), c.result);
        // 9 is none of the expected results, so the getter must have written its output.
        zoltZKRMarkerOpts options = zoltZKRMarkerOpts(9);
        // Read after failed loads too: the marker then still has the options of a new one, 0, and
        // not half of a value.
        loaded->get_MarkerOptions(&options);
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(loaded->get_SaveCanvasState(nullptr), c.saveState);
    }
}

TEST_F(CharacterPersistTest, AMissingGlyphTextFailsTheLoad) {
    std::vector<uint8_t> bytes = Saved();
    // Version, symbol base and transformation block, then a null object
    // and the marker's own tail.
    ComPtr<IZKRCharacterMarkerSymbol> plain;
    // A default marker is enough here, because what matters is the part in front of its glyph
    // text.
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRCharacterMarkerSymbol, plain.Put()), S_OK);
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(QueryAs<IPersistStream>(plain.Get())->Save(stream.Get(), TRUE), S_OK);
    const std::vector<uint8_t> plainBytes = StreamBytes(stream.Get());
    // Where the glyph text object starts in the plain marker's block: the
    // class identifier of the formatted text.
    const GUID textClass = CLSID_ReferenceFormattedText;
    const auto* id = reinterpret_cast<const uint8_t*>(&textClass);
    // Searching for the identifier saves counting the sizes of the blocks in front of it.
    auto at = std::search(plainBytes.begin(), plainBytes.end(), id, id + sizeof textClass);
    ASSERT_NE(at, plainBytes.end());
    // Takes everything up to the identifier, but not the identifier itself.
    std::vector<uint8_t> crafted(plainBytes.begin(), at);
    crafted.insert(crafted.end(), 16, 0);  // GUID_NULL: no object
    // The six tail bytes are there, so the load cannot fail for want of data. What makes it fail
    // is the missing text.
    crafted.insert(crafted.end(), {0, 0, 0, 0, 0, 0});
    ComPtr<IZKRCharacterMarkerSymbol> loaded;
    EXPECT_EQ(LoadInto(crafted, &loaded), E_FAIL);
    // A new marker starts with a text of one space; the load has taken that away as well.
    EXPECT_EQ(static_cast<ZKR::ZKRCharacterMarkerSymbol*>(loaded.Get())->GlyphText(), nullptr);
    EXPECT_EQ(loaded->IsVisible(nullptr), S_FALSE);
}

TEST_F(CharacterPersistTest, ALoadMakesTheGlyphBoxStale) {
    Trelmar::DRect box;
    double lo = 0;
    double hi = 0;
    // Measures the glyph once, so the box is known to be fresh before the load.
    ASSERT_EQ(impl->UpdateBBox(&box, lo, hi), S_OK);
    ASSERT_FALSE(impl->IsGlyphBoxStale());
    // The other marker still has the space of a new one, so its glyph differs from the Q measured
    // above.
    ComPtr<IZKRCharacterMarkerSymbol> other;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRCharacterMarkerSymbol, other.Put()), S_OK);
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(QueryAs<IPersistStream>(other.Get())->Save(stream.Get(), TRUE), S_OK);
    LARGE_INTEGER zero{};
    // Back to the first byte, since Save left the position at the end.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(QueryAs<IPersistStream>(marker.Get())->Load(stream.Get()), S_OK);
    EXPECT_TRUE(impl->IsGlyphBoxStale());
    // The blank of the loaded marker has no ink.
    ASSERT_EQ(impl->UpdateBBox(&box, lo, hi), S_OK);
    EXPECT_TRUE(box.IsEmpty());
}

}  // namespace
}  // namespace ZKRTest
