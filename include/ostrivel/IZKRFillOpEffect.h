// Fill-op effects (emboss, soft edge): a look the canvas brush gives a fill.
// They draw nothing themselves: SetupEffect prepares the effect's texture
// and hands it to the canvas brush with the brush's effect kind.
#pragma once

#include "com/Unknown.h"

struct IZKRCanvas;
struct IZKRPattern;

enum zoltZKRFillEffectType : LONG {
    zoltZKRFillEffectEmboss = 1,
    zoltZKRFillEffectSoftedge = 2,
};

struct IZKRFillOpEffect : IUnknown {
    virtual HRESULT get_EffectType(zoltZKRFillEffectType* pValue) = 0;  // 3
    virtual HRESULT get_Radius(double* pValue) = 0;                     // 4
    // A negative radius: E_INVALIDARG, the stored radius stays.
    virtual HRESULT put_Radius(double radius) = 0;  // 5
    // How far the effect reaches beyond the filled area.
    virtual HRESULT QueryInflateCoefs(double* factor, double* pValue) = 0;  // 6
    // Whether the effect can run over a fill with this pattern (S_OK, -1)
    // or not (S_FALSE, 0).
    virtual HRESULT IsCompatibleWithPattern(IZKRPattern* piPattern,
                                            VARIANT_BOOL* pbYesNo) = 0;  // 7
    // Puts the effect on the canvas brush.
    virtual HRESULT SetupEffect(IZKRCanvas* piCanvas) = 0;  // 8
    virtual HRESULT Scale(double factor) = 0;               // 9
    // Drops the prepared textures; the next set-up makes them again.
    virtual HRESULT ClearCache() = 0;                           // 10
    virtual HRESULT Duplicate(IZKRFillOpEffect** ppiCopy) = 0;  // 11
};
ZOLT_DECLARE_IID(IZKRFillOpEffect, "2B224076-53EF-4CD6-98E1-7C46C1BBC4AC");
