// The read-only stream over given bytes, copied or borrowed.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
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

// Reads up to count bytes and trims the result to the number the stream reported, so a comparison
// checks both length and content. The 0xEE filling exposes bytes that were reported but not
// written.
Bytes Read(IStream* stream, ULONG count, HRESULT* code = nullptr) {
    Bytes bytes(count, 0xEE);
    ULONG read = 0;
    const HRESULT hr = stream->Read(bytes.data(), count, &read);
    if (code)
        *code = hr;
    bytes.resize(read);
    return bytes;
}

// Each case runs on a copied and on a borrowed stream over the bytes 0..9.
class StreamOnMemory : public testing::TestWithParam<bool> {
protected:
    // The bytes must be filled before the stream is created, because a copying stream takes them
    // at that moment. The parameter is true for copying and false for borrowing.
    void SetUp() override {
        std::iota(m_bytes.begin(), m_bytes.end(), uint8_t(0));
        ASSERT_EQ(
            ZKR::CreateZKRMemoryStreamOnMemory(m_bytes.data(), 10, GetParam(), m_stream.Put()),
            S_OK);
    }

    // Declared before the stream and therefore destroyed after it, so a borrowing stream never
    // outlives its bytes.
    Bytes m_bytes = Bytes(10);
    ComPtr<IStream> m_stream;
};

TEST_P(StreamOnMemory, ReadsSeeksAndReportsItsSize) {
    EXPECT_EQ(Read(m_stream.Get(), 3), (Bytes{0, 1, 2}));
    ULARGE_INTEGER position{};
    ASSERT_EQ(m_stream->Seek(Offset(-2), STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 8u);
    HRESULT code = E_FAIL;
    // Only bytes 8 and 9 are left of the four asked for. The read delivers them, returns S_FALSE
    // and leaves the position at 10.
    EXPECT_EQ(Read(m_stream.Get(), 4, &code), (Bytes{8, 9}));
    EXPECT_EQ(code, S_FALSE) << "a short read";
    // From position 10, going back 5 lands on byte 5.
    ASSERT_EQ(m_stream->Seek(Offset(-5), STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(Read(m_stream.Get(), 2), (Bytes{5, 6}));
    EXPECT_EQ(m_stream->Seek(Offset(-1), STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);

    STATSTG stat{};
    ASSERT_EQ(m_stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 10u);
    EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
    EXPECT_EQ(stat.grfMode, 0u) << "read only";
}

TEST_P(StreamOnMemory, RefusesWritesAndSizeChanges) {
    const uint8_t data[] = {0xA1, 0xA2};
    // Starts at 99 so that the 0 expected below can come only from the refused call.
    ULONG written = 99;
    EXPECT_EQ(m_stream->Write(data, 2, &written), STG_E_ACCESSDENIED);
    EXPECT_EQ(written, 0u);
    ULARGE_INTEGER size{};
    size.QuadPart = 4;
    EXPECT_EQ(m_stream->SetSize(size), STG_E_ACCESSDENIED);

    // A clone reads the same bytes from its own position and is read-only too.
    m_stream->Seek(Offset(6), STREAM_SEEK_SET, nullptr);
    ComPtr<IStream> clone;
    ASSERT_EQ(m_stream->Clone(clone.Put()), S_OK);
    // The clone starts at the source's position, 6. Its read must not move the source, because the
    // copy below still begins at 6.
    EXPECT_EQ(Read(clone.Get(), 2), (Bytes{6, 7}));
    EXPECT_EQ(clone->Write(data, 2, nullptr), STG_E_ACCESSDENIED);

    // The bytes can be copied out into a writable stream.
    ComPtr<IStream> target;
    ASSERT_EQ(ZKR::CreateMemoryStream(target.Put()), S_OK);
    ULARGE_INTEGER all{};
    all.QuadPart = 100;
    ULARGE_INTEGER read{}, copied{};
    // Asking for 100 bytes is no error: the copy stops at the end, after 10 - 6 = 4 bytes.
    ASSERT_EQ(m_stream->CopyTo(target.Get(), all, &read, &copied), S_OK);
    EXPECT_EQ(copied.QuadPart, 4u);
    // Writing left the target's position behind the copied bytes, so it has to be rewound before
    // reading.
    target->Seek(Offset(0), STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(Read(target.Get(), 10), (Bytes{6, 7, 8, 9}));

    m_stream->Seek(Offset(0), STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(Read(m_stream.Get(), 10), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "unchanged";
}

// testing::Bool() supplies false and true, so each TEST_P above runs once for each kind of stream.
INSTANTIATE_TEST_SUITE_P(CopiedAndBorrowed, StreamOnMemory, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Copied" : "Borrowed";
                         });

TEST(StreamOnMemoryBytes, ABorrowingStreamReadsTheBytesThemselvesACopyingOneItsCopy) {
    auto bytes = std::make_unique<uint8_t[]>(3);
    bytes[0] = 9;
    ComPtr<IStream> borrowed, copied;
    ASSERT_EQ(ZKR::CreateZKRMemoryStreamOnMemory(bytes.get(), 3, false, borrowed.Put()), S_OK);
    ASSERT_EQ(ZKR::CreateZKRMemoryStreamOnMemory(bytes.get(), 3, true, copied.Put()), S_OK);
    // Changed after both streams exist: the borrowing one must show 5, the copying one still 9.
    bytes[0] = 5;
    EXPECT_EQ(Read(borrowed.Get(), 1), Bytes{5});
    // From here on the borrowing stream points at freed memory and must not be read; only the
    // copying one is used.
    bytes.reset();  // a copying stream outlives the bytes
    EXPECT_EQ(Read(copied.Get(), 1), Bytes{9});
}

TEST(StreamOnMemoryBytes, EmptyBytesAndBadArguments) {
    ComPtr<IStream> empty;
    // Null bytes are accepted as long as the count is zero.
    ASSERT_EQ(ZKR::CreateZKRMemoryStreamOnMemory(nullptr, 0, false, empty.Put()), S_OK);
    HRESULT code = S_OK;
    EXPECT_EQ(Read(empty.Get(), 1, &code), Bytes{});
    EXPECT_EQ(code, S_FALSE);

    // Collects the failed argument checks of the calls below, which are compared by their
    // expression text at the end.
    zolt::AssertCapture capture;
    EXPECT_EQ(ZKR::CreateZKRMemoryStreamOnMemory(nullptr, 0, true, nullptr), E_POINTER);
    // A borrowed, non-null pointer that the failing call must overwrite with null. The object
    // itself stays owned by the ComPtr.
    IStream* out = empty.Get();
    EXPECT_EQ(ZKR::CreateZKRMemoryStreamOnMemory(nullptr, 4, false, &out), E_POINTER);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(capture.Expressions(), (std::vector<std::string>{"stream", "bytes"}));
}

}  // namespace
