// The transformation base block and the marker transformation block.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedStream.h"
#include "TestMarker.h"
#include "com/ComPtr.h"
#include "engine/Results.h"
#include "engine/persist/MemoryStream.h"

using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::Transformation2D;
using ZKRTest::BlockBytes;
using ZKRTest::ScriptedStream;
using ZKRTest::TestMarker;

namespace {

// Base block: offsets (1, 2), shears (0.5, -0.5), rotation 0.25, flag byte.
BlockBytes BaseBlock(int16_t version = 3, uint8_t flag = 0) {
    // The block takes 2 + 5 * 8 + 1 = 43 bytes. The offsets used by the failure and cut tests
    // below count on this.
    BlockBytes b;
    b.Put<int16_t>(version).Put(1.0).Put(2.0).Put(0.5).Put(-0.5).Put(0.25).Put<uint8_t>(flag);
    return b;
}

// Width 4, height 8, anchor (0.25, -0.5), units 1.
void PutSizeAndAnchor(BlockBytes& b) {
    // These 36 bytes end every marker block. The units go in as a 32-bit 1, which must read back
    // as zoltZKRUnitsAbsolute.
    b.Put(4.0).Put(8.0).Put(0.25).Put(-0.5).Put<uint32_t>(1);
}

HRESULT Load(TestMarker& marker, const BlockBytes& block) {
    auto stream = MakeComObject<ScriptedStream>(block.Bytes());
    return marker.LoadTransformation(stream.Get());
}

// The state a loaded marker must show for the fields the helpers above write.
void ExpectLoadedFields(TestMarker& marker) {
    double v = 0;
    marker.get_OffsetX(&v);
    EXPECT_EQ(v, 1.0);
    marker.get_ShearY(&v);
    EXPECT_EQ(v, -0.5);
    marker.get_Width(&v);
    EXPECT_EQ(v, 4.0);
    marker.get_Height(&v);
    EXPECT_EQ(v, 8.0);
    DPoint anchor;
    // Starts at the other unit, so the absolute one can only come from the marker.
    zoltZKRUnits units = zoltZKRUnitsRelative;
    marker.GetAnchorPoint(&anchor, &units);
    EXPECT_EQ(anchor, DPoint(0.25, -0.5));
    EXPECT_EQ(units, zoltZKRUnitsAbsolute);
    // A new marker has this flag set, so false shows that the 0 byte of the base block was
    // applied.
    EXPECT_FALSE(marker.GetTransformationFlag());
    // The cached rotation terms follow the loaded rotation.
    EXPECT_EQ(marker.Cos(), std::cos(0.25));
    EXPECT_EQ(marker.Sin(), std::sin(0.25));
}

// The marker block has a version of its own in front of the one in the base block. Without a frame
// the whole is 2 + 43 + 1 + 36 = 82 bytes; with one, four doubles follow the frame flag and make
// it 114.
TEST(TransformationBlock, WritesVersion3WithTheFlagBeforeTheFrame) {
    TestMarker marker;
    marker.put_OffsetX(1.0);
    marker.put_OffsetY(2.0);
    marker.put_ShearX(0.5);
    marker.put_ShearY(-0.5);
    marker.put_Rotation(0.25);
    marker.put_TransformationFlag(0);
    marker.put_Width(4.0);
    marker.put_Height(8.0);
    DPoint anchor{0.25, -0.5};
    marker.SetAnchorPoint(&anchor, zoltZKRUnitsAbsolute);

    BlockBytes withoutFrame;
    withoutFrame.Put<int16_t>(3).Append(BaseBlock().Bytes()).Put<uint8_t>(0);
    PutSizeAndAnchor(withoutFrame);
    auto stream = MakeComObject<ScriptedStream>();
    ASSERT_EQ(marker.SaveTransformation(stream.Get()), S_OK);
    EXPECT_EQ(stream->Written(), withoutFrame.Bytes());

    DRect frame{-1.0, -2.0, 3.0, 4.0};
    // Passing 0 leaves the width at 4. Keeping the aspect would derive a new width from the frame
    // and change the expected bytes.
    marker.AssignFrame(&frame, 0);
    BlockBytes withFrame;
    withFrame.Put<int16_t>(3).Append(BaseBlock().Bytes()).Put<uint8_t>(1);
    withFrame.Put(-1.0).Put(-2.0).Put(3.0).Put(4.0);
    PutSizeAndAnchor(withFrame);
    stream = MakeComObject<ScriptedStream>();
    ASSERT_EQ(marker.SaveTransformation(stream.Get()), S_OK);
    EXPECT_EQ(stream->Written(), withFrame.Bytes());
}

// In version 1 the four frame doubles come before the flag and are present even when it is 0. The
// rectangle is then stored but not in use, unlike version 3, where a 0 flag means that no
// rectangle follows.
TEST(TransformationBlock, Version1ReadsTheFrameFirstAndKeepsIt) {
    BlockBytes block;
    block.Put<int16_t>(1).Append(BaseBlock(1).Bytes());
    block.Put(-1.0).Put(-2.0).Put(3.0).Put(4.0).Put<uint8_t>(0);
    PutSizeAndAnchor(block);
    TestMarker marker;
    ASSERT_EQ(Load(marker, block), S_OK);
    EXPECT_FALSE(marker.IsFrameAssigned());
    EXPECT_EQ(marker.AssignedFrame(), DRect(-1.0, -2.0, 3.0, 4.0));
    ExpectLoadedFields(marker);
}

TEST(TransformationBlock, Version3WithoutFrameEmptiesTheFrame) {
    BlockBytes block;
    block.Put<int16_t>(3).Append(BaseBlock().Bytes()).Put<uint8_t>(0);
    PutSizeAndAnchor(block);
    TestMarker marker;
    // An earlier frame shows that loading removes what the block does not carry.
    DRect old{0, 0, 1, 1};
    marker.AssignFrame(&old, 0);
    ASSERT_EQ(Load(marker, block), S_OK);
    EXPECT_FALSE(marker.IsFrameAssigned());
    EXPECT_TRUE(marker.AssignedFrame().IsEmpty());
    ExpectLoadedFields(marker);
}

// Version 2 is read here in the same order as version 3: the flag first, then the frame. Loading
// neither raises the changed flag nor needs it raised.
TEST(TransformationBlock, LoadLeavesTheChangedFlag) {
    BlockBytes block;
    block.Put<int16_t>(2).Append(BaseBlock(2).Bytes()).Put<uint8_t>(1);
    block.Put(-1.0).Put(-2.0).Put(3.0).Put(4.0);
    PutSizeAndAnchor(block);
    TestMarker marker;
    marker.ClearChanged();
    ASSERT_EQ(Load(marker, block), S_OK);
    EXPECT_FALSE(marker.IsChanged());
    EXPECT_TRUE(marker.IsFrameAssigned());
    EXPECT_EQ(marker.AssignedFrame(), DRect(-1.0, -2.0, 3.0, 4.0));
}

TEST(TransformationBlock, RoundTripKeepsThePlacement) {
    TestMarker source;
    source.put_Rotation(1.0);
    source.put_ShearX(0.3);
    source.put_OffsetY(-7.0);
    source.Resize(12.0);
    DPoint anchor{0.1, 0.2};
    source.SetAnchorPoint(&anchor, zoltZKRUnitsRelative);
    DRect frame{0, 0, 6, 3};
    // With the aspect kept, the width becomes 12 * 6 / 3 = 24, so the saved size comes from both
    // Resize and the frame.
    source.AssignFrame(&frame, -1);
    auto out = MakeComObject<ScriptedStream>();
    ASSERT_EQ(source.SaveTransformation(out.Get()), S_OK);

    TestMarker copy;
    auto in = MakeComObject<ScriptedStream>(out->Written());
    ASSERT_EQ(copy.LoadTransformation(in.Get()), S_OK);
    Transformation2D a, b;
    source.CalculateLocalMatrix(&frame, &a);
    copy.CalculateLocalMatrix(&frame, &b);
    EXPECT_EQ(a, b);
    DPoint ca[4], cb[4];
    // The corners are taken from the assigned frame, so they also show that the frame itself came
    // across, which the matrices, given the frame by the caller, do not.
    ASSERT_EQ(source.QueryFramePoints(ca), S_OK);
    ASSERT_EQ(copy.QueryFramePoints(cb), S_OK);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ca[i], cb[i]);
}

