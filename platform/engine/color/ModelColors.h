// Colours of the data models: RGB, HSV, the hue model (HLS), Lab and CMYK.
// The RGB-based ones (RGB, HSV, HLS) also answer IZKRRGBColor, so their
// 64-bit value carries a colour from one of them to another.
#pragma once

#include "engine/color/ColorBase.h"
#include "engine/color/ColorClasses.h"
#include "engine/color/ColorManagement.h"

namespace ZKR {

// Holds the state and shared behaviour of the colours that keep their own numbers: one ColorData
// tagged with the model M, and a reference to a colour space. ColorBase is given the concrete
// class as Derived, and the hooks here hand it the data, the raw storage, the alpha and the space.
// The RGB-based classes forward their interface calls to GetRgbValue, PutRgbValue and GetBgra,
// while Lab and CMYK add accessors of their own. Throughout, m_data.model has to stay equal to M,
// since it tells the ColorModel functions how to read the numbers.
template <class Derived, zoltZKRColorSpaceType M, class... ModelItfs>
class DataColor : public ColorBase<Derived, ModelItfs...> {
public:
    DataColor() : m_space(DefaultSpaceFor(M)) { m_data.model = M; }

    // Hooks of ColorBase.
    zoltZKRColorSpaceType Model() const { return M; }
    HRESULT AsData(ColorModel::ColorData* data) const {
        *data = m_data;
        return S_OK;
    }
    // Hands out a pointer into m_data rather than a copy, so it is valid only while this object
    // lives and writes through it change the colour at once. Such writes do not mark the colour
    // dirty by themselves; Normalize does.
    HRESULT Components(void** storage, LONG* byteSize, LONG* count, LONG* format) {
        *count = 4;
        // CMYK keeps its four channels as bytes, the other models as 16-bit words. M is a
        // compile-time constant, so each class contains just one of these branches, and storage,
        // size and format have to be switched together.
        if constexpr (M == zoltZKRColorSpaceCMYK) {
            *storage = m_data.bytes.data();
            *byteSize = LONG(sizeof(m_data.bytes));
            *format = c_ZKRColorFormat8;
        } else {
            *storage = m_data.words.data();
            *byteSize = LONG(sizeof(m_data.words));
            *format = c_ZKRColorFormat16;
        }
        return S_OK;
    }
    void Normalize() {
        ColorModel::Normalize(&m_data);
        this->MarkDirty();
    }
    uint16_t Alpha() const { return m_data.Alpha(); }
    void SetAlpha(uint16_t alpha) { m_data.SetAlpha(alpha); }
    ComPtr<IZKRColorSpace> Space() const { return m_space; }
    // The space is shared, not cloned, and is not compared with M here. The channel numbers stay
    // as they are: setting a space converts nothing.
    HRESULT SetSpace(IZKRColorSpace* space) {
        m_space = space;
        this->MarkDirty();
        return S_OK;
    }
    // Both objects are of the same Derived class, so the copied model tag is already right. The
    // copy refers to the same space object as its source.
    HRESULT CopyStateFrom(const Derived& other) {
        m_data = other.m_data;
        m_space = other.m_space;
        return S_OK;
    }
    HRESULT AssignFrom(IZKRColor* source);
    bool SameContent(IZKRColor* other);
    HRESULT SaveBody(IStream* stream);
    HRESULT LoadBody(IStream* stream);

    const ColorModel::ColorData& Data() const { return m_data; }
    void SetData(const ColorModel::ColorData& data) {
        m_data = data;
        // The incoming tag is overwritten, not converted: data tagged as Lab and given to an RGB
        // colour would keep its numbers and be read as RGB. Callers have to convert first.
        m_data.model = M;
    }

protected:
    // The exchange value and the byte view of the RGB-based models.
    HRESULT GetRgbValue(ULONGLONG* value) const;
    HRESULT PutRgbValue(ULONGLONG value);
    HRESULT GetBgra(BYTE* bgra) const;

    ColorModel::ColorData m_data;
    ComPtr<IZKRColorSpace> m_space;
};

class RgbColor : public DataColor<RgbColor, zoltZKRColorSpaceRGB, IZKRRGBColor> {
public:
    static constexpr CLSID c_Clsid = CLSID_ZKRRGBColor;

