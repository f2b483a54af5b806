// A test double that counts its references and never frees itself, so a
// test can check exactly how many references code took and gave back.
#pragma once

#include <atomic>

#include "com/Unknown.h"

class CountingUnknown : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (iid != iid_of<IUnknown>()) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }

    // References held besides the owner's own.
    ULONG Extra() const { return m_refs - 1; }

private:
    std::atomic<ULONG> m_refs{1};
};
