// The back converter (object-table record 19): writes an engine formatted
// text as tagged text markup. Every conversion first analyses the text into
// one format record per character and the positions where runs of one
// format start; the members below hold that analysis for the conversion
// that follows it, so one object runs one conversion at a time.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/Implements.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "tagtext/CharInfo.h"

struct IZKRCanvas;
struct IZKRFormattedText;
struct IZKRTextFormatting;

namespace ZKR {

class ZKRTagTextConverterBA : public zolt::Implements<ZKRTagTextConverterBA, ZKRFTMarshaller> {
public:
    ZOLT_CLASS_IDENTITY(ZKRTagTextConverterBA)

    explicit ZKRTagTextConverterBA(IUnknown* outer = nullptr) : Implements(outer) {}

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
