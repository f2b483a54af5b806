/*
 * Changes the brush state that the reference canvas saves and restores, with each setter doing its
 * work inside the call record under a name of its own. Colour and texture shut each other out:
 * setting one drops the other, while a null clears only its own. The effect kind is checked
 * against its range; the effect parameters are stored as given, whatever kind is set.
 */
#include "engine/canvas/ReferenceBrush.h"

#include "engine/raster/TextureBrush.h"

namespace ZKR {

using CanvasFormat::Args;

HRESULT ReferenceBrush::putref_Color(IZKRColor* color) {
    return m_record->Run("Brush.putref_Color", m_record->Label(color, "color"), [&] {
        m_state.color = color;
        if (color)
            m_state.texture = nullptr;
        return S_OK;
    });
}

HRESULT ReferenceBrush::PutBrushTexture(IUnknown* texture) {
    return m_record->Run("Brush.putref_Texture", TextureLabel(*m_record, texture), [&] {
        m_state.texture = texture;
        if (texture)
            m_state.color = nullptr;
        return S_OK;
    });
}

HRESULT ReferenceBrush::put_Effect(LONG effect) {
    return m_record->Run("Brush.put_Effect", Args(effect), [&] {
        // Takes the effect kinds to be consecutive numbers from None to Softedge. A number outside
        // leaves the effect as it was.
        if (effect < zoltZKRBrushEffectNone || effect > zoltZKRBrushEffectSoftedge)
            return E_INVALIDARG;
        m_state.effect = effect;
        return S_OK;
    });
}

HRESULT ReferenceBrush::put_Radius(double radius) {
    return m_record->Run("BrushEffect.put_Radius", Args(radius), [&] {
        m_state.effectRadius = radius;
        return S_OK;
    });
}

HRESULT ReferenceBrush::PutEffectTexture(IUnknown* texture) {
    return m_record->Run("BrushEffect.putref_Texture", m_record->Label(texture, "texture"), [&] {
        // Kept apart from the brush's own texture, so setting one does not clear the other.
        m_state.effectTexture = texture;
        return S_OK;
    });
}

HRESULT ReferenceBrush::put_LightRotation(double radians) {
    return m_record->Run("BrushEffect.put_LightRotation", Args(radians), [&] {
        m_state.lightRotation = radians;
        return S_OK;
    });
}

HRESULT ReferenceBrush::put_GeneratedMap(LONG generated) {
    return m_record->Run("BrushEffect.put_GeneratedMap", Args(generated), [&] {
        m_state.generatedMap = generated;
        return S_OK;
    });
}

HRESULT ReferenceBrush::put_FringeOptions(LONG options) {
    return m_record->Run("BrushEffect.put_FringeOptions", Args(options), [&] {
        m_state.fringeOptions = options;
        return S_OK;
    });
}

}  // namespace ZKR
