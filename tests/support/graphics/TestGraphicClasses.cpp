/*
 * Lets COM-style creation by class identifier produce the graphics doubles.
 * RegisterTestGraphicClasses installs DoubleClassObject as a provider; that maps an identifier to
 * a CreateAs function and wraps it in a DoubleFactory, whose CreateInstance makes the object.
 */
#include "support/graphics/TestGraphicClasses.h"

#include "com/ComObject.h"
#include "com/Instance.h"
#include "support/graphics/RecordingSymbol.h"
#include "support/graphics/TestMaterial.h"
#include "support/graphics/TestTextPainter.h"

namespace ZKRTest {

namespace {

using Creator = HRESULT (*)(REFIID iid, void** ppv);

// Needs a T::Create callable without arguments, so the object starts with its default label and no
// log. The local pointer drops its reference on return, leaving the caller with the one from
// QueryInterface.
template <class T>
HRESULT CreateAs(REFIID iid, void** ppv) {
    ComPtr<T> object = T::Create();
    if (!object)
        return E_OUTOFMEMORY;
    return object->QueryInterface(iid, ppv);
}

class DoubleFactory : public ComObject<DoubleFactory, IClassFactory> {
public:
    explicit DoubleFactory(Creator create) : m_create(create) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        return outer ? CLASS_E_NOAGGREGATION : m_create(iid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    Creator m_create;
};

// A new creatable double needs a branch here; unlisted identifiers get CLASS_E_CLASSNOTAVAILABLE.
HRESULT DoubleClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    Creator create = nullptr;
    if (clsid == CLSID_RecordingSymbol)
        create = &CreateAs<RecordingSymbol>;
    else if (clsid == CLSID_TestTextPainter)
        create = &CreateAs<TestTextPainter>;
    else if (clsid == CLSID_TestMaterial)
        create = &CreateAs<TestMaterial>;
    else
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<DoubleFactory> factory = MakeComObject<DoubleFactory>(create);
    return factory ? factory->QueryInterface(iid, ppv) : E_OUTOFMEMORY;
}

}  // namespace

void RegisterTestGraphicClasses() {
    // The static's initialiser runs once, even with concurrent callers, so repeated calls do not
    // register again.
    static const HRESULT registered = zolt::RegisterClassProvider(&DoubleClassObject);
    (void)registered;
}

}  // namespace ZKRTest
