/*
 * Keeps a named tint of an ink together with an alternate colour, and turns it into RGB by mixing
 * the alternate towards white. The constructor, Init, copying, assigning and loading all end in
 * Adopt, which checks the alternate, builds a space around it and only then changes the members.
 * SetSpace is the other way in: it replaces the alternate and the space but keeps name, tint and
 * alpha. The alternate and the space have to change together, because the space carries the same
 * alternate.
 */
#include "engine/color/SpotColor.h"

#include "com/OleAuto.h"
#include "engine/color/ColorCreation.h"
#include "engine/color/ColorSpace.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// The alternate colour as RGB words through its exchange value.
HRESULT AlternateRgb(IZKRColor* alternate, ColorModel::Rgb16* rgb) {
    ComPtr<IZKRColor> converted;
    // Converting first lets an alternate of another model, such as CMYK or Lab, be read too; those
    // do not offer the RGB interface themselves.
    HRESULT hr = alternate->ConvertToType(zoltZKRColorSpaceRGB, converted.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRRGBColor> asRgb = QueryAs<IZKRRGBColor>(converted.Get());
    if (!asRgb)
        return E_NOINTERFACE;
    ULONGLONG value = 0;
    hr = asRgb->get_Value(&value);
    if (FAILED(hr))
        return hr;
    *rgb = ColorModel::UnpackRgb(value);
    return S_OK;
}

std::u16string NameOf(BSTR name) {
    // A null BSTR stands for the empty string. Taking the length from SysStringLen keeps
    // characters that follow an embedded zero.
    return name ? std::u16string(name, SysStringLen(name)) : u"";
}

}  // namespace

// Starts as unnamed, opaque black at full tint. If the black cannot be made, the alternate stays
// null and AsData answers E_FAIL.
SpotColor::SpotColor() {
    ComPtr<IZKRColor> black;
    if (SUCCEEDED(CreateRGBColor8(0, 0, 0, 255, black.Put())))
        Adopt(u"", 0xFFFF, 0xFFFF, black.Get());
}

HRESULT SpotColor::Init(const OLECHAR* name, USHORT tint, USHORT alpha, IZKRColor* alternate) {
    return Adopt(name ? std::u16string(name) : std::u16string(), tint, alpha, alternate);
}

// Every check and allocation comes before the first assignment, so a failure leaves the colour as
// it was. The alternate is not cloned: this colour and its new space refer to the object passed
// in, which is why copying and assigning clone it beforehand.
HRESULT SpotColor::Adopt(std::u16string name, USHORT tint, USHORT alpha, IZKRColor* alternate) {
    if (!alternate)
        return E_POINTER;
    // A spot of a spot would render through a chain of tints; the alternate
    // is a colour of a plain model.
    zoltZKRColorSpaceType model;
    const HRESULT hr = alternate->get_ColorSpaceType(&model);
    if (FAILED(hr))
        return hr;
    if (!ColorModel::IsDataModel(model))
        return E_INVALIDARG;
    ComPtr<SpotColorSpace> space = MakeComObject<SpotColorSpace>(alternate);
    if (!space)
        return E_OUTOFMEMORY;
    m_name = std::move(name);
    m_words[0] = tint;
    m_words[1] = alpha;
    m_alternate = alternate;
    m_space = space;
    return S_OK;
}

