// The one way a creatable class states what it answers:
//
//   class ZKRFoo : public zolt::Implements<ZKRFoo, ZKR::ZKRFTMarshaller, IZKRFoo, IZKRBar> {
//   public:
//       ZOLT_CLASS_IDENTITY(ZKRFoo)
//       explicit ZKRFoo(IUnknown* outer = nullptr) : Implements(outer) {}
//       ...
//   };
//
// The bases follow zolt::Unknown in the listed order. InternalQueryInterface
// is generated from the interfaces of the bases and their declared parents;
// QueryInterface, AddRef and Release of every base go to the controlling
// unknown. A class that hands out an interface of a member object supplies
// `HRESULT QueryExtra(REFIID, void**)`, which takes its own reference and
// answers E_NOINTERFACE for identifiers it does not know.
#pragma once

#include "base/InterfaceList.h"
#include "base/Unknown.h"

namespace zolt {

template <class Derived, class... Bases>
class Implements : public Unknown, public Bases... {
public:
    explicit Implements(IUnknown* outer = nullptr) : Unknown(outer) {}

    HRESULT QueryInterface(REFIID iid, void** ppv) final {
        return GetControllingUnknown()->QueryInterface(iid, ppv);
    }
    ULONG AddRef() final { return GetControllingUnknown()->AddRef(); }
    ULONG Release() final { return GetControllingUnknown()->Release(); }

    HRESULT InternalQueryInterface(REFIID iid, void** ppv) override {
        if (ppv == nullptr)
            return E_POINTER;
        Derived* self = static_cast<Derived*>(this);
        if (detail::FindInBases<Bases...>(self, iid, ppv)) {
            GetControllingUnknown()->AddRef();
            return S_OK;
        }
        if constexpr (requires { self->QueryExtra(iid, ppv); }) {
            const HRESULT hr = self->QueryExtra(iid, ppv);
            if (hr != E_NOINTERFACE)
                return hr;
        }
        return Unknown::InternalQueryInterface(iid, ppv);
    }

    // The object's own IUnknown: what a factory hands an aggregating outer object.
    using Unknown::GetInternalUnknown;
};

}  // namespace zolt
