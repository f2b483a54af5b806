// The framework's variant: made from text, changed to a number with
// ChangeType (a throw when the change fails), read as a double or a LONG.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "qoncore/Variant.h"

namespace {

using Qon::Variant;

// The number ChangeType makes of the text, or nothing when it throws.
template <class T>
std::optional<T> Converted(std::u16string_view text, VARTYPE type) {
    Variant v(text);
    try {
        v.ChangeType(type, nullptr, true);
    } catch (const Qon::ComError& e) {
        EXPECT_TRUE(FAILED(e.Error()));
        EXPECT_EQ(v.vt, VT_BSTR);  // a failed change keeps the text
        EXPECT_EQ(std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal)), text);
        return std::nullopt;
    }
    EXPECT_EQ(v.vt, type);
    return static_cast<T>(v);
}

TEST(Variant, ChangesTextToNumbersAsUsEnglish) {
    struct Case {
        std::u16string_view text;
        std::optional<double> real;
        std::optional<LONG> integer;
    };
    const Case cases[] = {
        {u"12", 12.0, 12},
        {u" 7 ", 7.0, 7},
        {u"1.5e2", 150.0, 150},
        {u"12.5", 12.5, 12},  // halves round to even
        {u"13.5", 13.5, 14},
        {u"-0", 0.0, 0},
        {u"", std::nullopt, std::nullopt},
        {u"abc", std::nullopt, std::nullopt},
        {u"1e400", std::nullopt, std::nullopt},  // beyond a double, and beyond a LONG
        {u"1,5", std::nullopt, std::nullopt},    // no comma decimals in US English
        {u"3000000000", 3e9, std::nullopt},      // a double, but beyond a LONG
    };
    for (const Case& c : cases) {
        const std::string name(c.text.begin(), c.text.end());
        EXPECT_EQ(Converted<double>(c.text, VT_R8), c.real) << name;
        EXPECT_EQ(Converted<LONG>(c.text, VT_I4), c.integer) << name;
    }
}

TEST(Variant, FailuresThrowComErrorWithTheCode) {
    Variant v(u"abc");
    try {
        v.ChangeType(VT_R8);
        ADD_FAILURE() << "no throw";
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const Qon::ComError*>(&e);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->Error(), DISP_E_TYPEMISMATCH);
    }
    Variant big(u"1e400");
    try {
        big.ChangeType(VT_R8);
        ADD_FAILURE() << "no throw";
    } catch (const Qon::ComError& e) {
        EXPECT_EQ(e.Error(), DISP_E_OVERFLOW);
    }
}

TEST(Variant, ChangesFromASourceAndReadsAsNumbers) {
    const Variant source(u"42");
    Variant target(u"keep");
    target.ChangeType(VT_I4, &source);
    EXPECT_EQ(target.vt, VT_I4);
    EXPECT_EQ(target.lVal, 42);
    EXPECT_EQ(source.vt, VT_BSTR);  // the source is left as it was

    // Reading as a number converts a copy and leaves the variant alone.
    const Variant text(u"2.5");
    EXPECT_EQ(static_cast<double>(text), 2.5);
    EXPECT_EQ(static_cast<LONG>(text), 2);
    EXPECT_EQ(text.vt, VT_BSTR);
    EXPECT_THROW((void)static_cast<LONG>(Variant(u"x")), Qon::ComError);

    // A null text makes the empty string, which no number reads.
    const Variant empty(static_cast<const OLECHAR*>(nullptr));
    EXPECT_EQ(empty.vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(empty.bstrVal), 0u);
    EXPECT_THROW((void)static_cast<double>(empty), Qon::ComError);
}

TEST(Variant, CopiesAreDeepAndRunningOutOfMemoryThrowsBadAlloc) {
    const Variant text(u"12");
    Variant copy(text);
    ASSERT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    copy.ChangeType(VT_I4);
    EXPECT_EQ(text.vt, VT_BSTR);

    zolt::FailNextBstrAllocations(1);
    EXPECT_THROW(Variant(u"12"), std::bad_alloc);
    zolt::FailNextBstrAllocations(1);
    EXPECT_THROW(Variant{text}, std::bad_alloc);
    zolt::FailNextBstrAllocations(1);
    EXPECT_THROW(copy = text, std::bad_alloc);
    EXPECT_EQ(copy.vt, VT_I4);  // a failed copy keeps what the target held
    EXPECT_EQ(copy.lVal, 12);
}

}  // namespace
