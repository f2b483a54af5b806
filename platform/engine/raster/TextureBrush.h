// The engine's texture brush (IZKRImage::CreateTextureBrush): the image it
// paints with, the colour map and tint it was made with, and what painting
// code puts on it (how the texture is placed, filtered and repeated), kept
// as given for tests to read. As an IZKRBrush it also keeps a colour, a
// texture and an effect kind like any brush.
#pragma once

#include <optional>
#include <string>

#include "com/ComObject.h"
#include "engine/canvas/CanvasCallRecord.h"
#include "engine/canvas/IZKRTextureBrush.h"
#include "engine/color/ColorInterfaces.h"
#include "engine/raster/IZKRImage.h"
#include "ostrivel/IZKRColorMap.h"

namespace ZKR {

class TextureBrush final : public ComObject<TextureBrush, IZKRTextureBrush> {
public:
    // Null when memory runs out. Each argument may be null.
    static ComPtr<TextureBrush> Create(IZKRImage* image, IZKRColorMap* colorMap,
                                       IZKRColor* tint) noexcept;

    IZKRImage* Image() const { return m_image.Get(); }
    IZKRColorMap* ColorMap() const { return m_colorMap.Get(); }
    IZKRColor* Tint() const { return m_tint.Get(); }
    IZKRColor* Color() const { return m_color.Get(); }
    IUnknown* Texture() const { return m_texture.Get(); }
    LONG Effect() const { return m_effect; }
    // None until put_Transformation.
    const std::optional<Trelmar::Transformation2D>& Transformation() const {
        return m_transformation;
    }
    LONG Filter() const { return m_filter; }
    LONG WrapModeX() const { return m_wrapX; }
    LONG WrapModeY() const { return m_wrapY; }

    // IZKRBrush: a colour drops the texture and the other way round.
    HRESULT putref_Color(IZKRColor* color) override;
    HRESULT putref_Texture(IUnknown* texture) override;
    HRESULT put_Effect(LONG effect) override;
    // IZKRTextureBrush
    HRESULT put_Transformation(const Trelmar::Transformation2D* transformation) override;
    HRESULT put_TextureFilter(LONG filter) override;
    HRESULT SetWrapMode(LONG modeX, LONG modeY) override;

private:
    ComPtr<IZKRImage> m_image;
    ComPtr<IZKRColorMap> m_colorMap;
    ComPtr<IZKRColor> m_tint;
    ComPtr<IZKRColor> m_color;
    ComPtr<IUnknown> m_texture;
    LONG m_effect = zoltZKRBrushEffectNone;
    std::optional<Trelmar::Transformation2D> m_transformation;
    LONG m_filter = 0;
    LONG m_wrapX = 0;
    LONG m_wrapY = 0;
};

// How the reference canvas names a texture in its record: the name given
// with Name(), else for an engine texture brush "texture(" and the label of
// its image ("texture(image)", "texture(tile)"), else "texture".
std::string TextureLabel(const CanvasCallRecord& record, IUnknown* texture);

}  // namespace ZKR
