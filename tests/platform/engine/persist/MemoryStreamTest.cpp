/*
 * Tests the writable in-memory stream through the IStream interface: seeking, reading, writing,
 * resizing, copying and cloning. Most cases start from the fixture's stream of ten bytes at
 * position 4 and check the returned code, the reported counts, the position and the full contents.
 * Position and size are independent, so a stream may stand beyond its end; reads there deliver
 * nothing and writes fill the gap with zeros. Clones share the bytes but keep their own positions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "com/ComPtr.h"
#include "engine/persist/MemoryStream.h"
#include "qoncore/Assert.h"

namespace {

using Bytes = std::vector<uint8_t>;

LARGE_INTEGER Offset(int64_t value) {
    LARGE_INTEGER offset{};
    offset.QuadPart = value;
    return offset;
}

ULARGE_INTEGER Size(uint64_t value) {
    ULARGE_INTEGER size{};
    size.QuadPart = value;
    return size;
}

// The helpers take an optional stream and fall back to the fixture's own when given null. They
// leave the position as they found it, so they can be called between the steps of a test.
class MemoryStream : public ::testing::Test {
protected:
    // A stream holding the bytes 0..9, positioned at 4.
    void SetUp() override {
        Bytes bytes(10);
        std::iota(bytes.begin(), bytes.end(), uint8_t(0));
        ASSERT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), m_stream.Put()), S_OK);
        ASSERT_EQ(m_stream->Seek(Offset(4), STREAM_SEEK_SET, nullptr), S_OK);
    }

    // A move of zero from the current position changes nothing but reports where the stream
    // stands.
    uint64_t Position(IStream* stream = nullptr) {
        ULARGE_INTEGER position{};
        (stream ? stream : m_stream.Get())->Seek(Offset(0), STREAM_SEEK_CUR, &position);
        return position.QuadPart;
    }
    uint64_t StreamSize(IStream* stream = nullptr) {
        STATSTG stat{};
        (stream ? stream : m_stream.Get())->Stat(&stat, STATFLAG_NONAME);
        return stat.cbSize.QuadPart;
    }
    Bytes All(IStream* stream = nullptr) {
        IStream* s = stream ? stream : m_stream.Get();
        // Remembered first and restored last, because reading everything has to rewind the stream.
        const uint64_t position = Position(s);
        Bytes bytes(static_cast<size_t>(StreamSize(s)));
        s->Seek(Offset(0), STREAM_SEEK_SET, nullptr);
        ULONG read = 0;
        s->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
        s->Seek(Offset(static_cast<int64_t>(position)), STREAM_SEEK_SET, nullptr);
        return bytes;
    }

    ComPtr<IStream> m_stream;
};

TEST_F(MemoryStream, SeeksFromEveryOriginAndRefusesNegativePositions) {
    // The last column is the position after the call. The refused moves all keep 4, the position
    // each case starts from.
    const struct {
        DWORD origin;
        int64_t move;
        HRESULT expected;
        uint64_t position;
    } cases[] = {
        {STREAM_SEEK_SET, 3, S_OK, 3},
        {STREAM_SEEK_CUR, 2, S_OK, 6},
        {STREAM_SEEK_CUR, -4, S_OK, 0},
        {STREAM_SEEK_END, 0, S_OK, 10},
        {STREAM_SEEK_END, 5, S_OK, 15},  // past the end is allowed
        {STREAM_SEEK_END, -10, S_OK, 0},
        {STREAM_SEEK_CUR, -5, STG_E_INVALIDFUNCTION, 4},
        {STREAM_SEEK_END, -11, STG_E_INVALIDFUNCTION, 4},
        {STREAM_SEEK_SET, -1, STG_E_INVALIDFUNCTION, 4},
        {STREAM_SEEK_SET, INT64_MIN, STG_E_INVALIDFUNCTION, 4},
        {3, 0, STG_E_INVALIDFUNCTION, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.origin << " move " << c.move);
        // Put back to 4 for each case, so the relative moves do not build on one another: CUR -4
        // gives 0 and CUR -5 would give -1.
        ASSERT_EQ(m_stream->Seek(Offset(4), STREAM_SEEK_SET, nullptr), S_OK);
        ULARGE_INTEGER reported{};
        EXPECT_EQ(m_stream->Seek(Offset(c.move), c.origin, &reported), c.expected);
        EXPECT_EQ(Position(), c.position);
        // The reported position is compared only for moves that succeed.
        if (SUCCEEDED(c.expected)) {
            EXPECT_EQ(reported.QuadPart, c.position);
        }
    }
}

TEST_F(MemoryStream, ReadsReportTheBytesActuallyDelivered) {
    // A read that delivers fewer bytes than asked gives S_FALSE, even when it delivers none.
    // Asking for zero bytes is complete and gives S_OK.
    const struct {
        int64_t from;
        ULONG asked;
        HRESULT expected;
        ULONG delivered;
    } cases[] = {
        {0, 4, S_OK, 4},     {8, 4, S_FALSE, 2}, {10, 1, S_FALSE, 0},
        {20, 1, S_FALSE, 0}, {3, 0, S_OK, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        m_stream->Seek(Offset(c.from), STREAM_SEEK_SET, nullptr);
        uint8_t buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        ULONG read = 99;
        EXPECT_EQ(m_stream->Read(buffer, c.asked, &read), c.expected);
        EXPECT_EQ(read, c.delivered);
        for (ULONG i = 0; i < c.delivered; ++i)
            EXPECT_EQ(buffer[i], c.from + i);
        // The first byte after the delivered ones must be untouched. At most 4 of the 8 buffer
        // bytes are delivered, so the index stays in range.
        EXPECT_EQ(buffer[c.delivered], 0xEE);
        // A read advances to the end at most and never moves back. From 8 asking 4 it gives
        // min(12, 10) = 10; from 20 asking 1 the minimum is 10, but the position stays at 20.
        EXPECT_EQ(Position(), std::max<uint64_t>(c.from, std::min<uint64_t>(c.from + c.asked, 10)));
    }
    EXPECT_EQ(m_stream->Read(nullptr, 1, nullptr), STG_E_INVALIDPOINTER);
}

TEST_F(MemoryStream, WritesOverwriteGrowAndFillGapsWithZeros) {
    const uint8_t data[] = {0xA1, 0xA2};
    ULONG written = 0;
    EXPECT_EQ(m_stream->Write(data, 2, &written), S_OK);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(All(), (Bytes{0, 1, 2, 3, 0xA1, 0xA2, 6, 7, 8, 9}));

    // Moves to 13, three bytes past the end. The write then fills 10..12 with zeros, puts its data
    // at 13 and 14 and ends at 15.
    m_stream->Seek(Offset(3), STREAM_SEEK_END, nullptr);
    EXPECT_EQ(m_stream->Write(data, 2, nullptr), S_OK);
    EXPECT_EQ(Position(), 15u);
    EXPECT_EQ(All(), (Bytes{0, 1, 2, 3, 0xA1, 0xA2, 6, 7, 8, 9, 0, 0, 0, 0xA1, 0xA2}));

    // The count still holds 2 from the first write, so the 0 expected next shows that the failing
    // call resets it.
    EXPECT_EQ(m_stream->Write(nullptr, 1, &written), STG_E_INVALIDPOINTER);
    EXPECT_EQ(written, 0u);
}

TEST_F(MemoryStream, RefusesToGrowBeyondItsLimitWithoutAllocating) {
    const uint8_t data[] = {1, 2};
    // One byte would still fit here, but two would end one past the limit. The write is refused as
    // a whole: it reports 0 bytes, not 1.
    m_stream->Seek(Offset(int64_t(ZKR::c_MaxMemoryStreamSize) - 1), STREAM_SEEK_SET, nullptr);
    ULONG written = 99;
    EXPECT_EQ(m_stream->Write(data, 2, &written), STG_E_MEDIUMFULL);
    EXPECT_EQ(written, 0u);
    // Adding the length to this position would overflow a signed 64-bit sum, so the limit check
    // has to hold here as well.
    m_stream->Seek(Offset(INT64_MAX), STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(m_stream->Write(data, 2, nullptr), STG_E_MEDIUMFULL);
    EXPECT_EQ(m_stream->SetSize(Size(ZKR::c_MaxMemoryStreamSize + 1)), STG_E_MEDIUMFULL);
    EXPECT_EQ(StreamSize(), 10u);
}

TEST_F(MemoryStream, SetSizeTruncatesOrZeroExtendsAndKeepsThePosition) {
    // The position stays at 4 although the stream now ends at 3, which is why the following read
    // delivers nothing.
    EXPECT_EQ(m_stream->SetSize(Size(3)), S_OK);
    EXPECT_EQ(Position(), 4u);
    uint8_t byte = 0;
    ULONG read = 9;
    EXPECT_EQ(m_stream->Read(&byte, 1, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
    // The bytes 3, 4 and 5 were dropped by the truncation and must come back as zeros, not with
    // their old values.
    EXPECT_EQ(m_stream->SetSize(Size(6)), S_OK);
    EXPECT_EQ(All(), (Bytes{0, 1, 2, 0, 0, 0}));
}

TEST_F(MemoryStream, CopyToMovesFromThePositionOnward) {
    const struct {
        uint64_t asked;
        // From position 4 only six bytes remain, so asking for 100 moves 6 and still returns S_OK.
        uint64_t moved;
    } cases[] = {{3, 3}, {100, 6}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        m_stream->Seek(Offset(4), STREAM_SEEK_SET, nullptr);
        ComPtr<IStream> target;
        ASSERT_EQ(ZKR::CreateMemoryStream(target.Put()), S_OK);
        ULARGE_INTEGER read{};
        ULARGE_INTEGER written{};
        EXPECT_EQ(m_stream->CopyTo(target.Get(), Size(c.asked), &read, &written), S_OK);
        EXPECT_EQ(read.QuadPart, c.moved);
        EXPECT_EQ(written.QuadPart, c.moved);
        EXPECT_EQ(Position(), 4 + c.moved);
        Bytes expected(c.moved);
        // Counting starts at 4 because the copy begins at the stream's position and each byte
        // equals its offset.
        std::iota(expected.begin(), expected.end(), uint8_t(4));
        EXPECT_EQ(All(target.Get()), expected);
    }
    EXPECT_EQ(m_stream->CopyTo(nullptr, Size(1), nullptr, nullptr), STG_E_INVALIDPOINTER);
}

TEST_F(MemoryStream, CopiesLargeContentsIntoItsOwnClone) {
    Bytes large(200000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = uint8_t(i * 7);
    ComPtr<IStream> source;
    ASSERT_EQ(ZKR::CreateMemoryStreamOnBytes(large.data(), large.size(), source.Put()), S_OK);
    // The clone shares the bytes: copying must not hold the source's lock
    // while the clone writes.
    ComPtr<IStream> clone;
    ASSERT_EQ(source->Clone(clone.Put()), S_OK);
    // The clone appends at the end while the source reads from the start, so the bytes being read
    // are not overwritten.
    clone->Seek(Offset(0), STREAM_SEEK_END, nullptr);
    ULARGE_INTEGER read{};
    ULARGE_INTEGER written{};
    // The count stops the copy at the original length, although the shared contents grow while it
    // runs.
    EXPECT_EQ(source->CopyTo(clone.Get(), Size(large.size()), &read, &written), S_OK);
    EXPECT_EQ(written.QuadPart, large.size());
    Bytes doubled = large;
    doubled.insert(doubled.end(), large.begin(), large.end());
    EXPECT_EQ(All(source.Get()), doubled);
}

TEST_F(MemoryStream, ClonesShareTheBytesButNotThePosition) {
    ComPtr<IStream> clone;
    ASSERT_EQ(m_stream->Clone(clone.Put()), S_OK);
    EXPECT_EQ(Position(clone.Get()), 4u);
    const uint8_t data = 0x55;
    // Written through the clone at offset 4. Only the clone moves on to 5, so the original can
    // read the same byte next.
    clone->Write(&data, 1, nullptr);
    EXPECT_EQ(Position(clone.Get()), 5u);
    EXPECT_EQ(Position(), 4u);
    uint8_t seen = 0;
    m_stream->Read(&seen, 1, nullptr);
    EXPECT_EQ(seen, 0x55);
    EXPECT_EQ(m_stream->Clone(nullptr), STG_E_INVALIDPOINTER);
}

TEST_F(MemoryStream, StatDescribesAStreamOfItsSize) {
    STATSTG stat{};
    // A non-null filler, so that the null expected below must have been stored by Stat.
    // STATFLAG_DEFAULT asks for a name, and this stream reports none.
    stat.pwcsName = reinterpret_cast<LPOLESTR>(&stat);
    EXPECT_EQ(m_stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.type, STGTY_STREAM);
    EXPECT_EQ(stat.cbSize.QuadPart, 10u);
    EXPECT_EQ(stat.pwcsName, nullptr);
    EXPECT_EQ(m_stream->Stat(nullptr, STATFLAG_NONAME), STG_E_INVALIDPOINTER);
}

TEST(MemoryStreamCreation, StartsEmptyOrWithACopyOfTheBytes) {
    ComPtr<IStream> temporary;
    ASSERT_EQ(ZKR::CreateTemporaryStream(temporary.Put()), S_OK);
    STATSTG stat{};
    temporary->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(stat.cbSize.QuadPart, 0u);

    uint8_t bytes[] = {9, 8, 7};
    ComPtr<IStream> copy;
    ASSERT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes, sizeof bytes, copy.Put()), S_OK);
    // Altered after creation: the stream must still deliver 9 from its own copy.
    bytes[0] = 0;
    uint8_t first = 0;
    copy->Read(&first, 1, nullptr);
    EXPECT_EQ(first, 9);

    zolt::AssertCapture capture;
    EXPECT_EQ(ZKR::CreateMemoryStream(nullptr), E_POINTER);
    // A borrowed pointer that must be null after the failed call; the ComPtr named copy keeps the
    // reference.
    IStream* out = copy.Get();
    EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(nullptr, 3, &out), E_POINTER);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(capture.Expressions(), (std::vector<std::string>{"stream", "data"}));
}

}  // namespace
