// The engine's formatted text: a UTF-16 text with runs of fonts, text draws,
// backgrounds (the attribute runs), callout parts, paragraph formats and
// links, bullet marks and list paragraphs, one vertical-offset (VMC) range,
// a scale, options and a change flag.
//
// Slot numbers are given in the comments; an operation whose name ends in a
// number sits in that slot. Reserved slots answer E_NOTIMPL. Callers that
// know an operation by another name reach it through the inline aliases at
// the end of the interface.
//
// Positions are UTF-16 indices 0..length. The six run kinds (fonts, text
// draws, backgrounds, callout parts, paragraph formats, links) run from
// their start to the next entry's start: an entry at p replaces every entry
// of its kind at or after p. A bullet mark or a list paragraph replaces only
// the one at its own position. Indexed getters list entries in position
// order; an index out of range gives ZKR_E_OUTOFRANGE, a position outside
// 0..length E_INVALIDARG, and a refused call changes nothing. Objects given
// to a setter are held, not copied.
#pragma once

#include "com/OleAuto.h"
#include "com/Unknown.h"

namespace Trelmar {
struct DRect;
struct Transformation2D;
}  // namespace Trelmar

struct IZKRFont;
struct IZKRParagraphFormat;
struct IZKRTextDraw;
struct IZKRTextFormatting;
struct ZKRGlyphLayoutRecord;

// The direction lines are stacked in (stored and handed back unchanged).
enum zoltZKRBlockProgression : LONG;

struct IZKRFormattedText : IUnknown {
    // Make `text` (null: empty) the text in one font, paragraph format and
    // text draw run at 0, with no other runs, marks, list paragraphs or VMC
    // range. The two differ in name only.
    virtual HRESULT SetText(BSTR text, IZKRFont* font, IZKRParagraphFormat* format,
                            IZKRTextDraw* draw) = 0;  // 3
    virtual HRESULT SetPlainText(BSTR text, IZKRFont* font, IZKRParagraphFormat* format,
                                 IZKRTextDraw* draw) = 0;  // 4
    // Replaces the characters and keeps every run, each start limited to
    // the new length (the last of a kind brought to one start stays).
    virtual HRESULT put_Text(BSTR text) = 0;  // 5
    // The text (an empty one for no text).
    virtual HRESULT get_Text(BSTR* text) = 0;  // 6
    // The text again.
    virtual HRESULT Call7(BSTR* text) = 0;                                          // 7
    virtual HRESULT put_BlockProgression(zoltZKRBlockProgression progression) = 0;  // 8
    // 0 for every text of the engine.
    virtual HRESULT Query9(LONG* value) = 0;  // 9
    // An option word, stored.
    virtual HRESULT put_Option10(LONG option) = 0;  // 10
    // SetPlainText with the formatting's font, paragraph format and text
    // draw; a null formatting gives E_POINTER.
    virtual HRESULT ApplyTextFormatting(BSTR text, IZKRTextFormatting* formatting) = 0;  // 11

