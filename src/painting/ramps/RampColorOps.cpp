/*
 * Converts colours, carries a colour's 64-bit value from one object to another, and makes and
 * fills colour arrays. CopyColorValue reads through GetColorValue, which takes a detour over an
 * RGB colour if the source is not one. The array helpers work through the interface, but a dynamic
 * cast tells them when the array is a ZKRColorArray, whose Reserve and AdoptColor they then use.
 */
#include "painting/ramps/RampColorOps.h"

#include "ostrivel/ClassIds.h"
#include "painting/ramps/ZKRColorArray.h"
#include "qoncore/Stream.h"

namespace ZKR::Ramps {

namespace {
// In-process server, handler, local and remote server: what the framework's
// instance creation is asked with.
constexpr DWORD c_ClassContext = 23;
}  // namespace

zoltZKRColorSpaceType SpaceTypeOf(IZKRColorSpace* space) {
    zoltZKRColorSpaceType type = zoltZKRColorSpaceType(0);
    if (space && FAILED(space->get_Type(&type)))
        type = zoltZKRColorSpaceType(0);
    return type;
}

HRESULT ConvertInto(IZKRColor* color, IZKRColorSpace* space, const ConversionSettings& settings,
                    ComPtr<IZKRColor>* converted) {
    if (!space)
        return color->Clone(converted->Put());
    return color->ConvertToColorSpace(space, settings.intent,
                                      settings.conversionFlag ? VARIANT_TRUE : VARIANT_FALSE,
                                      settings.rule, settings.quality, converted->Put());
}

HRESULT GetColorValue(IZKRColor* color, ULONGLONG* value) {
    ComPtr<IZKRRGBColor> rgb = QueryAs<IZKRRGBColor>(color);
    if (!rgb) {
        ComPtr<IZKRColor> asRgb;
        const HRESULT hr = color->ConvertToType(zoltZKRColorSpaceRGB, asRgb.Put());
        if (FAILED(hr))
            return hr;
        // `rgb` holds its own reference, so it remains usable after `asRgb` goes out of scope.
        rgb = QueryAs<IZKRRGBColor>(asRgb.Get());
        if (!rgb)
            return E_NOINTERFACE;
    }
    return rgb->get_Value(value);
}

HRESULT CopyColorValue(IZKRColor* source, IZKRColor* target) {
    ULONGLONG value = 0;
    HRESULT hr = GetColorValue(source, &value);
    if (FAILED(hr))
        return hr;
    // The first interface the target answers to decides, with RGB tried before the hue models.
    if (ComPtr<IZKRRGBColor> rgb = QueryAs<IZKRRGBColor>(target))
        return rgb->put_Value(value);
    if (ComPtr<IZKRHSVColor> hsv = QueryAs<IZKRHSVColor>(target))
        return hsv->put_Value(value);
    if (ComPtr<IZKRType4Color> hue = QueryAs<IZKRType4Color>(target))
        return hue->put_Value(value);
    return E_NOINTERFACE;
}

HRESULT NewColorArray(ComPtr<IZKRColorArray>* colors) {
    const HRESULT hr = QonCreateInstance(CLSID_ZKRColorArray, nullptr, c_ClassContext,
                                         iid_of<IZKRColorArray>(), colors->PutVoid());
    // Whatever went wrong, the caller sees a null pointer and E_OUTOFMEMORY; the original code is
    // not passed on.
    if (FAILED(hr) || !*colors) {
        *colors = nullptr;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT NewColorArray(size_t count, ComPtr<IZKRColorArray>* colors) {
    const HRESULT hr = NewColorArray(colors);
    if (FAILED(hr))
        return hr;
    // Room is reserved only in a ZKRColorArray. Another array is still a success, just without the
    // room.
    if (auto* own = dynamic_cast<ZKRColorArray*>(colors->Get()))
        return own->Reserve(count);
    return S_OK;
}

HRESULT AppendMade(IZKRColorArray* colors, ComPtr<IZKRColor> made) {
    if (auto* own = dynamic_cast<ZKRColorArray*>(colors))
        return own->AdoptColor(std::move(made));
    return colors->AppendColor(made.Get());
}

}  // namespace ZKR::Ramps
