// The fixed colour ramp: exactly the colours of the colour array it holds,
// in order, converted into the ramp's colour space. The array is the
// caller's object itself, shared, not a copy.
#pragma once

#include "ostrivel/ClassIds.h"
#include "painting/ramps/ZKRColorRamp.h"

namespace ZKR {

class ZKRFixedColorRamp : public ZKRColorRamp<ZKRFixedColorRamp, IZKRFixedColorRamp> {
public:
    ZOLT_CLASS_IDENTITY(ZKRFixedColorRamp)

    explicit ZKRFixedColorRamp(IUnknown* outer = nullptr);

    // IZKRFixedColorRamp
    HRESULT get_Colors(IZKRColorArray** ppColors) override;
    // The colour-count range becomes the array's count as it is now.
    HRESULT putref_Colors(IZKRColorArray* colors) override;

    // Ostrivel::ICPPZKRColorRamp
    std::pair<HRESULT, ComPtr<IZKRColorArray>> CreateColorsEx(
        int nColors, zoltZKRColorRenderingIntent intent, bool conversionFlag,
        zoltZKRColorConversionRule rule, zoltZKRColorTransformQuality quality) override;

    // IPersistStream
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

private:
    void SetCountsFromArray();

    ComPtr<IZKRColorArray> m_ipColors;
};

}  // namespace ZKR
