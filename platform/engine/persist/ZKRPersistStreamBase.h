// The engine library's persistence base: IPersistStream's dirty state and
// size answer for every persistent class. A class derives from it virtually
// (through ZKRClone) and implements GetClassID, Load and Save; the class's
// own QueryInterface, AddRef and Release serve this base too (see ZKRClone.h).
#pragma once

#include <atomic>
#include <utility>

#include "com/ComPtr.h"
#include "com/Unknown.h"

class ZKRPersistStreamBase : public IPersistStream {
public:
    ZKRPersistStreamBase(const ZKRPersistStreamBase&) = delete;
    ZKRPersistStreamBase& operator=(const ZKRPersistStreamBase&) = delete;

    // S_OK when dirty, else S_FALSE.
    HRESULT IsDirty() override;
    // Persistent blocks have no fixed bound: writes 0 and returns E_NOTIMPL.
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

protected:
    ZKRPersistStreamBase() = default;
    virtual ~ZKRPersistStreamBase() = default;

    // Setters mark the object dirty; a ClearDirty-style operation passes false.
    void SetDirty(bool dirty = true) { m_bDirty.store(dirty); }
    bool Dirty() const { return m_bDirty.load(); }

    // A setter's store: writes `value` and marks the object dirty when it
    // differs from the value held; returns whether it did. Storing the value
    // already held leaves the dirty state as it was (-0.0 over 0.0 is still
    // written, as given).
    template <typename Field, typename Value>
    bool StoreAndMark(Field& field, Value&& value) {
        const bool changed = !(field == value);
        field = std::forward<Value>(value);
        if (changed)
            SetDirty();
        return changed;
    }
    // The same for a reference: the object already held changes nothing.
    template <typename T>
    bool StoreAndMark(ComPtr<T>& field, T* value) {
        if (field.Get() == value)
            return false;
        field = value;
        SetDirty();
        return true;
    }

    // Ends a Save: a successful save with `clearDirty` clears the flag; a
    // failed one leaves it. Returns `hr` unchanged, so Save can end with
    // `return SaveCompleted(hr, clearDirty);`.
    HRESULT SaveCompleted(HRESULT hr, BOOL clearDirty);

private:
    std::atomic<bool> m_bDirty{false};
};
