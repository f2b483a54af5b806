// Operations whose names carry a slot number sit in that slot of the vtable
// (IUnknown's three slots counted), since engine callers reach them by slot.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "engine/ClassFactory.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/IZKRTextFormatting.h"

namespace {

// The vtable slot of a virtual member function (Itanium C++ ABI: the
// pointer holds 1 + the byte offset of the slot).
template <class F>
ptrdiff_t SlotOf(F f) {
    static_assert(sizeof(F) == 2 * sizeof(ptrdiff_t));
    ptrdiff_t words[2];
    std::memcpy(words, &f, sizeof(f));
    return (words[0] - 1) / static_cast<ptrdiff_t>(sizeof(void*));
}

struct SlotCase {
    const char* name;
    ptrdiff_t actual;
    ptrdiff_t expected;
};

#define SLOT(Itf, op, n)                   \
    SlotCase {                             \
#Itf "::" #op, SlotOf(&Itf::op), n \
    }

TEST(TextSlots, NumberedOperationsSitInTheirSlots) {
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
    };
    for (const SlotCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

// The formatted text's creator and the engine object's keep slots 14 and 17.
TEST(TextSlots, TextCreatorsLeaveTheFactorysSlots14And17Free) {
    for (ptrdiff_t slot :
         {SlotOf(&IZKRClassFactory::CreateFont), SlotOf(&IZKRClassFactory::CreateParagraphFormat),
          SlotOf(&IZKRClassFactory::CreateTextFormatting)})
        EXPECT_LT(slot, 14);
}

}  // namespace
