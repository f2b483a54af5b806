// The character marker symbol: one font glyph drawn as a marker, filled by
// its own paint symbol.
#pragma once

#include "com/OleAuto.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"

struct IZKRPaintSymbol;

// The engine font's kind, handed to the run font unchanged.
enum zoltZKRFontType : LONG;

struct IZKRCharacterMarkerSymbol : IZKRBasicMarkerSymbol {
    virtual HRESULT get_FamilyName(BSTR* familyName) = 0;                                 // 43
    virtual HRESULT put_FamilyName(BSTR name) = 0;                                        // 44
    virtual HRESULT get_StyleName(BSTR* styleName) = 0;                                   // 45
    virtual HRESULT put_FontType(zoltZKRFontType type) = 0;                               // 46
    virtual HRESULT get_FontType(zoltZKRFontType* fontType) = 0;                          // 47
    virtual HRESULT put_StyleName(BSTR name) = 0;                                         // 48
    virtual HRESULT GetVariableFontCoordValues(LONG count, double* variationValues) = 0;  // 49
    virtual HRESULT SetVariableFontCoordValues(LONG count, double* variationValues) = 0;  // 50
    virtual HRESULT get_CharacterCode(LONG* code) = 0;                                    // 51
    virtual HRESULT put_CharacterCode(short code) = 0;                                    // 52
    // The paint symbol that fills the glyph.
    virtual HRESULT get_Symbol(IZKRPaintSymbol** symbol) = 0;          // 53
    virtual HRESULT putref_Symbol(IZKRPaintSymbol* symbol) = 0;        // 54
    virtual HRESULT get_MarkerOptions(zoltZKRMarkerOpts* pOpts) = 0;   // 55
    virtual HRESULT put_MarkerOptions(zoltZKRMarkerOpts options) = 0;  // 56
};
ZOLT_DECLARE_IID(IZKRCharacterMarkerSymbol, "D3C219D7-9583-44EE-86AA-F49E76DC3B68",
                 IZKRBasicMarkerSymbol);
