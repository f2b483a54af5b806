/*
 * Implements the colours that hold their components in one model's own form, next to a reference
 * to their colour space. A factory picks the concrete class from the data's model, and a shared
 * template supplies assignment, comparison, streaming and RGB exchange. Operations that replace
 * the content through the template build it in a local ColorData and copy it over once the
 * fallible steps have succeeded, so a failure leaves the colour as it was. The model-specific
 * setters write the words directly and mark the object dirty.
 */
#include "engine/color/ModelColors.h"

#include <cstring>

#include "engine/color/ColorSpacePersist.h"

namespace ZKR {

using ColorModel::ColorData;
using ColorModel::Rgb16;

// Gives the model a colour takes on inside a space of the given type. The RGB space accepts RGB,
// HSV and HLS unchanged, so HSV stays HSV there while Lab becomes RGB. The CMYK, HSV, HLS and Lab
// spaces impose their own type, and Spot or an unknown type gives 0, meaning no model.
zoltZKRColorSpaceType ModelInSpace(zoltZKRColorSpaceType model, zoltZKRColorSpaceType spaceType) {
    switch (spaceType) {
        case zoltZKRColorSpaceRGB:
            return ColorModel::IsRgbBased(model) ? model : zoltZKRColorSpaceRGB;
        case zoltZKRColorSpaceCMYK:
        case zoltZKRColorSpaceHSV:
        case zoltZKRColorSpaceHLS:
        case zoltZKRColorSpaceLab:
            return spaceType;
        default:
            return zoltZKRColorSpaceType(0);
    }
}

// Keeps the current space if it can hold the model unchanged, and otherwise takes the model's
// default. An HSV colour may stay in an RGB space, but Lab may not, since ModelInSpace would turn
// it into RGB. A null space, or one whose type query fails, also leads to the default.
ComPtr<IZKRColorSpace> SpaceForModel(IZKRColorSpace* current, zoltZKRColorSpaceType model) {
    zoltZKRColorSpaceType type;
    if (current && SUCCEEDED(current->get_Type(&type)) && ModelInSpace(model, type) == model)
        return current;
    return DefaultSpaceFor(model);
}

namespace {

// T has to be the class for data.model, which the switch in CreateDataColor takes care of.
// QueryInterface gives the caller its own reference before the local one is released.
template <class T>
HRESULT MakeDataColor(const ColorData& data, IZKRColorSpace* space, IZKRColor** color) {
    ComPtr<T> c = MakeComObject<T>();
    if (!c)
        return E_OUTOFMEMORY;
    c->SetData(data);
    c->SetSpace(space);
    return c->QueryInterface(iid_of<IZKRColor>(), reinterpret_cast<void**>(color));
}

}  // namespace

HRESULT CreateDataColor(const ColorData& data, IZKRColorSpace* space, IZKRColor** color) {
    if (!color)
        return E_POINTER;
    *color = nullptr;
    switch (data.model) {
        // RGB data becomes an RgbColor here, not a PointColor, although both are built on the RGB
        // model.
        case zoltZKRColorSpaceRGB:
            return MakeDataColor<RgbColor>(data, space, color);
        case zoltZKRColorSpaceHSV:
            return MakeDataColor<HsvColor>(data, space, color);
        case zoltZKRColorSpaceHLS:
            return MakeDataColor<HlsColor>(data, space, color);
        case zoltZKRColorSpaceLab:
            return MakeDataColor<LabColor>(data, space, color);
        case zoltZKRColorSpaceCMYK:
            return MakeDataColor<CmykColor>(data, space, color);
        default:
            return E_INVALIDARG;
    }
}

// ---------------------------------------------------------------------------
// DataColor

namespace {

// Reads the components of a colour of model `model` from its own storage.
HRESULT ReadData(IZKRColor* color, zoltZKRColorSpaceType model, ColorData* data) {
    void* storage = nullptr;
    LONG size = 0, count = 0, format = 0;
    HRESULT hr = color->QueryComponents(&storage, &size, &count, &format);
    if (FAILED(hr))
        return hr;
    const bool bytes = model == zoltZKRColorSpaceCMYK;
    // The copies below take a fixed 4 or 8 bytes from the storage, so count and format must be
    // confirmed first: four 8-bit values for CMYK, four 16-bit ones otherwise.
    if (!storage || count != 4 || format != (bytes ? c_ZKRColorFormat8 : c_ZKRColorFormat16))
        return E_INVALIDARG;
    // Set before SetAlpha, which looks at the model to choose between cmykAlpha and words[3].
    data->model = model;
    if (bytes)
        std::memcpy(data->bytes.data(), storage, sizeof(data->bytes));
    else
        std::memcpy(data->words.data(), storage, sizeof(data->words));
    // CMYK's four bytes have no room for alpha, so it is asked for separately. For the other
    // models the answer replaces the fourth word just copied.
    USHORT alpha = 0xFFFF;
    hr = color->get_Alpha(&alpha);
    if (FAILED(hr))
        return hr;
    data->SetAlpha(alpha);
    return S_OK;
}

// A null space or a failed query gives 0, which is no enum value, so in SameContent two colours
// without a space match.
zoltZKRColorSpaceType SpaceType(IZKRColorSpace* space) {
    zoltZKRColorSpaceType type = zoltZKRColorSpaceType(0);
    if (space && FAILED(space->get_Type(&type)))
        type = zoltZKRColorSpaceType(0);
    return type;
}

}  // namespace

// Leaves the conversion to the source, then takes both components and space from the converted
// colour. `source` must not be null.
template <class Derived, zoltZKRColorSpaceType M, class... Itfs>
HRESULT DataColor<Derived, M, Itfs...>::AssignFrom(IZKRColor* source) {
    ComPtr<IZKRColor> converted;
    HRESULT hr = source->ConvertToType(M, converted.Put());
    if (FAILED(hr))
        return hr;
    ColorData data;
    hr = ReadData(converted.Get(), M, &data);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRColorSpace> space;
    hr = converted->get_ColorSpace(space.Put());
    if (FAILED(hr))
        return hr;
    m_data = data;
    m_space = space;
    return S_OK;
}

// Compares without converting, so the same red held as RGB and as HSV counts as different. A
// colour that cannot be read also counts as different.
template <class Derived, zoltZKRColorSpaceType M, class... Itfs>
bool DataColor<Derived, M, Itfs...>::SameContent(IZKRColor* other) {
    zoltZKRColorSpaceType model;
    if (FAILED(other->get_ColorSpaceType(&model)) || model != M)
        return false;
    ColorData data;
    if (FAILED(ReadData(other, M, &data)))
        return false;
    ComPtr<IZKRColorSpace> space;
    if (FAILED(other->get_ColorSpace(space.Put())))
        return false;
    // Equality covers the fields the model does not use as well. ReadData leaves those at their
    // defaults, so m_data must hold the defaults there too for a match. Spaces are compared by
    // type, not by object identity.
    return data == m_data && SpaceType(space.Get()) == SpaceType(m_space.Get());
}

// CMYK stores its four bytes and then the 16-bit alpha, the other models four words ending in
// alpha, and the space block comes last. The model is not written, so LoadBody depends on running
// on a class of the same model.
template <class Derived, zoltZKRColorSpaceType M, class... Itfs>
HRESULT DataColor<Derived, M, Itfs...>::SaveBody(IStream* stream) {
    HRESULT hr = S_OK;
    if constexpr (M == zoltZKRColorSpaceCMYK) {
        for (uint8_t b : m_data.bytes)
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamWrite(stream, b);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, m_data.cmykAlpha);
    } else {
        for (uint16_t w : m_data.words)
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamWrite(stream, w);
    }
    if (FAILED(hr))
        return hr;
    return SaveColorSpace(stream, m_space.Get());
}

