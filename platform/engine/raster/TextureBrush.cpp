/*
 * Stores what a texture brush paints with and finds the label a texture gets in a canvas call
 * record. Setting a colour clears the texture and the other way round.
 */
#include "engine/raster/TextureBrush.h"

namespace ZKR {

ComPtr<TextureBrush> TextureBrush::Create(IZKRImage* image, IZKRColorMap* colorMap,
                                          IZKRColor* tint) noexcept {
    ComPtr<TextureBrush> brush = MakeComObject<TextureBrush>();
    if (brush) {
        brush->m_image = image;
        brush->m_colorMap = colorMap;
        brush->m_tint = tint;
    }
    return brush;
}

HRESULT TextureBrush::putref_Color(IZKRColor* color) {
    m_color = color;
    // Null only drops the colour; a texture set earlier stays.
    if (color)
        m_texture = nullptr;
    return S_OK;
}

HRESULT TextureBrush::putref_Texture(IUnknown* texture) {
    m_texture = texture;
    if (texture)
        m_color = nullptr;
    return S_OK;
}

HRESULT TextureBrush::put_Effect(LONG effect) {
    // Both end constants are accepted; a refused value leaves the stored effect unchanged.
    if (effect < zoltZKRBrushEffectNone || effect > zoltZKRBrushEffectSoftedge)
        return E_INVALIDARG;
    m_effect = effect;
    return S_OK;
}

HRESULT TextureBrush::put_Transformation(const Trelmar::Transformation2D* transformation) {
    if (!transformation)
        return E_POINTER;
    m_transformation = *transformation;
    return S_OK;
}

HRESULT TextureBrush::put_TextureFilter(LONG filter) {
    m_filter = filter;
    return S_OK;
}

HRESULT TextureBrush::SetWrapMode(LONG modeX, LONG modeY) {
    m_wrapX = modeX;
    m_wrapY = modeY;
    return S_OK;
}

// The record's own label for the texture comes first. Failing that, a brush of this class is
// labelled by its image.
std::string TextureLabel(const CanvasCallRecord& record, IUnknown* texture) {
    std::string named = record.Label(texture, "");
    if (!named.empty())
        return named;
    const ComPtr<IZKRTextureBrush> brush = QueryAs<IZKRTextureBrush>(texture);
    // Another implementation of IZKRTextureBrush has no Image() to ask, so the concrete class is
    // tested; a null brush fails the cast too and gets the plain label.
    if (const auto* engine = dynamic_cast<const TextureBrush*>(brush.Get()))
        return "texture(" + record.Label(engine->Image(), "image") + ")";
    return "texture";
}

}  // namespace ZKR
