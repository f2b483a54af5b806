// Opening one tagged-text element: choosing its tag, reading its attributes
// and pushing its record. Shared by both converter generations; each brings
// an element adapter that reads values by its own rules:
//
//   element.ForEach(f)   calls f(attribute) for every attribute present
//   element.Text()       the element's text content, empty when none
//   attribute.Is(name)   case-insensitive equality with a table name
//   attribute.Name()     the name as written
//   attribute.String()   the value as a string (null for "no string")
//   attribute.Number(&d), attribute.Long(&l)   true when the value converts
//   attribute.Enum(words)   the value of the first equal word, or -1
//   attribute.Boxed()    true for "TRUE" in any case
//   kFailedNumberCounts  a value that does not convert still appends an
//                        axis and still selects a colour model
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

#include "qoncore/BString.h"
#include "tagtext/AttributeNames.h"
#include "tagtext/Tag.h"

namespace ZKR::tagtext {

struct EnumWord {
    const char16_t* word;
    uint32_t value;
};

inline constexpr EnumWord kLeadingTypes[] = {{u"extra", 0}, {u"multiple", 1}, {u"exact", 2}};
inline constexpr EnumWord kAlignments[] = {
    {u"left", 0}, {u"right", 1}, {u"center", 2}, {u"justify", 3}};
inline constexpr EnumWord kBulletTypes[] = {
    {u"none", 0}, {u"disc", 1}, {u"disk", 1}, {u"circle", 2}, {u"square", 3}};

// The tag an upper-cased element name opens; "CLR" gives Tag::RGBColor until
// its attributes choose the record.
Tag ChooseTag(std::u16string_view upperName, bool textLinks) noexcept;

// Tags whose attributes are not read.
bool IsPlainTag(Tag tag) noexcept;

// RGB parts keep their low 8 bits; CMYK parts compare unsigned with 100, so
// a negative part becomes 100 too.
inline uint8_t LowByte(LONG value) noexcept {
    return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF);
}
inline uint8_t CappedPercent(LONG value) noexcept {
    const uint32_t part = static_cast<uint32_t>(value);
    return static_cast<uint8_t>(part > 100 ? 100 : part);
}
// A percent opacity as a fraction from 0 to 1 (not-a-number gives 0).
inline double AlphaFraction(double percent) noexcept {
    double a = percent / 100.0;
    if (!(a > 0.0))
        a = 0.0;
    return std::min(a, 1.0);
}

// Removes the record just pushed when its reading throws, so that the
// stack keeps only its earlier records.
template <class Converter>
class PopOnThrow {
public:
    explicit PopOnThrow(Converter& converter) noexcept
        : m_converter(converter), m_exceptions(std::uncaught_exceptions()) {}
    ~PopOnThrow() {
        if (std::uncaught_exceptions() > m_exceptions)
            m_converter.PopTag();
    }
    PopOnThrow(const PopOnThrow&) = delete;
    PopOnThrow& operator=(const PopOnThrow&) = delete;

private:
    Converter& m_converter;
    int m_exceptions;
};

template <class Converter>
void PushPlainTag(Converter& c, Tag tag) {
    switch (tag) {
        case Tag::Bold:
            c.template PushTag<BoldTag>();
            break;
        case Tag::Italic:
            c.template PushTag<ItalicTag>();
            break;
        case Tag::Underline:
            c.template PushTag<UnderlineTag>();
            break;
        case Tag::Superscript:
            c.template PushTag<SuperscriptTag>();
            break;
        case Tag::Subscript:
            c.template PushTag<SubscriptTag>();
            break;
        case Tag::Allcaps:
            c.template PushTag<AllcapsTag>();
            break;
        case Tag::Smallcaps:
            c.template PushTag<SmallcapsTag>();
            break;
        case Tag::UnBold:
            c.template PushTag<UnBoldTag>();
            break;
        case Tag::UnItalic:
            c.template PushTag<UnItalicTag>();
            break;
        case Tag::UnUnderline:
            c.template PushTag<UnUnderlineTag>();
            break;
        case Tag::UnSuperscript:
            c.template PushTag<UnSuperscriptTag>();
            break;
        case Tag::UnSubscript:
            c.template PushTag<UnSubscriptTag>();
            break;
        case Tag::NoLink:
            c.template PushTag<NoLinkTag>();
            break;
        case Tag::ListItem:
            c.template PushTag<ListItemTag>();
            break;
        default:
            c.template PushTag<UnknownTag>();
            break;
    }
}