template <class Derived, zoltZKRColorSpaceType M, class... Itfs>
HRESULT DataColor<Derived, M, Itfs...>::LoadBody(IStream* stream) {
    ColorData data;
    data.model = M;
    HRESULT hr = S_OK;
    if constexpr (M == zoltZKRColorSpaceCMYK) {
        for (uint8_t& b : data.bytes)
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamReadExact(stream, &b);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(stream, &data.cmykAlpha);
    } else {
        for (uint16_t& w : data.words)
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamReadExact(stream, &w);
    }
    if (FAILED(hr))
        return hr;
    // Stored components are refused rather than clamped: an HSV hue of 60001 fails the load.
    if (!ColorModel::IsValid(data))
        return E_FAIL;
    ComPtr<IZKRColorSpace> space;
    // A colour may be saved without a space, so a stored "no space" is accepted and leaves m_space
    // null.
    hr = LoadColorSpace(stream, space.Put(), true);
    if (FAILED(hr))
        return hr;
    m_data = data;
    m_space = space;
    return S_OK;
}

// Converts with the default settings and packs red into the lowest 16 bits and alpha into the
// highest. Opaque pure red gives 0xFFFF00000000FFFF.
template <class Derived, zoltZKRColorSpaceType M, class... Itfs>
HRESULT DataColor<Derived, M, Itfs...>::GetRgbValue(ULONGLONG* value) const {
    if (!value)
        return E_POINTER;
    Rgb16 rgb{};
    const HRESULT hr = ColorModel::ToRgb(m_data, {}, &rgb);
    if (FAILED(hr))
        return hr;
    *value = ColorModel::PackValue(rgb, m_data.Alpha());
    return S_OK;
}

