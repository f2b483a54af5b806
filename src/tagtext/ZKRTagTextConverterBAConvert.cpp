// The back converter's Convert: walks the run starts of the analysis with
// the tag stack, closing the tags a run no longer has and opening the ones
// it adds, with the lists and items of list paragraphs, and writes each
// run's text between them.
#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "engine/canvas/IZKRCanvas.h"
#include "engine/text/IZKRFormattedText.h"
#include "engine/text/IZKRTextFormatting.h"
#include "host/IHostPropertySet.h"
#include "tagtext/ZKRTagTextConverterBA.h"

namespace ZKR {

namespace {

using Converter = ZKRTagTextConverterBA;
using Match = Converter::Match;

// The state of one conversion beside the stack: the records, the text, the
// tags that stand for underline, superscript and subscript against the base
// format, and whether run texts are escaped.
struct Conversion {
    // The stack and tagStates are changed through the converter's push and pop functions, which
    // keep the two in step. A change made to the stack directly would make Count wrong.
    Converter::Markup m;
    const std::vector<CharInfo>& records;
    // A view into the string that Convert fetched, so that string has to outlive this object.
    std::u16string_view text;
    Tag underlineTag = Tag::Underline;
    Tag superscriptTag = Tag::Superscript;
    Tag subscriptTag = Tag::Subscript;
    bool escape = false;