// Pushes T and fills it from the element's attributes with read(tag, attribute).
template <class T, class Converter, class Element, class Read>
T* PushAndRead(Converter& c, Element& element, Read read) {
    T* tag = c.template PushTag<T>();
    PopOnThrow<Converter> guard(c);
    element.ForEach([&](const auto& a) { read(*tag, a); });
    return tag;
}

// The colour components of "CLR" and of each "BGD" colour as read.
struct ReadColour {
    enum class Model { None, RGB, CMYK };
    // red, green, blue, cyan, magenta, yellow, black
    LONG parts[7] = {};
    Model model = Model::None;
    double alpha = 100.0;

    template <class Attribute>
    bool Read(const Attribute& a, SharedBStrConstant* const (&names)[7],
              SharedBStrConstant& alphaName) {
        for (int i = 0; i < 7; ++i) {
            if (!a.Is(*names[i]))
                continue;
            LONG value = 0;
            const bool converted = a.Long(&value);
            if (converted)
                parts[i] = value;
            if (converted || Attribute::kFailedNumberCounts)
                model = i < 3 ? Model::RGB : Model::CMYK;
            return true;
        }
        if (a.Is(alphaName)) {
            a.Number(&alpha);
            return true;
        }
        return false;
    }
    TagRGB Rgb(double a) const noexcept {
        return {LowByte(parts[0]), LowByte(parts[1]), LowByte(parts[2]), a};
    }
    TagCMYK Cmyk(double a) const noexcept {
        return {CappedPercent(parts[3]), CappedPercent(parts[4]), CappedPercent(parts[5]),
                CappedPercent(parts[6]), a};
    }
};

template <class Converter, class Element>
void OpenColour(Converter& c, Element& element, AttributeNames& n) {
    SharedBStrConstant* const names[7] = {&n.red,     &n.green,  &n.blue, &n.cyan,
                                          &n.magenta, &n.yellow, &n.black};
    ReadColour colour;
    double tint = 100.0;
    Qon::BString spot;
    element.ForEach([&](const auto& a) {
        if (colour.Read(a, names, n.alpha))
            return;
        if (a.Is(n.spotname))
            spot = a.String();
        else if (a.Is(n.tint))
            a.Number(&tint);
    });
    using Model = ReadColour::Model;
    // A spot name counts when a string was read (the second generation reads
    // none for an empty value).
    if (spot.Get() != nullptr && colour.model != Model::None) {
        SpotColorTag* tag = c.template PushTag<SpotColorTag>();
        PopOnThrow<Converter> guard(c);
        tag->m_spotName = spot;
        if (colour.model == Model::CMYK) {
            tag->m_cmyk = colour.Cmyk(1.0);
            tag->m_cmykSet = true;
        } else {
            tag->m_rgb = colour.Rgb(1.0);
            tag->m_rgbSet = true;
        }
        tag->m_alpha = colour.alpha;
        tag->m_tint = tint;
        return;
    }
    const double alpha = AlphaFraction(colour.alpha);
    if (spot.Get() == nullptr && colour.model == Model::CMYK) {
        CMYKColorTag* tag = c.template PushTag<CMYKColorTag>();
        const TagCMYK cmyk = colour.Cmyk(alpha);
        tag->m_cyan = cmyk.cyan;
        tag->m_magenta = cmyk.magenta;
        tag->m_yellow = cmyk.yellow;
        tag->m_black = cmyk.black;
        tag->m_alpha = alpha;
        return;
    }
    RGBColorTag* tag = c.template PushTag<RGBColorTag>();
    if (spot.Get() == nullptr) {  // a spot name without a model gives black
        const TagRGB rgb = colour.Rgb(alpha);
        tag->m_red = rgb.red;
        tag->m_green = rgb.green;
        tag->m_blue = rgb.blue;
    }
    tag->m_alpha = alpha;
}

