// The soft-edge fill effect. It draws nothing: SetupEffect switches the
// canvas brush into soft-edge mode with the radius, the fringe option and a
// fringe texture. The texture is made from the user's fringe image (turned
// into a halo fringe by the symbol support library) or from the one default
// fringe every soft-edge effect of the process shares, and cached until the
// fringe changes.
//
// The cached texture and the shared default fringe are read and replaced
// under one process-wide lock (ZKRSoftedgeEffectSetup.cpp). The default
// fringe is built under it; a texture is made with the lock released and
// the first one published wins.
//
// Stream block (version 1): i16 version, f64 radius, u32 options, the
// fringe as an object.
#pragma once

#include "base/Implements.h"
#include "engine/canvas/IZKRTextureBrush.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "engine/raster/IZKRImage.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSoftedgeEffect.h"

namespace ZKR {

class ZKRSoftedgeEffect
    : public zolt::Implements<ZKRSoftedgeEffect, ZKRClone, ZKRFTMarshaller, IZKRSoftedgeEffect> {
public:
    ZOLT_CLASS_IDENTITY(ZKRSoftedgeEffect)

    explicit ZKRSoftedgeEffect(IUnknown* outer = nullptr) : Implements(outer) {}
    // Drops the shared default fringe too: the next set-up that needs it
    // builds a new one.
    ~ZKRSoftedgeEffect() override;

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

    // IZKRSoftedgeEffect
    HRESULT put_Options(zoltZKRSoftedgeOptions value) override;
    HRESULT get_Options(zoltZKRSoftedgeOptions* pvalue) override;
    HRESULT putref_Fringe(IZKRImage* piImage) override;
    HRESULT get_Fringe(IZKRImage** ppiImage) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* piStream) override;
    HRESULT Save(IStream* piStream, BOOL fClearDirty) override;

    // The shared default fringe, or null while none is built (tests).
    static ComPtr<IZKRImage> SharedDefaultFringe();

private:
    // Makes the fringe texture from the user fringe or the default fringe.
    HRESULT MakeTexture(IZKRCanvas* canvas, IZKRImage* fringe, ComPtr<IZKRTextureBrush>& texture);

    double m_radius = 10.0;
    ComPtr<IZKRImage> m_ipFringe;
    ComPtr<IZKRTextureBrush> m_ipFringeTexture;
    uint32_t m_options = 0;
};

}  // namespace ZKR
