// Makes the image description and the writable device settings creatable by
// class identifier from the moment the platform library is loaded.
#include "com/ClassProvider.h"
#include "engine/raster/ImageDescription.h"
#include "engine/raster/WritableDeviceSettings.h"

namespace ZKR {

namespace {

constexpr zolt::PlatformClass c_Classes[] = {
    {&CLSID_ZKRImageDescription, &zolt::CreatePlatformObject<ImageDescription>},
    {&CLSID_ZKRDeviceSettingsEdit, &zolt::CreatePlatformObject<WritableDeviceSettings>},
};

[[maybe_unused]] const HRESULT g_registered =
    zolt::RegisterClassTable<c_Classes>();

}  // namespace

}  // namespace ZKR
