// The emboss fill effect: lights the fill with a reflection texture, made
// from the effect's lighting model or from a reflection map the user gives.
#pragma once

#include "ostrivel/IZKRFillOpEffect.h"

struct IZKRImage;

struct IZKREmbossEffect : IZKRFillOpEffect {
    // Outside [0, 1]: E_INVALIDARG.
    virtual HRESULT put_Intensity(double value) = 0;    // 12
    virtual HRESULT get_Intensity(double* pValue) = 0;  // 13
    // Null drops the map: the texture is then made from the lighting model.
    virtual HRESULT putref_ReflectionMap(IZKRImage* piImage) = 0;  // 14
    virtual HRESULT get_ReflectionMap(IZKRImage** ppiImage) = 0;   // 15
};
ZOLT_DECLARE_IID(IZKREmbossEffect, "63EE7F82-BA3E-40C0-8D81-C195B8B1B86C", IZKRFillOpEffect);