    // --- runs ---
    // Paragraph formats.
    virtual HRESULT SetParagraphFormat12(LONG position, IZKRParagraphFormat* format) = 0;   // 12
    virtual HRESULT Query13(LONG* count) = 0;                                               // 13
    virtual HRESULT QueryRun14(LONG index, LONG* start, IZKRParagraphFormat** format) = 0;  // 14
    // Fonts.
    virtual HRESULT SetRange15(LONG start, IZKRFont* font) = 0;                // 15
    virtual HRESULT Query16(LONG* count) = 0;                                  // 16
    virtual HRESULT QueryRun17(LONG index, LONG* start, IZKRFont** font) = 0;  // 17
    // -1 (S_OK) when a character other than tab, LF, CR, space and U+2029
    // is there, else 0 (S_FALSE); the flag may be null.
    virtual HRESULT IsVisible(SHORT* visible) = 0;  // 18
    // -1 (S_OK) when a text draw clips, else 0 (S_FALSE); may be null.
    virtual HRESULT HasClipping(SHORT* clipping) = 0;  // 19
    // Factor 1 and the largest value of the text draws.
    virtual HRESULT QueryInflateCoefs(double* factor, double* value) = 0;  // 20
    // The text draws' flags together.
    virtual HRESULT QueryModifiedGSFlags(LONG* flags) = 0;  // 21
    // Text draws (the paint of the glyphs).
    virtual HRESULT SetRange22(LONG position, IZKRTextDraw* draw) = 0;               // 22
    virtual HRESULT get_TextDrawCount(LONG* count) = 0;                              // 23
    virtual HRESULT get_TextDraw(LONG index, LONG* start, IZKRTextDraw** draw) = 0;  // 24
    // Backgrounds: the attribute runs; an enabled paint symbol among them
    // is a highlight.
    virtual HRESULT SetRange25(LONG position, IZKRTextDraw* background) = 0;     // 25
    virtual HRESULT get_RunCount(LONG* count) = 0;                               // 26
    virtual HRESULT get_Run(LONG index, LONG* start, IUnknown** attribute) = 0;  // 27
    // Callout parts: a property set each.
    virtual HRESULT SetRange28(LONG position, IUnknown* properties) = 0;             // 28
    virtual HRESULT get_PartRunCount(LONG* count) = 0;                               // 29
    virtual HRESULT GetPartRun(LONG index, LONG* start, IUnknown** properties) = 0;  // 30
    // The one VMC range: SetRange31 starts it at `position` with offsets
    // (x, y) and last = length - 1; SetRange32 sets its last character
    // (0..length - 1; S_FALSE without a range). GetVMCRange: S_FALSE, and
    // nothing written, without one.
    virtual HRESULT SetRange31(LONG position, double x, double y) = 0;               // 31
    virtual HRESULT SetRange32(LONG last) = 0;                                       // 32
    virtual HRESULT GetVMCRange(LONG* first, LONG* last, double* x, double* y) = 0;  // 33
    // Multiplies the text's scale by (sx, sy); the flag is not used.
    virtual HRESULT Scale(double sx, double sy, SHORT flag) = 0;  // 34
    virtual HRESULT Reserved35() = 0;                             // 35
    virtual HRESULT Reserved36() = 0;                             // 36
    virtual HRESULT Reserved37() = 0;                             // 37
    // Links: on (flag -1) or off (0) from the position, with the address
    // (may be null) and the kind (0 a safe link, 1 excluded, 2 unsafe).
    virtual HRESULT SetParagraph38(LONG position, VARIANT_BOOL on, BSTR url, LONG kind) = 0;  // 38
    virtual HRESULT Query39(LONG* count) = 0;                                                 // 39
    // One entry of the link table; the address only when `url` is given.
    virtual HRESULT QueryLink40(LONG index, LONG* start, SHORT* flag, BSTR* url,
                                LONG* kind) = 0;  // 40
    // List paragraphs: the line at the position starts an item (level -1:
    // leaves list layout).
    virtual HRESULT SetList41(LONG position, LONG level, LONG item, double value,
                              LONG type) = 0;                 // 41
    virtual HRESULT get_ListParagraphCount(LONG* count) = 0;  // 42
    virtual HRESULT GetListParagraph(LONG index, LONG* start, LONG* level, LONG* number,
                                     double* value, LONG* type) = 0;  // 43
    // Bullet marks: where a bullet begins (flag -1) and ends (0).
    virtual HRESULT SetList44(LONG position, SHORT flag, double value) = 0;                   // 44
    virtual HRESULT Query45(LONG* count) = 0;                                                 // 45
    virtual HRESULT QueryList46(LONG index, LONG* position, SHORT* flag, double* value) = 0;  // 46
    virtual HRESULT Reserved47() = 0;                                                         // 47
    // Inserts `count` UTF-16 units (each a value up to 0xFFFF) at
    // *position (read only). Entries starting after it move by `count`;
    // the VMC range's first when after it, its last when at or after it.
    virtual HRESULT Query48(const LONG* characters, LONG* position, LONG count) = 0;  // 48
    virtual HRESULT Reserved49() = 0;                                                 // 49
    virtual HRESULT Reserved50() = 0;                                                 // 50
    virtual HRESULT Reserved51() = 0;                                                 // 51

