/*
 * Asks a colour ramp for a number of colours and, when a colour space is given, rebuilds them in
 * that space as a second array. Ramps with the native interface receive the colour settings
 * directly; others are given only the count, so the settings then matter only in the conversion
 * step. The array stays in a local pointer until everything has succeeded, so a failure leaves the
 * caller with null.
 */
#include "symbols/CreateColorArray.h"

#include "ostrivel/ClassIds.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr DWORD c_ClassContext = 23;

// Converts the colours one by one, in order, into a new array, so index i stands for the same
// colour in both arrays.
HRESULT ConvertAll(IZKRColorArray* source, IZKRColorSpace* space,
                   zoltZKRColorRenderingIntent intent, bool conversionFlag,
                   zoltZKRColorConversionRule rule, zoltZKRColorTransformQuality quality,
                   ComPtr<IZKRColorArray>* converted) {
    HRESULT hr = QonCreateInstance(CLSID_ZKRColorArray, nullptr, c_ClassContext,
                                   iid_of<IZKRColorArray>(), converted->PutVoid());
    if (FAILED(hr))
        return hr;
    if (!*converted)
        return E_OUTOFMEMORY;
    int count = 0;
    hr = source->get_Count(&count);
    // The first failure, that of get_Count included, ends the loop, and the partly filled array is
    // then dropped rather than returned.
    for (int i = 0; SUCCEEDED(hr) && i < count; ++i) {
        ComPtr<IZKRColor> color, inSpace;
        hr = source->GetColorAt(i, color.Put());
        if (SUCCEEDED(hr))
            hr = color->ConvertToColorSpace(space, intent,
                                            conversionFlag ? VARIANT_TRUE : VARIANT_FALSE, rule,
                                            quality, inSpace.Put());
        if (SUCCEEDED(hr))
            hr = (*converted)->AppendColor(inSpace.Get());
    }
    if (FAILED(hr))
        *converted = nullptr;
    return hr;
}

}  // namespace

HRESULT CreateColorArray(IZKRColorRamp* ramp, int nColors, zoltZKRColorRenderingIntent intent,
                         bool conversionFlag, zoltZKRColorConversionRule rule,
                         zoltZKRColorTransformQuality quality, IZKRColorArray** colors,
                         IZKRColorSpace* colorSpace, int resizeMode) {
    if (!colors)
        return E_POINTER;
    *colors = nullptr;
    if (!ramp)
        return E_POINTER;
    if (resizeMode != 0)
        return E_INVALIDARG;
    ComPtr<IZKRColorArray> generated;
    HRESULT hr;
    if (ComPtr<Ostrivel::ICPPZKRColorRamp> native = QueryAs<Ostrivel::ICPPZKRColorRamp>(ramp)) {
        auto result = native->CreateColorsEx(nColors, intent, conversionFlag, rule, quality);
        hr = result.first;
        generated = std::move(result.second);
    } else {
        hr = ramp->CreateColors(nColors, generated.Put());
    }
    if (FAILED(hr))
        return hr;
    // A ramp that reports success without an array becomes a failure, so S_OK always comes with a
    // non-null result.
    if (!generated)
        return E_FAIL;
    if (colorSpace) {
        ComPtr<IZKRColorArray> converted;
        hr = ConvertAll(generated.Get(), colorSpace, intent, conversionFlag, rule, quality,
                        &converted);
        if (FAILED(hr))
            return hr;
        generated = std::move(converted);
    }
    *colors = generated.Detach();
    return S_OK;
}

}  // namespace ZKR
