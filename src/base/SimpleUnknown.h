// Base of helper objects that are never created by class identifier
// (visitors, callbacks, enumerators). The ISupportErrorInfo sub-object is the
// helper's IUnknown identity. Helpers declare what they answer with
// zolt::SimpleImplements<Derived, Bases...>.
#pragma once

#include <atomic>

#include "base/InterfaceList.h"
#include "base/Unknown.h"

namespace zolt {

namespace detail {
// The fallback lookup shared by helpers and embedded objects: IUnknown and,
// when admitted, ISupportErrorInfo, both the `identity` sub-object.
HRESULT HelperBaseLookup(ISupportErrorInfo* identity, UnknownErrorBase* errorBase, REFIID iid,
                         void** ppv);
}  // namespace detail

class SimpleUnknown : public UnknownErrorBase, public ISupportErrorInfo {
public:
    SimpleUnknown();
    SimpleUnknown(const SimpleUnknown&) = delete;
    SimpleUnknown& operator=(const SimpleUnknown&) = delete;

    virtual HRESULT InternalQueryInterface(REFIID iid, void** ppv);
    // Runs when the count reaches zero; the base destroys the helper.
    virtual void FinalRelease();
    virtual ~SimpleUnknown();
    virtual const OLECHAR* GetClassName();

    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
        return InterfaceSupportsErrorInfoImpl(iid);
    }

protected:
    ULONG AddRefHelper() { return ++m_ref; }
    ULONG ReleaseHelper() {
        const ULONG count = --m_ref;
        if (count == 0)
            FinalRelease();
        return count;
    }

private:
    std::atomic<ULONG> m_ref{1};
};

template <class Derived, class... Bases>
class SimpleImplements : public SimpleUnknown, public Bases... {
public:
    HRESULT QueryInterface(REFIID iid, void** ppv) final {
        if (ppv == nullptr)
            return E_POINTER;
        Derived* self = static_cast<Derived*>(this);
        if (detail::FindInBases<Bases...>(self, iid, ppv)) {
            AddRefHelper();
            return S_OK;
        }
        return InternalQueryInterface(iid, ppv);
    }
    ULONG AddRef() final { return AddRefHelper(); }
    ULONG Release() final { return ReleaseHelper(); }

    // The helper's IUnknown identity.
    IUnknown* GetUnknown() noexcept { return static_cast<ISupportErrorInfo*>(this); }
};

}  // namespace zolt
