/*
 * Implements COM's IStream over bytes in memory, with factories for writable and for read-only
 * streams. Each stream object has its own seek position and shares ownership of one buffer; Clone
 * adds another object on that buffer, so a write through one shows in the others while their
 * positions move independently. The buffer's mutex guards the bytes and the positions of all
 * streams on it. The factories fill a new buffer before any stream can reach it, so they take no
 * lock.
 */
#include "engine/persist/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "com/ComObject.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

namespace {

// Reported by Stat as the stream's access mode.
constexpr DWORD STGM_READ = 0x0;
constexpr DWORD STGM_READWRITE = 0x2;
// Bytes CopyTo moves per step, so the source's lock is never held while the
// target writes (the target may be a clone sharing the same bytes).
constexpr size_t kCopyChunk = 64 * 1024;

// The bytes a stream and its clones share, with the lock guarding them and
// every seek position. A read-only stream may read bytes it does not own
// (`borrowed`), which its creator keeps alive.
struct StreamBuffer {
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    // When set, Data and Size answer from here and bytes is ignored. Write and SetSize work on
    // bytes alone, so a borrowed buffer must also be readOnly.
    const uint8_t* borrowed = nullptr;
    size_t borrowedSize = 0;
    bool readOnly = false;

    const uint8_t* Data() const { return borrowed ? borrowed : bytes.data(); }
    size_t Size() const { return borrowed ? borrowedSize : bytes.size(); }
};

class MemoryStream : public ComObject<MemoryStream, IStream> {
public:
    MemoryStream(std::shared_ptr<StreamBuffer> buffer, uint64_t position)
        : m_buffer(std::move(buffer)), m_position(position) {}

    // A short read is no error: it returns S_FALSE with the count in read. With 10 bytes, the
    // position at 8 and cb = 4, it copies 2, moves to 10 and returns S_FALSE.
    HRESULT Read(void* pv, ULONG cb, ULONG* read) override {
        if (read)
            *read = 0;
        if (cb == 0)
            return S_OK;
        if (!pv)
            return STG_E_INVALIDPOINTER;
        std::lock_guard lock(m_buffer->mutex);
        // Compared in 64 bits, so a large remainder is not cut off first; the result is at most cb
        // and fits a ULONG.
        const ULONG n = static_cast<ULONG>(std::min<uint64_t>(cb, AvailableLocked()));
        // The position may lie beyond the end, where forming the source pointer would be invalid.
        if (n > 0)
            std::memcpy(pv, m_buffer->Data() + m_position, n);
        m_position += n;
        if (read)
            *read = n;
        return n == cb ? S_OK : S_FALSE;
    }

    // Writes everything or nothing. An empty write succeeds even on a read-only stream, because cb
    // is tested before the access mode.
    HRESULT Write(const void* pv, ULONG cb, ULONG* written) override {
        if (written)
            *written = 0;
        if (cb == 0)
            return S_OK;
        if (!pv)
            return STG_E_INVALIDPOINTER;
        std::lock_guard lock(m_buffer->mutex);
        if (m_buffer->readOnly)
            return STG_E_ACCESSDENIED;
        // Testing the position first keeps the subtraction from wrapping. Together the tests also
        // ensure that the sum below cannot overflow.
        if (m_position > c_MaxMemoryStreamSize || cb > c_MaxMemoryStreamSize - m_position)
            return STG_E_MEDIUMFULL;
        const uint64_t end = m_position + cb;
        std::vector<uint8_t>& bytes = m_buffer->bytes;
        // Grows only when needed: overwriting bytes in the middle keeps the length. If the growth
        // fails, the contents and position stay as they were.
        if (end > bytes.size()) {
            // A write past the end fills the gap with zeros.
            const HRESULT hr = Qon::CallAtBoundary([&] {
                bytes.resize(static_cast<size_t>(end));
                return S_OK;
            });
            if (FAILED(hr))
                return STG_E_MEDIUMFULL;
        }
        std::memcpy(bytes.data() + m_position, pv, cb);
        m_position = end;
        if (written)
            *written = cb;
        return S_OK;
    }

