/*
 * Maps an upper-cased element name to its tag by a linear search, and tells which tags open
 * without their attributes being read. OpenElement asks the second question first and hands plain
 * tags straight to PushPlainTag.
 */
#include "tagtext/OpenTag.h"

namespace ZKR::tagtext {

namespace {

struct TagName {
    std::u16string_view name;
    Tag tag;
};

// Names compare whole and case-sensitively, so "_BOL" does not match "BOL" and "bol" finds
// nothing. No name occurs twice, so the order of the rows does not affect the result.
constexpr TagName kTagNames[] = {
    {u"FNT", Tag::Font},           {u"BOL", Tag::Bold},           {u"ITA", Tag::Italic},
    {u"UND", Tag::Underline},      {u"SUP", Tag::Superscript},    {u"SUB", Tag::Subscript},
    {u"ACP", Tag::Allcaps},        {u"SCP", Tag::Smallcaps},      {u"CLR", Tag::RGBColor},
    {u"CHR", Tag::CharacterSpace}, {u"WRD", Tag::WordSpace},      {u"LIN", Tag::LineSpace},
    {u"ALIGN", Tag::Align},        {u"BGD", Tag::Background},     {u"PART", Tag::CompositeCallout},
    {u"VMC", Tag::NimbrelVMC},     {u"_BOL", Tag::UnBold},        {u"_ITA", Tag::UnItalic},
    {u"_UND", Tag::UnUnderline},   {u"_SUP", Tag::UnSuperscript}, {u"_SUB", Tag::UnSubscript},
    {u"LINK", Tag::Link},          {u"NOLINK", Tag::NoLink},      {u"LST", Tag::List},
    {u"ITM", Tag::ListItem},
};

}  // namespace

Tag ChooseTag(std::u16string_view upperName, bool textLinks) noexcept {
    for (const TagName& entry : kTagNames) {
        if (entry.name != upperName)
            continue;
        // Without text links, LINK and NOLINK are names like any other.
        if (!textLinks && (entry.tag == Tag::Link || entry.tag == Tag::NoLink))
            return Tag::Unknown;
        return entry.tag;
    }
    return Tag::Unknown;
}

// A tag missing from these cases counts as plain, so a new kind with attributes must be listed
// here or OpenElement never reaches its case for it.
bool IsPlainTag(Tag tag) noexcept {
    switch (tag) {
        case Tag::Font:
        case Tag::RGBColor:
        case Tag::CMYKColor:
        case Tag::SpotColor:
        case Tag::CharacterSpace:
        case Tag::WordSpace:
        case Tag::LineSpace:
        case Tag::Background:
        case Tag::CompositeCallout:
        case Tag::NimbrelVMC:
        case Tag::Align:
        case Tag::Link:
        case Tag::List:
            return false;
        default:
            return true;
    }
}

}  // namespace ZKR::tagtext
