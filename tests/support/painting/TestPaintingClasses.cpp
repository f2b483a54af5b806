/*
 * Lets the pattern and fill effect doubles be created by class identifier. DoubleClassObject picks
 * the creator for an identifier and wraps it in a DoubleFactory, whose CreateInstance runs it to
 * make the object and query the interface asked for. RegisterTestPaintingClasses must have run
 * before such a creation can find them.
 */
#include "support/painting/TestPaintingClasses.h"

#include "com/ComObject.h"
#include "com/Instance.h"
#include "support/painting/TestCustomPattern.h"
#include "support/painting/TestFillEffect.h"
#include "support/painting/TestRectPattern.h"
#include "support/painting/TestTiledPattern.h"

namespace ZKRTest {

namespace {

using Creator = HRESULT (*)(REFIID iid, void** ppv);

template <class T>
HRESULT CreateAs(REFIID iid, void** ppv) {
    ComPtr<T> object = T::Create();
    if (!object)
        return E_OUTOFMEMORY;
    // The local reference ends on return, so the caller holds just the one from QueryInterface;
    // when the interface is refused, the new object is released.
    return object->QueryInterface(iid, ppv);
}

class DoubleFactory : public ComObject<DoubleFactory, IClassFactory> {
public:
    explicit DoubleFactory(Creator create) : m_create(create) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // The output is already null here, so a refused aggregation leaves no stale pointer.
        return outer ? CLASS_E_NOAGGREGATION : m_create(iid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    Creator m_create;
};

HRESULT DoubleClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    Creator create = nullptr;
    if (clsid == CLSID_TestRectPattern)
        create = &CreateAs<TestRectPattern>;
    else if (clsid == CLSID_TestCustomPattern)
        create = &CreateAs<TestCustomPattern>;
    else if (clsid == CLSID_TestTiledPattern)
        create = &CreateAs<TestTiledPattern>;
    else if (clsid == CLSID_TestFillEffect)
        create = &CreateAs<TestFillEffect>;
    else
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<DoubleFactory> factory = MakeComObject<DoubleFactory>(create);
    return factory ? factory->QueryInterface(iid, ppv) : E_OUTOFMEMORY;
}

}  // namespace

void RegisterTestPaintingClasses() {
    // A function-local static is initialised once, even with concurrent callers; later calls do
    // nothing, and a failed registration is not tried again.
    static const HRESULT registered = zolt::RegisterClassProvider(&DoubleClassObject);
    (void)registered;
}

}  // namespace ZKRTest