template <class Converter, class Element>
void OpenBackground(Converter& c, Element& element, AttributeNames& n) {
    SharedBStrConstant* const fillNames[7] = {&n.red,     &n.green,  &n.blue, &n.cyan,
                                              &n.magenta, &n.yellow, &n.black};
    SharedBStrConstant* const outlineNames[7] = {
        &n.outline_red,     &n.outline_green,  &n.outline_blue, &n.outline_cyan,
        &n.outline_magenta, &n.outline_yellow, &n.outline_black};
    ReadColour fill;
    ReadColour outline;
    double width = 0.0;
    double padding = 0.0;
    element.ForEach([&](const auto& a) {
        if (fill.Read(a, fillNames, n.alpha) || outline.Read(a, outlineNames, n.outline_alpha))
            return;
        if (a.Is(n.width))
            a.Number(&width);
        else if (a.Is(n.padding))
            a.Number(&padding);
    });
    BackgroundTag* tag = c.template PushTag<BackgroundTag>();
    // Exactly one colour each: CMYK when any CMYK part was read, else RGB.
    auto place = [](const ReadColour& colour, TagCMYK* cmyk, bool* cmykSet, TagRGB* rgb,
                    bool* rgbSet) {
        const double alpha = AlphaFraction(colour.alpha);
        if (colour.model == ReadColour::Model::CMYK) {
            *cmyk = colour.Cmyk(alpha);
            *cmykSet = true;
        } else {
            *rgb = colour.Rgb(alpha);
            *rgbSet = true;
        }
    };
    place(fill, &tag->m_fillCMYK, &tag->m_fillCMYKSet, &tag->m_fillRGB, &tag->m_fillRGBSet);
    place(outline, &tag->m_outlineCMYK, &tag->m_outlineCMYKSet, &tag->m_outlineRGB,
          &tag->m_outlineRGBSet);
    tag->m_width = width;
    tag->m_padding = padding;
}

