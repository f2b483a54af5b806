/*
 * Exercises the typed stream helpers and the BSTR stream format on in-memory streams. Values are
 * written through the helpers, the raw bytes are taken out with Contents and compared with bytes
 * built by hand, and a fresh stream from StreamOn is then read back. Where the reaction to a bad
 * stream matters, ProbeStream stands between helper and memory stream to force failures, shorten
 * writes or withhold the size, and it records how much was asked for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "com/ComObject.h"
#include "com/OleAuto.h"
#include "engine/persist/MemoryStream.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Uses EXPECT because the ASSERT macros cannot return from a function that has a result. Callers
// read at once, so they rely on the new stream standing at its first byte.
ComPtr<IStream> StreamOn(const Bytes& bytes) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
    return stream;
}

// Reads through a clone, which has a seek position of its own, so the caller's stream stays where
// its last write left it. The clone starts at that same position, hence the seek to the start
// before reading.
Bytes Contents(IStream* stream) {
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    Bytes bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    ComPtr<IStream> reader;
    EXPECT_EQ(stream->Clone(reader.Put()), S_OK);
    LARGE_INTEGER start{};
    reader->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    reader->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    return bytes;
}

// Shifts give the same byte order on any host: 0x11223344 becomes 44 33 22 11.
Bytes Le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A stream over a memory stream that can hide its size (no Stat), fail its
// reads or writes, accept only part of a write, and records the largest read
// asked of it.
class ProbeStream : public ComObject<ProbeStream, IStream> {
public:
    explicit ProbeStream(const Bytes& bytes) : m_inner(StreamOn(bytes)) {}

    // The switches below are set by a test after construction; with their defaults each read,
    // write and Stat goes straight to the inner stream.
    bool statSupported = true;
    HRESULT readFailure = S_OK;
    HRESULT writeFailure = S_OK;
    // ULONG(-1) is the largest ULONG, so the std::min in Write leaves the count as it is until a
    // test lowers the limit.
    ULONG writeLimit = ULONG(-1);
    ULONG largestRead = 0;
    ULONG reads = 0;

    HRESULT Read(void* pv, ULONG cb, ULONG* read) override {
        // Recorded before the failure check, so refused reads count too.
        largestRead = std::max(largestRead, cb);
        ++reads;
        if (FAILED(readFailure)) {
            if (read)
                *read = 0;
            return readFailure;
        }
        return m_inner->Read(pv, cb, read);
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* written) override {
        if (FAILED(writeFailure))
            return writeFailure;
        // The inner stream stores the shortened count and reports it in written, so a caller that
        // looks at the HRESULT alone would miss the shortfall.
        return m_inner->Write(pv, std::min(cb, writeLimit), written);
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        return m_inner->Seek(move, origin, position);
    }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override {
        return statSupported ? m_inner->Stat(stat, flags) : E_NOTIMPL;
    }
    // Contents depends on Clone, so it works on the plain memory streams and not on a probe.
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    ComPtr<IStream> m_inner;
};

TEST(TypedStream, WritesLittleEndianFieldsAndReadsThemBack) {
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    constexpr GUID guid = MakeGuid("00112233-4455-6677-8899-AABBCCDDEEFF");
    // The casts choose how many bytes are written: a bare -5 is an int and would take four bytes
    // instead of one.
    ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), int8_t(-5)), S_OK);
    ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), uint8_t(200)), S_OK);
    ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), int16_t(-2)), S_OK);
    ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), uint16_t(0xBEEF)), S_OK);
    ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), int32_t(-100000)), S_OK);
    ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), uint32_t(0x11223344)), S_OK);
    ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), int64_t(-1234567890123)), S_OK);
    ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), 1.5f), S_OK);
    ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), -2.25), S_OK);
    ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), guid), S_OK);

    const Bytes bytes = Contents(stream.Get());
    // The sum is 50, which leaves no room for padding, type tags or a header between the fields.
    ASSERT_EQ(bytes.size(), 1u + 1 + 2 + 2 + 4 + 4 + 8 + 4 + 8 + 16);
    const Bytes head(bytes.begin(), bytes.begin() + 6);
    // In two's complement -5 is FB and -2 is FE FF, low byte first; 0xBEEF follows as EF BE.
    EXPECT_EQ(head, (Bytes{0xFB, 200, 0xFE, 0xFF, 0xEF, 0xBE}));
    // Offset 10 is what the five earlier fields take: 1 + 1 + 2 + 2 + 4.
    EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.begin() + 14), Le32(0x11223344));
    // A GUID keeps its in-memory layout: Data1 little-endian, Data4 as bytes.
    EXPECT_EQ(Bytes(bytes.end() - 16, bytes.end() - 12), Le32(0x00112233));
    EXPECT_EQ(bytes.back(), 0xFF);

    ComPtr<IStream> reader = StreamOn(bytes);
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    float f32 = 0;
    double f64 = 0;
    GUID g{};
    // Nothing in the bytes tells the fields apart, so the reads must follow the order and widths
    // of the writes.
    EXPECT_EQ(Qon::QonStreamRead(reader.Get(), &i8), S_OK);
    EXPECT_EQ(Qon::QonStreamRead(reader.Get(), &u8), S_OK);
    EXPECT_EQ(Qon::QonStreamRead(reader.Get(), &i16), S_OK);
    EXPECT_EQ(Qon::QonStreamRead(reader.Get(), &u16), S_OK);
    EXPECT_EQ(Qon::QonStreamRead(reader.Get(), &i32), S_OK);
    EXPECT_EQ(Qon::QonStreamRead(reader.Get(), &u32), S_OK);
    EXPECT_EQ(Qon::QonStreamRead(reader.Get(), &i64), S_OK);
    EXPECT_EQ(Qon::QonStreamRead(reader.Get(), &f32), S_OK);
    EXPECT_EQ(Qon::QonStreamRead(reader.Get(), &f64), S_OK);
    EXPECT_EQ(Qon::QonStreamRead(reader.Get(), &g), S_OK);
    EXPECT_EQ(i8, -5);
    EXPECT_EQ(u8, 200);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(i32, -100000);
    EXPECT_EQ(u32, 0x11223344u);
    EXPECT_EQ(i64, -1234567890123);
    // 1.5 and -2.25 have exact binary forms, so plain equality is enough here.
    EXPECT_EQ(f32, 1.5f);
    EXPECT_EQ(f64, -2.25);
    EXPECT_EQ(g, guid);
}

TEST(TypedStream, ShortReadReportsTheCountAndKeepsWhatArrived) {
    const Bytes full = Le32(0x44332211);
    for (size_t available = 0; available <= 4; ++available) {
        SCOPED_TRACE(available);
        const Bytes part(full.begin(), full.begin() + available);
        // All bits start set, so the comparison below also shows that the bytes which did not
        // arrive are cleared and not left at FF.
        uint32_t value = 0xFFFFFFFF;
        ULONG read = 99;
        EXPECT_EQ(Qon::QonStreamRead(StreamOn(part).Get(), &value, &read),
                  available == 4 ? S_OK : S_FALSE);
        EXPECT_EQ(read, available);
        // With two bytes available the mask is (1 << 16) - 1, so 0x44332211 becomes 0x2211. Four
        // bytes are handled apart because shifting a 32-bit value by 32 is undefined.
        const uint32_t expected =
            available == 4 ? 0x44332211u : 0x44332211u & ((1u << (8 * available)) - 1);
        EXPECT_EQ(value, expected);

        uint32_t exact = 0;
        // The exact variant turns a short read into a failure code. S_FALSE counts as success, so
        // callers of the plain read must compare the code or the count.
        EXPECT_EQ(Qon::QonStreamReadExact(StreamOn(part).Get(), &exact),
                  available == 4 ? S_OK : E_FAIL);
    }
}

TEST(TypedStream, AFlagByteReadsAsZeroOrOne) {
    struct Case {
        Bytes bytes;
        HRESULT code;
        uint8_t flag;
    };
    const Case cases[] = {
        {{0x00}, S_OK, 0}, {{0x01}, S_OK, 1}, {{0x7F}, S_OK, 1},
        {{0xFF}, S_OK, 1}, {{}, E_FAIL, 9},  // a short read keeps the flag
    };
    for (const Case& c : cases) {
        // 9 is neither 0 nor 1, so a flag that was left alone can be told from one that was read.
        uint8_t flag = 9;
        EXPECT_EQ(Qon::QonStreamReadFlag(StreamOn(c.bytes).Get(), &flag), c.code);
        EXPECT_EQ(flag, c.flag);
    }
}

TEST(TypedStream, PassesStreamFailuresOn) {
    // The stream holds four good bytes, enough for the value, so the injected code is the only
    // reason for the read to fail.
    ComPtr<ProbeStream> failingReads = MakeComObject<ProbeStream>(Le32(7));
    failingReads->readFailure = STG_E_READFAULT;
    int32_t value = 0;
    EXPECT_EQ(Qon::QonStreamRead(failingReads.Get(), &value), STG_E_READFAULT);

    ComPtr<ProbeStream> failingWrites = MakeComObject<ProbeStream>(Bytes{});
    failingWrites->writeFailure = STG_E_MEDIUMFULL;
    EXPECT_EQ(Qon::QonStreamWrite(failingWrites.Get(), 1.0), STG_E_MEDIUMFULL);

    // A stream that takes fewer bytes than given has failed the write.
    ComPtr<ProbeStream> shortWrites = MakeComObject<ProbeStream>(Bytes{});
    // An int32_t needs four bytes; the probe takes three.
    shortWrites->writeLimit = 3;
    EXPECT_EQ(Qon::QonStreamWrite(shortWrites.Get(), int32_t(1)), E_FAIL);
}

TEST(TypedStream, NullArgumentsAreReported) {
    zolt::AssertCapture capture;
    int32_t value = 0;
    EXPECT_EQ(Qon::QonStreamRead(nullptr, &value), E_POINTER);
    EXPECT_EQ(Qon::QonStreamWrite(nullptr, value), E_POINTER);
    // Compared before the calls with a null target, which are held to their return code alone.
    EXPECT_EQ(capture.Expressions(), (std::vector<std::string>{"stream", "stream"}));
    ComPtr<IStream> stream = StreamOn(Le32(1));
    // The type is spelled out because it cannot be deduced from nullptr.
    EXPECT_EQ(Qon::QonStreamRead<int32_t>(stream.Get(), nullptr), E_POINTER);
    BSTR text = nullptr;
    EXPECT_EQ(Qon::QonStreamReadBstr(nullptr, &text), E_POINTER);
    EXPECT_EQ(Qon::QonStreamReadBstr(stream.Get(), nullptr), E_POINTER);
}

// The format is a 32-bit character count followed by UTF-16 units, low byte first. A null BSTR is
// the count 0xFFFFFFFF with nothing after it, an empty one is the count 0. For "abc" that is 03 00
// 00 00 61 00 62 00 63 00. The last text is built with an explicit length of 4, as it would
// otherwise stop at its first zero.
TEST(BstrStream, RoundTripsNullEmptyAndEmbeddedZeros) {
    const struct {
        bool null;
        std::u16string text;
    } cases[] = {{true, u""}, {false, u""}, {false, u"abc"}, {false, std::u16string(u"a\0b\0", 4)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.null ? std::string("null") : std::to_string(c.text.size()));
        zolt::Bstr original = c.null ? zolt::Bstr() : zolt::Bstr(c.text);
        ComPtr<IStream> stream;
        ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        ASSERT_EQ(Qon::QonStreamWriteBstr(stream.Get(), original.Get()), S_OK);

        const Bytes bytes = Contents(stream.Get());
        const uint32_t count = c.null ? 0xFFFFFFFFu : uint32_t(c.text.size());
        Bytes expected = Le32(count);
        for (char16_t ch : c.text)
            expected.insert(expected.end(), {uint8_t(ch), uint8_t(ch >> 8)});
        EXPECT_EQ(bytes, expected);

        zolt::Bstr loaded(u"stale");
        EXPECT_EQ(Qon::QonStreamReadBstr(StreamOn(bytes).Get(), loaded.Put()), S_OK);
        // View is empty for both a null and an empty string, so only this check keeps the two
        // apart.
        EXPECT_EQ(static_cast<bool>(loaded), !c.null);
        EXPECT_EQ(loaded.View(), c.text);
    }
}

// 0xFFFFFFFE is one below the null mark and so is taken as a count. A count of 3 needs six bytes
// where four follow, and the last case ends halfway through the count itself.
TEST(BstrStream, RefusesCountsTheStreamCannotDeliver) {
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"huge count, four bytes", Concat(Le32(0x7FFFFFF0u), Le32(0x00410041u))},
        {"count beyond any BSTR", Concat(Le32(0xFFFFFFFEu), Le32(0))},
        {"one character short", Concat(Le32(3), Le32(0x00420041u))},
        {"truncated count", Bytes{3, 0}},
    };
    for (const auto& c : cases) {
        for (bool statSupported : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (statSupported ? " (sized)" : " (unsized)"));
            ComPtr<ProbeStream> stream = MakeComObject<ProbeStream>(c.bytes);
            stream->statSupported = statSupported;
            const zolt::Bstr stale(u"stale");
            // A borrowed pointer: stale still owns the string and frees it at the end of the
            // scope, so the reader must overwrite this variable without freeing what it held.
            BSTR text = stale.Get();
            EXPECT_EQ(Qon::QonStreamReadBstr(stream.Get(), &text), E_FAIL);
            EXPECT_EQ(text, nullptr);
            // Never a buffer for the claimed count: a sized stream is refused
            // right after the count, an unsized one is read in bounded chunks.
            if (statSupported) {
                EXPECT_EQ(stream->reads, 1u);
            } else {
                EXPECT_LE(stream->largestRead, 64u * 1024u);
            }
        }
    }
}

}  // namespace
