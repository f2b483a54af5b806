// Makes the image description and the writable device settings creatable by
// class identifier from the moment the platform library is loaded.
#include "com/ComObject.h"
#include "com/Instance.h"
#include "engine/raster/ImageDescription.h"
#include "engine/raster/WritableDeviceSettings.h"

namespace ZKR {

namespace {

using Creator = HRESULT (*)(REFIID iid, void** ppv);

template <class T>
HRESULT CreateRasterObject(REFIID iid, void** ppv) {
    ComPtr<T> object = MakeComObject<T>();
    if (!object)
        return E_OUTOFMEMORY;
    return object->QueryInterface(iid, ppv);
}

class RasterClassFactory final : public ComObject<RasterClassFactory, IClassFactory> {
public:
    explicit RasterClassFactory(Creator create) : m_create(create) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return m_create(iid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    const Creator m_create;
};

HRESULT RasterClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    Creator create = nullptr;
    if (clsid == CLSID_ZKRImageDescription)
        create = &CreateRasterObject<ImageDescription>;
    else if (clsid == CLSID_ZKRDeviceSettingsEdit)
        create = &CreateRasterObject<WritableDeviceSettings>;
    else
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<RasterClassFactory> factory = MakeComObject<RasterClassFactory>(create);
    if (!factory)
        return E_OUTOFMEMORY;
    return factory->QueryInterface(iid, ppv);
}

[[maybe_unused]] const HRESULT g_registered = zolt::RegisterClassProvider(&RasterClassObject);

}  // namespace

}  // namespace ZKR
