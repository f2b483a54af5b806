// Operations whose names carry a slot number sit in that slot of the vtable
// (IUnknown's three slots counted), since engine callers reach them by slot.
#include <gtest/gtest.h>

#include <cstddef>

#include "engine/ClassFactory.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRFormattedText.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/IZKRTextFormatting.h"
#include "support/VtableSlot.h"

namespace {

using zolt::test::SlotCase;
// A generic lambda lets each call deduce its own member pointer type, so methods with different
// signatures share one name. Every call must yield the same type, because the braced list in the
// second test can only be deduced when its elements agree.
constexpr auto SlotOf = [](auto f) { return zolt::test::VtableSlot(f); };
// A macro rather than a function, since a row needs the interface and the method as tokens to
// build the pointer. Each use yields one SlotCase with the name, the measured slot and the
// expected one.
#define SLOT ZOLT_SLOT

// Slots count from zero and IUnknown takes 0 to 2, so an interface's first own method is at 3, as
// with IZKRFont's Clone. A virtual method inserted before Query16 would move it to 17 and fail its
// row and the later IZKRFont rows. Swapping two methods between listed slots, say 17 and 18 of
// IZKRFont, goes unnoticed.
TEST(TextSlots, NumberedOperationsSitInTheirSlots) {
    // Each row is compared alone, so the order of rows is free. Where a name carries a number, the
    // last argument repeats it; for names without one, such as SetLeading, the row itself is what
    // pins the position.
    const SlotCase cases[] = {
        SLOT(IZKRFont, Clone, 3),
        SLOT(IZKRFont, Query16, 16),
        SLOT(IZKRFont, put_Option23, 23),
        SLOT(IZKRFont, Query25, 25),
        SLOT(IZKRFont, Call26, 26),
        SLOT(IZKRFont, Query27, 27),
        SLOT(IZKRFont, Query29, 29),
        SLOT(IZKRFont, Call50, 50),
        SLOT(IZKRFont, Call51, 51),
        SLOT(IZKRFont, Call73, 73),
        SLOT(IZKRFont, Call76, 76),
        SLOT(IZKRParagraphFormat, SetLeading, 3),
        SLOT(IZKRParagraphFormat, get_Leading, 4),
        SLOT(IZKRParagraphFormat, get_LeadingType, 5),
        SLOT(IZKRParagraphFormat, put_Alignment, 9),
        SLOT(IZKRParagraphFormat, Clone, 18),
        SLOT(IZKRTextFormatting, get_Font, 3),
        SLOT(IZKRTextFormatting, Query6, 6),
        SLOT(IZKRFormattedText, SetText, 3),
        SLOT(IZKRFormattedText, SetPlainText, 4),
        SLOT(IZKRFormattedText, Call7, 7),
        SLOT(IZKRFormattedText, put_BlockProgression, 8),
        SLOT(IZKRFormattedText, Query9, 9),
        SLOT(IZKRFormattedText, put_Option10, 10),
        SLOT(IZKRFormattedText, SetParagraphFormat12, 12),
        SLOT(IZKRFormattedText, Query13, 13),
        SLOT(IZKRFormattedText, QueryRun14, 14),
        SLOT(IZKRFormattedText, SetRange15, 15),
        SLOT(IZKRFormattedText, Query16, 16),
        SLOT(IZKRFormattedText, QueryRun17, 17),
        SLOT(IZKRFormattedText, SetRange22, 22),
        SLOT(IZKRFormattedText, get_TextDrawCount, 23),
        SLOT(IZKRFormattedText, get_TextDraw, 24),
        SLOT(IZKRFormattedText, SetRange25, 25),
        SLOT(IZKRFormattedText, get_RunCount, 26),
        SLOT(IZKRFormattedText, get_Run, 27),
        SLOT(IZKRFormattedText, SetRange28, 28),
        SLOT(IZKRFormattedText, get_PartRunCount, 29),
        SLOT(IZKRFormattedText, GetPartRun, 30),
        SLOT(IZKRFormattedText, SetRange31, 31),
        SLOT(IZKRFormattedText, SetRange32, 32),
        SLOT(IZKRFormattedText, GetVMCRange, 33),
        SLOT(IZKRFormattedText, SetParagraph38, 38),
        SLOT(IZKRFormattedText, Query39, 39),
        SLOT(IZKRFormattedText, QueryLink40, 40),
        SLOT(IZKRFormattedText, SetList41, 41),
        SLOT(IZKRFormattedText, get_ListParagraphCount, 42),
        SLOT(IZKRFormattedText, GetListParagraph, 43),
        SLOT(IZKRFormattedText, SetList44, 44),
        SLOT(IZKRFormattedText, Query45, 45),
        SLOT(IZKRFormattedText, QueryList46, 46),
        SLOT(IZKRFormattedText, Query48, 48),
        SLOT(IZKRFormattedText, UpdateMetrics, 52),
        SLOT(IZKRFormattedText, Finish53, 53),
        SLOT(IZKRFormattedText, Clone, 57),
        SLOT(IZKRFormattedText, put_Modified, 60),
        SLOT(IZKRFormattedText, get_Modified, 61),
        SLOT(IZKRFormattedText, put_Option63, 63),
        SLOT(IZKRFormattedText, Query64, 64),
        SLOT(IZKRFormattedText, Call65, 65),
        SLOT(IZKRFormattedTextEx, Query67, 67),
        SLOT(IZKRFormattedTextEx, Call69, 69),
        SLOT(IZKRFormattedTextEx, Call70, 70),
        SLOT(IZKRFormattedTextEx, put_Option74, 74),
        SLOT(IZKRFormattedTextEx, put_Option76, 76),
        SLOT(IZKRFormattedTextEx, put_EnableTextLinks, 78),
        SLOT(IZKRFormattedTextEx, Query80, 80),
        SLOT(IZKRClassFactory, CreateObject4, 4),
        SLOT(IZKRClassFactory, CreateColor6, 6),
        SLOT(IZKRObject4, Call18, 18),
        SLOT(IZKRObject4, Call19, 19),
        SLOT(IZKRClassFactory, CreateColor7, 7),
        SLOT(IZKRClassFactory, CreateFormattedText, 14),
        SLOT(IZKRClassFactory, CreateObject17, 17),
    };
    // EXPECT keeps the loop going after a mismatch, so one run lists every method that moved. The
    // name is streamed because the two numbers alone would not tell which row failed.
    for (const SlotCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

// The text creators sit below the formatted text's slot 14.
TEST(TextSlots, TextCreatorsSitBelowTheFormattedText) {
    // These three names carry no slot number, so only an upper bound is checked: 14 is where the
    // first test pins CreateFormattedText. Their order among themselves is left open.
    for (ptrdiff_t slot :
         {SlotOf(&IZKRClassFactory::CreateFont), SlotOf(&IZKRClassFactory::CreateParagraphFormat),
          SlotOf(&IZKRClassFactory::CreateTextFormatting)})
        EXPECT_LT(slot, 14);
}

}  // namespace