    // The index is not range-checked, so ask only about tags that have a slot in tagStates, which
    // the base entry's Tag::Unknown is not meant to have.
    uint32_t Count(Tag tag) const { return m.tagStates[static_cast<size_t>(tag)]; }
    // The format in force at this point of the output, as recorded by the innermost open tag. The
    // stack must not be empty, which holds once Convert has pushed the base entry.
    const CharInfo& Top() const { return m.stack.back().format; }
};

bool Differs(double a, double b) {
    // An exact comparison without tolerance; a NaN differs from everything, itself included.
    return !(a == b);
}

bool NamesDiffer(const Qon::BString& a, const Qon::BString& b) {
    // Spellings that differ only in case count as the same name and so add no attribute to a font
    // tag.
    return a.CompareNoCase(b) != 0;
}

// The engine's colour equality of a against b; `preset` when the call
// fails. Only asked when both are set.
bool EngineCallsEqual(IZKRColor* a, IZKRColor* b, IZKRCanvas* canvas, bool preset) {
    // The preset is also the starting value, so a call that succeeds without writing its result
    // yields it too.
    VARIANT_BOOL equal = preset ? VARIANT_TRUE : VARIANT_FALSE;
    if (FAILED(a->IsEqual(b, canvas, &equal)))
        return preset;
    return equal != VARIANT_FALSE;
}

bool LinkUnchanged(const CharInfo& r, const CharInfo& c, uint32_t kind) {
    // A run without a link fails the first test, so an open link tag gets closed for it.
    return r.hasLink && r.linkKind == kind && UrlsEqual(r.linkUrl, c.linkUrl);
}

void TakeFont(const CharInfo& r, CharInfo& c) {
    // The font fields move as one set. Match::Font compares a stack entry with this record, and a
    // partly copied font would be a mixture that neither run has.
    c.fontName = r.fontName;
    c.fontStyle = r.fontStyle;
    c.namedInstance = r.namedInstance;
    c.fontSize = r.fontSize;
    c.variationAxes = r.variationAxes;
    c.variationCoords = r.variationCoords;
    c.hasVariations = r.hasVariations;
}

void TakeVmc(const CharInfo& r, CharInfo& c) {
    c.hasVmc = r.hasVmc;
    c.vmcOffsetX = r.vmcOffsetX;
    c.vmcOffsetY = r.vmcOffsetY;
}

// The first character's format as the base format of a text without a
// text formatting: its link, background, callout part, VMC and list belong
// to its run, which then opens their tags like any other run.
CharInfo BaseOfFirstRecord(const CharInfo& first) {
    // A default-made record supplies the cleared values, so they follow CharInfo's own defaults.
    const CharInfo none;
    CharInfo base = first;
    base.hasLink = none.hasLink;
    base.linkUrl = none.linkUrl;
    base.linkKind = none.linkKind;
    CopyBackground(none, base);
    base.part = none.part;
    base.hasPart = none.hasPart;
    TakeVmc(none, base);
    base.listId = none.listId;
    base.listLevel = none.listLevel;
    base.listItem = none.listItem;
    base.listValue = none.listValue;
    base.listType = none.listType;
    base.closeMask = none.closeMask;
    base.hasBulletPrefix = none.hasBulletPrefix;
    base.bulletPrefixLength = none.bulletPrefixLength;
    base.bulletText = none.bulletText;
    base.bulletKind = none.bulletKind;
    base.bulletValue = none.bulletValue;
    return base;
}

// Closes tags whose value the run no longer shares. The wanted value is put into c before each
// PopConditional, because that call looks down the stack for an entry that already has it and
// closes what lies above. When no entry matches, nothing is closed and OpeningPhase nests a new
// tag instead. Example: with a font tag and then an underline tag open, a run that goes back to
// the base font but stays underlined closes both, and OpeningPhase opens the underline again.
void ClosingPhase(Conversion& v, const CharInfo& r, CharInfo& c) {
    Converter::Markup& m = v.m;
    IZKRCanvas* canvas = m.infoCanvas;
    // The count is read afresh at each step, since an earlier step may already have closed this
    // tag on its way down the stack.
    if (v.Count(Tag::Font) > 0 && FontDiffers(r, c)) {
        TakeFont(r, c);
        Converter::PopConditional(m, c, Match::Font);
    }
    if (v.Count(Tag::RGBColor) > 0 && r.color && c.color &&
        !ColorsEqual(r.color.Get(), c.color.Get(), canvas)) {
        c.color = r.color;
        Converter::PopConditional(m, c, Match::Color);
    }
    // Pop closes down to the outermost open entry of the tag, not just the innermost one. The kind
    // in c picks between this test and the next, so at most one of the two can act for a run.
    if (v.Count(Tag::Link) > 0 && c.linkKind != 1 && !LinkUnchanged(r, c, c.linkKind))
        Converter::Pop(m, Tag::Link);
    if (v.Count(Tag::NoLink) > 0 && c.linkKind == 1 && !LinkUnchanged(r, c, 1))
        Converter::Pop(m, Tag::NoLink);
    if (v.Count(Tag::Background) > 0 && BackgroundDiffers(r, c, canvas)) {
        CopyBackground(r, c);
        Converter::Pop(m, Tag::Background);
    }
    if (v.Count(Tag::CompositeCallout) > 0 && r.PartState() != c.PartState()) {
        c.part = r.part;
        c.hasPart = r.hasPart;
        Converter::Pop(m, Tag::CompositeCallout);
    }
    if (v.Count(Tag::NimbrelVMC) > 0 && r.hasVmc != c.hasVmc) {
        TakeVmc(r, c);
        Converter::Pop(m, Tag::NimbrelVMC);
    }
    // The tag stands for a departure from the base format. If the base is underlined, the open tag
    // means "not underlined", and an underlined run is what closes it; hence the comparison of
    // both flags instead of a test for a cleared one.
    if (v.Count(v.underlineTag) > 0 && r.underline != c.underline)
        Converter::Pop(m, v.underlineTag);
    if (v.Count(Tag::Allcaps) > 0 && !r.allCaps)
        Converter::Pop(m, Tag::Allcaps);
    if (v.Count(Tag::Smallcaps) > 0 && !r.smallCaps)
        Converter::Pop(m, Tag::Smallcaps);
    if (v.Count(v.superscriptTag) > 0 && r.superscript != c.superscript)
        Converter::Pop(m, v.superscriptTag);
    if (v.Count(v.subscriptTag) > 0 && r.subscript != c.subscript)
        Converter::Pop(m, v.subscriptTag);
    if (v.Count(Tag::LineSpace) > 0 &&
        (Differs(r.leading, c.leading) || r.leadingType != c.leadingType)) {
        c.leading = r.leading;
        c.leadingType = r.leadingType;
        Converter::PopConditional(m, c, Match::LineSpace);
    }
    if (v.Count(Tag::Align) > 0 && r.alignment != c.alignment) {
        c.alignment = r.alignment;
        Converter::PopConditional(m, c, Match::Align);
    }
    if (v.Count(Tag::CharacterSpace) > 0 &&
        (Differs(r.charSpacing, c.charSpacing) || Differs(r.charWidth, c.charWidth))) {
        c.charSpacing = r.charSpacing;
        c.charWidth = r.charWidth;
        Converter::PopConditional(m, c, Match::CharacterSpace);
    }
    if (v.Count(Tag::WordSpace) > 0 && Differs(r.wordSpacing, c.wordSpacing)) {
        c.wordSpacing = r.wordSpacing;
        Converter::PopConditional(m, c, Match::WordSpace);
    }
}

// Closes the lists the run is not in: those deeper than its level, and the
// one at its level when it belongs to another list.
void CloseLists(Conversion& v, const CharInfo& r, CharInfo& c) {
    // Each turn closes one list together with the tags inside it, then reads the list state again
    // from the entry that is now on top. Example: with levels 1 to 3 open, a run at level 1 of the
    // same list closes an item and a list twice and stops there.
    while (v.Count(Tag::List) > 0) {
        if (r.listLevel > c.listLevel || (r.listLevel == c.listLevel && r.listId == c.listId))
            return;
        bool closed = false;
        // The base entry must stay on the stack, because Top is read right after this loop.
        while (!closed && v.m.stack.back().tag != Tag::Unknown) {
            closed = v.m.stack.back().tag == Tag::List;
            Converter::PopOne(v.m);
        }
        c.listId = v.Top().listId;
        c.listLevel = v.Top().listLevel;
        c.listItem = v.Top().listItem;
        // The counts claimed an open list but the stack had none; without this exit the outer loop
        // would not end.
        if (!closed)
            return;
    }
}

void CloseItem(Conversion& v, const CharInfo& r, CharInfo& c) {
    // A run at a deeper level keeps the item open, since its list is nested inside that item.
    if (v.Count(Tag::ListItem) > 0 && r.listItem != c.listItem && r.listLevel <= c.listLevel) {
        // The old item's key has to be in c here: the search runs down past entries that carry
        // this key and stops at the list itself or at an entry with another key. Copying the run's
        // item in first would make the open item look like a match, and it would stay open.
        Converter::PopConditional(v.m, c, Match::ListItem);
        c.listItem = v.Top().listItem;
    }
}

std::u16string_view ListTypeWord(int32_t type) {
    static constexpr std::u16string_view c_words[] = {u"none", u"disc", u"circle", u"square",
                                                      u"decimal"};
    // Type 3 gives "square"; a type outside 0 to 4 gives an empty word, and the list tag is then
    // written with an empty type attribute.
    return type >= 0 && type < static_cast<int32_t>(std::size(c_words)) ? c_words[type]
                                                                        : std::u16string_view();
}

// The list identity and type of each level between the current one and the
// run's: those of the first later character at that level, found in one
// pass over the rest of the text on first use.
class IntermediateLevels {
public:
    // Keeps a reference to the records and hands out pointers into them, so the vector must not
    // change while this object is in use.
    IntermediateLevels(const std::vector<CharInfo>& records, size_t start, int32_t low,
                       int32_t high)
        : m_records(records), m_start(start), m_low(low), m_high(high) {}

