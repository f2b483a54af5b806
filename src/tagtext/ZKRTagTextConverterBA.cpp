/*
 * Turns an engine formatted text into one CharInfo per character and a list of the positions where
 * the format changes. AnalyzeRuns works in passes: each reads one kind of run from the text, fills
 * the record of a run's first character and copies that group of fields to the rest of the run.
 * The order matters, because the list pass reads the bullet fields, and the change masks and run
 * starts compare finished records. UpdateListLevels carries the open list levels from one list
 * paragraph to the next. The results stay in members until the next call.
 */
#include "tagtext/ZKRTagTextConverterBA.h"

#include <algorithm>
#include <new>

#include "engine/canvas/IZKRCanvas.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRFormattedText.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/IZKRTextFormatting.h"
#include "host/IHostPropertySet.h"
#include "ostrivel/IZKRTextDraw.h"
#include "symbols/CreateInfoCanvas.h"

namespace ZKR {

namespace {

// The characters one run entry covers: from its start to the character
// before the next entry's start, or to the end of the text; none when the
// start lies outside the text.
struct RunRange {
    bool valid = false;
    uint32_t start = 0;
    int64_t end = -1;  // may lie before start: the run is its first character only
};

// With starts {0, 5} and length 8, entry 0 covers 0..4 and entry 1 covers 5..7. With starts {4,
// 4}, entry 0 ends at 3, before its own start, so it covers character 4 alone and entry 1 then
// overwrites it.
RunRange RangeOf(const std::vector<LONG>& starts, size_t i, uint32_t length) {
    RunRange range;
    const LONG start = starts[i];
    if (start < 0 || static_cast<uint32_t>(start) >= length)
        return range;
    range.valid = true;
    range.start = static_cast<uint32_t>(start);
    range.end = i + 1 < starts.size() ? static_cast<int64_t>(starts[i + 1]) - 1
                                      : static_cast<int64_t>(length) - 1;
    range.end = std::min<int64_t>(range.end, static_cast<int64_t>(length) - 1);
    return range;
}

// For each valid entry: fill(i, record of its start), then copy(first,
// other) for the other records of its range.
template <class Fill, class Copy>
void ForEachRun(std::vector<CharInfo>& records, const std::vector<LONG>& starts, Fill fill,
                Copy copy) {
    const auto length = static_cast<uint32_t>(records.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        const RunRange range = RangeOf(starts, i, length);
        if (!range.valid)
            continue;
        CharInfo& first = records[range.start];
        fill(i, first);
        // The index is 64-bit and signed so that an end before the start, even a negative one,
        // simply skips the loop.
        for (int64_t k = static_cast<int64_t>(range.start) + 1; k <= range.end; ++k)
            copy(first, records[static_cast<size_t>(k)]);
    }
}

// One kind of run with an object per entry, read through `get` (index,
// start, object).
template <class T, class Get>
void ReadRuns(LONG count, std::vector<LONG>& starts, std::vector<ComPtr<T>>& objects, Get get) {
    for (LONG i = 0; i < count; ++i) {
        // If the getter writes nothing, the start stays -1 and RangeOf rejects the entry. The
        // entry is still stored, because the fill functions use one index for both vectors.
        LONG start = -1;
        ComPtr<T> object;
        get(i, &start, object.Put());
        starts.push_back(start);
        objects.push_back(std::move(object));
    }
}

// Each copier moves only its own group of fields, so a pass leaves alone what the other passes
// wrote. A field that is filled on the first character but not copied here would differ on the
// second one, and the run could split there.
void CopyFont(const CharInfo& from, CharInfo& to) {
    to.underline = from.underline;
    to.allCaps = from.allCaps;
    to.smallCaps = from.smallCaps;
    to.superscript = from.superscript;
    to.subscript = from.subscript;
    to.fontSize = from.fontSize;
    to.charSpacing = from.charSpacing;
    to.charWidth = from.charWidth;
    to.wordSpacing = from.wordSpacing;
    to.fontName = from.fontName;
    to.fontStyle = from.fontStyle;
    to.namedInstance = from.namedInstance;
    to.variationCoords = from.variationCoords;
    to.hasVariations = from.hasVariations;
    to.variationAxes = from.variationAxes;
}

void CopyParagraph(const CharInfo& from, CharInfo& to) {
    to.leading = from.leading;
    to.leadingType = from.leadingType;
    to.alignment = from.alignment;
}

void CopyLink(const CharInfo& from, CharInfo& to) {
    to.hasLink = from.hasLink;
    to.linkUrl = from.linkUrl;
    to.linkKind = from.linkKind;
}

// Applied to the bullet characters only, before the list pass reads hasBulletPrefix and bulletKind
// from the first character of a paragraph.
void CopyBullet(const CharInfo& from, CharInfo& to) {
    to.hasBulletPrefix = from.hasBulletPrefix;
    to.bulletPrefixLength = from.bulletPrefixLength;
    to.bulletText = from.bulletText;
    to.bulletKind = from.bulletKind;
    to.bulletValue = from.bulletValue;
}

// closeMask is left out on purpose of the copy: it belongs to the character where a list level
// starts and is worked out after this pass.
void CopyList(const CharInfo& from, CharInfo& to) {
    to.listId = from.listId;
    to.listLevel = from.listLevel;
    to.listItem = from.listItem;
    to.listType = from.listType;
    to.listValue = from.listValue;
}

// The bullet kind of a one-character bullet text, 0 when it is none of the
// three glyphs the markup names.
int32_t BulletGlyphKind(char16_t c) {
    switch (c) {
        case u'\u2022':
            return 1;
        case u'\u25E6':
            return 2;
        case u'\u25AA':
            return 3;
        default:
            return 0;
    }
}

// The base format: read afresh for every conversion, so that fields the
// base font does not write cannot carry over from an earlier one.
void ReadBaseFormat(CharInfo& base, IZKRTextFormatting* formatting) {
    base = CharInfo();
    ComPtr<IZKRFont> font;
    formatting->get_Font(font.Put());
    if (font) {
        font->Call50(0);
        CharInfo::ReadFont(base, font.Get());
    }
    ComPtr<IZKRTextDraw> draw;
    formatting->get_TextDraw(draw.Put());
    CharInfo::ReadTextDraw(base, draw.Get());
    ComPtr<IZKRParagraphFormat> format;
    formatting->get_ParagraphFormat(format.Put());
    if (format)
        CharInfo::ReadParagraphFormat(base, format.Get());
}

}  // namespace

// The stack holds the sentinel at level 0 with the open levels above it, each one deeper than the
// one below. The paragraph is handled in three steps: close what it ends, continue or open its
// level, then number the item.
void ZKRTagTextConverterBA::UpdateListLevels(ListLevelStack& stack, int32_t& nextId,
                                             CharInfo& record, int32_t level, int32_t number,
                                             int32_t type, double value, ListRanges& ranges,
                                             int32_t start) {
    const int32_t L = std::min(level, c_maxListLevel);
    // The end is exclusive: it is the start of the paragraph that closes the level. The sentinel's
    // id has no range, so the lookup skips it instead of creating one.
    const auto closeTop = [&] {
        if (auto it = ranges.find(stack.back().id); it != ranges.end())
            it->second.end = start;
        stack.pop_back();
    };
    if (stack.empty())
        stack.push_back(c_listSentinel);

    // A paragraph outside lists ends all open levels. nextId is not reset, so a list that starts
    // later gets an id of its own and is not taken for a continuation.
    if (L < 1) {
        while (!stack.empty())
            closeTop();
        stack.push_back(c_listSentinel);
        record.listId = -1;
        record.listLevel = 0;
        record.listItem = -1;
        record.listType = 0;
        record.listValue = 0.0;
        return;
    }

    if (L <= stack.back().level) {
        while (!stack.empty()) {
            const ListLevel& top = stack.back();
            const bool deeper = top.level > L;
            // A list of another kind at the same level ends here and a new one is opened below. A
            // placeholder has no kind of its own yet, so it is kept. The sentinel stops the loop,
            // because L is at least 1 here and its level is 0.
            const bool otherList = top.level == L && top.kind != type && !top.placeholder;
            if (!deeper && !otherList)
                break;
            closeTop();
        }
        if (stack.empty())
            stack.push_back(c_listSentinel);
    }

    if (ListLevel& top = stack.back(); top.level == L && (top.kind == type || top.placeholder)) {
        // A level that was opened only to reach a deeper one becomes a real list with its first
        // own paragraph. It keeps its id and its range.
        if (top.placeholder) {
            top.placeholder = false;
            top.kind = type;
        }
    } else {
        // Going from the sentinel to level 3 pushes levels 1 and 2 as placeholders with number -1,
        // then level 3 with the paragraph's number and type. All three ranges start at the same
        // character.
        while (stack.back().level < L) {
            ListLevel opened{++nextId, std::min(stack.back().level + 1, L), -1, 0, true};
            if (opened.level == L) {
                opened.number = number;
                opened.kind = type;
                opened.placeholder = false;
            }
            stack.push_back(opened);
            ranges[opened.id] = ListRange{start, -1};
        }
    }

    // Numbers and keys wrap rather than overflow: the engine's numbers are
    // not bounded, the keys only have to tell items apart.
    ListLevel& top = stack.back();
    // A paragraph with a bullet prefix must be a new item even if its number does not rise. A list
    // opened with number 1 already holds 1, so its first item counts as 2, and a next paragraph
    // numbered 1 or 2 counts as 3. Without a prefix, a number that is not higher stays in the
    // current item. The sum is taken in 64 bits so that adding 1 cannot overflow.
    const int64_t item = record.hasBulletPrefix && number <= top.number
                             ? static_cast<int64_t>(top.number) + 1
                             : std::max(number, top.number);
    top.number = static_cast<int32_t>(item);
    record.listId = top.id;
    record.listLevel = top.level;
    // The level goes into the upper half of the key, so equal item numbers on different levels
    // stay apart: level 2, item 3 gives 131075.
    record.listItem = static_cast<int32_t>(static_cast<int64_t>(L) * 65536 + top.number);
    record.listType = top.kind;
    record.listValue = value;
}

HRESULT ZKRTagTextConverterBA::AnalyzeRuns(IZKRFormattedText* text, IZKRTextFormatting* formatting,
                                           IZKRCanvas** infoCanvas) {
    // Cleared before the argument check, so a failed call or an empty text leaves no records of an
    // earlier text behind.
    m_charInfos.clear();
    m_runStarts.clear();
    m_textLength = 0;
    if (text == nullptr)
        return E_INVALIDARG;
    try {
        Qon::BString whole;
        text->get_Text(whole.Put());
        // This is a view into `whole`, which therefore has to live as long as the passes below.
        const std::u16string_view characters = whole.View();
        m_textLength = whole.Length();
        if (m_textLength == 0)
            return S_OK;

        // Without a formatting the base format is not read, and the run starts at the end are then
        // built without it.
        if (formatting != nullptr)
            ReadBaseFormat(m_baseInfo, formatting);

        // The records start from default values, not from the base format, so a character that no
        // run covers keeps the defaults.
        m_charInfos.resize(m_textLength);
        std::vector<CharInfo>& records = m_charInfos;

        {
            // The results of the getters are not checked here or in the passes below. A count that
            // is not written stays 0 and the pass does nothing.
            LONG count = 0;
            text->Query16(&count);
            std::vector<LONG> starts;
            std::vector<ComPtr<IZKRFont>> fonts;
            ReadRuns(count, starts, fonts,
                     [&](LONG i, LONG* s, IZKRFont** f) { return text->GetFontRun(i, s, f); });
            ForEachRun(
                records, starts,
                [&](size_t i, CharInfo& r) { CharInfo::ReadFont(r, fonts[i].Get()); }, CopyFont);
        }
        {
            LONG count = 0;
            text->get_TextDrawCount(&count);
            std::vector<LONG> starts;
            std::vector<ComPtr<IZKRTextDraw>> draws;
            ReadRuns(count, starts, draws, [&](LONG i, LONG* s, IZKRTextDraw** d) {
                return text->get_TextDraw(i, s, d);
            });
            ForEachRun(
                records, starts,
                [&](size_t i, CharInfo& r) { CharInfo::ReadTextDraw(r, draws[i].Get()); },
                [](const CharInfo& from, CharInfo& to) { to.color = from.color; });
        }
        {
            LONG count = 0;
            text->get_RunCount(&count);
            std::vector<LONG> starts;
            std::vector<ComPtr<IUnknown>> attributes;
            ReadRuns(count, starts, attributes,
                     [&](LONG i, LONG* s, IUnknown** a) { return text->get_Run(i, s, a); });
            ForEachRun(
                records, starts,
                [&](size_t i, CharInfo& r) { CharInfo::ReadBackground(r, attributes[i].Get()); },
                CopyBackground);
        }
        {
            LONG count = 0;
            text->get_PartRunCount(&count);
            std::vector<LONG> starts;
            std::vector<ComPtr<IUnknown>> parts;
            ReadRuns(count, starts, parts,
                     [&](LONG i, LONG* s, IUnknown** p) { return text->GetPartRun(i, s, p); });
            ForEachRun(
                records, starts,
                [&](size_t i, CharInfo& r) {
                    // hasPart is set for each entry with a valid start, whatever the property set
                    // contains.
                    r.part = ReadCalloutPart(QueryAs<IHostPropertySet>(parts[i].Get()).Get());
                    r.hasPart = true;
                },
                [](const CharInfo& from, CharInfo& to) {
                    to.part = from.part;
                    to.hasPart = from.hasPart;
                });
        }
        {
            LONG count = 0;
            text->Query13(&count);
            std::vector<LONG> starts;
            std::vector<ComPtr<IZKRParagraphFormat>> formats;
            ReadRuns(count, starts, formats, [&](LONG i, LONG* s, IZKRParagraphFormat** f) {
                return text->QueryRun14(i, s, f);
            });
            ForEachRun(
                records, starts,
                [&](size_t i, CharInfo& r) { CharInfo::ReadParagraphFormat(r, formats[i].Get()); },
                CopyParagraph);
        }
        {
            LONG count = 0;
            text->Query39(&count);
            struct Link {
                SHORT flag = 0;
                Qon::BString url;
                LONG kind = 0;
            };
            std::vector<LONG> starts;
            std::vector<Link> links;
            // Read by hand because a link entry consists of several plain values, where ReadRuns
            // expects one object.
            for (LONG i = 0; i < count; ++i) {
                LONG start = -1;
                Link link;
                text->QueryLink40(i, &start, &link.flag, link.url.Put(), &link.kind);
                starts.push_back(start);
                links.push_back(std::move(link));
            }
            ForEachRun(
                records, starts,
                [&](size_t i, CharInfo& r) {
                    // Only -1, the COM value for true, marks a link.
                    r.hasLink = links[i].flag == -1;
                    r.linkUrl = links[i].url;
                    r.linkKind = static_cast<uint32_t>(links[i].kind);
                },
                CopyLink);
        }

        LONG vmcFirst = 0;
        LONG vmcLast = -1;
        double vmcX = 0.0;
        double vmcY = 0.0;
        if (text->GetVMCRange(&vmcFirst, &vmcLast, &vmcX, &vmcY) == S_OK) {
            for (uint32_t i = 0; i < m_textLength; ++i) {
                // Both bounds are inclusive and compared as unsigned numbers. A last position of
                // -1 therefore reaches to the end of the text, and a negative first position
                // matches no character.
                if (static_cast<ULONG>(vmcFirst) <= i && i <= static_cast<ULONG>(vmcLast)) {
                    records[i].hasVmc = true;
                    records[i].vmcOffsetX = vmcX;
                    records[i].vmcOffsetY = vmcY;
                }
            }
        }

        // A link whose url is its own text says nothing the text does not.
        for (uint32_t i = 0; i < m_textLength;) {
            const CharInfo& r = records[i];
            if (!r.hasLink || r.linkUrl.IsEmpty()) {
                ++i;
                continue;
            }
            // Neighbouring entries with the same kind and url, ignoring case, are joined first, so
            // a link that is split into 4..8 and 9..13 is still compared as one text of ten
            // characters.
            uint32_t j = i + 1;
            while (j < m_textLength && records[j].hasLink && records[j].linkKind == r.linkKind &&
                   records[j].linkUrl.CompareNoCase(r.linkUrl) == 0)
                ++j;
            // The view points into the first record's url, so the comparison has to be finished
            // before the loop clears it. The comparison is exact in case, and hasLink stays set.
            const std::u16string_view url = r.linkUrl.View();
            if (j - i == url.size() && characters.substr(i, j - i) == url)
                for (uint32_t k = i; k < j; ++k)
                    records[k].linkUrl = Qon::BString();
            i = j;
        }

        {
            LONG count = 0;
            text->Query45(&count);
            std::vector<LONG> starts;
            std::vector<SHORT> flags;
            std::vector<double> values;
            for (LONG i = 0; i < count; ++i) {
                LONG start = -1;
                SHORT flag = 0;
                double value = 0.0;
                text->QueryList46(i, &start, &flag, &value);
                starts.push_back(start);
                flags.push_back(flag);
                values.push_back(value);
            }
            for (size_t i = 0; i < starts.size(); ++i) {
                // Of several flagged entries in a row only the last one counts; an entry with flag
                // 0 just ends the bullet before it. With starts {0, 2} and flags {-1, 0} the
                // bullet is characters 0..1.
                if (flags[i] == 0 || (i + 1 < starts.size() && flags[i + 1] != 0))
                    continue;
                const RunRange range = RangeOf(starts, i, m_textLength);
                if (!range.valid)
                    continue;
                // The length is 0 when the next entry starts at the same character; the bullet
                // text is then empty.
                const int64_t n = std::max<int64_t>(range.end - range.start + 1, 0);
                CharInfo& first = records[range.start];
                first.bulletText = Qon::BString();
                first.bulletKind = 0;
                if (static_cast<int64_t>(characters.size()) >= range.start + n) {
                    // A single known glyph is stored as its kind with an empty text. Anything
                    // else, such as the two characters "1.", is stored as text with kind 0.
                    const int32_t glyph = n == 1 ? BulletGlyphKind(characters[range.start]) : 0;
                    if (glyph != 0)
                        first.bulletKind = glyph;
                    else
                        first.bulletText =
                            Qon::BString(characters.substr(range.start, static_cast<size_t>(n)));
                }
                first.hasBulletPrefix = flags[i] == -1;
                first.bulletPrefixLength = flags[i] == -1 ? static_cast<int32_t>(n) : 0;
                first.bulletValue = values[i];
                for (int64_t k = static_cast<int64_t>(range.start) + 1; k <= range.end; ++k)
                    CopyBullet(first, records[static_cast<size_t>(k)]);
            }
        }

        ListRanges ranges;
        {
            LONG count = 0;
            text->get_ListParagraphCount(&count);
            struct Paragraph {
                LONG level = 0;
                LONG number = 0;
                double value = 0.0;
                LONG type = 0;
            };
            std::vector<LONG> starts;
            std::vector<Paragraph> paragraphs;
            for (LONG i = 0; i < count; ++i) {
                LONG start = -1;
                Paragraph p;
                text->GetListParagraph(i, &start, &p.level, &p.number, &p.value, &p.type);
                starts.push_back(start);
                paragraphs.push_back(p);
            }
            // Ids count up from 0, since nextId is raised before it is used; -1 stays free to mean
            // no list.
            ListLevelStack stack{c_listSentinel};
            int32_t nextId = -1;
            ForEachRun(
                records, starts,
                [&](size_t i, CharInfo& r) {
                    const Paragraph& p = paragraphs[i];
                    // The kind found from the glyph wins over the type the engine reports. A
                    // paragraph without a prefix gets type 0, so at the same level it ends a list
                    // of another kind.
                    int32_t type = r.bulletKind != 0 ? r.bulletKind : p.type;
                    if (!r.hasBulletPrefix)
                        type = 0;
                    UpdateListLevels(stack, nextId, r, p.level, p.number, type, p.value, ranges,
                                     starts[i]);
                },
                CopyList);
        }

        ComPtr<IZKRCanvas> canvas;
        // The comparisons below need a canvas, but nothing is drawn on it, so one pixel is enough.
        // No run starts exist yet, so on failure only the records have to be dropped.
        if (const HRESULT hr = CreateInfoCanvas(1, 1, 96.0, nullptr, canvas.Put()); FAILED(hr)) {
            m_charInfos.clear();
            return hr;
        }

        // Each character's difference from its predecessor, worked out once
        // however many list levels start at one character.
        std::vector<uint32_t> masks;
        for (const auto& [id, range] : ranges) {
            if (range.start < 0)
                continue;
            // Filled when the first list range turns up, so a text without lists skips these
            // comparisons.
            if (masks.empty()) {
                masks.assign(m_textLength, 0);
                for (uint32_t k = 1; k < m_textLength; ++k)
                    masks[k] = CharInfo::DifferenceMask(records[k - 1], records[k], canvas.Get());
            }
            const int64_t end = range.end < 0 ? m_textLength : range.end;
            uint32_t& closeMask = records[static_cast<size_t>(range.start)].closeMask;
            // The first character is left out because its difference from its predecessor arises
            // outside the list. A range 4 to 8 combines the masks of 5, 6 and 7. Levels that start
            // at the same character add to the same closeMask.
            for (int64_t k = static_cast<int64_t>(range.start) + 1;
                 k < std::min<int64_t>(end, m_textLength); ++k)
                closeMask |= masks[static_cast<size_t>(k)];
        }

        if (formatting == nullptr) {
            m_runStarts.push_back(0);
        } else {
            // If the characters 0..4 match the base format and 5 differs, the result is {-1, 5}.
            // If character 0 already differs from the base it is {-1, 0, 5}, and without a
            // formatting {0, 5}.
            m_runStarts.push_back(-1);
            if (!CharInfo::IsSameFormat(m_baseInfo, records[0], canvas.Get()))
                m_runStarts.push_back(0);
        }
        for (uint32_t i = 1; i < m_textLength; ++i)
            if (!CharInfo::IsSameFormat(records[i - 1], records[i], canvas.Get()))
                m_runStarts.push_back(static_cast<int32_t>(i));

        // Handed over last, when no later step can fail, so the caller gets a canvas only on
        // success. An empty text returns earlier and leaves the caller's pointer unchanged.
        if (infoCanvas != nullptr)
            *infoCanvas = canvas.Detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        // A half-filled analysis must not be used by a conversion, so both vectors are emptied.
        m_charInfos.clear();
        m_runStarts.clear();
        return E_OUTOFMEMORY;
    }
}

}  // namespace ZKR