// The caller owns the returned string and frees it with SysFreeString.
HRESULT SpotColor::get_Name(BSTR* name) {
    if (!name)
        return E_POINTER;
    *name = SysAllocStringLen(m_name.data(), uint32_t(m_name.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT SpotColor::get_Tint(USHORT* tint) {
    if (!tint)
        return E_POINTER;
    *tint = m_words[0];
    return S_OK;
}

HRESULT SpotColor::AsData(ColorModel::ColorData* data) const {
    if (!m_alternate)
        return E_FAIL;
    ColorModel::Rgb16 rgb{};
    const HRESULT hr = AlternateRgb(m_alternate.Get(), &rgb);
    if (FAILED(hr))
        return hr;
    // A partial tint lays down less ink: the rest of the way stays white.
    auto tinted = [&](uint16_t c) {
        // Scales the distance from white by the tint; adding 32767 rounds to the nearest value,
        // and the 64-bit factor keeps the product from overflowing. For c = 0, tint 65535 gives 0,
        // tint 32768 gives 65535 - 32768 = 32767, and tint 0 gives 65535, which is white.
        return uint16_t(65535 - ((65535u - c) * uint64_t(m_words[0]) + 32767) / 65535);
    };
    data->model = zoltZKRColorSpaceRGB;
    // The alpha is this colour's own word; that of the alternate is not used.
    data->words = {tinted(rgb.r), tinted(rgb.g), tinted(rgb.b), m_words[1]};
    return S_OK;
}

// Exposes the live tint and alpha, in that order, so a caller can change them in place.
HRESULT SpotColor::Components(void** storage, LONG* byteSize, LONG* count, LONG* format) {
    *storage = m_words;
    *byteSize = LONG(sizeof(m_words));
    *count = 2;
    *format = c_ZKRColorFormat16;
    return S_OK;
}

HRESULT SpotColor::SetSpace(IZKRColorSpace* space) {
    ComPtr<IZKRSpotColorSpace> spot = QueryAs<IZKRSpotColorSpace>(space);
    if (!spot)
        return E_INVALIDARG;
    ComPtr<IZKRColor> alternate;
    // The new alternate is fetched and checked before any member changes, so a refused space
    // leaves the old pair in force.
    const HRESULT hr = spot->GetAlternateColor(nullptr, alternate.Put());
    if (FAILED(hr))
        return hr;
    if (!alternate)
        return E_INVALIDARG;
    m_alternate = alternate;
    m_space = spot;
    MarkDirty();
    return S_OK;
}

HRESULT SpotColor::CopyStateFrom(const SpotColor& other) {
    ComPtr<IZKRColor> alternate;
    // Cloning keeps the two colours independent: a later change to one alternate does not show in
    // the other.
    const HRESULT hr = other.m_alternate->Clone(alternate.Put());
    if (FAILED(hr))
        return hr;
    return Adopt(other.m_name, other.m_words[0], other.m_words[1], alternate.Get());
}

// Accepts only another spot colour, since other models have no ink name or tint to take. It reads
// the source through its interfaces and not its members, so the source need not be this class.
HRESULT SpotColor::AssignFrom(IZKRColor* source) {
    ComPtr<IZKRSpotColor> spot = QueryAs<IZKRSpotColor>(source);
    if (!spot)
        return E_INVALIDARG;
    BSTR name = nullptr;
    HRESULT hr = spot->get_Name(&name);
    if (FAILED(hr))
        return hr;
    const std::u16string text = NameOf(name);
    // Freed as soon as its text is copied, so the early returns below cannot leak it.
    SysFreeString(name);
    USHORT tint = 0, alpha = 0;
    if (SUCCEEDED(hr))
        hr = spot->get_Tint(&tint);
    if (SUCCEEDED(hr))
        hr = spot->get_Alpha(&alpha);
    ComPtr<IZKRColorSpace> space;
    if (SUCCEEDED(hr))
        hr = spot->get_ColorSpace(space.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRSpotColorSpace> spotSpace = QueryAs<IZKRSpotColorSpace>(space.Get());
    if (!spotSpace)
        return E_INVALIDARG;
    ComPtr<IZKRColor> alternate, copy;
    hr = spotSpace->GetAlternateColor(nullptr, alternate.Put());
    // A successful call may still deliver no alternate, which counts as an invalid source.
    if (SUCCEEDED(hr))
        hr = alternate ? alternate->Clone(copy.Put()) : E_INVALIDARG;
    if (FAILED(hr))
        return hr;
    return Adopt(text, tint, alpha, copy.Get());
}

bool SpotColor::SameContent(IZKRColor* other) {
    ComPtr<IZKRSpotColor> spot = QueryAs<IZKRSpotColor>(other);
    if (!spot)
        return false;
    BSTR name = nullptr;
    if (FAILED(spot->get_Name(&name)))
        return false;
    const bool sameName = NameOf(name) == m_name;
    SysFreeString(name);
    USHORT tint = 0, alpha = 0;
    // Name, tint and alpha have to match exactly, and a getter that fails counts as a difference.
    if (!sameName || FAILED(spot->get_Tint(&tint)) || FAILED(spot->get_Alpha(&alpha)) ||
        tint != m_words[0] || alpha != m_words[1])
        return false;
    VARIANT_BOOL equal = VARIANT_FALSE;
    return SUCCEEDED(IsEqual(other, nullptr, &equal)) && equal == VARIANT_TRUE;
}

// Writes name, tint, alpha and alternate; LoadBody reads them in this same order, so the two have
// to change together. The space is not written, as Adopt rebuilds it from the alternate.
HRESULT SpotColor::SaveBody(IStream* stream) {
    BSTR name = SysAllocStringLen(m_name.data(), uint32_t(m_name.size()));
    if (!name)
        return E_OUTOFMEMORY;
    HRESULT hr = Qon::QonStreamWriteBstr(stream, name);
    SysFreeString(name);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_words[0]);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_words[1]);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(stream, m_alternate.Get());
    return hr;
}

HRESULT SpotColor::LoadBody(IStream* stream) {
    BSTR name = nullptr;
    HRESULT hr = Qon::QonStreamReadBstr(stream, &name);
    if (FAILED(hr))
        return hr;
    const std::u16string text = NameOf(name);
    SysFreeString(name);
    USHORT tint = 0, alpha = 0;
    hr = Qon::QonStreamReadExact(stream, &tint);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &alpha);
    ComPtr<IZKRColor> alternate;
    if (SUCCEEDED(hr))
        hr = Qon::LoadObjectAs<IZKRColor>(stream, alternate.Put());
    if (FAILED(hr))
        return hr;
    if (!alternate)
        return E_FAIL;
    // The values were read into locals, so a broken stream changes nothing. Adopt also applies its
    // usual check here: a stored alternate that is itself a spot colour is refused.
    return Adopt(text, tint, alpha, alternate.Get());
}

}  // namespace ZKR
