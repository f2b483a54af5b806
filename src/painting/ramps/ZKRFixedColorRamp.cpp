/*
 * Converts the colours of a shared array into the ramp's space and collects them in a new array.
 * The count range is a snapshot that SetCountsFromArray takes when an array is set or loaded, and
 * CreateColorsEx accepts exactly that count. Colours added to the shared array later are therefore
 * left out until putref_Colors is called again.
 */
#include "painting/ramps/ZKRFixedColorRamp.h"

#include <algorithm>

#include "engine/ClassFactory.h"
#include "engine/Results.h"
#include "engine/color/ColorSpacePersist.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {
constexpr int16_t c_Version = 2;
}

ZKRFixedColorRamp::ZKRFixedColorRamp(IUnknown* outer)
    : ZKRColorRamp(outer, zoltZKRColorRampFixed) {}

// With no array, or one whose count cannot be read, the range is 0 to 0 and the ramp counts as
// empty.
void ZKRFixedColorRamp::SetCountsFromArray() {
    int count = 0;
    if (m_ipColors && FAILED(m_ipColors->get_Count(&count)))
        count = 0;
    m_nColorsMin = count;
    m_nColorsMax = count;
}

HRESULT ZKRFixedColorRamp::get_Colors(IZKRColorArray** ppColors) {
    ZOLT_CHECK_POINTER(ppColors);
    return m_ipColors.CopyTo(ppColors);
}

// Null is accepted and empties the ramp. There is no shortcut for the array already held, so
// setting it again refreshes the count.
HRESULT ZKRFixedColorRamp::putref_Colors(IZKRColorArray* colors) {
    m_ipColors = colors;
    SetCountsFromArray();
    SetDirty();
    return S_OK;
}

std::pair<HRESULT, ComPtr<IZKRColorArray>> ZKRFixedColorRamp::CreateColorsEx(
    int nColors, zoltZKRColorRenderingIntent intent, bool conversionFlag,
    zoltZKRColorConversionRule rule, zoltZKRColorTransformQuality quality) {
    // A snapshot of 5 accepts 5 and refuses 4 and 6. For an empty ramp a request for 0 passes and
    // gives an empty array.
    if (nColors != m_nColorsMax) {
        ZOLT_REPORT("nColors == m_nColorsMax");
        return {E_INVALIDARG, nullptr};
    }
    ComPtr<IZKRColorArray> colors;
    HRESULT hr = Ramps::NewColorArray(size_t(std::max(m_nColorsMax, 0)), &colors);
    if (FAILED(hr))
        return {hr, nullptr};
    const Ramps::ConversionSettings settings = Settings(intent, conversionFlag, rule, quality);
    const bool rgbSpace = Ramps::SpaceTypeOf(m_ipColorSpace.Get()) == zoltZKRColorSpaceRGB;
    ComPtr<IZKRClassFactory> factory;  // fetched for the first colour that needs it
    for (int i = 0; i < m_nColorsMax; ++i) {
        ComPtr<IZKRColor> source;
        hr = m_ipColors ? m_ipColors->GetColorAt(i, source.Put()) : E_FAIL;
        if (FAILED(hr))
            return {hr, nullptr};
        ComPtr<IZKRColor> converted;
        hr = Ramps::ConvertInto(source.Get(), m_ipColorSpace.Get(), settings, &converted);
        if (FAILED(hr))
            return {hr, nullptr};
        // In an RGB space every colour handed out must be of the RGB model. A converted colour of
        // another model, or one whose model cannot be read, has its value copied into a new RGB
        // colour.
        zoltZKRColorSpaceType model = zoltZKRColorSpaceType(0);
        if (rgbSpace &&
            (FAILED(converted->get_ColorSpaceType(&model)) || model != zoltZKRColorSpaceRGB)) {
            if (!factory) {
                hr = GetZKRClassFactory(factory.Put());
                if (FAILED(hr))
                    return {hr, nullptr};
            }
            ComPtr<IZKRColor> rgb;
            hr = factory ? factory->CreateColorOfKind(zoltZKRColorSpaceRGB, rgb.Put()) : E_FAIL;
            // Success without an object is treated as lack of memory, so the copy below has a real
            // target.
            if (SUCCEEDED(hr) && !rgb)
                hr = E_OUTOFMEMORY;
            if (SUCCEEDED(hr))
                hr = Ramps::CopyColorValue(converted.Get(), rgb.Get());
            if (FAILED(hr))
                return {hr, nullptr};
            converted = std::move(rgb);
        }
        // Every colour here was made for this array: it is kept without a copy.
        hr = Ramps::AppendMade(colors.Get(), std::move(converted));
        if (FAILED(hr))
            return {hr, nullptr};
    }
    return {S_OK, colors};
}

HRESULT ZKRFixedColorRamp::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
    if (SUCCEEDED(hr))
        hr = SaveColorSpace(pStm, m_ipColorSpace.Get());
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(pStm, m_ipColors.Get(), fClearDirty);
    return SaveCompleted(hr, fClearDirty);
}

HRESULT ZKRFixedColorRamp::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    // Reset before anything is read, so a load that fails part way leaves a ramp that reports
    // itself empty.
    m_nColorsMin = 0;
    m_nColorsMax = 0;
    int16_t version = 0;
    HRESULT hr = ZKR::ReadBlockVersion(pStm, c_Version, &version);
    if (FAILED(hr))
        return hr;
    m_ipColorSpace = nullptr;
    hr = LoadColorSpace(pStm, m_ipColorSpace.Put(), true);
    if (FAILED(hr))
        return hr;
    m_ipColors = nullptr;
    hr = Qon::LoadObjectAs<IZKRColorArray>(pStm, m_ipColors.Put());
    if (FAILED(hr))
        return hr;
    // The stream holds no counts of the ramp's own; they are taken from the array just loaded.
    SetCountsFromArray();
    SetDirty(false);
    return S_OK;
}

}  // namespace ZKR
