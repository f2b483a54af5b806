// Makes the colour classes and colour management creatable by class
// identifier from the moment the platform library is loaded, so that
// colours load through the framework's LoadObject.
#include "com/ClassProvider.h"
#include "engine/color/ColorClasses.h"
#include "engine/color/ColorManagement.h"
#include "engine/color/ModelColors.h"
#include "engine/color/SpotColor.h"

namespace ZKR {

namespace {

HRESULT CreateColorManagementObject(REFIID iid, void** ppv) {
    return ColorManagement::Engine().QueryInterface(iid, ppv);
}

constexpr zolt::PlatformClass c_Classes[] = {
    {&CLSID_ZKRRGBColor, &zolt::CreatePlatformObject<RgbColor>},
    {&CLSID_ZKRHSVColor, &zolt::CreatePlatformObject<HsvColor>},
    {&CLSID_ZKRHLSColor, &zolt::CreatePlatformObject<HlsColor>},
    {&CLSID_ZKRLabColor, &zolt::CreatePlatformObject<LabColor>},
    {&CLSID_ZKRCMYKColor, &zolt::CreatePlatformObject<CmykColor>},
    {&CLSID_ZKRSpotColor, &zolt::CreatePlatformObject<SpotColor>},
    {&CLSID_ZKRColorManagement, &CreateColorManagementObject},
};

[[maybe_unused]] const HRESULT g_registered =
    zolt::RegisterClassTable<c_Classes>();

}  // namespace

}  // namespace ZKR