    HRESULT get_Value(ULONGLONG* value) override { return GetRgbValue(value); }
    HRESULT put_Value(ULONGLONG value) override { return PutRgbValue(value); }
    HRESULT get_Components(BYTE* bgra) override { return GetBgra(bgra); }
};

// Stores hue-based numbers but also answers the RGB interface, so the same colour can be read as
// HSVA or through the 64-bit exchange value. Both views work on the one m_data.
class HsvColor : public DataColor<HsvColor, zoltZKRColorSpaceHSV, IZKRHSVColor, IZKRRGBColor> {
public:
    static constexpr CLSID c_Clsid = CLSID_ZKRHSVColor;

    HRESULT get_Value(ULONGLONG* value) override { return GetRgbValue(value); }
    HRESULT put_Value(ULONGLONG value) override { return PutRgbValue(value); }
    HRESULT get_Components(BYTE* bgra) override { return GetBgra(bgra); }
    HRESULT get_HSVA(zoltHSVA* hsva) override;
    HRESULT put_HSVA(zoltHSVA hsva) override;
};

class HlsColor : public DataColor<HlsColor, zoltZKRColorSpaceHLS, IZKRType4Color, IZKRRGBColor> {
public:
    static constexpr CLSID c_Clsid = CLSID_ZKRHLSColor;

    HRESULT get_Value(ULONGLONG* value) override { return GetRgbValue(value); }
    HRESULT put_Value(ULONGLONG value) override { return PutRgbValue(value); }
    HRESULT get_Components(BYTE* bgra) override { return GetBgra(bgra); }
    // Differs from the BYTE overload above only in its parameters: that one gives the RGB bytes,
    // this one the four 16-bit numbers of the hue model.
    HRESULT get_Components(USHORT* hue, USHORT* lightness, USHORT* saturation,
                           USHORT* alpha) override;
    // Hue above 60000 or a level above 10000: E_INVALIDARG.
    HRESULT put_Components(USHORT hue, USHORT lightness, USHORT saturation, USHORT alpha) override;
};

// The point colour (IZKRObject4): an RGB colour that also keeps the 32-bit
// value of a tinted point; copies keep the value.
class PointColor : public DataColor<PointColor, zoltZKRColorSpaceRGB, IZKRRGBColor, IZKRObject4> {
public:
    // The same identifier as RgbColor, so the class identifier alone does not tell the two apart;
    // asking for IZKRObject4 does.
    static constexpr CLSID c_Clsid = CLSID_ZKRRGBColor;

    HRESULT get_Value(ULONGLONG* value) override { return GetRgbValue(value); }
    HRESULT put_Value(ULONGLONG value) override { return PutRgbValue(value); }
    HRESULT get_Components(BYTE* bgra) override { return GetBgra(bgra); }

    // The fifteen reserved calls do nothing but answer E_NOTIMPL. Call18 and Call19 are the pair
    // with a function here.
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    // Takes any 32-bit value unchecked and leaves the RGB channels alone. Call19 reads it back,
    // and gives 0 if nothing was stored.
    HRESULT Call18(ULONG value) override {
        m_pointValue = value;
        return S_OK;
    }
    HRESULT Call19(ULONG* value) override {
        if (!value)
            return E_POINTER;
        *value = m_pointValue;
        return S_OK;
    }

    // Hides the version in DataColor, so it has to call that one as well: without the call a copy
    // would lose its channels and space, and without this method it would lose the point value.
    HRESULT CopyStateFrom(const PointColor& other) {
        m_pointValue = other.m_pointValue;
        return DataColor::CopyStateFrom(other);
    }

private:
    ULONG m_pointValue = 0;
};

// Has no RGB interface, so code that needs RGB from a Lab colour has to convert it first instead
// of reading an exchange value.
class LabColor : public DataColor<LabColor, zoltZKRColorSpaceLab, IZKRLabColor> {
public:
    static constexpr CLSID c_Clsid = CLSID_ZKRLabColor;

    HRESULT get_Lab(USHORT* L, USHORT* a, USHORT* b, USHORT* alpha) override;
    HRESULT put_Lab(USHORT L, USHORT a, USHORT b, USHORT alpha) override;
};

class CmykColor : public DataColor<CmykColor, zoltZKRColorSpaceCMYK, IZKRCMYKColor> {
public:
    static constexpr CLSID c_Clsid = CLSID_ZKRCMYKColor;

    HRESULT get_Components(BYTE* cmyk) override;
};

}  // namespace ZKR
