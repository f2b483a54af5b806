// The material: turns the image of a tiled pattern into a surface texture
// (a halo fringe, a simple bump map, or a bump map lit by its lighting
// model from a normal map), caches it, gives it the pattern's tile
// transformation, filter and wrap modes, and hands it to the canvas as the
// current material until ResetCanvas.
//
// The texture is looked up and built under one process-wide recursive lock
// (ZKRMaterialCanvas.cpp), so set-ups of all materials run one at a time
// through a build. The other fields have no lock.
//
// Stream block (version 1): i16 version, u32 type, u8 image flag, the
// pattern as an object. The lighting model is not stored.
#pragma once

#include <atomic>

#include "base/Implements.h"
#include "engine/canvas/IZKRTextureBrush.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRMaterial.h"
#include "ostrivel/IZKRPattern.h"
#include "painting/ops/ZKRLightingModelDescriptor.h"

namespace ZKR {

class ZKRMaterial : public zolt::Implements<ZKRMaterial, ZKRClone, ZKRFTMarshaller, IZKRMaterial,
                                            ZKRLightingModelDescriptor> {
public:
    ZOLT_CLASS_IDENTITY(ZKRMaterial)

    explicit ZKRMaterial(IUnknown* outer = nullptr) : Implements(outer) {}
    ~ZKRMaterial() override = default;

    // IZKRMaterial
    HRESULT put_Type(zoltZKRMaterialType type) override;
    HRESULT get_Type(zoltZKRMaterialType* pType) override;
    HRESULT putref_Pattern(IZKRBrushPattern* piPattern) override;
    HRESULT get_Pattern(IZKRBrushPattern** ppiPattern) override;
    HRESULT put_ImageFlag(short flag) override;
    HRESULT get_ImageFlag(short* pFlag) override;
    HRESULT SetupCanvas(IZKRCanvas* piCanvas, LONG* phBracket) override;
    HRESULT ResetCanvas(IZKRCanvas* piCanvas, LONG hBracket) override;
    HRESULT Duplicate(IZKRMaterial** ppiCopy) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* piStream) override;
    HRESULT Save(IStream* piStream, BOOL fClearDirty) override;

    // Only the lit type uses the lighting values.
    void NotifyChanged() override;

private:
    // Marks the texture stale and drops it under the lock.
    void DropTexture();
    // The texture of the cache, built when missing; S_FALSE (and none)
    // when the pattern gives no image to build it from.
    HRESULT Texture(IZKRCanvas* canvas, ComPtr<IZKRTextureBrush>& texture,
                    ComPtr<IZKRTiledPattern>& tiled);
    // Encodes the texture's image from the pattern's image by the type.
    HRESULT Encode(IZKREngine* engine, IZKRImage* image, IStream** stream, ULONGLONG* size) const;

    ComPtr<IZKRTextureBrush> m_ipTexture;
    ComPtr<IZKRBrushPattern> m_ipPattern;
    uint32_t m_type = zoltZKRMaterialHaloFringe;
    bool m_imageFlag = false;
    // Set by any thread that changes the look; cleared under the lock.
    std::atomic<bool> m_dirty{true};
};

}  // namespace ZKR
