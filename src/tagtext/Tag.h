// The tag kinds of tagged text and the records the opening of an element
// pushes on a converter's tag stack. The second-generation converter uses
// the same classes under the same names in namespace ZKR2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "qoncore/BString.h"

namespace ZKR {

enum class Tag : int32_t {
    Font = 0,               // FNT
    RGBColor = 1,           // CLR
    CMYKColor = 2,          // CLR
    SpotColor = 3,          // CLR
    Bold = 4,               // BOL
    Italic = 5,             // ITA
    Underline = 6,          // UND
    Allcaps = 7,            // ACP
    Smallcaps = 8,          // SCP
    Superscript = 9,        // SUP
    Subscript = 10,         // SUB
    CharacterSpace = 11,    // CHR
    WordSpace = 12,         // WRD
    LineSpace = 13,         // LIN
    Background = 14,        // BGD
    CompositeCallout = 15,  // PART
    NimbrelVMC = 16,        // VMC
    Align = 17,             // ALIGN
    UnBold = 18,            // _BOL
    UnItalic = 19,          // _ITA
    UnUnderline = 20,       // _UND
    UnSuperscript = 21,     // _SUP
    UnSubscript = 22,       // _SUB
    Link = 23,              // LINK
    NoLink = 24,            // NOLINK
    List = 25,              // LST
    ListItem = 26,          // ITM
    Unknown = 27,           // any other name
};

class TagBase {
public:
    explicit TagBase(Tag kind) noexcept : m_tag(kind) {}
    virtual ~TagBase() = default;
    TagBase(const TagBase&) = delete;
    TagBase& operator=(const TagBase&) = delete;

    Tag m_tag;
};

// Colour components as the records keep them: RGB bytes or CMYK percents,
// alpha a fraction from 0 to 1 unless the record says otherwise.
struct TagRGB {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    double alpha = 1.0;
};
struct TagCMYK {
    uint8_t cyan = 0;
    uint8_t magenta = 0;
    uint8_t yellow = 0;
    uint8_t black = 0;
    double alpha = 1.0;
};

class FontTag : public TagBase {
public:
    FontTag() noexcept : TagBase(Tag::Font) {}
    ~FontTag() override = default;

    Qon::BString m_name;  // null when not given
    Qon::BString m_style;
    Qon::BString m_namedInstance;
    double m_size = 0.0;
    bool m_sizeSet = false;
    double m_scale = 0.0;
    bool m_scaleSet = false;
    // Variation axes in the order read: axis name, coordinate.
    std::vector<std::pair<Qon::BString, double>> m_axes;
};

class RGBColorTag : public TagBase {
public:
    RGBColorTag() noexcept : TagBase(Tag::RGBColor) {}
    ~RGBColorTag() override = default;

    uint8_t m_red = 0;
    uint8_t m_green = 0;
    uint8_t m_blue = 0;
    double m_alpha = 1.0;  // a fraction
};

class CMYKColorTag : public TagBase {
public:
    CMYKColorTag() noexcept : TagBase(Tag::CMYKColor) {}
    ~CMYKColorTag() override = default;

    uint8_t m_cyan = 0;  // percent 0 to 100
    uint8_t m_magenta = 0;
    uint8_t m_yellow = 0;
    uint8_t m_black = 0;
    double m_alpha = 1.0;  // a fraction
};

class SpotColorTag : public TagBase {
public:
    SpotColorTag() noexcept : TagBase(Tag::SpotColor) {}
    ~SpotColorTag() override = default;

    Qon::BString m_spotName;
    TagCMYK m_cmyk;  // alternate, alpha always 1.0
    bool m_cmykSet = false;
    TagRGB m_rgb;  // alternate, alpha always 1.0
    bool m_rgbSet = false;
    double m_alpha = 100.0;  // percent as written
    double m_tint = 100.0;   // percent as written
};

class CharacterSpaceTag : public TagBase {
public:
    CharacterSpaceTag() noexcept : TagBase(Tag::CharacterSpace) {}
    ~CharacterSpaceTag() override = default;

    double m_spacing = 0.0;
    double m_width = 0.0;
    bool m_spacingSet = false;
    bool m_widthSet = false;
};

class WordSpaceTag : public TagBase {
public:
    WordSpaceTag() noexcept : TagBase(Tag::WordSpace) {}
    ~WordSpaceTag() override = default;

    double m_spacing = 0.0;
    bool m_spacingSet = false;
};

class LineSpaceTag : public TagBase {
public:
    LineSpaceTag() noexcept : TagBase(Tag::LineSpace) {}
    ~LineSpaceTag() override = default;

    double m_leading = 0.0;
    bool m_leadingSet = false;
    uint32_t m_leadingType = 0;  // 0 extra, 1 multiple, 2 exact
    bool m_leadingTypeSet = false;
};

class BackgroundTag : public TagBase {
public:
    BackgroundTag() noexcept : TagBase(Tag::Background) {}
    ~BackgroundTag() override = default;

    // Exactly one fill and one outline colour are set.
    TagCMYK m_fillCMYK;
    bool m_fillCMYKSet = false;
    TagCMYK m_outlineCMYK;
    bool m_outlineCMYKSet = false;
    TagRGB m_fillRGB;
    bool m_fillRGBSet = false;
    TagRGB m_outlineRGB;
    bool m_outlineRGBSet = false;
    double m_width = 0.0;
    double m_padding = 0.0;
    bool m_applied = false;  // set when the record is first applied
};

class CompositeCalloutTag : public TagBase {
public:
    CompositeCalloutTag() noexcept : TagBase(Tag::CompositeCallout) {}
    ~CompositeCalloutTag() override = default;

