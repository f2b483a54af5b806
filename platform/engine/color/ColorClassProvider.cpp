// Makes the colour classes, colour management and the colour map creatable
// by class identifier from the moment the platform library is loaded, so
// that colours and colour maps load through the framework's LoadObject.
#include "com/ClassProvider.h"
#include "engine/color/ColorClasses.h"
#include "engine/color/ColorManagement.h"
#include "engine/color/ColorMap.h"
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
    {&CLSID_ZKRColorMap, &zolt::CreatePlatformObject<ColorMap>},
};

[[maybe_unused]] const HRESULT g_registered = zolt::RegisterClassTable<c_Classes>();

}  // namespace

}  // namespace ZKR
