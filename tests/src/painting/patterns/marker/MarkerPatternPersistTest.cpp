// The marker pattern's stream block: its exact bytes, a round trip with the
// marker, newer versions and truncated blocks.
#include <cstring>

#include "MarkerPatternTestSupport.h"
#include "engine/Results.h"

namespace ZKRTest {
namespace {

// Takes the size from the stream and rewinds before reading, since a stream just written stands at
// its end. STATFLAG_NONAME spares the caller a name string to free.
std::vector<uint8_t> BytesOf(IStream* stream) {
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    std::vector<uint8_t> bytes(size_t(stat.cbSize.QuadPart));
    LARGE_INTEGER start{};
    EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    ULONG read = 0;
    EXPECT_EQ(stream->Read(bytes.data(), ULONG(bytes.size()), &read), S_OK);
    return bytes;
}

// Adds the value's raw memory, so the byte order is the machine's. The expected block is
// little-endian, and T must be a type that can be copied byte by byte.
template <class T>
void Append(std::vector<uint8_t>& bytes, T value) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

ComPtr<IStream> StreamOf(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
    return stream;
}

class PersistTest : public MarkerPatternTest {
protected:
    // Saving with TRUE also clears the dirty flag, which the first test relies on when it asks
    // IsDirty afterwards.
    std::vector<uint8_t> Saved(IZKRMarkerPattern* p) {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        EXPECT_EQ(QueryAs<IPersistStream>(p)->Save(stream.Get(), TRUE), S_OK);
        return BytesOf(stream.Get());
    }
    // Returns the load's code unchecked, because some tests expect a failure. The temporary stream
    // lives until Load has returned.
    HRESULT LoadInto(IZKRMarkerPattern* p, const std::vector<uint8_t>& bytes) {
        return QueryAs<IPersistStream>(p)->Load(StreamOf(bytes).Get());
    }
    // Without a marker: rotation 0.5, offsets 1 and 2, steps 3 and 4,
    // deviations 5 and 6, grid 1, seed 7, clipping 3, shifted.
    static void Configure(IZKRMarkerPattern* p) {
        p->put_Rotation(0.5);
        p->put_OffsetX(1.0);
        p->put_OffsetY(2.0);
        p->put_StepX(3.0);
        p->put_StepY(4.0);
        p->SetRandomGridParams(5.0, 6.0, 7);
        p->put_GridType(zoltZKRMarkerGridGaussian);
        p->put_Clipping(zoltZKRMarkerPatternClippingCentre);
        p->put_ShiftOddRows(VARIANT_TRUE);
    }
    // Builds the 90 bytes by hand: version at 0, marker class at 2, rotation at 18, offsets at 26,
    // steps at 42, deviations at 58, then four words at 74, 78, 82 and 86 for grid, seed, clipping
    // and shift. The shift is written as 1, although VARIANT_TRUE is -1.
    static std::vector<uint8_t> ExpectedBlock() {
        std::vector<uint8_t> bytes = {1, 0};  // version
        bytes.insert(bytes.end(), 16, 0);     // no marker: the null class identifier
        for (const double v : {0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0})
            Append(bytes, v);
        for (const uint32_t v : {1u, 7u, 3u, 1u})
            Append(bytes, v);
        return bytes;
    }
};

// Comparing whole vectors fixes the length as well, so an extra trailing field would fail here.
TEST_F(PersistTest, TheBlockHoldsTheFieldsInOrder) {
    const ComPtr<IZKRMarkerPattern> p = NewMarkerPattern();
    Configure(p.Get());
    EXPECT_EQ(Saved(p.Get()), ExpectedBlock());
    EXPECT_EQ(QueryAs<IPersistStream>(p.Get())->IsDirty(), S_FALSE);
}

// The fixture's pattern starts with a marker. The null class identifier in the block must take it
// away, not leave it in place.
TEST_F(PersistTest, LoadingTheBlockRestoresEveryFieldAndDropsTheOldMarker) {
    EXPECT_EQ(LoadInto(pattern.Get(), ExpectedBlock()), S_OK);
    ComPtr<IZKRBasicMarkerSymbol> marker;
    pattern->get_Marker(marker.Put());
    EXPECT_FALSE(marker);
    // Written back, the same bytes.
    EXPECT_EQ(Saved(pattern.Get()), ExpectedBlock());
}

TEST_F(PersistTest, AnyNonZeroShiftWordLoadsAsTrue) {
    std::vector<uint8_t> bytes = ExpectedBlock();
    // The shift is the last word, lowest byte first. Moving the 1 from byte 0 to byte 2 leaves the
    // low 16 bits zero, so a loader that narrowed the word to a short before testing it would read
    // false.
    bytes[bytes.size() - 4] = 0;
    bytes[bytes.size() - 2] = 1;  // 0x00010000
    EXPECT_EQ(LoadInto(pattern.Get(), bytes), S_OK);
    EXPECT_EQ(pattern->get_ShiftOddRows(nullptr), S_OK);
}

// The target starts without a marker, so the one found afterwards was made from the stream.
TEST_F(PersistTest, ARoundTripKeepsTheMarker) {
    Configure(pattern.Get());
    square->SetHalfSide(3.5);
    const std::vector<uint8_t> bytes = Saved(pattern.Get());
    const ComPtr<IZKRMarkerPattern> loaded = NewMarkerPattern();
    ASSERT_EQ(LoadInto(loaded.Get(), bytes), S_OK);
    ComPtr<IZKRBasicMarkerSymbol> marker;
    ASSERT_EQ(loaded->get_Marker(marker.Put()), S_OK);
    auto* square2 = dynamic_cast<SquareMarker*>(marker.Get());
    ASSERT_NE(square2, nullptr);
    EXPECT_EQ(square2->HalfSide(), 3.5);
    // Saving again compares the marker's own bytes too, beyond the half side checked above.
    EXPECT_EQ(Saved(loaded.Get()), bytes);
}

TEST_F(PersistTest, ANewerVersionIsRefused) {
    std::vector<uint8_t> bytes = ExpectedBlock();
    bytes[0] = 2;
    EXPECT_EQ(LoadInto(pattern.Get(), bytes), ZKR_E_STREAMVERSION);
    // Nothing was read past the version: the marker stays.
    ComPtr<IZKRBasicMarkerSymbol> marker;
    pattern->get_Marker(marker.Put());
    EXPECT_EQ(marker.Get(), square->Marker());
}

TEST_F(PersistTest, ATruncatedBlockFailsAtEveryCut) {
    // The cuts fall at bytes 22, 34, 57, 66, 76, 81, 83 and 89 of 90. Some split a value, while 34
    // and 66 fall between the two halves of a pair, so each read has to be checked.
    const std::vector<uint8_t> whole = ExpectedBlock();
    // Cuts inside each field after the marker: rotation, each pair, each word.
    for (const size_t cut : {size_t(18 + 4), size_t(26 + 8), size_t(42 + 15), size_t(58 + 8),
                             size_t(74 + 2), size_t(78 + 3), size_t(82 + 1), size_t(86 + 3)}) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + long(cut));
        // A new pattern each time, because a failed load may already have changed some fields.
        const ComPtr<IZKRMarkerPattern> p = NewMarkerPattern();
        EXPECT_TRUE(FAILED(LoadInto(p.Get(), bytes)));
    }
}

// The stream's own error must come back from Save. The flag may be cleared only after a complete
// write, otherwise a caller would take the unsaved changes for stored.
TEST_F(PersistTest, AFailingWriteEndsSaveWithItsCodeAndKeepsTheDirtyFlag) {
    Configure(pattern.Get());
    // A stream of too few bytes to hold the block.
    std::vector<uint8_t> room(20);
    ComPtr<IStream> stream;
    ASSERT_EQ(
        ZKR::CreateZKRMemoryStreamOnMemory(room.data(), ULONG(room.size()), false, stream.Put()),
        S_OK);
    EXPECT_EQ(QueryAs<IPersistStream>(pattern.Get())->Save(stream.Get(), TRUE), STG_E_ACCESSDENIED);
    EXPECT_EQ(QueryAs<IPersistStream>(pattern.Get())->IsDirty(), S_OK);
}

}  // namespace
}  // namespace ZKRTest
