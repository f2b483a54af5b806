// Error objects and the per-thread error slot.
#include <mutex>

#include "com/ComObject.h"
#include "com/OleAuto.h"

namespace {

// The creator fills the object through ICreateErrorInfo, and readers get the same fields through
// IErrorInfo. The slot is per thread but the object can be shared between threads, so the mutex
// guards every field.
class ErrorObject : public ComObject<ErrorObject, IErrorInfo, ICreateErrorInfo> {
public:
    // IErrorInfo
    HRESULT GetGUID(GUID* guid) override {
        if (!guid)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        *guid = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return Read(m_source, source); }
    HRESULT GetDescription(BSTR* description) override { return Read(m_description, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return Read(m_helpFile, helpFile); }
    HRESULT GetHelpContext(DWORD* helpContext) override {
        if (!helpContext)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        *helpContext = m_helpContext;
        return S_OK;
    }

    // ICreateErrorInfo
    HRESULT SetGUID(REFGUID guid) override {
        std::lock_guard lock(m_mutex);
        m_guid = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override { return Write(m_source, source); }
    HRESULT SetDescription(LPOLESTR description) override {
        return Write(m_description, description);
    }
    HRESULT SetHelpFile(LPOLESTR helpFile) override { return Write(m_helpFile, helpFile); }
    HRESULT SetHelpContext(DWORD helpContext) override {
        std::lock_guard lock(m_mutex);
        m_helpContext = helpContext;
        return S_OK;
    }

private:
    HRESULT Read(const zolt::Bstr& field, BSTR* out) {
        if (!out)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        // Copied under the lock, so a writer cannot replace the string meanwhile. A null copy is a
        // failure only when the field holds text; an unset field reads as null with S_OK.
        zolt::Bstr copy(field);
        if (field && !copy)
            return E_OUTOFMEMORY;
        *out = copy.Detach();
        return S_OK;
    }
    HRESULT Write(zolt::Bstr& field, LPOLESTR text) {
        // Copied before the lock is taken, so memory running out leaves the old text in place.
        // Null text passes the check and replaces the field too.
        zolt::Bstr copy(text);
        if (text && !copy)
            return E_OUTOFMEMORY;
        std::lock_guard lock(m_mutex);
        field = std::move(copy);
        return S_OK;
    }

    std::mutex m_mutex;
    GUID m_guid = GUID_NULL;
    zolt::Bstr m_source;
    zolt::Bstr m_description;
    zolt::Bstr m_helpFile;
    DWORD m_helpContext = 0;
};

ComPtr<IErrorInfo>& ThreadSlot() {
    thread_local ComPtr<IErrorInfo> slot;
    return slot;
}

}  // namespace

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) {
    if (reserved != 0)
        return E_INVALIDARG;
    // Takes a reference on the new object before releasing the old one; null empties the slot.
    ThreadSlot() = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info) {
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (reserved != 0)
        return E_INVALIDARG;
    // Reading empties the slot: its reference moves to the caller, and a second call gives S_FALSE
    // and null.
    ComPtr<IErrorInfo>& slot = ThreadSlot();
    if (!slot)
        return S_FALSE;
    *info = slot.Detach();
    return S_OK;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
    if (!info)
        return E_POINTER;
    *info = nullptr;
    // Construction gives a count of 1, the conversion to ICreateErrorInfo makes it 2, and the
    // release of this local pointer leaves the caller's 1.
    ComPtr<ErrorObject> object = MakeComObject<ErrorObject>();
    if (!object)
        return E_OUTOFMEMORY;
    *info = ComPtr<ICreateErrorInfo>(object).Detach();
    return S_OK;
}