    // The character at `level` after the run's start, or null.
    const CharInfo* LaterAt(int32_t level) {
        if (!m_scanned)
            Scan();
        // A level below m_low becomes a huge index in the cast, so the one size test covers both
        // ends of the range.
        const size_t i = static_cast<size_t>(level - m_low);
        return i < m_found.size() ? m_found[i] : nullptr;
    }

private:
    void Scan() {
        m_scanned = true;
        // There is no level between the two when the run is at most one level deeper; the table
        // stays empty and LaterAt answers null.
        if (m_high < m_low)
            return;
        m_found.assign(static_cast<size_t>(m_high - m_low) + 1, nullptr);
        // Counts the levels not yet found, so the pass ends as soon as the last one is filled.
        size_t missing = m_found.size();
        for (size_t j = m_start + 1; j < m_records.size() && missing > 0; ++j) {
            const int32_t level = m_records[j].listLevel;
            if (level < m_low || level > m_high)
                continue;
            const CharInfo*& slot = m_found[static_cast<size_t>(level - m_low)];
            // The earliest character at a level wins; later ones are passed over.
            if (slot == nullptr) {
                slot = &m_records[j];
                --missing;
            }
        }
    }

    const std::vector<CharInfo>& m_records;
    size_t m_start;
    int32_t m_low;
    int32_t m_high;
    bool m_scanned = false;
    std::vector<const CharInfo*> m_found;
};

// Opens the lists down to the run's level, each with its first item, then
// a new item of the current list; the number of bullet characters the
// formatted text put at the start of the item, which the markup does not
// repeat.
int32_t OpenLists(Conversion& v, size_t s, const CharInfo& r, CharInfo& c) {
    int32_t skip = 0;
    const auto takeBullet = [&] {
        // The prefix length is assigned, not added, so a run that opens several levels at once
        // still skips its bullet characters a single time.
        c.hasBulletPrefix = r.hasBulletPrefix;
        if (c.hasBulletPrefix)
            skip = r.bulletPrefixLength;
    };
    // Built before the loop raises c.listLevel. From level 1 to a run at level 4 it covers levels
    // 2 and 3.
    IntermediateLevels between(v.records, s, c.listLevel + 1, r.listLevel - 1);
    // Each turn either goes one level deeper or, at the run's own level, takes over its list
    // identity, so the loop ends. Example: from level 0 to a run at level 2 it opens a list and an
    // item for level 1, then a list and an item for level 2.
    while (r.listLevel > c.listLevel || (r.listLevel == c.listLevel && r.listId != c.listId)) {
        if (r.listLevel > c.listLevel)
            ++c.listLevel;
        int32_t type = 0;
        if (r.listLevel == c.listLevel) {
            c.listId = r.listId;
            type = r.listType;
        } else if (const CharInfo* later = between.LaterAt(c.listLevel)) {
            c.listId = later->listId;
            type = later->listType;
        } else {
            // Disc, circle, none, and round again.
            static constexpr int32_t c_automatic[] = {0, 1, 2};
            // No later character tells which list this level belongs to, so it gets the identity
            // -1 and a type chosen by depth: level 1 gives 1, level 2 gives 2, level 3 gives 0.
            c.listId = -1;
            type = c_automatic[c.listLevel % 3];
        }
        c.listType = type;
        c.listValue = r.listValue;
        c.bulletText = r.bulletText;
        std::u16string opening = u"<LST";
        if (c.bulletText.IsEmpty())
            Converter::AppendAttribute(opening, u"type", ListTypeWord(type));
        else
            Converter::AppendAttribute(opening, u"bullet", c.bulletText.View());
        opening += u'>';
        Converter::Push(v.m, Tag::List, c, opening);
        // An item opened just to hold a deeper list has the key -1, so a later run with a real
        // item at that level closes it and starts its own.
        c.listItem = r.listLevel == c.listLevel ? r.listItem : -1;
        Converter::PushTag(v.m, c, Tag::ListItem);
        takeBullet();
    }
    // After the loop above c already holds the run's item, so this does not open a second one. It
    // serves the next item of a list that is already open.
    if (r.listItem > c.listItem && c.listLevel > 0) {
        c.listItem = r.listItem;
        Converter::PushTag(v.m, c, Tag::ListItem);
        takeBullet();
    }
    return skip;
}

// Opens a tag for each value in which the run still differs from c. A field is set in c before its
// push, because the pushed entry keeps a copy of c and later closes compare against that copy.
void OpeningPhase(Conversion& v, const CharInfo& r, CharInfo& c) {
    Converter::Markup& m = v.m;
    IZKRCanvas* canvas = m.infoCanvas;
    if (FontDiffers(r, c)) {
        // These flags must be worked out before TakeFont makes both records agree; they decide
        // which attributes the tag carries.
        const bool size = Differs(r.fontSize, c.fontSize);
        const bool name = NamesDiffer(r.fontName, c.fontName);
        const bool style = NamesDiffer(r.fontStyle, c.fontStyle);
        const bool instance = NamesDiffer(r.namedInstance, c.namedInstance);
        const bool coordinates = !std::equal(r.variationCoords.begin(), r.variationCoords.end(),
                                             c.variationCoords.begin(), c.variationCoords.end());
        TakeFont(r, c);
        Converter::Push(m, Tag::Font, c,
                        Converter::FormatFontTag(size, name, style, instance, coordinates, c));
    }
    if (r.hasLink != c.hasLink ||
        (r.hasLink && c.hasLink &&
         (r.linkKind != c.linkKind || !UrlsEqual(r.linkUrl, c.linkUrl)))) {
        c.hasLink = r.hasLink;
        c.linkUrl = r.linkUrl;
        c.linkKind = r.linkKind;
        Converter::Push(m, c.linkKind == 1 ? Tag::NoLink : Tag::Link, c,
                        Converter::FormatLinkTag(c));
    }
    // With the preset true, a comparison that fails counts as equal and opens no tag. A colour
    // missing on either side opens none either.
    if (r.color && c.color && !EngineCallsEqual(r.color.Get(), c.color.Get(), canvas, true)) {
        c.color = r.color;
        // A colour the markup cannot name opens nothing: a bare "<CLR>"
        // would read back as opaque black.
        const std::u16string opening = Converter::FormatColorTag(c);
        if (opening != u"<CLR>")
            Converter::Push(m, Tag::RGBColor, c, opening);
    }
    if (BackgroundDiffers(r, c, canvas)) {
        CopyBackground(r, c);
        const std::u16string opening = Converter::FormatBackgroundTag(c);
        if (opening != u"<BGD>")
            Converter::Push(m, Tag::Background, c, opening);
    }
    if (r.PartState() != c.PartState()) {
        c.part = r.part;
        c.hasPart = r.hasPart;
        const std::u16string opening = Converter::FormatPartTag(c);
        if (opening != u"<PART>")
            Converter::Push(m, Tag::CompositeCallout, c, opening);
    }
    if (r.hasVmc != c.hasVmc) {
        TakeVmc(r, c);
        Converter::PushVMCTag(m, c);
    }
    // The same tag serves a change in either direction, since v.underlineTag was chosen as the
    // opposite of the base.
    if (r.underline != c.underline) {
        c.underline = r.underline;
        Converter::PushTag(m, c, v.underlineTag);
    }
    if (r.allCaps != c.allCaps) {
        c.allCaps = r.allCaps;
        Converter::PushTag(m, c, Tag::Allcaps);
    }
    if (r.smallCaps != c.smallCaps) {
        c.smallCaps = r.smallCaps;
        Converter::PushTag(m, c, Tag::Smallcaps);
    }
    if (r.superscript != c.superscript) {
        c.superscript = r.superscript;
        Converter::PushTag(m, c, v.superscriptTag);
    }
    if (r.subscript != c.subscript) {
        c.subscript = r.subscript;
        Converter::PushTag(m, c, v.subscriptTag);
    }
    if (Differs(r.leading, c.leading) || r.leadingType != c.leadingType) {
        // Remembered before the copy, because a change back to type 0 has to be spelled out while
        // an unchanged type 0 is left out.
        const bool typeChanged = r.leadingType != c.leadingType;
        c.leading = r.leading;
        c.leadingType = r.leadingType;
        Converter::Push(m, Tag::LineSpace, c, Converter::FormatLineSpaceTag(typeChanged, c));
    }
    if (r.alignment != c.alignment) {
        c.alignment = r.alignment;
        Converter::PushAlignTag(m, c);
    }
    // One tag carries both values, and the two flags keep an unchanged one out of it.
    if (Differs(r.charSpacing, c.charSpacing) || Differs(r.charWidth, c.charWidth)) {
        const bool spacing = Differs(r.charSpacing, c.charSpacing);
        const bool width = Differs(r.charWidth, c.charWidth);
        c.charSpacing = r.charSpacing;
        c.charWidth = r.charWidth;
        Converter::PushCharacterSpaceTag(m, c, spacing, width);
    }
    if (Differs(r.wordSpacing, c.wordSpacing)) {
        c.wordSpacing = r.wordSpacing;
        Converter::PushWordSpaceTag(m, c);
    }
}

void WriteText(Conversion& v, size_t from, size_t to) {
    // The records and the text are counted separately, so the end is clamped to the text. The test
    // after it also covers a bullet prefix that reaches to the end of the run or beyond.
    to = std::min(to, v.text.size());
    if (from >= to)
        return;
    if (v.escape)
        v.m.output += Converter::EscapeText(v.text.data() + from, to - from);
    else
        v.m.output.append(v.text.substr(from, to - from));
}

// A run that starts at character s: closes what it no longer has, opens
// what it adds, then writes its characters up to e.
void WriteRun(Conversion& v, size_t s, size_t e) {
    // The order matters: closes come first, innermost outwards, then lists, then character tags,
    // so that character tags opened for a new item lie inside it.
    const CharInfo& r = v.records[s];
    CharInfo c = v.Top();
    ClosingPhase(v, r, c);
    CloseLists(v, r, c);
    CloseItem(v, r, c);
    if (r.closeMask != 0)
        Converter::PopByMask(v.m, r.closeMask);
    // The closing steps left c as a mixture of wanted and old values and may have closed more than
    // they aimed at. Reading the top entry again shows what is really in force, so OpeningPhase
    // reopens what was closed along the way.
    c = v.Top();
    const int32_t skip = OpenLists(v, s, r, c);
    OpeningPhase(v, r, c);
    // A negative prefix length would turn into a huge offset in the cast, hence the lower bound of
    // 0.
    WriteText(v, s + static_cast<size_t>(std::max(skip, 0)), e);
}

}  // namespace

HRESULT ZKRTagTextConverterBA::Convert(IZKRFormattedText* text, IZKRTextFormatting* textFormatting,
                                       BSTR* taggedText, IHostPropertySet* baseProperties) {
    if (text == nullptr || taggedText == nullptr)
        return E_INVALIDARG;
    try {
        // Held here for the whole conversion, since the markup state keeps just a plain pointer to
        // it.
        ComPtr<IZKRCanvas> canvas;
        if (const HRESULT hr = AnalyzeRuns(text, textFormatting, canvas.Put()); FAILED(hr))
            return hr;
        Qon::BString whole;
        text->get_Text(whole.Put());

        Conversion v{{}, m_charInfos, whole.View()};
        v.m.infoCanvas = canvas.Get();
        // With a single run start the text is written as it is, without escaping, unless the first
        // run turns out to need tags below.
        v.escape = m_runStarts.size() >= 2;
        const size_t length = std::min<size_t>(m_textLength, m_charInfos.size());
        for (size_t i = 0; i < m_runStarts.size(); ++i) {
            const int32_t s = m_runStarts[i];
            // A run ends where the next one starts. Starts -1, 5 and 9 in a text of 12 give
            // characters 0 to 4 in the base format, then 5 to 8, then 9 to 11.
            const size_t e =
                i + 1 < m_runStarts.size() ? static_cast<size_t>(m_runStarts[i + 1]) : length;
            // Comes before the records are read, so an empty text does not reach m_charInfos[0].
            // The start -1 passes, as it stands for the base format and not for a character.
            if (s >= 0 && static_cast<size_t>(s) >= length)
                break;
            // The base is set up by the start -1, or by character 0 when the caller gave no text
            // formatting. This has to happen before the first WriteRun, which reads the top of the
            // stack.
            if (s == -1 || (s == 0 && textFormatting == nullptr)) {
                const CharInfo base = s == -1 ? m_baseInfo : BaseOfFirstRecord(m_charInfos[0]);
                if (baseProperties != nullptr)
                    WriteBaseProperties(baseProperties, base, textFormatting);
                v.underlineTag = base.underline ? Tag::UnUnderline : Tag::Underline;
                v.superscriptTag = base.superscript ? Tag::UnSuperscript : Tag::Superscript;
                v.subscriptTag = base.subscript ? Tag::UnSubscript : Tag::Subscript;
                // The base entry writes no text and marks the bottom at which the closing loops
                // stop.
                Push(v.m, Tag::Unknown, base, {});
                if (s == 0 && !CharInfo::IsSameFormat(base, m_charInfos[0], canvas.Get())) {
                    // The first run has what the base format leaves out: its
                    // tags make the text markup, so it is escaped.
                    v.escape = true;
                    WriteRun(v, 0, e);
                } else {
                    WriteText(v, 0, e);
                }
                continue;
            }
            WriteRun(v, static_cast<size_t>(s), e);
        }
        // Closes what the last run left open, from the inside out.
        while (!v.m.stack.empty() && v.m.stack.back().tag != Tag::Unknown)
            PopOne(v.m);

        // An empty output still gives an allocated string of length 0; null means that the
        // allocation failed. The caller owns the result.
        BSTR result =
            SysAllocStringLen(v.m.output.data(), static_cast<uint32_t>(v.m.output.size()));
        *taggedText = result;
        return result != nullptr ? S_OK : E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        *taggedText = nullptr;
        // Keeps an allocation failure in the strings and vectors from leaving a COM method as a
        // C++ exception.
        return E_OUTOFMEMORY;
    }
}

}  // namespace ZKR
