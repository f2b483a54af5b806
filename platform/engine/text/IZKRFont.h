// The engine's font: family, style, size and the character formatting the
// formatted text applies per run (underline, case, effects, widths and
// spacings), the variable-font coordinates, and the metric record the text
// layout reads.
//
// Slot numbers are given in the comments; an operation whose name ends in a
// number sits in that slot. Reserved slots answer E_NOTIMPL. Callers that
// know an operation by another name reach it through the inline aliases at
// the end of the interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "com/OleAuto.h"
#include "com/Unknown.h"

// The engine font's kind (stored and handed back unchanged).
enum zoltZKRFontType : LONG;

// Effect bits of IZKRFont::put_Effects.
enum : LONG {
    ZKRFontEffectSuperscript = 0x1,
    ZKRFontEffectSubscript = 0x2,
    ZKRFontEffectSmallCaps = 0x4,
};

// Bits of the style word IZKRFont::Query25 answers.
enum : LONG {
    ZKRFontStyleBold = 0x1,
    ZKRFontStyleItalic = 0x2,
};

// Arguments of IZKRFont::SetBoldItalic.
enum : LONG {
    ZKRFontFlagOff = 0,
    ZKRFontFlagOn = 1,
    ZKRFontFlagUntouched = 2,
};

// The metric record of a font (IZKRFont::QueryMetrics), in design units of
// `unitsPerEm` to the em; the em is the font size. Fields without a name are
// 0 for every font of the engine.
struct ZKRFontMetrics {
    double ascent = 0.0;   // above the baseline
    double descent = 0.0;  // below the baseline, positive
    double reserved16[3] = {};
    double internalLeading = 0.0;  // added to the em for the line cell
    double lineGap = 0.0;          // added to the first line's offset
    double externalLeading = 0.0;  // scales the highlight's extra height
    double reserved64[22] = {};
    uint8_t reserved240[4] = {};
    int16_t unitsPerEm = 0;  // design units to the em
    uint8_t reserved246[2] = {};
};
static_assert(offsetof(ZKRFontMetrics, ascent) == 0);
static_assert(offsetof(ZKRFontMetrics, descent) == 8);
static_assert(offsetof(ZKRFontMetrics, internalLeading) == 40);
static_assert(offsetof(ZKRFontMetrics, lineGap) == 48);
static_assert(offsetof(ZKRFontMetrics, externalLeading) == 56);
static_assert(offsetof(ZKRFontMetrics, unitsPerEm) == 244);
static_assert(sizeof(ZKRFontMetrics) == 248);

// The range of one variation axis (IZKRFont::GetAxis).
struct ZKRVariationAxisRange {
    double minimum = 0.0;
    double defaultValue = 0.0;
    double maximum = 0.0;
};
static_assert(sizeof(ZKRVariationAxisRange) == 24);

struct IZKRFont : IUnknown {
    // An independent copy.
    virtual HRESULT Clone(IZKRFont** copy) = 0;  // 3
    // The family name. Naming another family (compared without regard to
    // case) drops the variation coordinates and the named instance.
    virtual HRESULT get_Name(BSTR* name) = 0;  // 4
    virtual HRESULT put_Name(BSTR name) = 0;   // 5
    // The style name. "Regular", "Bold", "Italic" and "Bold Italic" (any
    // case) set both style flags and are kept in that spelling; any other
    // style is kept as written and leaves the flags alone.
    virtual HRESULT get_Style(BSTR* style) = 0;  // 6
    virtual HRESULT put_Style(BSTR style) = 0;   // 7
    // The size, the font's em. Negative and non-finite sizes: E_INVALIDARG.
    virtual HRESULT get_Size(double* size) = 0;                  // 8
    virtual HRESULT put_Size(double size) = 0;                   // 9
    virtual HRESULT get_Underline(VARIANT_BOOL* underline) = 0;  // 10
    virtual HRESULT put_Underline(VARIANT_BOOL underline) = 0;   // 11
    // The case word (2: all capitals).
    virtual HRESULT get_Case(LONG* caseWord) = 0;  // 12
    virtual HRESULT put_Case(LONG caseWord) = 0;   // 13
    // The effect bits (ZKRFontEffect...).
    virtual HRESULT get_Effects(LONG* effects) = 0;  // 14
    virtual HRESULT put_Effects(LONG effects) = 0;   // 15
    // The size again.
    virtual HRESULT Query16(double* size) = 0;  // 16
    // The character width, held relative to the size: reading gives the
    // factor times the current size, writing w keeps w / size (E_INVALIDARG
    // at size 0). A new font's width equals its size.
    virtual HRESULT get_CharacterWidth(double* width) = 0;      // 17
    virtual HRESULT put_CharacterWidth(double width) = 0;       // 18
    virtual HRESULT get_CharacterSpacing(double* spacing) = 0;  // 19
    virtual HRESULT put_CharacterSpacing(double spacing) = 0;   // 20
    virtual HRESULT get_WordSpacing(double* spacing) = 0;       // 21
    virtual HRESULT put_WordSpacing(double spacing) = 0;        // 22
    // Stored with the font.
    virtual HRESULT put_Option23(LONG option) = 0;  // 23
    // Each flag: ZKRFontFlagOn, ZKRFontFlagOff or ZKRFontFlagUntouched
    // (another value: E_INVALIDARG, nothing changed). The style name then
    // becomes "Regular", "Bold", "Italic" or "Bold Italic".
    virtual HRESULT SetBoldItalic(LONG bold, LONG italic) = 0;  // 24
    // The style word (ZKRFontStyle... bits).
    virtual HRESULT Query25(LONG* style) = 0;  // 25
    // Stored with the font.
    virtual HRESULT Call26(double value) = 0;  // 26
    // 0.0 for every font of the engine.
    virtual HRESULT Query27(double* value) = 0;  // 27
    // The metric record; the same for every font (the em scales it).
    virtual HRESULT QueryMetrics(ZKRFontMetrics* metrics) = 0;  // 28
    // 0.0 for every font of the engine.
    virtual HRESULT Query29(double* value) = 0;               // 29
    virtual HRESULT get_FontType(zoltZKRFontType* type) = 0;  // 30
    virtual HRESULT put_FontType(zoltZKRFontType type) = 0;   // 31