// Steps 3 to 7 of opening an element whose tag is chosen: pushes exactly
// one record; an exception (an allocation failure) leaves the stack as it
// was. listCount is the converter's count of "LST" elements opened.
template <class Converter, class Element>
void OpenElement(Converter& c, Tag tag, Element& element, AttributeNames& n, uint32_t& listCount) {
    if (IsPlainTag(tag)) {
        PushPlainTag(c, tag);
        return;
    }
    auto setNumber = [](const auto& a, double* value, bool* set) {
        if (a.Number(value))
            *set = true;
    };
    using Attribute = typename Element::Attribute;
    switch (tag) {
        case Tag::Font:
            PushAndRead<FontTag>(c, element, [&](FontTag& t, const Attribute& a) {
                if (a.Is(n.name))
                    t.m_name = a.String();
                else if (a.Is(n.style))
                    t.m_style = a.String();
                else if (a.Is(n.named_instance))
                    t.m_namedInstance = a.String();
                else if (a.Is(n.size))
                    setNumber(a, &t.m_size, &t.m_sizeSet);
                else if (a.Is(n.scale))
                    setNumber(a, &t.m_scale, &t.m_scaleSet);
                else {
                    double value = 0.0;
                    if (a.Number(&value) || Attribute::kFailedNumberCounts)
                        t.m_axes.emplace_back(a.Name(), value);
                }
            });
            break;
        case Tag::RGBColor:
            OpenColour(c, element, n);
            break;
        case Tag::Background:
            OpenBackground(c, element, n);
            break;
        case Tag::CharacterSpace:
            PushAndRead<CharacterSpaceTag>(c, element,
                                           [&](CharacterSpaceTag& t, const Attribute& a) {
                                               if (a.Is(n.width))
                                                   setNumber(a, &t.m_width, &t.m_widthSet);
                                               else if (a.Is(n.spacing))
                                                   setNumber(a, &t.m_spacing, &t.m_spacingSet);
                                           });
            break;
        case Tag::WordSpace:
            PushAndRead<WordSpaceTag>(c, element, [&](WordSpaceTag& t, const Attribute& a) {
                if (a.Is(n.spacing))
                    setNumber(a, &t.m_spacing, &t.m_spacingSet);
            });
            break;
        case Tag::NimbrelVMC:
            PushAndRead<NimbrelVMCTag>(c, element, [&](NimbrelVMCTag& t, const Attribute& a) {
                if (a.Is(n.x_offset))
                    a.Number(&t.m_xOffset);
                else if (a.Is(n.y_offset))
                    a.Number(&t.m_yOffset);
            });
            break;
        case Tag::LineSpace:
            PushAndRead<LineSpaceTag>(c, element, [&](LineSpaceTag& t, const Attribute& a) {
                if (a.Is(n.leading)) {
                    setNumber(a, &t.m_leading, &t.m_leadingSet);
                } else if (a.Is(n.leading_type)) {
                    // An unknown word keeps an earlier type but counts as not given.
                    const int32_t word = a.Enum(kLeadingTypes);
                    if (word >= 0)
                        t.m_leadingType = static_cast<uint32_t>(word);
                    t.m_leadingTypeSet = word >= 0;
                }
            });
            break;
        case Tag::Align:
            PushAndRead<AlignTag>(c, element, [&](AlignTag& t, const Attribute& a) {
                if (a.Is(n.horizontal)) {
                    const int32_t word = a.Enum(kAlignments);
                    if (word >= 0)
                        t.m_alignment = static_cast<uint32_t>(word);
                    t.m_alignmentSet = word >= 0;
                }
            });
            break;
        case Tag::CompositeCallout:
            PushAndRead<CompositeCalloutTag>(
                c, element, [&](CompositeCalloutTag& t, const Attribute& a) {
                    if (a.Is(n.position))
                        t.m_position = a.String();
                    else if (a.Is(n.h_align))
                        t.m_hAlign = a.String();
                    else if (a.Is(n.v_align))
                        t.m_vAlign = a.String();
                    else if (a.Is(n.x_offset))
                        setNumber(a, &t.m_xOffset, &t.m_xOffsetSet);
                    else if (a.Is(n.y_offset))
                        setNumber(a, &t.m_yOffset, &t.m_yOffsetSet);
                    else if (a.Is(n.split_offset))
                        setNumber(a, &t.m_splitOffset, &t.m_splitOffsetSet);
                    else if (a.Is(n.boxed)) {
                        t.m_boxed = a.Boxed();
                        t.m_boxedSet = true;
                    }
                });
            break;
        case Tag::Link: {
            LinkTag* link = PushAndRead<LinkTag>(c, element, [&](LinkTag& t, const Attribute& a) {
                if (a.Is(n.url))
                    t.m_url = a.String();
            });
            if (link->m_url.Get() == nullptr) {
                PopOnThrow<Converter> guard(c);
                link->m_url = element.Text();
            }
            break;
        }
        case Tag::List: {
            ListTag* list = PushAndRead<ListTag>(c, element, [&](ListTag& t, const Attribute& a) {
                if (a.Is(n.type)) {
                    const int32_t word = a.Enum(kBulletTypes);
                    t.m_automatic = word < 0;
                    if (word >= 0)
                        t.m_bulletType = static_cast<uint32_t>(word);
                } else if (a.Is(n.bullet)) {
                    t.m_bulletText = a.String();
                    t.m_automatic = false;
                }
            });
            list->m_listNumber = listCount++;
            break;
        }
        default:
            PushPlainTag(c, Tag::Unknown);
            break;
    }
}

// Matches a value with the words by the generation's compare.
template <class Equal>
int32_t MatchWord(std::span<const EnumWord> words, Equal equal) {
    for (const EnumWord& w : words)
        if (equal(w.word))
            return static_cast<int32_t>(w.value);
    return -1;
}

}  // namespace ZKR::tagtext
