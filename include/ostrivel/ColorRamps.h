// Colour ramps and the colour array: what a host compiles against.
#pragma once

#include <utility>

#include "com/ComPtr.h"
#include "engine/color/ColorInterfaces.h"

enum zoltZKRColorRampType : int32_t {
    zoltZKRColorRampFixed = 0,
    zoltZKRColorRampRandomHSV = 1,
    zoltZKRColorRampContinuous = 2,
};

// Which way a polar part runs round the hue circle.
enum zoltZKRPolarDirection : int32_t {
    zoltZKRPolarShorter = 0,
    zoltZKRPolarIncreasing = 1,
    zoltZKRPolarDecreasing = 2,
};

struct IZKRColorArray : IUnknown {
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT get_Count(int* count) = 0;
    // The stored colour itself, not a copy.
    virtual HRESULT GetColorAt(int index, IZKRColor** color) = 0;
    // Appends a copy of `color`; an array of 65536 colours takes no more.
    virtual HRESULT AppendColor(IZKRColor* color) = 0;
};
ZOLT_DECLARE_IID(IZKRColorArray, "362E1D9B-A8C7-4A9A-9D38-2F9C61DCE22C");

struct IZKRColorRamp : IUnknown {
    virtual HRESULT get_Type(zoltZKRColorRampType* type) = 0;
    // S_OK when empty, S_FALSE otherwise; the flag is written when given.
    virtual HRESULT get_IsEmpty(VARIANT_BOOL* empty) = 0;
    virtual HRESULT ColorCountRange(int* minColors, int* maxColors) = 0;
    virtual HRESULT putref_ColorSpace(IZKRColorSpace* colorSpace) = 0;
    virtual HRESULT get_ColorSpace(IZKRColorSpace** colorSpace) = 0;
    virtual HRESULT CreateColors(int nColors, IZKRColorArray** colors) = 0;
};
ZOLT_DECLARE_IID(IZKRColorRamp, "0D0B980F-FFD3-4C1B-A3B9-BA8BB93830D4");

namespace Ostrivel {

// For native in-process callers: generation with explicit conversion settings.
struct ICPPZKRColorRamp : IUnknown {
    // The array is null whenever the code is a failure.
    virtual std::pair<HRESULT, ComPtr<IZKRColorArray>> CreateColorsEx(
        int nColors, zoltZKRColorRenderingIntent intent, bool conversionFlag,
        zoltZKRColorConversionRule rule, zoltZKRColorTransformQuality quality) = 0;
};

}  // namespace Ostrivel
ZOLT_DECLARE_IID(Ostrivel::ICPPZKRColorRamp, "52534EB7-78F8-483A-AF3E-2EC7C0D88A5C");

struct IZKRContinuousColorRamp : IZKRColorRamp {
    virtual HRESULT ColorAt(double position, IZKRColor** color) = 0;
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT get_Count(int* count) = 0;
    virtual HRESULT AppendPart(IZKRColorSpace* colorSpace, IZKRColor* colorFrom, IZKRColor* colorTo,
                               double startPosition, short isPolar,
                               zoltZKRColorSpaceType interpolationSpace,
                               zoltZKRPolarDirection polarDirection) = 0;
    virtual HRESULT GetPartAt(int index, IZKRColorSpace** colorSpace, IZKRColor** colorFrom,
                              IZKRColor** colorTo, double* startPosition, short* isPolar,
                              zoltZKRColorSpaceType* interpolationSpace,
                              zoltZKRPolarDirection* polarDirection) = 0;
};
ZOLT_DECLARE_IID(IZKRContinuousColorRamp, "20BF0702-9F34-4CF8-A786-0221C7593574", IZKRColorRamp);

struct IZKRFixedColorRamp : IZKRColorRamp {
    virtual HRESULT get_Colors(IZKRColorArray** colors) = 0;
    virtual HRESULT putref_Colors(IZKRColorArray* colors) = 0;
};
ZOLT_DECLARE_IID(IZKRFixedColorRamp, "EEFC1E15-3D97-44BF-ADF8-FFE0272C6185", IZKRColorRamp);

struct IZKRRandomHSVColorRamp : IZKRColorRamp {
    virtual HRESULT RandomizeSeed() = 0;
    virtual HRESULT put_Seed(int seed) = 0;
    virtual HRESULT get_Seed(int* seed) = 0;
    virtual HRESULT put_MinHSV(zoltHSVA hsva) = 0;
    virtual HRESULT get_MinHSV(zoltHSVA* hsva) = 0;
    virtual HRESULT put_MaxHSV(zoltHSVA hsva) = 0;
    virtual HRESULT get_MaxHSV(zoltHSVA* hsva) = 0;
};
ZOLT_DECLARE_IID(IZKRRandomHSVColorRamp, "9C85AAD6-A4FD-466D-BB5F-34EEE1A6526C", IZKRColorRamp);
