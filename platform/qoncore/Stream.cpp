#include "qoncore/Stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>

#include "com/ComPtr.h"
#include "com/Instance.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

// Fields are written in memory order: the stream format is little-endian.
static_assert(std::endian::native == std::endian::little);

namespace Qon {

namespace {

constexpr uint32_t kNullBstrCount = 0xFFFFFFFFu;
// The largest count whose byte length a BSTR can carry in its 32-bit prefix.
constexpr uint32_t kMaxBstrChars = 0x7FFFFFFFu;
// Characters read per step when the stream cannot say how much it holds.
constexpr uint32_t kBstrChunkChars = 32 * 1024;

// Objects nested inside one another that one thread may be loading (or
// saving) at once.
constexpr int kMaxNestedLoads = 64;
thread_local int t_nestedLoads = 0;

class NestedLoad {
public:
    NestedLoad() { ++t_nestedLoads; }
    ~NestedLoad() { --t_nestedLoads; }
    NestedLoad(const NestedLoad&) = delete;
    NestedLoad& operator=(const NestedLoad&) = delete;
};

// The same bound for saves, so that whatever saves also loads, and a graph
// that leads back into itself ends. Counted apart from the composites' own
// nesting bound, which their Save enters as well: one shared counter would
// halve the depth that either allows.
thread_local int t_nestedSaves = 0;

class NestedSave {
public:
    NestedSave() { ++t_nestedSaves; }
    ~NestedSave() { --t_nestedSaves; }
    NestedSave(const NestedSave&) = delete;
    NestedSave& operator=(const NestedSave&) = delete;
};

// The bytes between the stream's position and its end, when it can tell.
std::optional<uint64_t> RemainingBytes(IStream* stream) {
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
        return std::nullopt;
    CoTaskMemFree(stat.pwcsName);  // a stream that names itself anyway
    LARGE_INTEGER zero{};
    ULARGE_INTEGER position{};
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &position)))
        return std::nullopt;
    const uint64_t size = stat.cbSize.QuadPart;
    return position.QuadPart < size ? size - position.QuadPart : 0;
}

HRESULT ReadBstrCharacters(IStream* stream, uint32_t count, BSTR* text) {
    const std::optional<uint64_t> remaining = RemainingBytes(stream);
    if (remaining && uint64_t(count) * sizeof(OLECHAR) > *remaining)
        return E_FAIL;
    std::u16string chars;
    if (remaining)
        chars.reserve(count);
    while (chars.size() < count) {
        const uint32_t step = std::min<uint32_t>(kBstrChunkChars, count - uint32_t(chars.size()));
        const size_t start = chars.size();
        chars.resize(start + step);
        const ULONG bytes = step * sizeof(OLECHAR);
        ULONG read = 0;
        const HRESULT hr = StreamReadBytes(stream, chars.data() + start, bytes, &read);
        if (FAILED(hr))
            return hr;
        if (read != bytes)
            return E_FAIL;
    }
    BSTR result = SysAllocStringLen(chars.data(), count);
    if (!result)
        return E_OUTOFMEMORY;
    *text = result;
    return S_OK;
}

}  // namespace

HRESULT StreamWriteBytes(IStream* stream, const void* data, ULONG size) {
    ZOLT_CHECK_POINTER(stream);
    if (size == 0)
        return S_OK;
    ZOLT_CHECK_POINTER(data);
    ULONG written = 0;
    const HRESULT hr = stream->Write(data, size, &written);
    if (FAILED(hr))
        return hr;
    return written == size ? S_OK : E_FAIL;
}

HRESULT StreamReadBytes(IStream* stream, void* data, ULONG size, ULONG* read) {
    if (read)
        *read = 0;
    ZOLT_CHECK_POINTER(stream);
    if (size == 0)
        return S_OK;
    ZOLT_CHECK_POINTER(data);
    std::memset(data, 0, size);
    ULONG got = 0;
    const HRESULT hr = stream->Read(data, size, &got);
    if (got > size) {
        // A stream that claims more than it was asked for cannot be trusted.
        std::memset(data, 0, size);
        return E_FAIL;
    }
    if (read)
        *read = got;
    if (FAILED(hr))
        return hr;
    return got == size ? S_OK : S_FALSE;
}

HRESULT QonStreamWriteBstr(IStream* stream, BSTR text) {
    ZOLT_CHECK_POINTER(stream);
    if (!text)
        return QonStreamWrite(stream, kNullBstrCount);
    const uint32_t count = SysStringLen(text);
    const HRESULT hr = QonStreamWrite(stream, count);
    if (FAILED(hr))
        return hr;
    return StreamWriteBytes(stream, text, count * sizeof(OLECHAR));
}

HRESULT QonStreamReadBstr(IStream* stream, BSTR* text) {
    ZOLT_CHECK_POINTER(text);
    *text = nullptr;
    ZOLT_CHECK_POINTER(stream);
    uint32_t count = 0;
    const HRESULT hr = QonStreamReadExact(stream, &count);
    if (FAILED(hr))
        return hr;
    if (count == kNullBstrCount)
        return S_OK;
    if (count > kMaxBstrChars)
        return E_FAIL;
    return CallAtBoundary([&] { return ReadBstrCharacters(stream, count, text); });
}

HRESULT SaveObject(IStream* stream, IUnknown* object) {
    return SaveObject(stream, object, TRUE);
}

HRESULT SaveObject(IStream* stream, IUnknown* object, BOOL clearDirty) {
    ZOLT_CHECK_POINTER(stream);
    if (!object)
        return QonStreamWrite(stream, GUID_NULL);
    const ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(object);
    if (!persist) {
        ZOLT_REPORT_MSG("IPersistStream", "the object cannot be saved");
        return E_NOINTERFACE;
    }
    CLSID clsid{};
    HRESULT hr = persist->GetClassID(&clsid);
    if (FAILED(hr))
        return hr;
    // GUID_NULL would read back as "no object": the object would be lost.
    ZOLT_CHECK(clsid != GUID_NULL, E_FAIL);
    if (t_nestedSaves >= kMaxNestedLoads) {
        ZOLT_REPORT_MSG("nesting depth", "objects nested too deeply to save");
        return E_FAIL;
    }
    const NestedSave nested;
    hr = QonStreamWrite(stream, clsid);
    if (FAILED(hr))
        return hr;
    return persist->Save(stream, clearDirty);
}

HRESULT LoadObject(IStream* stream, REFIID iid, void** ppv) {
    ZOLT_CHECK_POINTER(ppv);
    *ppv = nullptr;
    ZOLT_CHECK_POINTER(stream);
    CLSID clsid{};
    HRESULT hr = QonStreamReadExact(stream, &clsid);
    if (FAILED(hr))
        return hr;
    if (clsid == GUID_NULL)
        return S_OK;
    // A crafted stream must not be able to nest objects until the stack runs out.
    if (t_nestedLoads >= kMaxNestedLoads) {
        ZOLT_REPORT_MSG("nestedLoads < kMaxNestedLoads", "objects nested too deeply in the stream");
        return E_FAIL;
    }
    const NestedLoad nested;
    ComPtr<IPersistStream> persist;
    hr = QonCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid_of<IPersistStream>(),
                           persist.PutVoid());
    if (FAILED(hr))
        return hr;
    if (!persist)
        return E_NOINTERFACE;
    hr = persist->Load(stream);
    if (FAILED(hr))
        return hr;
    return persist->QueryInterface(iid, ppv);
}

}  // namespace Qon

HRESULT QonCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** ppv) {
    return CoCreateInstance(clsid, outer, context, iid, ppv);
}
