// Tear-offs of zolt::Unknown: small separate objects made for one request,
// each holding one reference on its owner until its own count drops to zero.
#pragma once

#include <atomic>

#include "base/Unknown.h"
#include "ostrivel/IClassID.h"

namespace zolt {

template <class Derived, class Itf>
class TearOff : public Itf {
public:
    // The caller has already taken the owner's reference for this tear-off.
    explicit TearOff(Unknown* owner) : m_owner(owner) {}
    TearOff(const TearOff&) = delete;
    TearOff& operator=(const TearOff&) = delete;

    // IUnknown through a tear-off is the owner's; every other identifier too.
    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        return m_owner->InternalQueryInterface(iid, ppv);
    }
    ULONG AddRef() override { return ++m_ref; }
    ULONG Release() override {
        const ULONG count = --m_ref;
        if (count == 0) {
            m_owner->InternalRelease();
            delete static_cast<Derived*>(this);
        }
        return count;
    }

protected:
    ~TearOff() = default;
    Unknown* Owner() const noexcept { return m_owner; }

private:
    Unknown* m_owner;
    std::atomic<ULONG> m_ref{1};
};

// Reports the owner's class identifier and its registered programmatic name.
class ClassIDImpl final : public TearOff<ClassIDImpl, IClassID> {
public:
    using TearOff::TearOff;
    HRESULT GetCLSID(CLSID* clsid) override;
    HRESULT GetProgID(BSTR* progId) override;
};

// Handed out only when the owner admits error information (none does).
class ErrorInfoImpl final : public TearOff<ErrorInfoImpl, ISupportErrorInfo> {
public:
    using TearOff::TearOff;
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
};

}  // namespace zolt