template <class Derived, zoltZKRColorSpaceType M, class... Itfs>
HRESULT DataColor<Derived, M, Itfs...>::PutRgbValue(ULONGLONG value) {
    ColorData data;
    const HRESULT hr = ColorModel::FromRgb(ColorModel::UnpackRgb(value),
                                           ColorModel::UnpackAlpha(value), M, {}, &data);
    if (FAILED(hr))
        return hr;
    // The space stays as it is; the value replaces the components and alpha.
    m_data = data;
    this->MarkDirty();
    return S_OK;
}

template <class Derived, zoltZKRColorSpaceType M, class... Itfs>
HRESULT DataColor<Derived, M, Itfs...>::GetBgra(BYTE* bgra) const {
    if (!bgra)
        return E_POINTER;
    Rgb16 rgb{};
    const HRESULT hr = ColorModel::ToRgb(m_data, {}, &rgb);
    if (FAILED(hr))
        return hr;
    // Blue comes first and alpha last, and the colour bytes are not multiplied by alpha. ToByte
    // rounds, so 32768 becomes (32768 + 128) / 257 = 128.
    bgra[0] = ColorModel::ToByte(rgb.b);
    bgra[1] = ColorModel::ToByte(rgb.g);
    bgra[2] = ColorModel::ToByte(rgb.r);
    bgra[3] = ColorModel::ToByte(m_data.Alpha());
    return S_OK;
}

// The template's members are defined in this source file, so other files can link to them thanks
// to these instantiations. A new colour class needs its own line here, placed after the
// definitions above.
template class DataColor<RgbColor, zoltZKRColorSpaceRGB, IZKRRGBColor>;
template class DataColor<HsvColor, zoltZKRColorSpaceHSV, IZKRHSVColor, IZKRRGBColor>;
template class DataColor<HlsColor, zoltZKRColorSpaceHLS, IZKRType4Color, IZKRRGBColor>;
template class DataColor<PointColor, zoltZKRColorSpaceRGB, IZKRRGBColor, IZKRObject4>;
template class DataColor<LabColor, zoltZKRColorSpaceLab, IZKRLabColor>;
template class DataColor<CmykColor, zoltZKRColorSpaceCMYK, IZKRCMYKColor>;

// ---------------------------------------------------------------------------
// Model interfaces

HRESULT HsvColor::get_HSVA(zoltHSVA* hsva) {
    if (!hsva)
        return E_POINTER;
    *hsva = {m_data.words[0], m_data.words[1], m_data.words[2], m_data.words[3]};
    return S_OK;
}

HRESULT HsvColor::put_HSVA(zoltHSVA hsva) {
    // A hue of 60000 passes and is stored as given, although it means the same hue as 0.
    if (!zoltHSVA::validate(hsva))
        return E_INVALIDARG;
    m_data.words = {hsva.H, hsva.S, hsva.V, hsva.A};
    MarkDirty();
    return S_OK;
}

HRESULT HlsColor::get_Components(USHORT* hue, USHORT* lightness, USHORT* saturation,
                                 USHORT* alpha) {
    if (!hue || !lightness || !saturation || !alpha)
        return E_POINTER;
    *hue = m_data.words[0];
    *lightness = m_data.words[1];
    *saturation = m_data.words[2];
    *alpha = m_data.words[3];
    return S_OK;
}

HRESULT HlsColor::put_Components(USHORT hue, USHORT lightness, USHORT saturation, USHORT alpha) {
    // The limits are those of HSV, but lightness comes before saturation, as in the stored words.
    if (hue > ColorModel::c_HueCircle || lightness > ColorModel::c_MaxLevel ||
        saturation > ColorModel::c_MaxLevel)
        return E_INVALIDARG;
    m_data.words = {hue, lightness, saturation, alpha};
    MarkDirty();
    return S_OK;
}

HRESULT LabColor::get_Lab(USHORT* L, USHORT* a, USHORT* b, USHORT* alpha) {
    if (!L || !a || !b || !alpha)
        return E_POINTER;
    *L = m_data.words[0];
    *a = m_data.words[1];
    *b = m_data.words[2];
    *alpha = m_data.words[3];
    return S_OK;
}

HRESULT LabColor::put_Lab(USHORT L, USHORT a, USHORT b, USHORT alpha) {
    // Nothing to check, since the Lab words use the full 16-bit range. A neutral a or b is 128 *
    // 257 = 32896, not 0.
    m_data.words = {L, a, b, alpha};
    MarkDirty();
    return S_OK;
}

HRESULT CmykColor::get_Components(BYTE* cmyk) {
    if (!cmyk)
        return E_POINTER;
    // The caller's buffer must hold four bytes, filled in the order C, M, Y, K. Alpha is not part
    // of them.
    std::memcpy(cmyk, m_data.bytes.data(), 4);
    return S_OK;
}

}  // namespace ZKR
