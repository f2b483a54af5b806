// The emboss fill effect. It draws nothing: SetupEffect hands the canvas
// brush a reflection texture, the radius and the light rotation. The texture
// is made from the lighting model (the generated texture) or from the
// user's reflection map (the user texture) and cached until a change.
//
// The two cached textures are shared by duplicates and read and replaced
// under one process-wide lock; a texture is built with the lock released
// and the first one published wins.
#pragma once

#include <atomic>

#include "base/Implements.h"
#include "engine/canvas/IZKRTextureBrush.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "engine/raster/IZKRImage.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKREmbossEffect.h"
#include "painting/ops/ZKRLightingModelDescriptor.h"

namespace ZKR {

class ZKREmbossEffect : public zolt::Implements<ZKREmbossEffect, ZKRClone, ZKRFTMarshaller,
                                                ZKRLightingModelDescriptor, IZKREmbossEffect> {
public:
    ZOLT_CLASS_IDENTITY(ZKREmbossEffect)

    explicit ZKREmbossEffect(IUnknown* outer = nullptr) : Implements(outer) {}
    ~ZKREmbossEffect() override = default;

    // IZKRFillOpEffect
    HRESULT get_EffectType(zoltZKRFillEffectType* pValue) override;
    HRESULT get_Radius(double* pValue) override;
    HRESULT put_Radius(double radius) override;
    HRESULT QueryInflateCoefs(double* factor, double* pValue) override;
    HRESULT IsCompatibleWithPattern(IZKRPattern* piPattern, VARIANT_BOOL* pbYesNo) override;
    HRESULT SetupEffect(IZKRCanvas* piCanvas) override;
    HRESULT Scale(double factor) override;
    HRESULT ClearCache() override;
    HRESULT Duplicate(IZKRFillOpEffect** ppiCopy) override;

    // IZKREmbossEffect
    HRESULT put_Intensity(double value) override;
    HRESULT get_Intensity(double* pValue) override;
    HRESULT putref_ReflectionMap(IZKRImage* piImage) override;
    HRESULT get_ReflectionMap(IZKRImage** ppiImage) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* piStream) override;
    HRESULT Save(IStream* piStream, BOOL fClearDirty) override;

    void NotifyChanged() override { m_changed = true; }
    // The light is part of the stream block.
    void NotifyValueChanged() override { SetDirty(); }

private:
    HRESULT GeneratedTexture(ComPtr<IZKRTextureBrush>& texture);
    HRESULT UserTexture(ComPtr<IZKRTextureBrush>& texture);

    double m_radius = 25.0;
    double m_intensity = 0.8;
    ComPtr<IZKRImage> m_ipReflectionMap;
    // Set by any thread that changes the look; cleared under the lock.
    std::atomic<bool> m_changed{true};
    ComPtr<IZKRTextureBrush> m_ipUserTexture;
    ComPtr<IZKRTextureBrush> m_ipGeneratedTexture;
};

}  // namespace ZKR
