/*
 * Copies and compares persistent objects through their own save format, so a deriving class needs
 * no copy or compare code of its own. An object is saved into a memory stream, which is then
 * loaded into another object (Assign, Clone) or compared as bytes (IsEqual). Assign and IsEqual
 * compare the classes before the contents, because a saved block has a meaning just for the class
 * that wrote it. The saves pass FALSE for clearDirty: copying an object does not count as storing
 * it.
 */
#include "engine/persist/ZKRClone.h"

#include <vector>

#include "com/ComPtr.h"
#include "com/Instance.h"
#include "engine/persist/MemoryStream.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace {

// Saves `object` (leaving its dirty flag alone) into a new memory stream,
// rewound for loading.
HRESULT SaveToStream(IPersistStream* object, ComPtr<IStream>* stream) {
    // Held locally until the rewind has succeeded, so a failure leaves the caller's pointer as it
    // was.
    ComPtr<IStream> created;
    HRESULT hr = ZKR::CreateMemoryStream(created.Put());
    if (FAILED(hr))
        return hr;
    hr = object->Save(created.Get(), FALSE);
    if (FAILED(hr))
        return hr;
    // Save leaves the position behind the last byte written; without the rewind a Load would start
    // there and find no data.
    LARGE_INTEGER start{};
    hr = created->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr))
        return hr;
    *stream = std::move(created);
    return S_OK;
}

HRESULT SaveToBytes(IPersistStream* object, std::vector<uint8_t>* bytes) {
    ComPtr<IStream> stream;
    HRESULT hr = SaveToStream(object, &stream);
    if (FAILED(hr))
        return hr;
    STATSTG stat{};
    hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
        return hr;
    bytes->resize(static_cast<size_t>(stat.cbSize.QuadPart));
    ULONG read = 0;
    hr = stream->Read(bytes->data(), static_cast<ULONG>(bytes->size()), &read);
    if (FAILED(hr))
        return hr;
    // A short read is a failure, as the zeros left by resize would otherwise take part in the
    // comparison.
    return read == bytes->size() ? S_OK : E_FAIL;
}

// GUID_NULL beforehand gives the callers a defined value to compare if GetClassID succeeds without
// writing one.
HRESULT ClassOf(IPersistStream* object, CLSID* clsid) {
    *clsid = GUID_NULL;
    return object->GetClassID(clsid);
}

}  // namespace

HRESULT ZKRClone::Assign(IClone* source) {
    ZOLT_CHECK_POINTER(source);
    // Assigning an object to itself saves nothing and leaves the dirty flag alone.
    if (IsSameObject(static_cast<IClone*>(this), source))
        return S_OK;
    return Qon::CallAtBoundary([&] {
        const ComPtr<IPersistStream> from = QueryAs<IPersistStream>(source);
        ZOLT_CHECK(from != nullptr, E_INVALIDARG);
        CLSID mine{};
        CLSID theirs{};
        HRESULT hr = ClassOf(OwnPersist(), &mine);
        if (FAILED(hr))
            return hr;
        hr = ClassOf(from.Get(), &theirs);
        if (FAILED(hr))
            return hr;
        ZOLT_CHECK(mine == theirs, E_INVALIDARG);

        // Both saves come before the load, so a failure in either leaves this object's content
        // untouched.
        ComPtr<IStream> data;
        hr = SaveToStream(from.Get(), &data);
        if (FAILED(hr))
            return hr;
        ComPtr<IStream> backup;
        hr = SaveToStream(OwnPersist(), &backup);
        if (FAILED(hr))
            return hr;
        hr = OwnPersist()->Load(data.Get());
        if (FAILED(hr)) {
            // Do not leave a half-loaded object behind.
            OwnPersist()->Load(backup.Get());
            return hr;
        }
        // Has to follow the load, because a Load may clear the flag, as that of
        // ReferenceMarkerPlacement does.
        SetDirty();
        return S_OK;
    });
}

HRESULT ZKRClone::Clone(IClone** clone) {
    ZOLT_CHECK_POINTER(clone);
    *clone = nullptr;
    return Qon::CallAtBoundary([&] {
        CLSID clsid{};
        HRESULT hr = ClassOf(OwnPersist(), &clsid);
        if (FAILED(hr))
            return hr;
        // The class must be creatable by its identifier; a failure here costs no save.
        ComPtr<IPersistStream> copy;
        hr = CreateInstanceAs(clsid, copy.Put());
        if (FAILED(hr))
            return hr;
        ComPtr<IStream> data;
        hr = SaveToStream(OwnPersist(), &data);
        if (FAILED(hr))
            return hr;
        hr = copy->Load(data.Get());
        if (FAILED(hr))
            return hr;
        ComPtr<IClone> result = copy.As<IClone>();
        if (!result)
            return E_NOINTERFACE;
        *clone = result.Detach();
        return S_OK;
    });
}

HRESULT ZKRClone::IsEqual(IClone* other, VARIANT_BOOL* equal) {
    ZOLT_CHECK_POINTER(equal);
    *equal = VARIANT_FALSE;
    // The result is already VARIANT_FALSE, so a null `other` still leaves a defined output.
    ZOLT_CHECK_POINTER(other);
    if (IsSameObject(static_cast<IClone*>(this), other)) {
        *equal = VARIANT_TRUE;
        return S_OK;
    }
    return Qon::CallAtBoundary([&] {
        const ComPtr<IPersistStream> theirs = QueryAs<IPersistStream>(other);
        // An object that cannot persist is merely unequal, where Assign rejects it as an invalid
        // argument.
        if (!theirs)
            return S_OK;
        CLSID mineClass{};
        CLSID theirClass{};
        HRESULT hr = ClassOf(OwnPersist(), &mineClass);
        if (FAILED(hr))
            return hr;
        hr = ClassOf(theirs.Get(), &theirClass);
        if (FAILED(hr))
            return hr;
        if (mineClass != theirClass)
            return S_OK;
        // State that a class leaves out of its Save does not count here: two placements with equal
        // settings are equal even if one is dirty.
        std::vector<uint8_t> mineBytes;
        std::vector<uint8_t> theirBytes;
        hr = SaveToBytes(OwnPersist(), &mineBytes);
        if (FAILED(hr))
            return hr;
        hr = SaveToBytes(theirs.Get(), &theirBytes);
        if (FAILED(hr))
            return hr;
        *equal = mineBytes == theirBytes ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT ZKRClone::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
    ZOLT_CHECK_POINTER(identical);
    *identical = VARIANT_FALSE;
    ZOLT_CHECK_POINTER(other);
    *identical = IsSameObject(static_cast<IClone*>(this), other) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ZKRClone::QueryCloneInterfaces(REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (iid == iid_of<IClone>()) {
        IClone* answer = this;
        answer->AddRef();
        *ppv = answer;
        return S_OK;
    }
    // Each pointer is cast to the exact interface asked for before it becomes a void*, since the
    // caller reads it back as that type.
    if (iid == iid_of<IPersistStream>() || iid == iid_of<IPersist>()) {
        IPersistStream* answer = OwnPersist();
        answer->AddRef();
        *ppv = iid == iid_of<IPersist>() ? static_cast<void*>(static_cast<IPersist*>(answer))
                                         : static_cast<void*>(answer);
        return S_OK;
    }
    return E_NOINTERFACE;
}
