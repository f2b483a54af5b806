/*
 * Writes and reads a colour-space reference in a stream. Saving reduces a space to its type
 * number; loading turns that number back into the shared engine space, or builds a new spot space
 * around the alternate colour that follows it. Both functions must keep the same field order,
 * because the fields are read back purely by position.
 */
#include "engine/color/ColorSpacePersist.h"

#include "engine/Results.h"
#include "engine/color/ColorManagement.h"
#include "engine/color/ColorModel.h"
#include "engine/color/ColorSpace.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {
constexpr int16_t c_Version = 1;
}

HRESULT SaveColorSpace(IStream* stream, IZKRColorSpace* space) {
    if (!stream)
        return E_POINTER;
    // Zero stands for a null space. The enum's types start at 1, so no real space can be mistaken
    // for it.
    uint32_t type = 0;
    if (space) {
        zoltZKRColorSpaceType t;
        const HRESULT hr = space->get_Type(&t);
        if (FAILED(hr))
            return hr;
        type = uint32_t(t);
    }
    HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, type);
    if (FAILED(hr) || type != zoltZKRColorSpaceSpot)
        return hr;
    ComPtr<IZKRColor> alternate;
    if (ComPtr<IZKRSpotColorSpace> spot = QueryAs<IZKRSpotColorSpace>(space)) {
        hr = spot->GetAlternateColor(nullptr, alternate.Put());
        if (FAILED(hr))
            return hr;
    }
    return Qon::SaveObject(stream, alternate.Get());
}

HRESULT LoadColorSpace(IStream* stream, IZKRColorSpace** space, bool allowNone) {
    if (!space)
        return E_POINTER;
    *space = nullptr;
    if (!stream)
        return E_POINTER;
    int16_t version = 0;
    HRESULT hr = Qon::QonStreamReadExact(stream, &version);
    if (FAILED(hr))
        return hr;
    if (version > c_Version)
        return ZKR_E_STREAMVERSION;
    uint32_t type = 0;
    hr = Qon::QonStreamReadExact(stream, &type);
    if (FAILED(hr))
        return hr;
    if (type == 0)
        return allowNone ? S_OK : E_FAIL;
    if (type == zoltZKRColorSpaceSpot) {
        ComPtr<IZKRColor> alternate;
        hr = Qon::LoadObjectAs<IZKRColor>(stream, alternate.Put());
        if (FAILED(hr))
            return hr;
        if (!alternate)
            return E_FAIL;
        ComPtr<SpotColorSpace> spot = MakeComObject<SpotColorSpace>(alternate.Get());
        if (!spot)
            return E_OUTOFMEMORY;
        *space = spot.Detach();
        return S_OK;
    }
    // Spot, 5, has been dealt with above, so 1 to 4 and 6 go on to the lookup and 7 is refused.
    // Comparing unsigned means a stored 0xFFFFFFFF fails here too, instead of passing as -1.
    if (type > uint32_t(zoltZKRColorSpaceLab))
        return E_FAIL;
    ComPtr<IZKRColorSpace> shared = ColorManagement::Engine().Space(zoltZKRColorSpaceType(type));
    if (!shared)
        return E_FAIL;
    *space = shared.Detach();
    return S_OK;
}

}  // namespace ZKR