// Either version can refuse the block: first an outer 4 over a valid base block, then an outer 3
// over a base block of version 4.
TEST(TransformationBlock, NewerVersionsAreRefused) {
    TestMarker marker;
    BlockBytes outer;
    outer.Put<int16_t>(4).Append(BaseBlock().Bytes());
    EXPECT_EQ(Load(marker, outer), ZKR_E_STREAMVERSION);

    BlockBytes inner;
    inner.Put<int16_t>(3).Append(BaseBlock(4).Bytes());
    EXPECT_EQ(Load(marker, inner), ZKR_E_STREAMVERSION);
    double x = 0;
    marker.get_OffsetX(&x);
    EXPECT_EQ(x, 0.0);  // nothing read past the refused version
}

// Every field's read failure ends the load with that failure; the offsets
// name the first byte of a field of a version-3 block with a frame.
class BlockReadFailure : public testing::TestWithParam<size_t> {};

// The stream refuses a read that ends past the given offset. At 113, the four bytes of the units,
// 110 to 113, would end at 114, so even the last field fails. The load has to hand back the
// stream's own code rather than a general one.
TEST_P(BlockReadFailure, IsReturned) {
    BlockBytes block;
    block.Put<int16_t>(3).Append(BaseBlock().Bytes()).Put<uint8_t>(1);
    block.Put(-1.0).Put(-2.0).Put(3.0).Put(4.0);
    PutSizeAndAnchor(block);
    auto stream = MakeComObject<ScriptedStream>(block.Bytes());
    stream->FailReadsFrom(GetParam(), STG_E_READFAULT);
    TestMarker marker;
    EXPECT_EQ(marker.LoadTransformation(stream.Get()), STG_E_READFAULT);
}

