// The text properties of the drawables that draw formatted text (the area
// and curve text ops, the text marker symbol): the text itself, its glyph
// shadow, its halo and three layout switches. A painting op that answers
// this interface is text-capable.
#pragma once

#include "com/Unknown.h"

struct IZKRColor;
struct IZKRFormattedText;

struct IZKRTextProperties : IUnknown {
    virtual HRESULT get_FormattedText(IZKRFormattedText** ppiFormattedText) = 0;  // 3
    virtual HRESULT putref_FormattedText(IZKRFormattedText* text) = 0;            // 4
    virtual HRESULT put_Wrap(VARIANT_BOOL value) = 0;                             // 5
    virtual HRESULT get_Wrap(VARIANT_BOOL* pbYesNo) = 0;                          // 6
    virtual HRESULT put_DrawGlyphsAsGeometry(VARIANT_BOOL value) = 0;             // 7
    virtual HRESULT get_DrawGlyphsAsGeometry(VARIANT_BOOL* pbYesNo) = 0;          // 8
    virtual HRESULT put_ExtrapolateCurveBaselines(VARIANT_BOOL value) = 0;        // 9
    virtual HRESULT get_ExtrapolateCurveBaselines(VARIANT_BOOL* pbYesNo) = 0;     // 10
    virtual HRESULT putref_GlyphShadowColor(IZKRColor* color) = 0;                // 11
    virtual HRESULT get_GlyphShadowColor(IZKRColor** ppColor) = 0;                // 12
    virtual HRESULT put_GlyphShadowOffsetX(double offset) = 0;                    // 13
    virtual HRESULT get_GlyphShadowOffsetX(double* pValue) = 0;                   // 14
    virtual HRESULT put_GlyphShadowOffsetY(double offset) = 0;                    // 15
    virtual HRESULT get_GlyphShadowOffsetY(double* pValue) = 0;                   // 16
    // A size below 0 is refused (E_INVALIDARG).
    virtual HRESULT put_HaloSize(double size) = 0;           // 17
    virtual HRESULT get_HaloSize(double* pValue) = 0;        // 18
    virtual HRESULT putref_HaloColor(IZKRColor* color) = 0;  // 19
    virtual HRESULT get_HaloColor(IZKRColor** ppColor) = 0;  // 20
};
ZOLT_DECLARE_IID(IZKRTextProperties, "3215B384-A408-417A-871E-EF198A0E1EDC");
