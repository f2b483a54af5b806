/*
 * Gives helpers their lifetime and fallback lookup: a helper counts towards the module total from
 * construction to destruction, and FinalRelease deletes it when ReleaseHelper brings its count to
 * zero.
 */
#include "base/SimpleUnknown.h"

#include "base/ModuleObjectCount.h"

namespace zolt {

namespace detail {
HRESULT HelperBaseLookup(ISupportErrorInfo* identity, UnknownErrorBase* errorBase, REFIID iid,
                         void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    if (iid == iid_of<IUnknown>() ||
        (iid == iid_of<ISupportErrorInfo>() && errorBase->SupportsErrorInfo(iid, ppv) != 0)) {
        *ppv = identity;
        // AddRef is virtual here, so an embedded object passes this reference on to its owner.
        identity->AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}
}  // namespace detail

SimpleUnknown::SimpleUnknown() {
    IncrementModuleObjectCount();
}

SimpleUnknown::~SimpleUnknown() {
    DecrementModuleObjectCount();
}

HRESULT SimpleUnknown::InternalQueryInterface(REFIID iid, void** ppv) {
    return detail::HelperBaseLookup(this, this, iid, ppv);
}

void SimpleUnknown::FinalRelease() {
    delete this;
}

const OLECHAR* SimpleUnknown::GetClassName() {
    return u"SimpleUnknown";
}

}  // namespace zolt
