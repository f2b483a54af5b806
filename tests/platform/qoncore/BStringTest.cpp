// The framework's automation string, the case-insensitive comparison behind
// it and _wcsicmp, and the string allocator's failure seam.
#include <gtest/gtest.h>

#include <new>
#include <string_view>

#include "com/OleAuto.h"
#include "qoncore/BString.h"
#include "qoncore/CaseFolding.h"

namespace {

using Qon::BString;

int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(CaseFolding, ComparesBySimpleCaseFolding) {
    struct Case {
        std::u16string_view a;
        std::u16string_view b;
        int sign;
    };
    const Case cases[] = {
        {u"size", u"SIZE", 0},
        {u"Named_Instance", u"named_instance", 0},
        {u"", u"", 0},
        {u"\u00C9t\u00E9", u"\u00E9T\u00C9", 0},            // Latin-1 letters
        {u"\u0101\u0103", u"\u0100\u0102", 0},              // Latin Extended-A: pairs side by side
        {u"\u03A3\u03C3\u03C2", u"\u03C3\u03C3\u03C3", 0},  // capital, small and final sigma
        {u"\u1E9E", u"\u00DF", 0},                          // capital sharp s folds to sharp s
        {u"\u212A", u"k", 0},                               // Kelvin sign
        {u"\u0130", u"i", 1},               // dotted capital I has no simple folding
        {u"\u13A0", u"\uAB70", 0},          // Cherokee folds to its capitals
        {u"\U00010400", u"\U00010428", 0},  // Deseret, beyond the BMP
        {u"abc", u"abd", -1},
        {u"ab", u"abc", -1},
        {u"ABC", u"ab", 1},
        {u"a", u"[", 1},  // folded 'a' (0x61) sorts after '[' (0x5B); 'A' alone would not
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(Qon::CompareNoCase(c.a, c.b)), c.sign)
            << std::string(c.a.begin(), c.a.end());
        EXPECT_EQ(Sign(Qon::CompareNoCase(c.b, c.a)), -c.sign);
    }
    // An unpaired surrogate stands for itself, and nothing folds onto it.
    const char16_t lone[] = {0xD801, u'a'};
    EXPECT_EQ(Qon::CompareNoCase({lone, 2}, {lone, 2}), 0);
    EXPECT_NE(Qon::CompareNoCase({lone, 1}, u"\U00010400"), 0);
}

TEST(CaseFolding, WcsicmpReadsToTheTerminatorAndOrdersNullFirst) {
    EXPECT_EQ(_wcsicmp(u"Bold", u"bOLD"), 0);
    EXPECT_LT(_wcsicmp(u"bol", u"BOLD"), 0);
    EXPECT_EQ(_wcsicmp(nullptr, nullptr), 0);
    EXPECT_LT(_wcsicmp(nullptr, u""), 0);
    EXPECT_GT(_wcsicmp(u"", nullptr), 0);
}

TEST(BString, CopiesOwnTheirText) {
    BString a(u"TRUE");
    BString b(a);
    ASSERT_NE(b.Get(), a.Get());
    EXPECT_EQ(b.View(), u"TRUE");
    a = BString(u"false");
    EXPECT_EQ(b.View(), u"TRUE");
    b = a;
    EXPECT_EQ(b.View(), u"false");
    EXPECT_NE(b.Get(), a.Get());

    BSTR copy = a.Copy();
    EXPECT_NE(copy, a.Get());
    EXPECT_EQ(std::u16string_view(copy, SysStringLen(copy)), u"false");
    SysFreeString(copy);

    // A null string stays null when copied, and reads as the empty one.
    const BString none;
    EXPECT_EQ(BString(none).Get(), nullptr);
    EXPECT_EQ(none.Copy(), nullptr);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.CompareNoCase(u""), 0);
    EXPECT_NE(none.CompareNoCase(u"TRUE"), 0);

    // Embedded zeros are kept by copies.
    const BString zeros(std::u16string_view(u"a\0b", 3));
    EXPECT_EQ(BString(zeros).Length(), 3u);
}

TEST(BString, CompareNoCase) {
    const BString value(u"True");
    EXPECT_EQ(value.CompareNoCase(u"TRUE"), 0);
    EXPECT_EQ(value.CompareNoCase(BString(u"true")), 0);
    EXPECT_NE(value.CompareNoCase(u"TRUE "), 0);
    EXPECT_NE(value.CompareNoCase(static_cast<const OLECHAR*>(nullptr)), 0);
    EXPECT_EQ(BString(u"").CompareNoCase(static_cast<const OLECHAR*>(nullptr)), 0);
}

TEST(BString, AllocationFailureSeam) {
    // The seam fails exactly the next n allocations of every BSTR maker.
    zolt::FailNextBstrAllocations(2);
    EXPECT_EQ(SysAllocString(u"x"), nullptr);
    EXPECT_EQ(SysAllocStringLen(u"x", 1), nullptr);
    BSTR third = SysAllocString(u"x");
    EXPECT_NE(third, nullptr);
    SysFreeString(third);

    // BString makes and copies throw instead of holding a null string.
    zolt::FailNextBstrAllocations(1);
    EXPECT_THROW(BString(u"name"), std::bad_alloc);
    const BString held(u"name");
    zolt::FailNextBstrAllocations(1);
    EXPECT_THROW(BString{held}, std::bad_alloc);
    zolt::FailNextBstrAllocations(1);
    EXPECT_THROW((void)held.Copy(), std::bad_alloc);
    BString target(u"old");
    zolt::FailNextBstrAllocations(1);
    EXPECT_THROW(target = held, std::bad_alloc);
    EXPECT_EQ(target.View(), u"old");  // a failed assignment keeps the old text

    // 0 ends the seam early.
    zolt::FailNextBstrAllocations(5);
    zolt::FailNextBstrAllocations(0);
    EXPECT_EQ(BString(u"ok").View(), u"ok");
}

}  // namespace
