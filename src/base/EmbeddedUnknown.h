// Base of helper collections that live by value inside an owning object:
// every reference goes to the owner, so the embedded object lives exactly as
// long as its owner, which destroys it as a member. Embedded objects declare
// what they answer with zolt::EmbeddedImplements<Derived, Bases...>.
#pragma once

#include "base/SimpleUnknown.h"

namespace zolt {

template <class OuterPtr = IUnknown*>
class EmbeddedUnknown : public UnknownErrorBase, public ISupportErrorInfo {
public:
    explicit EmbeddedUnknown(OuterPtr outer) : m_outer(outer) {}
    EmbeddedUnknown(const EmbeddedUnknown&) = delete;
    EmbeddedUnknown& operator=(const EmbeddedUnknown&) = delete;

    virtual HRESULT InternalQueryInterface(REFIID iid, void** ppv) {
        return detail::HelperBaseLookup(this, this, iid, ppv);
    }
    virtual ~EmbeddedUnknown() = default;
    virtual const OLECHAR* GetClassName() { return u"EmbeddedUnknown"; }

    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
        return InterfaceSupportsErrorInfoImpl(iid);
    }

    OuterPtr GetOuterUnknown() const noexcept { return m_outer; }

protected:
    OuterPtr m_outer;  // not counted
};

template <class Derived, class... Bases>
class EmbeddedImplements : public EmbeddedUnknown<IUnknown*>, public Bases... {
public:
    explicit EmbeddedImplements(IUnknown* outer) : EmbeddedUnknown(outer) {}

    HRESULT QueryInterface(REFIID iid, void** ppv) final {
        if (ppv == nullptr)
            return E_POINTER;
        Derived* self = static_cast<Derived*>(this);
        if (detail::FindInBases<Bases...>(self, iid, ppv)) {
            m_outer->AddRef();
            return S_OK;
        }
        return InternalQueryInterface(iid, ppv);
    }
    ULONG AddRef() final { return m_outer->AddRef(); }
    ULONG Release() final { return m_outer->Release(); }
};

}  // namespace zolt
