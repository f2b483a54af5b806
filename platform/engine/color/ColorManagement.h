// The engine's colour management: the shared colour spaces of the standard
// types. There is one per process; creating CLSID_ZKRColorManagement hands
// out the same object.
#pragma once

#include "com/ComObject.h"
#include "engine/color/ColorInterfaces.h"

namespace ZKR {

class ColorManagement : public ComObject<ColorManagement, IZKRColorManagement> {
public:
    ColorManagement();

    // E_INVALIDARG for the spot type (each spot colour has its own space) and
    // for unknown types; E_POINTER for a null out pointer.
    HRESULT GetColorSpace(zoltZKRColorSpaceType type, IZKRColorSpace** space) override;

    // The engine's own instance (never replaced, see ReplaceZKRColorManagement).
    static ColorManagement& Engine();
    // The shared space of `type`, or null for a type without one.
    ComPtr<IZKRColorSpace> Space(zoltZKRColorSpaceType type) const;

private:
    // The engine's instance and its spaces outlive every test.
    void KeepForProcessWithSpaces();

    ComPtr<IZKRColorSpace> m_spaces[7];
};

// The space a new colour of `model` belongs to: RGB for the RGB-based models,
// the model's own type otherwise.
ComPtr<IZKRColorSpace> DefaultSpaceFor(zoltZKRColorSpaceType model);

// The engine's colour management (a new reference).
HRESULT GetZKRColorManagement(IZKRColorManagement** management);

// Test seam: makes GetZKRColorManagement hand out `replacement` (null
// restores the engine's own); `previous` (optional) receives the one before.
void ReplaceZKRColorManagement(IZKRColorManagement* replacement,
                               IZKRColorManagement** previous = nullptr);

}  // namespace ZKR