// outer version 0, base version 2, base flag 44, frame flag 45, frame 46..77,
// width 78, anchor y 102, anchor units 110.
INSTANTIATE_TEST_SUITE_P(Offsets, BlockReadFailure,
                         testing::Values(0, 2, 10, 44, 45, 46, 70, 78, 102, 110, 113));

TEST(TransformationBlock, FailedUnitsReadKeepsTheUnits) {
    BlockBytes block;
    block.Put<int16_t>(3).Append(BaseBlock().Bytes()).Put<uint8_t>(0);
    PutSizeAndAnchor(block);
    auto stream = MakeComObject<ScriptedStream>(block.Bytes());
    // The block has 82 bytes and the units fill 78 to 81, so a limit of 81 lets every other field
    // through and stops just this one.
    stream->FailReadsFrom(block.Size() - 1, STG_E_READFAULT);
    TestMarker marker;
    DPoint anchor;
    // 9 differs from the 1 in the block, so a units value taken over despite the failure would
    // show.
    marker.SetAnchorPoint(&anchor, static_cast<zoltZKRUnits>(9));
    EXPECT_EQ(marker.LoadTransformation(stream.Get()), STG_E_READFAULT);
    zoltZKRUnits units = zoltZKRUnitsRelative;
    marker.GetAnchorPoint(&anchor, &units);
    EXPECT_EQ(units, static_cast<zoltZKRUnits>(9));
}

TEST(TransformationBlock, FirstFailedWriteIsReturned) {
    TestMarker marker;
    // A new marker has no frame and saves 82 bytes. The limits strike the outer version, offset x
    // (4 to 11), the rotation (36 to 43) and the height (54 to 61).
    for (size_t at : {0u, 5u, 40u, 60u}) {
        SCOPED_TRACE(at);
        auto stream = MakeComObject<ScriptedStream>();
        stream->FailWritesFrom(at, STG_E_MEDIUMFULL);
        EXPECT_EQ(marker.SaveTransformation(stream.Get()), STG_E_MEDIUMFULL);
        EXPECT_LE(stream->Written().size(), at);
    }
}