    // --- variable fonts ---
    // VARIANT_TRUE when the family has variation axes.
    virtual HRESULT get_IsVariable(VARIANT_BOOL* variable) = 0;  // 32
    // The family's axes (0 for a family that is not variable).
    virtual HRESULT get_AxisCount(LONG* count) = 0;  // 33
    // Axis `index`: its tag ("wght"), its display name and its range; an
    // index out of range: ZKR_E_OUTOFRANGE. Either name may be null.
    virtual HRESULT GetAxis(LONG index, BSTR* name, BSTR* displayName,
                            ZKRVariationAxisRange* range) = 0;  // 34
    // 0 until a coordinate is set, then the axis count.
    virtual HRESULT get_CoordinateCount(LONG* count) = 0;  // 35
    // `count` (the axis count, else E_FAIL) values: the explicit
    // coordinates, the axis defaults where none is set.
    virtual HRESULT GetCoordinates(LONG count, double* values) = 0;  // 36
    // Sets one axis (by tag, without regard to case; unknown: E_INVALIDARG),
    // unclamped; the other axes take their defaults when none was set yet.
    // Drops the named instance.
    virtual HRESULT SetVariationCoordinate(BSTR axis, double value) = 0;  // 37
    // Sets every axis (`count` other than the axis count: E_FAIL) and drops
    // the named instance.
    virtual HRESULT SetVariationValues(LONG count, const double* values) = 0;  // 38
    virtual HRESULT get_NamedInstanceCount(LONG* count) = 0;                   // 39
    // The current named instance, null when there is none.
    virtual HRESULT get_NamedInstance(BSTR* name) = 0;  // 40
    // Instance `index`: its name and its `count` coordinates (the axis
    // count, else E_FAIL); an index out of range: ZKR_E_OUTOFRANGE.
    // The name may be null.
    virtual HRESULT GetNamedInstance(LONG index, BSTR* name, LONG count, double* values) = 0;  // 41
    // Makes the instance (by name, without regard to case) current and takes
    // its coordinates; unknown: E_INVALIDARG, nothing changed.
    virtual HRESULT put_NamedInstance(BSTR name) = 0;  // 42
    virtual HRESULT Reserved43() = 0;                  // 43
    virtual HRESULT Reserved44() = 0;                  // 44
    virtual HRESULT Reserved45() = 0;                  // 45
    virtual HRESULT Reserved46() = 0;                  // 46
    virtual HRESULT Reserved47() = 0;                  // 47
    virtual HRESULT Reserved48() = 0;                  // 48
    virtual HRESULT Reserved49() = 0;                  // 49
    // Recorded only; callers pass 0.
    virtual HRESULT Call50(LONG value) = 0;  // 50
    // Recorded only.
    virtual HRESULT Call51() = 0;      // 51
    virtual HRESULT Reserved52() = 0;  // 52
    virtual HRESULT Reserved53() = 0;  // 53
    virtual HRESULT Reserved54() = 0;  // 54
    virtual HRESULT Reserved55() = 0;  // 55
    virtual HRESULT Reserved56() = 0;  // 56
    virtual HRESULT Reserved57() = 0;  // 57
    virtual HRESULT Reserved58() = 0;  // 58
    virtual HRESULT Reserved59() = 0;  // 59
    virtual HRESULT Reserved60() = 0;  // 60
    virtual HRESULT Reserved61() = 0;  // 61
    virtual HRESULT Reserved62() = 0;  // 62
    virtual HRESULT Reserved63() = 0;  // 63
    virtual HRESULT Reserved64() = 0;  // 64
    virtual HRESULT Reserved65() = 0;  // 65
    virtual HRESULT Reserved66() = 0;  // 66
    virtual HRESULT Reserved67() = 0;  // 67
    virtual HRESULT Reserved68() = 0;  // 68
    virtual HRESULT Reserved69() = 0;  // 69
    virtual HRESULT Reserved70() = 0;  // 70
    virtual HRESULT Reserved71() = 0;  // 71
    virtual HRESULT Reserved72() = 0;  // 72
    // Recorded only.
    virtual HRESULT Call73() = 0;      // 73
    virtual HRESULT Reserved74() = 0;  // 74
    virtual HRESULT Reserved75() = 0;  // 75
    // Recorded only.
    virtual HRESULT Call76() = 0;  // 76

    // --- the same operations under their other names ---
    HRESULT get_FamilyName(BSTR* name) { return get_Name(name); }
    HRESULT put_FamilyName(BSTR name) { return put_Name(name); }
    HRESULT get_StyleName(BSTR* style) { return get_Style(style); }
    HRESULT put_StyleName(BSTR style) { return put_Style(style); }
    HRESULT get_VariationAxisCount(LONG* count) { return get_AxisCount(count); }
    HRESULT GetVariationValues(LONG count, double* values) { return GetCoordinates(count, values); }
    HRESULT Query50() { return Call50(0); }
};
ZOLT_DECLARE_IID(IZKRFont, "66E6F855-9607-4276-ABD4-2ECFC3F0601B");
