// The material: turns the image of a tiled pattern into a surface texture
// that the canvas applies to what is drawn between SetupCanvas and
// ResetCanvas.
#pragma once

#include "com/Unknown.h"

struct IZKRCanvas;
struct IZKRBrushPattern;

// The texture made from the pattern's image; a value above 2 acts as 2.
enum zoltZKRMaterialType : LONG {
    zoltZKRMaterialHaloFringe = 0,
    zoltZKRMaterialBumpMap = 1,
    // A bump map lit by the material's lighting model, from a normal map.
    zoltZKRMaterialNormalMap = 2,
};

struct IZKRMaterial : IUnknown {
    virtual HRESULT put_Type(zoltZKRMaterialType type) = 0;    // 3
    virtual HRESULT get_Type(zoltZKRMaterialType* pType) = 0;  // 4
    // Only a tiled pattern is taken: another is refused with E_FAIL.
    virtual HRESULT putref_Pattern(IZKRBrushPattern* piPattern) = 0;  // 5
    virtual HRESULT get_Pattern(IZKRBrushPattern** ppiPattern) = 0;   // 6
    virtual HRESULT put_ImageFlag(short flag) = 0;                    // 7
    // VARIANT_TRUE and S_OK when set, else VARIANT_FALSE and S_FALSE; the pointer may be null.
    virtual HRESULT get_ImageFlag(short* pFlag) = 0;  // 8
    // Puts the material on the canvas; S_OK hands out the bracket ResetCanvas
    // closes. S_FALSE (nothing to apply) leaves the canvas and the bracket -1.
    virtual HRESULT SetupCanvas(IZKRCanvas* piCanvas, LONG* phBracket) = 0;  // 9
    virtual HRESULT ResetCanvas(IZKRCanvas* piCanvas, LONG hBracket) = 0;    // 10
    virtual HRESULT Duplicate(IZKRMaterial** ppiCopy) = 0;                   // 11
};
ZOLT_DECLARE_IID(IZKRMaterial, "C9B09411-695E-48A1-9F49-BD8C7B3A9F55");
