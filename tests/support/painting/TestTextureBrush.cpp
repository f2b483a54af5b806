/*
 * Stores what a pattern sets on the brush and logs each accepted call, so a test can check both
 * values and order.
 */
#include "support/painting/TestTextureBrush.h"

namespace ZKRTest {

HRESULT TestTextureBrush::put_Transformation(const Trelmar::Transformation2D* transformation) {
    // Null is refused before anything is stored or logged, so Transformation() stays empty until a
    // matrix arrives.
    if (!transformation)
        return E_POINTER;
    m_transformation = *transformation;
    Log("Texture.put_Transformation(" + ZKR::CanvasFormat::Matrix(transformation) + ")");
    return S_OK;
}

HRESULT TestTextureBrush::put_TextureFilter(LONG filter) {
    m_filter = filter;
    Log("Texture.put_TextureFilter(" + std::to_string(filter) + ")");
    return S_OK;
}

HRESULT TestTextureBrush::SetWrapMode(LONG modeX, LONG modeY) {
    m_wrapX = modeX;
    m_wrapY = modeY;
    Log("Texture.SetWrapMode(" + std::to_string(modeX) + ", " + std::to_string(modeY) + ")");
    return S_OK;
}

}  // namespace ZKRTest
