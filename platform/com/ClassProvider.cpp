#include "com/ClassProvider.h"

namespace zolt {

HRESULT PlatformClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return m_create(iid, ppv);
}

}  // namespace zolt