    // A target past the end is allowed and does not change the size; only a later Write fills the
    // gap. On failure the position stays put.
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        std::lock_guard lock(m_buffer->mutex);
        uint64_t base = 0;
        switch (origin) {
            case STREAM_SEEK_SET:
                base = 0;
                break;
            case STREAM_SEEK_CUR:
                base = m_position;
                break;
            case STREAM_SEEK_END:
                base = m_buffer->Size();
                break;
            default:
                return STG_E_INVALIDFUNCTION;
        }
        uint64_t target = 0;
        if (move.QuadPart < 0) {
            // Negative offsets as unsigned magnitude, INT64_MIN included.
            const uint64_t back = ~static_cast<uint64_t>(move.QuadPart) + 1;
            // Refuses a target before the start. With 10 bytes, moving -4 from the end gives 6,
            // while -11 fails.
            if (back > base)
                return STG_E_INVALIDFUNCTION;
            target = base - back;
        } else {
            const uint64_t ahead = static_cast<uint64_t>(move.QuadPart);
            // Tests for wraparound before adding, since the unsigned sum would silently come out
            // small.
            if (ahead > UINT64_MAX - base)
                return STG_E_INVALIDFUNCTION;
            target = base + ahead;
        }
        m_position = target;
        if (newPosition)
            newPosition->QuadPart = target;
        return S_OK;
    }

    // Cuts the bytes or extends them with zeros. No seek position moves, so after a cut a stream
    // may stand past the end, where Read delivers nothing.
    HRESULT SetSize(ULARGE_INTEGER newSize) override {
        if (newSize.QuadPart > c_MaxMemoryStreamSize)
            return STG_E_MEDIUMFULL;
        std::lock_guard lock(m_buffer->mutex);
        if (m_buffer->readOnly)
            return STG_E_ACCESSDENIED;
        const HRESULT hr = Qon::CallAtBoundary([&] {
            m_buffer->bytes.resize(static_cast<size_t>(newSize.QuadPart));
            return S_OK;
        });
        return FAILED(hr) ? STG_E_MEDIUMFULL : S_OK;
    }

    // Copies from the current position until cb bytes are moved or the source ends, whichever
    // comes first. Reaching the end early still counts as success.
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read,
                   ULARGE_INTEGER* written) override {
        if (read)
            read->QuadPart = 0;
        if (written)
            written->QuadPart = 0;
        if (!target)
            return STG_E_INVALIDPOINTER;
        return Qon::CallAtBoundary([&] {
            uint64_t left = cb.QuadPart;
            uint64_t totalRead = 0;
            uint64_t totalWritten = 0;
            std::vector<uint8_t> chunk;
            HRESULT hr = S_OK;
            while (left > 0) {
                {
                    std::lock_guard lock(m_buffer->mutex);
                    const size_t n = static_cast<size_t>(
                        std::min<uint64_t>({left, AvailableLocked(), kCopyChunk}));
                    chunk.clear();
                    if (n > 0) {
                        const uint8_t* from = m_buffer->Data() + m_position;
                        chunk.assign(from, from + n);
                        // Advances when the chunk is taken, not when it is written, so bytes the
                        // target then refuses still count as read.
                        m_position += n;
                    }
                }
                if (chunk.empty())
                    break;
                totalRead += chunk.size();
                left -= chunk.size();
                ULONG done = 0;
                hr = target->Write(chunk.data(), static_cast<ULONG>(chunk.size()), &done);
                // Limits the count to what was offered, in case the target reports more.
                totalWritten += std::min<ULONG>(done, static_cast<ULONG>(chunk.size()));
                if (FAILED(hr))
                    break;
                // A target that reports success but took only part of the chunk would otherwise
                // leave a hole in the copy.
                if (done != chunk.size()) {
                    hr = STG_E_MEDIUMFULL;
                    break;
                }
            }
            // Filled in after a failed write too, so the caller learns how far the copy got.
            if (read)
                read->QuadPart = totalRead;
            if (written)
                written->QuadPart = totalWritten;
            return hr;
        });
    }

    // Writes go straight into the shared bytes, so Commit has nothing to flush and Revert undoes
    // nothing.
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }

    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        // The name pointer stays null from the clearing above, so the caller has no string to
        // free.
        stat->type = STGTY_STREAM;
        std::lock_guard lock(m_buffer->mutex);
        stat->grfMode = m_buffer->readOnly ? STGM_READ : STGM_READWRITE;
        stat->cbSize.QuadPart = m_buffer->Size();
        return S_OK;
    }

    // The clone starts at this stream's position and shares its bytes and access mode; after that
    // the two positions are independent.
    HRESULT Clone(IStream** stream) override {
        if (!stream)
            return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        uint64_t position = 0;
        {
            std::lock_guard lock(m_buffer->mutex);
            position = m_position;
        }
        ComPtr<MemoryStream> clone = MakeComObject<MemoryStream>(m_buffer, position);
        if (!clone)
            return E_OUTOFMEMORY;
        *stream = clone.Detach();
        return S_OK;
    }

