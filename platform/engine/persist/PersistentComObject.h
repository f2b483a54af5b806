// A platform object that persists, clones and marshals: ComObject with the
// engine library's clone, persistence and marshaller bases.
//
//   class Thing : public ZKR::PersistentComObject<Thing, IThing> {
//       HRESULT GetClassID(CLSID*) override;
//       HRESULT Load(IStream*) override;
//       HRESULT Save(IStream*, BOOL clearDirty) override;  // ends with SaveCompleted
//   };
//
// The lookup answers the listed interfaces first (IUnknown is the first of
// them), then IClone, IPersistStream, IPersist and IMarshal. A class that
// needs a QueryExtra of its own calls PersistentComObject::QueryExtra from it.
#pragma once

#include "com/ComObject.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"

namespace ZKR {

template <class Derived, class... Itfs>
class PersistentComObject : public ComObject<Derived, Itfs...>,
                            public ZKRClone,
                            public ZKRFTMarshaller {
    using Base = ComObject<Derived, Itfs...>;

public:
    // One answer for the IUnknown slots of every base.
    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        return Base::QueryInterface(iid, ppv);
    }
    ULONG AddRef() override { return Base::AddRef(); }
    ULONG Release() override { return Base::Release(); }

    HRESULT QueryExtra(REFIID iid, void** ppv) {
        if (SUCCEEDED(QueryCloneInterfaces(iid, ppv)))
            return S_OK;
        return QueryMarshalInterface(iid, ppv);
    }

protected:
    PersistentComObject() = default;
    ~PersistentComObject() override = default;
};

}  // namespace ZKR
