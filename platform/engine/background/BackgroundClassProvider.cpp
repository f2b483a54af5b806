// Makes the reference background creatable by class identifier from the
// moment the platform library is loaded, so that the text painter and the
// multilayer marker load and clone the background they hold.
#include "com/ClassProvider.h"
#include "engine/background/ReferenceBackground.h"

namespace ZKR {

namespace {

constexpr zolt::PlatformClass c_Classes[] = {
    {&CLSID_ReferenceBackground, &zolt::CreatePlatformObject<ReferenceBackground>},
};

[[maybe_unused]] const HRESULT g_registered = zolt::RegisterClassTable<c_Classes>();

}  // namespace

}  // namespace ZKR
