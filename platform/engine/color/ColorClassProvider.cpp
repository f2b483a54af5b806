// Makes the colour classes and colour management creatable by class
// identifier from the moment the platform library is loaded, so that
// colours load through the framework's LoadObject.
#include <array>
#include <iterator>

#include "com/ComObject.h"
#include "com/Instance.h"
#include "engine/color/ColorClasses.h"
#include "engine/color/ColorManagement.h"
#include "engine/color/ModelColors.h"
#include "engine/color/SpotColor.h"

namespace ZKR {

namespace {

using Creator = HRESULT (*)(REFIID iid, void** ppv);

template <class T>
HRESULT CreateColorObject(REFIID iid, void** ppv) {
    ComPtr<T> object = MakeComObject<T>();
    if (!object)
        return E_OUTOFMEMORY;
    return object->QueryInterface(iid, ppv);
}

HRESULT CreateColorManagementObject(REFIID iid, void** ppv) {
    return ColorManagement::Engine().QueryInterface(iid, ppv);
}

class ColorClassFactory : public ComObject<ColorClassFactory, IClassFactory> {
public:
    explicit ColorClassFactory(Creator create) : m_create(create) {}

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

struct ColorClass {
    const CLSID* clsid;
    Creator create;
};

constexpr ColorClass c_Classes[] = {
    {&CLSID_ZKRRGBColor, &CreateColorObject<RgbColor>},
    {&CLSID_ZKRHSVColor, &CreateColorObject<HsvColor>},
    {&CLSID_ZKRHLSColor, &CreateColorObject<HlsColor>},
    {&CLSID_ZKRLabColor, &CreateColorObject<LabColor>},
    {&CLSID_ZKRCMYKColor, &CreateColorObject<CmykColor>},
    {&CLSID_ZKRSpotColor, &CreateColorObject<SpotColor>},
    {&CLSID_ZKRColorManagement, &CreateColorManagementObject},
};

HRESULT ColorClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    constexpr size_t count = std::size(c_Classes);
    // One factory per class for the life of the process: colours are made
    // by identifier on every load and on every blend of a colour ramp.
    static const std::array<ColorClassFactory*, count> factories = [] {
        std::array<ColorClassFactory*, count> made{};
        for (size_t i = 0; i < count; ++i)
            made[i] = MakeComObject<ColorClassFactory>(c_Classes[i].create).Detach();
        return made;
    }();
    for (size_t i = 0; i < count; ++i) {
        if (*c_Classes[i].clsid != clsid)
            continue;
        if (!factories[i])
            return E_OUTOFMEMORY;
        return factories[i]->QueryInterface(iid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

[[maybe_unused]] const HRESULT g_registered = zolt::RegisterClassProvider(&ColorClassObject);

}  // namespace

}  // namespace ZKR