// A version-3 block with a frame, cut after `size` bytes and loaded from a
// memory stream: every field but the anchor units must arrive whole.
struct Cut {
    size_t size;
    const char* where;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; otherwise
// it would dump the raw bytes of the struct.
void PrintTo(const Cut& cut, std::ostream* os) {
    *os << cut.size << " bytes, " << cut.where;
}

// The full block has 114 bytes, and `size` must not exceed that, since it is passed on with the
// bare data pointer.
HRESULT LoadCut(TestMarker& marker, size_t size) {
    BlockBytes block;
    block.Put<int16_t>(3).Append(BaseBlock().Bytes()).Put<uint8_t>(1);
    block.Put(-1.0).Put(-2.0).Put(3.0).Put(4.0);
    PutSizeAndAnchor(block);
    ComPtr<IStream> stream;
    // EXPECT is needed here because the ASSERT macros return without a value and so fit only void
    // functions.
    EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(block.Bytes().data(), size, stream.Put()), S_OK);
    return marker.LoadTransformation(stream.Get());
}

class CutBlock : public testing::TestWithParam<Cut> {};

// The marker starts with values unlike those in the block, so a field applied before the cut was
// noticed would show. The cut at 109 is the strictest: everything up to anchor y has been read by
// then, and still nothing may be taken over. The load must therefore hold back its values until
// the required fields are complete.
TEST_P(CutBlock, IsRefusedAndKeepsTheMarker) {
    TestMarker marker;
    marker.put_OffsetX(-9.0);
    marker.put_OffsetY(-8.0);
    marker.put_ShearX(0.125);
    marker.put_Rotation(1.5);
    marker.put_Width(7.0);
    marker.put_Height(6.0);
    DPoint anchor{3.0, 4.0};
    marker.SetAnchorPoint(&anchor, static_cast<zoltZKRUnits>(9));
    DRect frame{10, 20, 30, 40};
    marker.AssignFrame(&frame, 0);

    EXPECT_EQ(LoadCut(marker, GetParam().size), E_FAIL);

    double v = 0;
    marker.get_OffsetX(&v);
    EXPECT_EQ(v, -9.0);
    marker.get_OffsetY(&v);
    EXPECT_EQ(v, -8.0);
    marker.get_ShearX(&v);
    EXPECT_EQ(v, 0.125);
    marker.get_Rotation(&v);
    EXPECT_EQ(v, 1.5);
    // The cached cosine must stay in step with the rotation that was kept.
    EXPECT_EQ(marker.Cos(), std::cos(1.5));
    EXPECT_TRUE(marker.GetTransformationFlag());
    marker.get_Width(&v);
    EXPECT_EQ(v, 7.0);
    marker.get_Height(&v);
    EXPECT_EQ(v, 6.0);
    zoltZKRUnits units = zoltZKRUnitsRelative;
    marker.GetAnchorPoint(&anchor, &units);
    EXPECT_EQ(anchor, DPoint(3.0, 4.0));
    EXPECT_EQ(units, static_cast<zoltZKRUnits>(9));
    EXPECT_TRUE(marker.IsFrameAssigned());
    EXPECT_EQ(marker.AssignedFrame(), frame);
}

// Outer version 0..1, base version 2..3, offsets 4..43, base flag 44, frame
// flag 45, frame 46..77, width 78..85, height 86..93, anchor 94..109, units 110..113.
INSTANTIATE_TEST_SUITE_P(
    Points, CutBlock,
    testing::Values(Cut{0, "empty"}, Cut{1, "inside the version"},
                    Cut{3, "inside the base version"}, Cut{10, "inside offset x"},
                    Cut{44, "before the base flag"}, Cut{45, "after the base block"},
                    Cut{46, "after the frame flag"}, Cut{70, "inside the frame"},
                    Cut{78, "before the width"}, Cut{82, "inside the width"},
                    Cut{109, "inside anchor y"}),
    [](const testing::TestParamInfo<Cut>& info) { return "At" + std::to_string(info.param.size); });

TEST(TransformationBlock, ShortUnitsStillLoad) {
    // The units are read without a byte count: one byte of the four arrives.
    TestMarker marker;
    // The byte at 110 is the low one and holds the 1, so the units come out as absolute only if
    // the three bytes that did not arrive count as zero.
    ASSERT_EQ(LoadCut(marker, 111), S_OK);
    ExpectLoadedFields(marker);
}

}  // namespace