    Qon::BString m_position;
    Qon::BString m_hAlign;
    Qon::BString m_vAlign;
    double m_xOffset = 0.0;
    bool m_xOffsetSet = false;
    double m_yOffset = 0.0;
    bool m_yOffsetSet = false;
    double m_splitOffset = 0.0;
    bool m_splitOffsetSet = false;
    bool m_boxed = false;
    bool m_boxedSet = false;
};

class NimbrelVMCTag : public TagBase {
public:
    NimbrelVMCTag() noexcept : TagBase(Tag::NimbrelVMC) {}
    ~NimbrelVMCTag() override = default;

    double m_xOffset = 0.0;
    double m_yOffset = 0.0;
};

class AlignTag : public TagBase {
public:
    AlignTag() noexcept : TagBase(Tag::Align) {}
    ~AlignTag() override = default;

    uint32_t m_alignment = 0;  // 0 left, 1 right, 2 center, 3 justify
    bool m_alignmentSet = false;
};

class LinkTag : public TagBase {
public:
    LinkTag() noexcept : TagBase(Tag::Link) {}
    ~LinkTag() override = default;

    Qon::BString m_url;
};

class ListTag : public TagBase {
public:
    ListTag() noexcept : TagBase(Tag::List) {}
    ~ListTag() override = default;

    uint32_t m_listNumber = 0;  // LST elements opened earlier in the conversion
    bool m_automatic = true;    // no usable type or bullet was given
    uint32_t m_bulletType = 0;  // 0 none, 1 disc, 2 circle, 3 square
    Qon::BString m_bulletText;
    // Kept by the list handling.
    double m_value = -1.0;
    uint32_t m_itemCount = 0;
};

class ListItemTag : public TagBase {
public:
    ListItemTag() noexcept : TagBase(Tag::ListItem) {}
    ~ListItemTag() override = default;

    bool m_started = false;  // set once the list handling has begun the item
};

// The tags without fields of their own.
template <Tag Kind>
class PlainTag : public TagBase {
public:
    PlainTag() noexcept : TagBase(Kind) {}
    ~PlainTag() override = default;
};

class BoldTag final : public PlainTag<Tag::Bold> {};
class ItalicTag final : public PlainTag<Tag::Italic> {};
class UnderlineTag final : public PlainTag<Tag::Underline> {};
class AllcapsTag final : public PlainTag<Tag::Allcaps> {};
class SmallcapsTag final : public PlainTag<Tag::Smallcaps> {};
class SuperscriptTag final : public PlainTag<Tag::Superscript> {};
class SubscriptTag final : public PlainTag<Tag::Subscript> {};
class UnBoldTag final : public PlainTag<Tag::UnBold> {};
class UnItalicTag final : public PlainTag<Tag::UnItalic> {};
class UnUnderlineTag final : public PlainTag<Tag::UnUnderline> {};
class UnSuperscriptTag final : public PlainTag<Tag::UnSuperscript> {};
class UnSubscriptTag final : public PlainTag<Tag::UnSubscript> {};
class NoLinkTag final : public PlainTag<Tag::NoLink> {};
class UnknownTag final : public PlainTag<Tag::Unknown> {};

// The largest record: the size of one slot of the first generation's stack.
inline constexpr size_t kLargestTagSize = [] {
    size_t size = 0;
    for (size_t s : {sizeof(FontTag), sizeof(RGBColorTag), sizeof(CMYKColorTag),
                     sizeof(SpotColorTag), sizeof(CharacterSpaceTag), sizeof(WordSpaceTag),
                     sizeof(LineSpaceTag), sizeof(BackgroundTag), sizeof(CompositeCalloutTag),
                     sizeof(NimbrelVMCTag), sizeof(AlignTag), sizeof(LinkTag), sizeof(ListTag),
                     sizeof(ListItemTag), sizeof(UnknownTag)})
        size = s > size ? s : size;
    return size;
}();

}  // namespace ZKR

namespace ZKR2 {

using ZKR::AlignTag;
using ZKR::AllcapsTag;
using ZKR::BackgroundTag;
using ZKR::BoldTag;
using ZKR::CharacterSpaceTag;
using ZKR::CMYKColorTag;
using ZKR::CompositeCalloutTag;
using ZKR::FontTag;
using ZKR::ItalicTag;
using ZKR::LineSpaceTag;
using ZKR::LinkTag;
using ZKR::ListItemTag;
using ZKR::ListTag;
using ZKR::NimbrelVMCTag;
using ZKR::NoLinkTag;
using ZKR::RGBColorTag;
using ZKR::SmallcapsTag;
using ZKR::SpotColorTag;
using ZKR::SubscriptTag;
using ZKR::SuperscriptTag;
using ZKR::Tag;
using ZKR::TagBase;
using ZKR::TagCMYK;
using ZKR::TagRGB;
using ZKR::UnBoldTag;
using ZKR::UnderlineTag;
using ZKR::UnItalicTag;
using ZKR::UnknownTag;
using ZKR::UnSubscriptTag;
using ZKR::UnSuperscriptTag;
using ZKR::WordSpaceTag;

}  // namespace ZKR2
