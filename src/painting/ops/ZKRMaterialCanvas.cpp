// The material's set-up: the cached texture, built under the material lock,
// put on the canvas as its current material.
#include <mutex>
#include <utility>

#include "engine/ClassFactory.h"
#include "engine/canvas/IZKRCanvas.h"
#include "painting/ops/EncodedImage.h"
#include "painting/ops/ZKRMaterial.h"
#include "qoncore/Assert.h"
#include "symbols/HaloFringe.h"
#include "symbols/LightingMaps.h"

namespace ZKR {

namespace {

// One lock for every material's texture, held through each look-up and build.
std::recursive_mutex& MaterialLock() {
    // A function-local static is built on the first call, and the language makes that safe between
    // threads. Being recursive, it lets a thread that already holds it enter again instead of
    // deadlocking on itself.
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

void ZKRMaterial::DropTexture() {
    // Declared before the guard, so it is destroyed after it: the old texture's release runs once
    // the lock is free.
    ComPtr<IZKRTextureBrush> dropped;
    std::lock_guard guard(MaterialLock());
    m_dirty = true;
    dropped = std::move(m_ipTexture);
}

HRESULT ZKRMaterial::Encode(IZKREngine* engine, IZKRImage* image, IStream** stream,
                            ULONGLONG* size) const {
    // The default case takes every other number, since put_Type and Load store the type unchecked.
    // Only that case reads the lighting fields.
    switch (m_type) {
        case zoltZKRMaterialHaloFringe:
            return CreateHaloFringeFromImage(engine, image, m_imageFlag, stream, size);
        case zoltZKRMaterialBumpMap:
            return CreateBumpMapSimple(engine, image, m_imageFlag, stream, size);
        default: {
            const PhongDescriptorRGB light(255, m_specularLight, m_diffuseLight, m_ambientLight,
                                           m_shininess);
            return CreateBumpMapFromNormalMap(engine, image, m_inclination, m_rotation, m_imageFlag,
                                              light, stream, size);
        }
    }
}

HRESULT ZKRMaterial::Texture(IZKRCanvas* canvas, ComPtr<IZKRTextureBrush>& texture,
                             ComPtr<IZKRTiledPattern>& tiled) {
    // The flag is read and cleared in one step before the build. A change that arrives during the
    // build sets it again, so the next set-up rebuilds; clearing it afterwards would lose that
    // change.
    if (m_dirty.exchange(false))
        m_ipTexture = nullptr;
    tiled = QueryAs<IZKRTiledPattern>(m_ipPattern.Get());
    if (!tiled)
        return S_FALSE;
    if (m_ipTexture) {
        texture = m_ipTexture;
        return S_OK;
    }
    ComPtr<IZKRImage> image;
    HRESULT hr = tiled->get_Image(image.Put());
    if (FAILED(hr))
        return hr;
    if (!image)
        return S_FALSE;
    // Starts as true because the call's result is not tested: if it fails without writing, the
    // image counts as empty.
    VARIANT_BOOL empty = VARIANT_TRUE;
    image->get_IsEmpty(&empty);
    if (empty != VARIANT_FALSE)
        return S_FALSE;

    ComPtr<IZKREngine> engine;
    hr = canvas->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IStream> stream;
    ULONGLONG size = 0;
    hr = Encode(engine.Get(), image.Get(), stream.Put(), &size);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRClassFactory> factory;
    hr = GetZKRClassFactory(factory.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRImage> encoded;
    hr = LoadEncodedImage(factory.Get(), stream.Get(), size, encoded);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRTextureBrush> made;
    hr = encoded->CreateTextureBrush(nullptr, nullptr, made.Put());
    if (FAILED(hr))
        return hr;
    if (!made)
        return S_FALSE;
    // Cached only after every step has succeeded, so the early returns above leave no half-made
    // texture behind.
    m_ipTexture = made;
    texture = std::move(made);
    return S_OK;
}

HRESULT ZKRMaterial::SetupCanvas(IZKRCanvas* piCanvas, LONG* phBracket) {
    ZOLT_CHECK_POINTER(phBracket);
    *phBracket = -1;
    // Tested after the bracket is set, so a null canvas still leaves the caller with -1.
    ZOLT_CHECK_POINTER(piCanvas);

    ComPtr<IZKRTextureBrush> texture;
    ComPtr<IZKRTiledPattern> tiled;
    {
        std::lock_guard guard(MaterialLock());
        const HRESULT hr = Texture(piCanvas, texture, tiled);
        if (hr != S_OK) {
            // Nothing was built: the next set-up tries again.
            m_dirty = true;
            // S_FALSE leaves here too, with the bracket still -1 and SetMaterial not called.
            return hr;
        }
        // Placed under the lock too: a concurrent set-up of this material
        // places the same cached texture.
        const HRESULT placed = tiled->SetupBrushParameters(texture.Get(), 0.0);
        // The texture stays cached here, so the next set-up of an unchanged material repeats only
        // the placing.
        if (FAILED(placed))
            return placed;
    }
    const LONG lit = m_type != zoltZKRMaterialHaloFringe ? 1 : 0;
    const HRESULT hr = piCanvas->SetMaterial(texture.Get(), lit, phBracket);
    // Other success codes become S_OK, which keeps S_FALSE for the case where there was no
    // texture.
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace ZKR
