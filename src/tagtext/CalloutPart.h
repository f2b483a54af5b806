// The callout part of a character as the back converter keeps it: where the
// part sits in its composite callout, its alignments, offsets and whether it
// lies within the callout box. Each optional value carries its own flag.
#pragma once

#include <cstdint>
#include <string_view>

struct IHostPropertySet;

namespace ZKR {

struct CalloutPart {
    uint32_t position = 0;             // 0 "middle" .. 9 "floating" (PositionWord)
    uint32_t horizontalAlignment = 0;  // 0 left, 1 right, 2 center, 3 justify
    bool hasHorizontalAlignment = false;
    uint32_t verticalAlignment = 0;  // 0 top, 1 center, 2 baseline, 3 bottom
    bool hasVerticalAlignment = false;
    double xOffset = 0.0;
    double yOffset = 0.0;
    double splitOffset = 0.0;
    bool boxed = false;
    bool hasBoxed = false;
};

// A part together with the flag that says whether it is present at all: the
// pair the inequality below compares.
struct CalloutPartState {
    const CalloutPart& part;
    bool present;
};

// Absent parts differ only from present ones; two present parts differ in
// any value, an optional value also in its flag. Doubles compare with ==.
bool operator!=(const CalloutPartState& a, const CalloutPartState& b) noexcept;

// The words of the position and the vertical alignment; an empty word for a
// value outside their range.
std::u16string_view PositionWord(uint32_t position) noexcept;
std::u16string_view VerticalAlignmentWord(uint32_t alignment) noexcept;

// The word of a horizontal alignment: 0 "left", 1 "right", 2 "center", the
// three justified kinds 3 to 5 "justify", an empty word for any other.
std::u16string_view AlignmentName(uint32_t alignment) noexcept;

// The part a forward conversion stored in `properties` (null: none):
// "position", "horizontalAlignment", "verticalAlignment" as words (compared
// without regard to case; a value that is not a string counts as absent),
// the three offsets as doubles, "isPartWithinCalloutBox" as a boolean.
CalloutPart ReadCalloutPart(IHostPropertySet* properties);

}  // namespace ZKR
