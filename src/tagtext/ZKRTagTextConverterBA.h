// The back converter (object-table record 19): writes an engine formatted
// text as tagged text markup. Every conversion first analyses the text into
// one format record per character and the positions where runs of one
// format start; the members below hold that analysis for the conversion
// that follows it, so one object runs one conversion at a time.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/Implements.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRTagTextConverterBA.h"
#include "tagtext/CharInfo.h"
#include "tagtext/Tag.h"

struct IHostPropertySet;
struct IZKRCanvas;
struct IZKRFormattedText;
struct IZKRTextFormatting;

namespace ZKR {

class ZKRTagTextConverterBA
    : public zolt::Implements<ZKRTagTextConverterBA, ZKRFTMarshaller, IZKRTagTextConverterBA> {
public:
    ZOLT_CLASS_IDENTITY(ZKRTagTextConverterBA)

    explicit ZKRTagTextConverterBA(IUnknown* outer = nullptr) : Implements(outer) {}

    // IZKRTagTextConverterBA (ZKRTagTextConverterBAConvert.cpp)
    HRESULT Convert(IZKRFormattedText* text, IZKRTextFormatting* textFormatting, BSTR* taggedText,
                    IHostPropertySet* baseProperties) override;

    // --- the tag stack of one conversion (ZKRTagTextConverterBAStack.cpp) ---
    // One open tag with the format in effect inside it. The bottom entry is
    // the base entry: Tag::Unknown with the base format; it writes nothing
    // and no close of the run loop removes it.
    struct TagEntry {
        Tag tag = Tag::Unknown;
        CharInfo format;
    };
    using TagStack = std::deque<TagEntry>;
    // How many entries of each tag value 0..26 are on the stack (the base
    // entry is not counted).
    using TagStates = std::array<uint32_t, 27>;
    // What a conditional close looks for: an entry whose format has the
    // wanted one's font, colour, line spacing, alignment, character
    // spacing or word spacing, or (ListItem) another item than the wanted
    // one or a list.
    enum class Match { Font, Color, LineSpace, Align, CharacterSpace, WordSpace, ListItem };

    struct Markup {
        TagStack stack;
        std::u16string output;
        TagStates tagStates{};
        IZKRCanvas* infoCanvas = nullptr;  // colour comparisons
    };

    static bool Matches(const TagEntry& entry, const CharInfo& wanted, Match match,
                        IZKRCanvas* infoCanvas);
    // Closes entries from the top down to and including the lowest open
    // entry of `tag`.
    static void Pop(Markup& m, Tag tag);
    // Closes the top entry.
    static void PopOne(Markup& m);
    // Closes the entries above the topmost one that matches `wanted`;
    // nothing when none does (the base entry's format counts too).
    static void PopConditional(Markup& m, const CharInfo& wanted, Match match);
    // Closes the tag kinds the CharInfo...Differs bits of `mask` name.
    static void PopByMask(Markup& m, uint32_t mask);
    // Pushes (tag, copy of `current`), appends `opening` and counts it.
    static void Push(Markup& m, Tag tag, const CharInfo& current, std::u16string_view opening);
    static void PushTag(Markup& m, const CharInfo& current, Tag tag);
    static void PushVMCTag(Markup& m, const CharInfo& current);
    static void PushAlignTag(Markup& m, const CharInfo& current);
    static void PushWordSpaceTag(Markup& m, const CharInfo& current);
    static void PushCharacterSpaceTag(Markup& m, const CharInfo& current, bool spacingChanged,
                                      bool widthChanged);

    // The deepest list level the analysis keeps: the markup nests no deeper,
    // and every level costs one open list and item when written.
    static constexpr int32_t c_maxListLevel = 256;

    // One open list level of the analysis.
    struct ListLevel {
        int32_t id = -1;
        int32_t level = 0;
        int32_t number = -1;
        int32_t kind = 0;
        bool placeholder = false;  // opened on the way to a deeper level
    };
    // The characters of one list level: end -1 while it is open.
    struct ListRange {
        int32_t start = 0;
        int32_t end = -1;
    };
    using ListLevelStack = std::vector<ListLevel>;
    using ListRanges = std::map<int32_t, ListRange>;

    // Starts every stack, and replaces it whenever it empties.
    static constexpr ListLevel c_listSentinel = {-1, 0, -1, 0, false};

    // Brings the stack to the list paragraph at `start` (its `level`, item
    // `number`, `type` and `value`) and writes the list fields of `record`,
    // the record of `start`: a level below 1 closes every list, a shallower
    // one closes the deeper levels, a deeper one opens the levels between
    // (each with a new id from `nextId` and a range in `ranges`). Levels
    // above c_maxListLevel count as c_maxListLevel.
    static void UpdateListLevels(ListLevelStack& stack, int32_t& nextId, CharInfo& record,
                                 int32_t level, int32_t number, int32_t type, double value,
                                 ListRanges& ranges, int32_t start);

    // Fills the four members from `text` and the base format from
    // `formatting` (optional) and hands out the information canvas the
    // comparisons ran on (optional; the caller releases it). An empty text
    // leaves no records and no run starts and makes no canvas. The only
    // failure is the canvas's: the records are dropped and its code
    // returned.
    HRESULT AnalyzeRuns(IZKRFormattedText* text, IZKRTextFormatting* formatting,
                        IZKRCanvas** infoCanvas);

    // --- tag writers (ZKRTagTextConverterBATags.cpp) ---
    // Opening texts of the tags that carry attributes, built from the
    // record's values: numbers in the classic locale (doubles as printf
    // "%g"), every attribute value through AppendAttribute. They throw
    // std::bad_alloc when memory runs out.

    // "FNT": the name, the style (with a name or style change), then either
    // one attribute per variation axis (with a name or coordinate change of
    // a variable font) or the named instance, then the size.
    static std::u16string FormatFontTag(bool sizeChanged, bool nameChanged, bool styleChanged,
                                        bool instanceChanged, bool coordinatesChanged,
                                        const CharInfo& r);
    // "<NOLINK>" for kind 1, else "LINK" with the url when there is one.
    static std::u16string FormatLinkTag(const CharInfo& r);
    // "CLR" for the record's colour: CMYK, spot with a CMYK or RGB
    // alternate, RGB (or converted to RGB); "<CLR>" for any other.
    static std::u16string FormatColorTag(const CharInfo& r);
    // "BGD": the fill, then the outline with width and padding when it has
    // a width; exactly "<BGD>" when nothing is written.
    static std::u16string FormatBackgroundTag(const CharInfo& r);
    // "PART": the callout part's position, alignments, offsets and box
    // flag; exactly "<PART>" without a part.
    static std::u16string FormatPartTag(const CharInfo& r);
    // "LIN": the leading, and its type when it changed or is not 0.
    static std::u16string FormatLineSpaceTag(bool typeChanged, const CharInfo& r);
    static std::u16string FormatVMCTag(const CharInfo& r);
    static std::u16string FormatAlignTag(const CharInfo& r);
    // "CHR": the spacing in hundredths, the width truncated, each when its
    // flag is set. Numbers outside 32 bits saturate, a NaN gives 0.
    static std::u16string FormatCharacterSpaceTag(bool spacingChanged, bool widthChanged,
                                                  const CharInfo& r);
    // "WRD": the word spacing as a percent of the normal space.
    static std::u16string FormatWordSpaceTag(const CharInfo& r);
    // "<" + name + ">" and "</" + name + ">"; every colour tag is "CLR".
    // Tag::Unknown has none (an empty text).
    static std::u16string OpeningText(Tag tag);
    static std::u16string ClosingText(Tag tag);

    // The text between tags in markup form: "<", ">", quotes and lone "&"
    // escaped, the predefined references and the BSE and DYN tags of the
    // text copied as they stand.
    static std::u16string EscapeText(const OLECHAR* text, size_t length);
    // Appends one attribute, ` name="value"`, with the value escaped so that
    // it cannot end the value or the tag: "<", ">", quotes and lone "&".
    static void AppendAttribute(std::u16string& out, std::u16string_view name,
                                std::u16string_view value);

    // --- base-format properties (ZKRTagTextConverterBAProperties.cpp) ---
    // Writes the base format `base` into `properties` as the 18 named
    // properties, the alignments from `formatting`'s paragraph format when
    // it has one. A property the set refuses is passed over. Throws
    // std::bad_alloc when memory runs out.
    static void WriteBaseProperties(IHostPropertySet* properties, const CharInfo& base,
                                    IZKRTextFormatting* formatting);

    const CharInfo& BaseInfo() const noexcept { return m_baseInfo; }
    const std::vector<CharInfo>& CharInfos() const noexcept { return m_charInfos; }
    uint32_t TextLength() const noexcept { return m_textLength; }
    // Run starts in text order; -1 is the base format's run.
    const std::vector<int32_t>& RunStarts() const noexcept { return m_runStarts; }

private:
    CharInfo m_baseInfo;
    std::vector<CharInfo> m_charInfos;
    uint32_t m_textLength = 0;
    std::vector<int32_t> m_runStarts;
};

}  // namespace ZKR
