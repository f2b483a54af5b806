/*
 * Keeps a tiled pattern's settings and a cached texture brush that is built from the image, colour
 * map and tint alone. Size, rotation, shear, offsets, filter and wrap modes reach a brush only
 * through SetupBrushParameters, so changing them leaves the cache valid. A caller gets the brush
 * from QueryBrush first and then has it placed.
 */
#include "support/painting/TestTiledPattern.h"

#include "engine/raster/IZKRImage.h"
#include "ostrivel/IZKRColorMap.h"

namespace ZKRTest {

ComPtr<TestTiledPattern> TestTiledPattern::Create(zoltZKRPatternType type) {
    RegisterTestPaintingClasses();
    return MakeComObject<TestTiledPattern>(type);
}

HRESULT TestTiledPattern::QueryBrush(IZKRBrush** ppiBrush) {
    if (!ppiBrush)
        return E_POINTER;
    *ppiBrush = nullptr;
    Log("TiledPattern.QueryBrush");
    // The scripted failure comes before the cache, so it also applies when a brush is already
    // held. The call has been logged by then.
    if (FAILED(m_own.queryBrushResult))
        return m_own.queryBrushResult;
    // The brush is kept after the first call, so later calls hand out the same object until
    // SetupPicture, ClearBrushCache or UseTexture changes it.
    if (!m_texture) {
        ComPtr<IZKRTextureBrush> texture;
        if (m_own.image) {
            const HRESULT hr = m_own.image->CreateTextureBrush(m_own.colorMap.Get(),
                                                               m_own.tint.Get(), texture.Put());
            if (FAILED(hr))
                return hr;
        } else {
            texture = ZKR::TextureBrush::Create(nullptr, m_own.colorMap.Get(), m_own.tint.Get());
        }
        if (!texture)
            return E_OUTOFMEMORY;
        // Reached only with a brush in hand: a failed creation caches nothing and the next call
        // tries again.
        m_texture = texture;
    }
    return m_texture.CopyTo(ppiBrush);
}

HRESULT TestTiledPattern::SetupPicture(IZKRImage* image, IZKRColorMap* colorMap, IZKRColor* tint,
                                       short) {
    m_own.image = image;
    m_own.colorMap = colorMap;
    m_own.tint = tint;
    // The cached brush was made from the old picture; without this QueryBrush would go on handing
    // it out.
    m_texture = nullptr;
    SetDirty();
    return S_OK;
}

HRESULT TestTiledPattern::get_Image(IZKRImage** ppiImage) {
    if (!ppiImage)
        return E_POINTER;
    return m_own.image.CopyTo(ppiImage);
}

HRESULT TestTiledPattern::get_ColorMap(IZKRColorMap** ppiColorMap) {
    if (!ppiColorMap)
        return E_POINTER;
    return m_own.colorMap.CopyTo(ppiColorMap);
}

HRESULT TestTiledPattern::get_ColorTint(IZKRColor** ppiColorTint) {
    if (!ppiColorTint)
        return E_POINTER;
    return m_own.tint.CopyTo(ppiColorTint);
}

HRESULT TestTiledPattern::Resize(double height) {
    // Written as a negation so that NaN is refused along with zero and negative heights.
    if (!(height > 0.0))
        return E_INVALIDARG;
    // Keeps the proportions, and must run before the old height is overwritten: a 20 by 10 tile
    // resized to 5 becomes 10 by 5. An old height of zero has no ratio, so the width then stays.
    if (m_own.height > 0.0)
        m_own.width *= height / m_own.height;
    m_own.height = height;
    SetDirty();
    return S_OK;
}

HRESULT TestTiledPattern::put_TextureFilter(zoltZKRTextureFilter mode) {
    m_own.filter = mode;
    return S_OK;
}

HRESULT TestTiledPattern::get_TextureFilter(zoltZKRTextureFilter* mode) {
    if (!mode)
        return E_POINTER;
    *mode = zoltZKRTextureFilter(m_own.filter);
    return S_OK;
}

HRESULT TestTiledPattern::put_WrapModeX(zoltZKRWrapMode mode) {
    m_own.wrapX = mode;
    return S_OK;
}

HRESULT TestTiledPattern::get_WrapModeX(zoltZKRWrapMode* mode) {
    if (!mode)
        return E_POINTER;
    *mode = zoltZKRWrapMode(m_own.wrapX);
    return S_OK;
}

HRESULT TestTiledPattern::put_WrapModeY(zoltZKRWrapMode mode) {
    m_own.wrapY = mode;
    return S_OK;
}

HRESULT TestTiledPattern::get_WrapModeY(zoltZKRWrapMode* mode) {
    if (!mode)
        return E_POINTER;
    *mode = zoltZKRWrapMode(m_own.wrapY);
    return S_OK;
}

HRESULT TestTiledPattern::SetupBrushParameters(IZKRTextureBrush* piBrush, double angle) {
    if (!piBrush)
        return E_POINTER;
    // Recorded before the brush is touched, so the angle is there even if the brush then refuses a
    // setting.
    m_setupAngles.push_back(angle);
    Log("TiledPattern.SetupBrushParameters(" + ZKR::CanvasFormat::Number(angle) + ")");
    // The tile's square, sheared, scaled to the tile size, turned by the
    // pattern's rotation less the display's, and moved by the offsets.
    Trelmar::Transformation2D tile =
        Trelmar::Transformation2D::Translation(m_own.offsetX, m_own.offsetY);
    // Each factor applies to a point before those already multiplied in, so the code runs in
    // reverse of the order described above. A rotation of 0.5 with a display angle of 0.2 turns
    // the tile by 0.3.
    tile.Multiply(Trelmar::Transformation2D::Rotation(m_own.rotation - angle));
    tile.Multiply(Trelmar::Transformation2D::Scaling(m_own.width, m_own.height));
    tile.Multiply(Trelmar::Transformation2D(1.0, m_own.shearX, 0.0, m_own.shearY, 1.0, 0.0));
    HRESULT hr = piBrush->put_Transformation(&tile);
    // The first refusal ends the sequence and is returned; settings already put on the brush stay
    // there.
    if (SUCCEEDED(hr))
        hr = piBrush->put_TextureFilter(LONG(m_own.filter));
    if (SUCCEEDED(hr))
        hr = piBrush->SetWrapMode(LONG(m_own.wrapX), LONG(m_own.wrapY));
    return hr;
}

HRESULT TestTiledPattern::ClearBrushCache() {
    // Also drops a brush put in with UseTexture; the next QueryBrush makes one from the settings.
    m_texture = nullptr;
    return S_OK;
}

void TestTiledPattern::ScaleOwn(double factor) {
    // Only the size is scaled; offsets, rotation and shear stay as they are.
    m_own.width *= factor;
    m_own.height *= factor;
}

HRESULT TestTiledPattern::SaveOwn(IStream* stream) {
    // LoadOwn must read the same three doubles in this order; no other setting is written.
    HRESULT hr = Qon::QonStreamWrite(stream, m_own.width);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_own.height);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_own.rotation);
    return hr;
}

HRESULT TestTiledPattern::LoadOwn(IStream* stream) {
    double width = 0.0, height = 0.0, rotation = 0.0;
    HRESULT hr = Qon::QonStreamReadExact(stream, &width);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &height);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &rotation);
    // Stored only once all three reads succeed, so a stream that ends early leaves the pattern's
    // size and rotation unchanged.
    if (SUCCEEDED(hr)) {
        m_own.width = width;
        m_own.height = height;
        m_own.rotation = rotation;
    }
    return hr;
}

}  // namespace ZKRTest
