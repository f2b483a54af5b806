// The back converter's format record: everything the markup can say about
// one character, read from the formatted text's runs, plus the comparisons
// that decide where runs start and which tags a change closes. The record
// owns its strings and vectors and holds one reference to each colour, so
// copies, moves and destruction need no code of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "com/ComPtr.h"
#include "engine/color/ColorInterfaces.h"
#include "qoncore/BString.h"
#include "tagtext/CalloutPart.h"

struct IZKRCanvas;
struct IZKRFont;
struct IZKRParagraphFormat;
struct IZKRTextDraw;

namespace ZKR {

// Bits of CharInfo::DifferenceMask, one per group of compared fields.
enum : uint32_t {
    CharInfoFontDiffers = 0x1,
    CharInfoColorDiffers = 0x2,
    CharInfoUnderlineDiffers = 0x4,
    CharInfoAllCapsDiffers = 0x8,
    CharInfoSmallCapsDiffers = 0x10,
    CharInfoSuperscriptDiffers = 0x20,
    CharInfoSubscriptDiffers = 0x40,
    CharInfoCharSpacingDiffers = 0x80,
    CharInfoWordSpacingDiffers = 0x100,
    CharInfoLeadingDiffers = 0x200,
    CharInfoAlignmentDiffers = 0x400,
    CharInfoLinkDiffers = 0x800,
};

struct CharInfo {
    bool underline = false;
    bool allCaps = false;
    bool smallCaps = false;
    bool superscript = false;
    bool subscript = false;
    double fontSize = 0.0;
    double charSpacing = 0.0;  // as the font reports it
    double charWidth = 100.0;  // percent of the font size
    double wordSpacing = 0.0;  // as the font reports it
    Qon::BString fontName;
    Qon::BString fontStyle;
    Qon::BString namedInstance;
    std::vector<double> variationCoords;  // one per axis
    bool hasVariations = false;
    std::vector<Qon::BString> variationAxes;  // in the order of variationCoords
    ComPtr<IZKRColor> color;
    double leading = 0.0;
    uint32_t leadingType = 0;  // 0 extra, 1 multiple, 2 exact
    uint32_t alignment = 0;    // 0 left, 1 right, 2 center, 3 justify
    ComPtr<IZKRColor> backgroundFill;
    ComPtr<IZKRColor> backgroundOutline;
    double backgroundWidth = 0.0;
    double backgroundPadding = 0.0;
    CalloutPart part;  // meaningful only with hasPart
    bool hasPart = false;
    bool hasVmc = false;
    double vmcOffsetX = 0.0;
    double vmcOffsetY = 0.0;
    bool hasLink = false;
    Qon::BString linkUrl;   // null: no url
    uint32_t linkKind = 0;  // 1 excluded from links, any other a link
    int32_t listId = -1;    // innermost open list level, -1 outside lists
    int32_t listLevel = 0;
    int32_t listItem = -1;  // level x 65536 + item number
    double listValue = 0.0;
    int32_t listType = 0;    // 0 none, 1 disc, 2 circle, 3 square, or the text's type
    uint32_t closeMask = 0;  // difference masks inside the list level starting here
    bool hasBulletPrefix = false;
    int32_t bulletPrefixLength = 0;
    Qon::BString bulletText;  // empty for a recognised bullet glyph
    int32_t bulletKind = 0;   // 1 U+2022, 2 U+25E6, 3 U+25AA, else 0
    double bulletValue = 0.0;

    CalloutPartState PartState() const noexcept { return {part, hasPart}; }

    // Whether two records form one run. Doubles compare with ==, so a NaN
    // never matches; names ignore case, urls do not; colours go through
    // IZKRColor::IsEqual on `infoCanvas`. The named instance, the axes, the
    // VMC offsets, the list value, the close mask and the bullet fields are
    // not compared.
    static bool IsSameFormat(const CharInfo& a, const CharInfo& b, IZKRCanvas* infoCanvas);
    // The CharInfo...Differs bits of the groups that differ; backgrounds,
    // callout parts, VMC, list and bullet fields set none.
    static uint32_t DifferenceMask(const CharInfo& previous, const CharInfo& current,
                                   IZKRCanvas* infoCanvas);

    // Readers: each fills the fields its engine object describes and ignores
    // the object's results (outputs are preset). A null object reads as one
    // that answers nothing.
    static void ReadFont(CharInfo& r, IZKRFont* font);
    // The colour of a paint symbol; empty for any other text draw.
    static void ReadTextDraw(CharInfo& r, IZKRTextDraw* draw);
    // The last solid fill and stroke of a paint symbol's ops, the stroke's
    // width and the padding of a padding effect heading its effect list.
    static void ReadBackground(CharInfo& r, IUnknown* attribute);
    static void ReadParagraphFormat(CharInfo& r, IZKRParagraphFormat* format);
};

// Copies the background group (fill, outline, width, padding) of `from`.
void CopyBackground(const CharInfo& from, CharInfo& to);

// Absent urls match each other only; present ones compare exactly.
bool UrlsEqual(const Qon::BString& a, const Qon::BString& b);

// Whether the fonts of two records differ: family or style name (without
// regard to case), variation coordinates or size; the named instance alone
// does not count.
bool FontDiffers(const CharInfo& a, const CharInfo& b);

// Whether both colours are set and the engine calls them equal on the canvas
// (a failing comparison: not equal).
bool ColorsEqual(IZKRColor* a, IZKRColor* b, IZKRCanvas* infoCanvas);

// Whether the backgrounds of two records differ: a fill or outline colour
// set on both sides and unequal, or set on one side only and visible (an RGB
// or CMYK colour whose alpha percent is not 0), or another width or padding.
bool BackgroundDiffers(const CharInfo& a, const CharInfo& b, IZKRCanvas* infoCanvas);

}  // namespace ZKR
