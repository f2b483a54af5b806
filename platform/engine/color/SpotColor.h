// A named spot colour: a tint of an ink, rendered through its alternate
// colour mixed towards white by the tint. It always belongs to its own spot
// colour space, which carries the alternate colour.
#pragma once

#include <string>

#include "engine/color/ColorBase.h"
#include "engine/color/ColorClasses.h"

namespace ZKR {

class SpotColor : public ColorBase<SpotColor, IZKRSpotColor> {
public:
    static constexpr CLSID c_Clsid = CLSID_ZKRSpotColor;

    SpotColor();
    // `alternate` is kept as given; callers hand in their own copy.
    HRESULT Init(const OLECHAR* name, USHORT tint, USHORT alpha, IZKRColor* alternate);

    // IZKRSpotColor
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_Tint(USHORT* tint) override;

    // Hooks of ColorBase.
    zoltZKRColorSpaceType Model() const { return zoltZKRColorSpaceSpot; }
    HRESULT AsData(ColorModel::ColorData* data) const;
    HRESULT Components(void** storage, LONG* byteSize, LONG* count, LONG* format);
    void Normalize() { MarkDirty(); }
    uint16_t Alpha() const { return m_words[1]; }
    void SetAlpha(uint16_t alpha) { m_words[1] = alpha; }
    ComPtr<IZKRColorSpace> Space() const { return m_space; }
    // Only a spot colour space is accepted: the colour takes its alternate.
    HRESULT SetSpace(IZKRColorSpace* space);
    HRESULT CopyStateFrom(const SpotColor& other);
    HRESULT AssignFrom(IZKRColor* source);
    bool SameContent(IZKRColor* other);
    HRESULT SaveBody(IStream* stream);
    HRESULT LoadBody(IStream* stream);

private:
    HRESULT Adopt(std::u16string name, USHORT tint, USHORT alpha, IZKRColor* alternate);

    std::u16string m_name;
    uint16_t m_words[2] = {0xFFFF, 0xFFFF};  // tint, alpha
    ComPtr<IZKRColor> m_alternate;
    ComPtr<IZKRColorSpace> m_space;
};

}  // namespace ZKR
