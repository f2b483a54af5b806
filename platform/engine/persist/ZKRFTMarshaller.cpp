/*
 * Hands an interface pointer to another thread of the process by keeping a reference in a shared
 * table and writing just the key to the stream. MarshalInterface adds the entry and writes marker,
 * then token; UnmarshalInterface and ReleaseMarshalData read the two in the same order and look
 * the entry up. The table serves all marshaller objects, so the one that unmarshals need not be
 * the one that marshalled. Its mutex guards the entries and the token counter, and is not held
 * during stream calls or the final release of an object.
 */
#include "engine/persist/ZKRFTMarshaller.h"

#include <mutex>
#include <unordered_map>

#include "com/ComPtr.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// "ZFTM": marks marshal data written by this marshaller.
constexpr uint32_t kMarshalMarker = 0x4D54465Au;
// 4 + 8 = 12 bytes. The sizes are added up because a struct of the two fields could be padded to
// 16.
constexpr DWORD kMarshalSize = sizeof(uint32_t) + sizeof(uint64_t);

struct MarshalEntry {
    ComPtr<IUnknown> object;
    // True for a table marshal, whose entry outlives each unmarshal; false for a normal one, which
    // the first unmarshal removes.
    bool table = false;
};

struct MarshalTable {
    std::mutex mutex;
    // Counts up from 1 and is not turned back, so 0 names no entry and a consumed token does not
    // come to mean another object.
    uint64_t nextToken = 1;
    std::unordered_map<uint64_t, MarshalEntry> entries;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
MarshalTable& Table() {
    static MarshalTable table;
    return table;
}

HRESULT ReadToken(IStream* stream, uint64_t* token) {
    uint32_t marker = 0;
    HRESULT hr = Qon::QonStreamReadExact(stream, &marker);
    if (FAILED(hr))
        return hr;
    if (marker != kMarshalMarker)
        return E_FAIL;
    return Qon::QonStreamReadExact(stream, token);
}

}  // namespace

HRESULT ZKRFTMarshaller::GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID* clsid) {
    ZOLT_CHECK_POINTER(clsid);
    *clsid = CLSID_InProcFreeMarshaler;
    return S_OK;
}

HRESULT ZKRFTMarshaller::GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD* size) {
    ZOLT_CHECK_POINTER(size);
    *size = kMarshalSize;
    return S_OK;
}

// `pv` must be a real interface pointer, as it is cast straight from void* to IUnknown*; the
// address of the object itself may differ from it.
HRESULT ZKRFTMarshaller::MarshalInterface(IStream* stream, REFIID, void* pv, DWORD, void*,
                                          DWORD flags) {
    ZOLT_CHECK_POINTER(stream);
    ZOLT_CHECK_POINTER(pv);
    return Qon::CallAtBoundary([&] {
        MarshalTable& table = Table();
        uint64_t token = 0;
        {
            // The entry exists before its token is written, so whoever reads the stream finds it.
            std::lock_guard lock(table.mutex);
            token = table.nextToken++;
            table.entries.emplace(token, MarshalEntry{ComPtr<IUnknown>(static_cast<IUnknown*>(pv)),
                                                      flags != MSHLFLAGS_NORMAL});
        }
        HRESULT hr = Qon::QonStreamWrite(stream, kMarshalMarker);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, token);
        if (FAILED(hr)) {
            // Nobody can unmarshal what was not written: drop the reference.
            ComPtr<IUnknown> dropped;
            // Declared after `dropped`, the lock is released first. A last Release may run a
            // destructor that marshals again, and std::mutex cannot be locked twice by one thread.
            std::lock_guard lock(table.mutex);
            if (auto it = table.entries.find(token); it != table.entries.end()) {
                dropped = std::move(it->second.object);
                table.entries.erase(it);
            }
        }
        return hr;
    });
}

HRESULT ZKRFTMarshaller::UnmarshalInterface(IStream* stream, REFIID iid, void** ppv) {
    ZOLT_CHECK_POINTER(ppv);
    *ppv = nullptr;
    ZOLT_CHECK_POINTER(stream);
    uint64_t token = 0;
    const HRESULT hr = ReadToken(stream, &token);
    if (FAILED(hr))
        return hr;
    ComPtr<IUnknown> object;
    {
        MarshalTable& table = Table();
        std::lock_guard lock(table.mutex);
        const auto it = table.entries.find(token);
        if (it == table.entries.end())
            return E_FAIL;
        // A copy, not a move: a table entry must keep its own reference. A normal entry is erased
        // before the query, so it is used up even if the query then fails.
        object = it->second.object;
        if (!it->second.table)
            table.entries.erase(it);
    }
    // The table's reference (if consumed) goes with `object` after the query,
    // outside the lock.
    return object->QueryInterface(iid, ppv);
}

HRESULT ZKRFTMarshaller::ReleaseMarshalData(IStream* stream) {
    ZOLT_CHECK_POINTER(stream);
    uint64_t token = 0;
    const HRESULT hr = ReadToken(stream, &token);
    if (FAILED(hr))
        return hr;
    // Declared before the lock, so the reference is dropped after unlocking, as in
    // MarshalInterface.
    ComPtr<IUnknown> released;
    MarshalTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto it = table.entries.find(token);
    if (it == table.entries.end())
        return E_FAIL;
    released = std::move(it->second.object);
    table.entries.erase(it);
    return S_OK;
}

HRESULT ZKRFTMarshaller::DisconnectObject(DWORD) {
    return S_OK;
}

HRESULT ZKRFTMarshaller::QueryMarshalInterface(REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (iid != iid_of<IMarshal>())
        return E_NOINTERFACE;
    IMarshal* answer = this;
    answer->AddRef();
    *ppv = answer;
    return S_OK;
}

}  // namespace ZKR
