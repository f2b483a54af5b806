// The hatch pattern's stream block: its exact bytes, round trips through
// the object save and load, newer versions and truncated blocks.
#include <cstring>

#include "HatchTestSupport.h"
#include "engine/Results.h"
#include "qoncore/Stream.h"

namespace ZKRTest {
namespace {

// Returns the whole content of the stream, whatever its position. The rewind is needed because a
// save leaves the position behind the last byte written. STATFLAG_NONAME keeps Stat from
// allocating a name that the caller would have to free.
std::vector<uint8_t> BytesOf(IStream* stream) {
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    std::vector<uint8_t> bytes(size_t(stat.cbSize.QuadPart));
    Rewind(stream);
    ULONG read = 0;
    EXPECT_EQ(stream->Read(bytes.data(), ULONG(bytes.size()), &read), S_OK);
    EXPECT_EQ(read, bytes.size());
    return bytes;
}

// Adds the double's eight bytes as they lie in memory, which is how the block is expected to hold
// them.
void Append(std::vector<uint8_t>& bytes, double value) {
    uint8_t raw[8];
    std::memcpy(raw, &value, 8);
    bytes.insert(bytes.end(), raw, raw + 8);
}

// Saved and LoadInto call the pattern's own IPersistStream, so the bytes begin with the block's
// version. The tests that use Qon::SaveObject and Qon::LoadObjectAs go through the object layer,
// which creates the hatch on loading.
class HatchPersistTest : public zolt::test::ModuleTest {
protected:
    std::vector<uint8_t> Saved(IZKRHatchPattern* pattern, HRESULT expected = S_OK) {
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        EXPECT_EQ(QueryAs<IPersistStream>(pattern)->Save(stream.Get(), TRUE), expected);
        return BytesOf(stream.Get());
    }
    HRESULT LoadInto(IZKRHatchPattern* pattern, const std::vector<uint8_t>& bytes) {
        return QueryAs<IPersistStream>(pattern)->Load(StreamOn(bytes).Get());
    }
    // Version 1 with one empty slot, rotation 0.25, separation 2.5, offsets 1 and -2.
    static std::vector<uint8_t> ExpectedBlock() {
        // The block has 58 bytes: 2 for the version, 4 for the two collection versions, 4 for the
        // count and 16 for the empty slot, then four doubles from byte 26 on.
        std::vector<uint8_t> bytes = {1, 0,         // version
                                      1, 0, 1, 0,   // collection block and collection versions
                                      1, 0, 0, 0};  // one slot
        bytes.insert(bytes.end(), 16, 0);           // the empty slot: the null class identifier
        Append(bytes, 0.25);
        Append(bytes, 2.5);
        Append(bytes, 1.0);
        Append(bytes, -2.0);
        return bytes;
    }
    // The values differ from each other and from the defaults, and binary doubles hold them
    // exactly, so the tests can compare with plain equality.
    static ComPtr<IZKRHatchPattern> Sample() {
        ComPtr<IZKRHatchPattern> hatch = NewHatch();
        EXPECT_EQ(hatch->put_Rotation(0.25), S_OK);
        EXPECT_EQ(hatch->put_Separation(2.5), S_OK);
        EXPECT_EQ(hatch->put_OffsetX(1.0), S_OK);
        EXPECT_EQ(hatch->put_OffsetY(-2.0), S_OK);
        AddStroke(hatch.Get(), nullptr);
        return hatch;
    }
    // Returns the values in the order of the block: rotation, separation, offset X, offset Y.
    static std::vector<double> Properties(IZKRHatchPattern* hatch) {
        double r = 0, s = 0, x = 0, y = 0;
        hatch->get_Rotation(&r);
        hatch->get_Separation(&s);
        hatch->get_OffsetX(&x);
        hatch->get_OffsetY(&y);
        return {r, s, x, y};
    }
};

TEST_F(HatchPersistTest, TheBlockIsTheVersionTheStrokesAndTheFourDoubles) {
    EXPECT_EQ(Saved(Sample().Get()), ExpectedBlock());
}

TEST_F(HatchPersistTest, LoadingTheBlockGivesTheSameProperties) {
    const ComPtr<IZKRHatchPattern> hatch = NewHatch();
    AddStroke(hatch.Get(), RealStroke(3.0).Get());  // replaced by the load
    EXPECT_EQ(LoadInto(hatch.Get(), ExpectedBlock()), S_OK);
    EXPECT_EQ(Properties(hatch.Get()), (std::vector<double>{0.25, 2.5, 1.0, -2.0}));
    // One slot, not two: the load replaces the strokes already there instead of adding to them.
    EXPECT_EQ(StrokeCount(hatch.Get()), 1);
    EXPECT_EQ(QueryAs<IPersistStream>(hatch.Get())->IsDirty(), S_FALSE);
}

TEST_F(HatchPersistTest, AHatchOfRealStrokesRoundTripsThroughTheObjectSaveAndLoad) {
    const ComPtr<IZKRHatchPattern> hatch = Sample();
    AddStroke(hatch.Get(), RealStroke(3.0).Get());
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(Qon::SaveObject(stream.Get(), hatch.Get()), S_OK);
    // Without this the load would start at the end of the stream.
    Rewind(stream.Get());

    ComPtr<IZKRHatchPattern> loaded;
    ASSERT_EQ(Qon::LoadObjectAs(stream.Get(), loaded.Put()), S_OK);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Properties(loaded.Get()), Properties(hatch.Get()));
    ASSERT_EQ(StrokeCount(loaded.Get()), 2);
    ComPtr<IZKRSimplePaintingOpCollection> strokes;
    ASSERT_EQ(loaded->get_StrokeCollection(strokes.Put()), S_OK);
    ComPtr<IZKRSimplePaintingOp> op;
    // Slot 0 is the empty one from Sample, so the real stroke must come back in slot 1.
    ASSERT_EQ(strokes->get_SimplePaintingOp(1, op.Put()), S_OK);
    double width = 0.0;
    ASSERT_EQ(QueryAs<IZKRSimpleStrokeOp>(op.Get())->get_Width(&width), S_OK);
    EXPECT_EQ(width, 3.0);
    // Saving again gives the same bytes.
    EXPECT_EQ(Saved(loaded.Get()), Saved(hatch.Get()));
}

TEST_F(HatchPersistTest, AClonedHatchIsEqualToItsSource) {
    const ComPtr<IZKRHatchPattern> hatch = Sample();
    ComPtr<IClone> clone;
    ASSERT_EQ(QueryAs<IClone>(hatch.Get())->Clone(clone.Put()), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(clone->IsEqual(QueryAs<IClone>(hatch.Get()).Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

TEST_F(HatchPersistTest, ANewerVersionIsRefusedAndLeavesThePatternAsItWas) {
    const ComPtr<IZKRHatchPattern> hatch = Sample();
    std::vector<uint8_t> bytes = ExpectedBlock();
    // Changes the low byte of the version from 1 to 2. Only versions above the known one are
    // refused, as the load of version 0 below shows.
    bytes[0] = 2;
    EXPECT_EQ(LoadInto(hatch.Get(), bytes), ZKR_E_STREAMVERSION);
    EXPECT_EQ(StrokeCount(hatch.Get()), 1);
    // Version 0 has the same layout.
    bytes[0] = 0;
    EXPECT_EQ(LoadInto(hatch.Get(), bytes), S_OK);
}

// Cuts the block at each length from 0 to 57. At 57 the first three doubles are complete and only
// the last lacks a byte, yet none may be taken over: the load has to read all four before it
// stores one. Nothing is asserted about the strokes after a failed load.
TEST_F(HatchPersistTest, EveryTruncatedBlockIsRefusedAndTheDoublesStayAsTheyWere) {
    const std::vector<uint8_t> full = ExpectedBlock();
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        const ComPtr<IZKRHatchPattern> hatch = NewHatch();
        const std::vector<uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(length));
        EXPECT_TRUE(FAILED(LoadInto(hatch.Get(), cut)));
        EXPECT_EQ(Properties(hatch.Get()), (std::vector<double>{0.0, 10.0, 0.0, 0.0}));
    }
}

// The load does not apply the check of put_Separation, so a hatch can hold a separation of zero or
// below. Code that uses the value must not count on the setter having refused it.
TEST_F(HatchPersistTest, ALoadedSeparationIsKeptAsStored) {
    std::vector<uint8_t> bytes = ExpectedBlock();
    std::vector<uint8_t> tail;
    Append(tail, -4.0);
    // The doubles start at byte 26 and the rotation takes the first 8, so this overwrites bytes 34
    // to 41, the separation of 2.5.
    std::copy(tail.begin(), tail.end(), bytes.begin() + 26 + 8);
    const ComPtr<IZKRHatchPattern> hatch = NewHatch();
    EXPECT_EQ(LoadInto(hatch.Get(), bytes), S_OK);
    double separation = 0.0;
    EXPECT_EQ(hatch->get_Separation(&separation), S_OK);
    EXPECT_EQ(separation, -4.0);
}

}  // namespace
}  // namespace ZKRTest