private:
    // The caller must hold the buffer's mutex. A position past the end gives 0 instead of a
    // wrapped difference.
    uint64_t AvailableLocked() const {
        const uint64_t size = m_buffer->Size();
        return m_position < size ? size - m_position : 0;
    }

    std::shared_ptr<StreamBuffer> m_buffer;
    // Guarded by the buffer's mutex, like the bytes.
    uint64_t m_position;
};

}  // namespace

// Copies the caller's bytes into a writable stream positioned at the start. A null data is
// accepted only with size 0.
HRESULT CreateMemoryStreamOnBytes(const void* data, size_t size, IStream** stream) {
    ZOLT_CHECK_POINTER(stream);
    *stream = nullptr;
    if (size > 0)
        ZOLT_CHECK_POINTER(data);
    ZOLT_CHECK(size <= c_MaxMemoryStreamSize, E_INVALIDARG);
    return Qon::CallAtBoundary([&] {
        auto buffer = std::make_shared<StreamBuffer>();
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (size > 0)
            buffer->bytes.assign(bytes, bytes + size);
        ComPtr<MemoryStream> created = MakeComObject<MemoryStream>(std::move(buffer), 0);
        if (!created)
            return E_OUTOFMEMORY;
        *stream = created.Detach();
        return S_OK;
    });
}

// The result is read-only either way. With copy false the caller's bytes are used in place and
// must outlive the stream and its clones.
HRESULT CreateZKRMemoryStreamOnMemory(const void* bytes, ULONG size, bool copy, IStream** stream) {
    ZOLT_CHECK_POINTER(stream);
    *stream = nullptr;
    if (size > 0)
        ZOLT_CHECK_POINTER(bytes);
    return Qon::CallAtBoundary([&] {
        auto buffer = std::make_shared<StreamBuffer>();
        buffer->readOnly = true;
        const auto* first = static_cast<const uint8_t*>(bytes);
        if (copy) {
            if (size > 0)
                buffer->bytes.assign(first, first + size);
        } else if (size > 0) {
            // Set only for a nonzero size; otherwise borrowed stays null and the stream reads from
            // the empty vector.
            buffer->borrowed = first;
            buffer->borrowedSize = size;
        }
        ComPtr<MemoryStream> created = MakeComObject<MemoryStream>(std::move(buffer), 0);
        if (!created)
            return E_OUTOFMEMORY;
        *stream = created.Detach();
        return S_OK;
    });
}

HRESULT CreateMemoryStream(IStream** stream) {
    return CreateMemoryStreamOnBytes(nullptr, 0, stream);
}

HRESULT CreateTemporaryStream(IStream** stream) {
    return CreateMemoryStream(stream);
}

// Produces the same growable memory stream as CreateMemoryStream: the three unnamed values have no
// effect, and the optional outputs are set to 0.
HRESULT CreateTemporaryZKRStream(ULONG, ULONG, ULONG, IStream** stream, BOOL* flag, ULONG* value) {
    if (flag)
        *flag = 0;
    if (value)
        *value = 0;
    return CreateTemporaryStream(stream);
}

}  // namespace ZKR
