// The back converter's tag stack: the closes, with the count of every tag
// kept in step with the stack, and the pushes of the tags that carry the
// format record's values.
#include <initializer_list>
#include <tuple>

#include "qoncore/Assert.h"
#include "tagtext/ZKRTagTextConverterBA.h"

namespace ZKR {

namespace {

bool Counted(Tag tag) {
    return static_cast<size_t>(tag) < std::tuple_size_v<ZKRTagTextConverterBA::TagStates>;
}

uint32_t CountOf(const ZKRTagTextConverterBA::Markup& m, Tag tag) {
    return Counted(tag) ? m.tagStates[static_cast<size_t>(tag)] : 0;
}

// Writes the top entry's closing text, uncounts it and removes it; the
// count of its tag after the close.
uint32_t CloseTop(ZKRTagTextConverterBA::Markup& m) {
    const Tag tag = m.stack.back().tag;
    uint32_t left = 0;
    if (Counted(tag)) {
        m.output += ZKRTagTextConverterBA::ClosingText(tag);
        uint32_t& count = m.tagStates[static_cast<size_t>(tag)];
        if (count > 0)
            --count;
        else
            ZOLT_REPORT("tagStates[t] > 0");
        left = count;
    }
    m.stack.pop_back();
    return left;
}

}  // namespace

bool ZKRTagTextConverterBA::Matches(const TagEntry& entry, const CharInfo& wanted, Match match,
                                    IZKRCanvas* infoCanvas) {
    const CharInfo& e = entry.format;
    switch (match) {
        case Match::Font:
            return !FontDiffers(e, wanted);
        case Match::Color:
            return ColorsEqual(e.color.Get(), wanted.color.Get(), infoCanvas);
        case Match::LineSpace:
            return e.leading == wanted.leading && e.leadingType == wanted.leadingType;
        case Match::Align:
            return e.alignment == wanted.alignment;
        case Match::CharacterSpace:
            return e.charSpacing == wanted.charSpacing && e.charWidth == wanted.charWidth;
        case Match::WordSpace:
            return e.wordSpacing == wanted.wordSpacing;
        case Match::ListItem:
            // A list entry ends the item even when it shares the item key:
            // an intermediate level's item and its list both carry -1.
            return entry.tag == Tag::List || e.listItem != wanted.listItem;
    }
    return false;
}

void ZKRTagTextConverterBA::Pop(Markup& m, Tag tag) {
    // The base entry stays even if the counts were out of step.
    while (!m.stack.empty() && Counted(m.stack.back().tag)) {
        const Tag top = m.stack.back().tag;
        if (CloseTop(m) == 0 && top == tag)
            return;
    }
}

void ZKRTagTextConverterBA::PopOne(Markup& m) {
    if (!m.stack.empty())
        CloseTop(m);
}

void ZKRTagTextConverterBA::PopConditional(Markup& m, const CharInfo& wanted, Match match) {
    // Find the entry first, so that nothing is written when none matches.
    size_t keep = m.stack.size();
    while (keep > 0 && !Matches(m.stack[keep - 1], wanted, match, m.infoCanvas))
        --keep;
    if (keep == 0)
        return;
    while (m.stack.size() > keep)
        CloseTop(m);
}

void ZKRTagTextConverterBA::PopByMask(Markup& m, uint32_t mask) {
    struct Group {
        uint32_t bit;
        std::initializer_list<Tag> tags;
    };
    static const Group c_groups[] = {
        {CharInfoFontDiffers, {Tag::Font}},
        {CharInfoColorDiffers, {Tag::CMYKColor, Tag::RGBColor, Tag::SpotColor}},
        {CharInfoUnderlineDiffers, {Tag::Underline, Tag::UnUnderline}},
        {CharInfoAllCapsDiffers, {Tag::Allcaps}},
        {CharInfoSmallCapsDiffers, {Tag::Smallcaps}},
        {CharInfoSuperscriptDiffers, {Tag::Superscript, Tag::UnSuperscript}},
        {CharInfoSubscriptDiffers, {Tag::Subscript, Tag::UnSubscript}},
        {CharInfoCharSpacingDiffers, {Tag::CharacterSpace}},
        {CharInfoWordSpacingDiffers, {Tag::WordSpace}},
        {CharInfoLeadingDiffers, {Tag::LineSpace}},
        {CharInfoAlignmentDiffers, {Tag::Align}},
        {CharInfoLinkDiffers, {Tag::Link, Tag::NoLink}},
    };
    for (const Group& group : c_groups) {
        if ((mask & group.bit) == 0)
            continue;
        for (const Tag tag : group.tags)
            if (!m.stack.empty() && CountOf(m, tag) > 0)
                Pop(m, tag);
    }
}

void ZKRTagTextConverterBA::Push(Markup& m, Tag tag, const CharInfo& current,
                                 std::u16string_view opening) {
    m.stack.push_back(TagEntry{tag, current});
    m.output += opening;
    if (Counted(tag))
        ++m.tagStates[static_cast<size_t>(tag)];
}

void ZKRTagTextConverterBA::PushTag(Markup& m, const CharInfo& current, Tag tag) {
    Push(m, tag, current, OpeningText(tag));
}

void ZKRTagTextConverterBA::PushVMCTag(Markup& m, const CharInfo& current) {
    Push(m, Tag::NimbrelVMC, current, FormatVMCTag(current));
}

void ZKRTagTextConverterBA::PushAlignTag(Markup& m, const CharInfo& current) {
    Push(m, Tag::Align, current, FormatAlignTag(current));
}

void ZKRTagTextConverterBA::PushWordSpaceTag(Markup& m, const CharInfo& current) {
    Push(m, Tag::WordSpace, current, FormatWordSpaceTag(current));
}

void ZKRTagTextConverterBA::PushCharacterSpaceTag(Markup& m, const CharInfo& current,
                                                  bool spacingChanged, bool widthChanged) {
    Push(m, Tag::CharacterSpace, current,
         FormatCharacterSpaceTag(spacingChanged, widthChanged, current));
}

}  // namespace ZKR