    // --- metrics, copies, switches ---
    // The unwrapped lines stacked: extent (0, 0, widest x sx, height x sy),
    // m1 the first line's ascent, m2 the last line's descent (scaled by
    // sy); all 0 for an empty text. Any output may be null.
    virtual HRESULT UpdateMetrics(Trelmar::DRect* extent, double* m1, double* m2) = 0;  // 52
    // Completes font fallback (counted).
    virtual HRESULT Finish53() = 0;    // 53
    virtual HRESULT Reserved54() = 0;  // 54
    virtual HRESULT Reserved55() = 0;  // 55
    virtual HRESULT Reserved56() = 0;  // 56
    // An independent copy: fonts and paragraph formats cloned, draws and
    // backgrounds duplicated (IZKRTextDraw::DuplicateTextDraw), property
    // sets cloned when they offer IClone; one object held twice stays one.
    virtual HRESULT Clone(IZKRFormattedText** copy) = 0;  // 57
    virtual HRESULT Reserved58() = 0;                     // 58
    virtual HRESULT Reserved59() = 0;                     // 59
    // The change flag: set by every change of the characters, runs,
    // formats or scale and by put_Modified(non-zero), cleared by
    // put_Modified(0). get_Modified: S_OK (-1) while set, else S_FALSE (0);
    // the flag may be null.
    virtual HRESULT put_Modified(VARIANT_BOOL modified) = 0;   // 60
    virtual HRESULT get_Modified(VARIANT_BOOL* modified) = 0;  // 61
    virtual HRESULT Reserved62() = 0;                          // 62
    // The font-fallback switch (off when new).
    virtual HRESULT put_Option63(SHORT fallback) = 0;  // 63
    virtual HRESULT Query64(SHORT* fallback) = 0;      // 64
    // The straight-baseline switch, stored.
    virtual HRESULT Call65(BOOL straight) = 0;  // 65
    virtual HRESULT Reserved66() = 0;           // 66

    // --- the same operations under their other names ---
    HRESULT GetFontRun(LONG index, LONG* start, IZKRFont** font) {
        return QueryRun17(index, start, font);
    }
    HRESULT Duplicate(IZKRFormattedText** copy) { return Clone(copy); }
    HRESULT Update60(VARIANT_BOOL modified) { return put_Modified(modified); }
    HRESULT Query61() { return get_Modified(nullptr); }
};
ZOLT_DECLARE_IID(IZKRFormattedText, "F03882B7-C778-4F57-AB35-C38B055F9EBE");

// The formatted text's second face, with the glyph layout's operations.
struct IZKRFormattedTextEx : IZKRFormattedText {
    // The length in UTF-16 units.
    virtual HRESULT Query67(LONG* length) = 0;  // 67
    // count - 1 units, then NUL.
    virtual HRESULT CopyCharacters(LONG count, OLECHAR* buffer) = 0;  // 68
    // The layout record of each selected character (first -1: all).
    virtual HRESULT Call69(LONG first, const Trelmar::Transformation2D* matrix, void* reserved,
                           LONG capacity, ZKRGlyphLayoutRecord* records, LONG* needed,
                           VARIANT_BOOL* complete) = 0;  // 69
    // One attribute word per unit.
    virtual HRESULT Call70(LONG count, ULONG* words) = 0;  // 70
    // Replaces the characters by as many others; the runs stay.
    virtual HRESULT ReplaceCharacters(LONG count, const OLECHAR* characters) = 0;  // 71
    // One flag word per unit.
    virtual HRESULT GetCharacterFlags(LONG count, ULONG* flags) = 0;        // 72
    virtual HRESULT SetCharacterFlags(LONG count, const ULONG* flags) = 0;  // 73
    virtual HRESULT put_Option74(SHORT option) = 0;                         // 74
    virtual HRESULT Reserved75() = 0;                                       // 75
    // The multipart option (0 when new): read back by the layout, which
    // then starts figures and skips characters by their flags.
    virtual HRESULT put_Option76(SHORT option) = 0;   // 76
    virtual HRESULT get_Option77(SHORT* option) = 0;  // 77
    // The text-links switch, stored.
    virtual HRESULT put_EnableTextLinks(SHORT enable) = 0;  // 78
    virtual HRESULT Reserved79() = 0;                       // 79
    // Query48 with an option word, which is not used.
    virtual HRESULT Query80(const LONG* characters, LONG* position, LONG count,
                            SHORT option) = 0;  // 80
};
ZOLT_DECLARE_IID(IZKRFormattedTextEx, "9C1B3DEF-805E-415D-BB88-245EBEE386E1", IZKRFormattedText);
