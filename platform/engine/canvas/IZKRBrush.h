// The canvas brush and the effect faces it answers.
//
// A brush paints with a colour or a texture and may run an effect over what
// it fills: put_Effect 0 off, 1 emboss, 2 soft edge. The effect's
// parameters go through IZKRBrushEffect and the kind's own interface, both
// answered by the brush.
#pragma once

#include "com/Unknown.h"

struct IZKRColor;

enum zoltZKRBrushEffect : LONG {
    zoltZKRBrushEffectNone = 0,
    zoltZKRBrushEffectEmboss = 1,
    zoltZKRBrushEffectSoftedge = 2,
};

struct IZKRBrush : IUnknown {
    // Setting a colour drops the texture and the other way round; null clears.
    virtual HRESULT putref_Color(IZKRColor* color) = 0;     // 3
    virtual HRESULT putref_Texture(IUnknown* texture) = 0;  // 4
    // zoltZKRBrushEffect; other values: E_INVALIDARG, the kind unchanged.
    virtual HRESULT put_Effect(LONG effect) = 0;  // 5
};
ZOLT_DECLARE_IID(IZKRBrush, "E0CB1A93-2230-45C5-AFE0-E4BF0F64C739");

struct IZKRBrushEffect : IUnknown {
    virtual HRESULT put_Radius(double radius) = 0;          // 3
    virtual HRESULT putref_Texture(IUnknown* texture) = 0;  // 4
};
ZOLT_DECLARE_IID(IZKRBrushEffect, "F9D602FA-E7C3-4776-AFA8-8D38A626A000");

struct IZKREmbossBrushEffect : IUnknown {
    virtual HRESULT put_LightRotation(double radians) = 0;  // 3
    // 1: the texture was generated from the fill; 0: a user texture.
    virtual HRESULT put_GeneratedMap(LONG generated) = 0;  // 4
};
ZOLT_DECLARE_IID(IZKREmbossBrushEffect, "3C9BEB62-234C-403F-AAA5-761877F32072");

struct IZKRSoftedgeBrushEffect : IUnknown {
    virtual HRESULT put_FringeOptions(LONG options) = 0;  // 3
};
ZOLT_DECLARE_IID(IZKRSoftedgeBrushEffect, "B1DDA15B-4C57-4E4A-917A-959CF0C46D04");
