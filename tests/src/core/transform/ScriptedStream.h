// A read-only stream over given bytes whose reads fail with a chosen code
// once a chosen number of bytes has been delivered, and whose writes are
// collected.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "com/ComObject.h"

namespace ZKRTest {

// Keeps reading and writing apart: Read walks m_bytes with m_position, while Write appends to
// m_written, so written bytes never come back through Read. To load what was saved, build a second
// stream from Written(). BlockBytes below supplies the bytes to read and those to compare with.
class ScriptedStream : public ComObject<ScriptedStream, IStream> {
public:
    explicit ScriptedStream(std::vector<uint8_t> bytes = {}) : m_bytes(std::move(bytes)) {}

    // Reads that would go past `offset` fail with `code` and deliver nothing.
    void FailReadsFrom(size_t offset, HRESULT code) {
        // Both directions share one code, so the later of the two Fail calls sets it for reads and
        // writes alike.
        m_failFrom = offset;
        m_failCode = code;
    }
    // Writes that would go past `offset` fail with `code`.
    void FailWritesFrom(size_t offset, HRESULT code) {
        m_failWriteFrom = offset;
        m_failCode = code;
    }
    const std::vector<uint8_t>& Written() const { return m_written; }

    HRESULT Read(void* pv, ULONG cb, ULONG* read) override {
        if (read)
            *read = 0;
        // The end of the request counts, not its start: with a limit of 10 and the position at 8,
        // two bytes pass and four fail, leaving the position at 8. The default SIZE_MAX can never
        // be exceeded.
        if (m_position + cb > m_failFrom)
            return m_failCode;
        // The position never passes the end, so the subtraction cannot wrap. A short read delivers
        // what is left and answers S_FALSE, which still counts as success.
        const size_t n = std::min<size_t>(cb, m_bytes.size() - m_position);
        std::memcpy(pv, m_bytes.data() + m_position, n);
        m_position += n;
        if (read)
            *read = static_cast<ULONG>(n);
        return n == cb ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* written) override {
        if (written)
            *written = 0;
        // The bytes collected so far serve as the write position. A refused write adds nothing,
        // not even the part that would fit.
        if (m_written.size() + cb > m_failWriteFrom)
            return m_failCode;
        const auto* p = static_cast<const uint8_t*>(pv);
        m_written.insert(m_written.end(), p, p + cb);
        if (written)
            *written = cb;
        return S_OK;
    }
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
    std::vector<uint8_t> m_written;
    size_t m_position = 0;
    size_t m_failFrom = SIZE_MAX;
    size_t m_failWriteFrom = SIZE_MAX;
    HRESULT m_failCode = S_OK;
};

// Little-endian block bytes, field by field.
class BlockBytes {
public:
    // The type decides the width: Put(1.0) adds eight bytes and Put<int16_t>(3) two. Name the type
    // for integers, since a bare literal would go in as an int.
    template <class T>
    BlockBytes& Put(T value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), p, p + sizeof(T));
        return *this;
    }
    BlockBytes& Append(const std::vector<uint8_t>& more) {
        m_bytes.insert(m_bytes.end(), more.begin(), more.end());
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace ZKRTest
