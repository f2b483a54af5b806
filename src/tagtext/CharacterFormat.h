// Applying character formatting to one text node: the open tag records are
// folded, outermost first, into one run format, which then goes to the
// formatted text from the node's position on, one kind at a time (font,
// colour, vertical offset, callout part, background, link). Shared by both
// forward converter generations; each visits its own tag stack and reports
// its own empty-stack check, then hands over here.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRFormattedText.h"
#include "ostrivel/IZKRTextDraw.h"
#include "qoncore/BString.h"
#include "tagtext/Tag.h"

namespace ZKR::tagtext {

// The change flags of the document walk. A kind is applied to a text node
// when a tag of that kind is open or its flag is raised: closing a tag
// raises its kind's flag, so the next text node goes back to the default.
struct ParseParam {
    uint8_t bColorChanged = 1;
    uint8_t bFontChanged = 1;
    uint8_t bBackgroundChanged = 1;
    uint8_t bPartChanged = 1;
    uint8_t bOffsetChanged = 1;
    uint8_t bLinkClosed = 0;
    uint8_t bNoLinkClosed = 0;
};

// Raises the flag of the kind of a tag that closes; paragraph, list and
// unknown tags raise none.
void RaiseClosedFlag(Tag tag, ParseParam& param) noexcept;

// One optional value of a callout part.
template <class T>
struct Optional {
    T value{};
    bool set = false;
};

// What the open records say about the run. Strings point at the records'
// own, which outlive the call; null when no record gave one.
struct RunFormat {
    // Font.
    const Qon::BString* name = nullptr;
    const Qon::BString* style = nullptr;
    const Qon::BString* namedInstance = nullptr;
    const std::vector<std::pair<Qon::BString, double>>* axes = nullptr;
    double size = 0.0;
    bool sizeSet = false;
    double scale = 0.0;  // percent of the base size
    bool scaleSet = false;
    int32_t bold = 2;  // 1 on, 0 off, 2 untouched
    int32_t italic = 2;
    bool underline = false;
    bool underlineTouched = false;
    uint32_t caseWord = 0;
    bool caseTouched = false;
    uint32_t effects = 0;  // 1 superscript, 2 subscript, 4 small capitals
    bool effectsTouched = false;
    double width = 0.0;
    bool widthSet = false;
    double spacing = 0.0;
    bool spacingSet = false;
    double wordSpacing = 0.0;
    bool wordSpacingSet = false;
    bool fontTouched = false;

    // Colour: the innermost colour record replaces everything before it.
    enum class ColorKind { None, RGB, CMYK, Spot };
    ColorKind colorKind = ColorKind::None;
    TagRGB rgb;    // RGB, or the spot alternate when spotAlternateRGB
    TagCMYK cmyk;  // CMYK, or the spot alternate
    bool spotAlternateRGB = false;
    double alpha = 1.0;  // a fraction; a spot colour's is percent as written
    double tint = 1.0;
    const Qon::BString* spotName = nullptr;

    // Vertical offset.
    bool offsetOpen = false;
    double offsetX = 0.0;
    double offsetY = 0.0;

    // Callout part.
    bool partOpen = false;
    const Qon::BString* partPosition = nullptr;
    const Qon::BString* partHAlign = nullptr;
    const Qon::BString* partVAlign = nullptr;
    Optional<double> partX;
    Optional<double> partY;
    Optional<double> splitOffset;
    Optional<bool> boxed;

    // Background.
    bool backgroundOpen = false;
    bool backgroundApplied = true;
    Optional<TagRGB> fillRGB;
    Optional<TagCMYK> fillCMYK;
    Optional<TagRGB> outlineRGB;  // set: active
    Optional<TagCMYK> outlineCMYK;
    double outlineWidth = 0.0;
    double padding = 0.0;

    // Links.
    bool linkOpen = false;
    const Qon::BString* linkAddress = nullptr;
    bool linkSafe = false;
    bool noLinkOpen = false;
};

// Folds one open record into the run format. The one record field written
// is a background's applied flag.
void FoldTag(TagBase& tag, RunFormat& format, ParseParam& param);

// The converter state a text node's run is applied with.
struct RunTarget {
    IZKRFormattedText* text = nullptr;
    IZKRFont* font = nullptr;                 // the conversion's base font
    IZKRTextDraw* textDraw = nullptr;         // the caller's text draw
    IZKRTextDraw* defaultTextDraw = nullptr;  // base of backgrounds; may be null
    uint32_t position = 0;
    uint32_t textLength = 0;
    bool atParagraphStart = true;
};

// Applies the folded format to the text node `text` (null allowed) and
// clears the flags; a failing step returns its code at once and leaves the
// flags raised.
HRESULT ApplyRunFormat(const RunFormat& format, const RunTarget& target, const OLECHAR* text,
                       ParseParam& param);

}  // namespace ZKR::tagtext
