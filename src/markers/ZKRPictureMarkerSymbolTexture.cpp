// The picture marker's texture cache: one canvas texture per marker, kept
// while the canvases it is asked for accept it, guarded by one lock for
// every picture marker of the process.
#include <mutex>

#include "markers/ZKRPictureMarkerSymbol.h"

namespace ZKR {

namespace {

// Built at load, destroyed at unload.
QonCriticalSection s_textureLock;

}  // namespace

QonCriticalSection& ZKRPictureMarkerSymbol::TextureLock() {
    return s_textureLock;
}

HRESULT ZKRPictureMarkerSymbol::GetTexture(IZKRCanvas* canvas, IZKRCanvasImage** texture) {
    if (texture == nullptr)
        return E_POINTER;
    *texture = nullptr;
    if (canvas == nullptr)
        return E_POINTER;
    ComPtr<IZKRImage> image;
    ComPtr<IZKRColorMap> colorMap;
    ComPtr<IZKRColor> tint;
    {
        std::lock_guard lock(s_textureLock);
        if (m_ipTexture) {
            VARIANT_BOOL valid = VARIANT_FALSE;
            m_ipTexture->IsValidFor(canvas, &valid);
            if (valid != VARIANT_FALSE)
                return m_ipTexture.CopyTo(texture);
        }
        image = m_ipImage;
        colorMap = m_ipColorMap;
        tint = m_ipColorTint;
    }

    // The canvas makes the texture with the cache lock released: its own
    // lock may wait for another thread that draws on it.
    HRESULT hr = canvas->Lock();
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRCanvasImage> made;
    hr = canvas->CreateImage(image.Get(), colorMap.Get(), tint.Get(), VARIANT_FALSE, made.Put());
    canvas->Unlock();
    // A canvas that reports success without a texture has made none.
    if (SUCCEEDED(hr) && !made)
        hr = E_FAIL;

    std::lock_guard lock(s_textureLock);
    if (FAILED(hr)) {
        m_ipTexture = nullptr;
        return hr;
    }
    // When two threads found the cache invalid at once, the later one stays.
    m_ipTexture = made;
    *texture = made.Detach();
    return hr;
}

HRESULT ZKRPictureMarkerSymbol::ClearTextureCache() {
    std::lock_guard lock(s_textureLock);
    m_ipTexture = nullptr;
    return S_OK;
}

}  // namespace ZKR
