// Makes the engine image, the image description and the writable device
// settings creatable by class identifier from the moment the platform
// library is loaded, so that images load through the framework's LoadObject.
#include "com/ClassProvider.h"
#include "engine/raster/EngineImage.h"
#include "engine/raster/ImageDescription.h"
#include "engine/raster/WritableDeviceSettings.h"

namespace ZKR {

namespace {

constexpr zolt::PlatformClass c_Classes[] = {
    {&CLSID_ZKRImage, &zolt::CreatePlatformObject<EngineImage>},
    {&CLSID_ZKRImageDescription, &zolt::CreatePlatformObject<ImageDescription>},
    {&CLSID_ZKRDeviceSettingsEdit, &zolt::CreatePlatformObject<WritableDeviceSettings>},
};

[[maybe_unused]] const HRESULT g_registered = zolt::RegisterClassTable<c_Classes>();

}  // namespace

}  // namespace ZKR
