/*
 * Exercises copying, clearing and converting variants, mostly through tables of input, expected
 * result code and expected value. SetText and TextOf move counted strings in and out of a variant,
 * and CountingUnknown shows whether interface references balance. The zolt::Variant wrappers
 * release their contents at scope exit, so several tests use inner blocks to observe the count
 * afterwards. Conversions from text go through a shared fixture that also checks that a failed
 * call leaves its target alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "CountingUnknown.h"
#include "com/OleAuto.h"

namespace {

// The length comes from the BSTR's own count, so text after an embedded zero is kept. The view
// borrows the string and is valid until the variant is cleared or changed.
std::u16string_view TextOf(const VARIANT& v) {
    return std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal));
}

// Whatever the variant held is released before the type is overwritten; afterwards it would be
// leaked. The variant owns the new string, so v must already be initialised when this is called.
void SetText(VARIANT* v, std::u16string_view text) {
    VariantClear(v);
    v->vt = VT_BSTR;
    v->bstrVal = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
}

TEST(Variant, CopyDuplicatesStringsAndKeepsEmbeddedZeros) {
    zolt::Variant source;
    SetText(&source, std::u16string_view(u"a\0b", 3));
    zolt::Variant copy;
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    ASSERT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(TextOf(copy), std::u16string_view(u"a\0b", 3));
    // Clearing the source before reading the copy again shows that the copy has its own storage.
    ASSERT_EQ(VariantClear(&source), S_OK);
    EXPECT_EQ(source.vt, VT_EMPTY);
    EXPECT_EQ(TextOf(copy), std::u16string_view(u"a\0b", 3));
}

TEST(Variant, CopyAndClearBalanceInterfaceReferences) {
    CountingUnknown object;
    {
        zolt::Variant source;
        source.vt = VT_UNKNOWN;
        source.punkVal = &object;
        object.AddRef();  // the variant's reference
        zolt::Variant copy;
        ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
        EXPECT_EQ(copy.punkVal, &object);
        EXPECT_EQ(object.Extra(), 2u);
        // Copying over a held interface gives the old reference back.
        ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
        // The count stays at 2 because the copy takes one new reference and gives up the one it
        // held.
        EXPECT_EQ(object.Extra(), 2u);
        ASSERT_EQ(VariantClear(&copy), S_OK);
        EXPECT_EQ(object.Extra(), 1u);
    }
    // The source still held one reference at the end of the block; its destructor has now released
    // it.
    EXPECT_EQ(object.Extra(), 0u);
}

TEST(Variant, CopyOfArrayIsDeep) {
    CountingUnknown object;
    zolt::Variant source;
    source.vt = VT_ARRAY | VT_UNKNOWN;
    source.parray = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
    // The vector has elements 0 and 1. Filling the last one leaves element 0 null, so copying and
    // clearing also meet a null interface.
    LONG index = 1;
    ASSERT_EQ(SafeArrayPutElement(source.parray, &index, static_cast<IUnknown*>(&object)), S_OK);
    {
        zolt::Variant copy;
        ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
        EXPECT_EQ(copy.vt, VT_ARRAY | VT_UNKNOWN);
        EXPECT_NE(copy.parray, source.parray);
        // The first array holds one reference and the copied array adds a second. Leaving the
        // block destroys the copy and brings the count back to 1.
        EXPECT_EQ(object.Extra(), 2u);
    }
    EXPECT_EQ(object.Extra(), 1u);
    VariantClear(&source);
    EXPECT_EQ(object.Extra(), 0u);
}

TEST(Variant, RejectsBadArgumentsAndLockedArrays) {
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
    zolt::Variant v;
    EXPECT_EQ(VariantCopy(nullptr, &v), E_INVALIDARG);
    EXPECT_EQ(VariantCopy(&v, nullptr), E_INVALIDARG);

    // A plain VARIANT has no destructor, so the invalid type set below is not cleared again at
    // scope exit.
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantCopy(&v, &bad), DISP_E_BADVARTYPE);

    v.vt = VT_ARRAY | VT_I4;
    v.parray = SafeArrayCreateVector(VT_I4, 0, 1);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(v.parray, &data), S_OK);
    EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
    // The lock must be gone before v is destroyed, or its clear would be refused like the one
    // above and the array would be left behind.
    SafeArrayUnaccessData(v.parray);
}

struct TextCase {
    std::u16string text;
    HRESULT hr;
    double value;  // expected when hr is S_OK
};

class ChangeTypeFromText : public testing::Test {
protected:
    // Converts one text to vt and compares result code, type and value. The ASSERT macros return
    // from this helper alone, so the caller's loop goes on to its remaining cases.
    void Check(const TextCase& c, VARTYPE vt) {
        zolt::Variant source;
        SetText(&source, c.text);
        zolt::Variant result;
        // The target starts as the short 99, a type none of the callers ask for, so a failed
        // conversion that touched it would show.
        result.vt = VT_I2;
        result.iVal = 99;
        const HRESULT hr =
            VariantChangeTypeEx(&result, &source, LOCALE_US, VARIANT_NOUSEROVERRIDE, vt);
        // Each UTF-16 unit is narrowed to a char, which is enough for the ASCII inputs used here
        // as failure labels.
        const std::string label(c.text.begin(), c.text.end());
        ASSERT_EQ(hr, c.hr) << '"' << label << '"';
        if (FAILED(hr)) {
            // A failed conversion leaves the target as it was.
            EXPECT_EQ(result.vt, VT_I2) << label;
            EXPECT_EQ(result.iVal, 99) << label;
            return;
        }
        ASSERT_EQ(result.vt, vt) << label;
        // The three members share one double here. Widening a float is exact, so a VT_R4 result
        // has to be compared with a float constant: 0.1f, not 0.1.
        const double got = vt == VT_I4 ? result.lVal : vt == VT_R8 ? result.dblVal : result.fltVal;
        EXPECT_EQ(got, c.value) << '"' << label << '"';
    }
};

TEST_F(ChangeTypeFromText, ToI4RoundsHalfToEvenAndChecksRange) {
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The digits must be judged before
    // any rounding to double, since 2.5000000000000000001 would become 2.5 there and give 2
    // instead of 3. The range is checked after rounding: -2147483648.5 rounds to the lowest LONG
    // and passes, while 2147483647.5 rounds to 2147483648 and overflows. An exponent too large for
    // an integer is still an overflow, not a syntax error.
    const TextCase cases[] = {
        {u"42", S_OK, 42},
        {u" -17 ", S_OK, -17},
        {u"\t+3\r\n", S_OK, 3},
        {u"0", S_OK, 0},
        {u"-0", S_OK, 0},
        {u"0.5", S_OK, 0},
        {u"1.5", S_OK, 2},
        {u"2.5", S_OK, 2},
        {u"3.5", S_OK, 4},
        {u"-2.5", S_OK, -2},
        {u"-3.5", S_OK, -4},
        {u"2.5000000000000000001", S_OK, 3},
        {u"2.4999999999999999999", S_OK, 2},
        {u".5", S_OK, 0},
        {u"5.", S_OK, 5},
        {u"1e3", S_OK, 1000},
        {u"1.5E+1", S_OK, 15},
        {u"25e-1", S_OK, 2},
        {u"1e-400", S_OK, 0},
        {u"2147483647", S_OK, 2147483647},
        {u"2147483646.5", S_OK, 2147483646},
        {u"-2147483648", S_OK, -2147483648.0},
        {u"-2147483648.5", S_OK, -2147483648.0},
        {u"2147483647.5", DISP_E_OVERFLOW, 0},
        {u"2147483648", DISP_E_OVERFLOW, 0},
        {u"-2147483649", DISP_E_OVERFLOW, 0},
        {u"1e10", DISP_E_OVERFLOW, 0},
        {u"1e999999999999", DISP_E_OVERFLOW, 0},
        {u"", DISP_E_TYPEMISMATCH, 0},
        {u"   ", DISP_E_TYPEMISMATCH, 0},
        {u"abc", DISP_E_TYPEMISMATCH, 0},
        {u"12abc", DISP_E_TYPEMISMATCH, 0},
        {u"1,000", DISP_E_TYPEMISMATCH, 0},
        {u"1 2", DISP_E_TYPEMISMATCH, 0},
        {u"0x10", DISP_E_TYPEMISMATCH, 0},
        {u"+", DISP_E_TYPEMISMATCH, 0},
        {u"--1", DISP_E_TYPEMISMATCH, 0},
        {u".", DISP_E_TYPEMISMATCH, 0},
        {u"1.2.3", DISP_E_TYPEMISMATCH, 0},
        {u"1e", DISP_E_TYPEMISMATCH, 0},
        {u"1e+", DISP_E_TYPEMISMATCH, 0},
        {u"e5", DISP_E_TYPEMISMATCH, 0},
        {std::u16string(u"1\0", 2), DISP_E_TYPEMISMATCH, 0},
    };
    for (const TextCase& c : cases)
        Check(c, VT_I4);
}

TEST_F(ChangeTypeFromText, ToRealNumbers) {
    // Values too small for a double become 0 without an error, while values too large overflow.
    // The words inf and nan are refused, although the C library's strtod accepts them.
    const TextCase doubles[] = {
        {u"1.5", S_OK, 1.5},
        {u" -0.25e2 ", S_OK, -25},
        {u"0.1", S_OK, 0.1},
        {u"1e308", S_OK, 1e308},
        {u"1e-400", S_OK, 0},
        {u"1e309", DISP_E_OVERFLOW, 0},
        {u"1.5x", DISP_E_TYPEMISMATCH, 0},
        {u"inf", DISP_E_TYPEMISMATCH, 0},
        {u"nan", DISP_E_TYPEMISMATCH, 0},
    };
    for (const TextCase& c : doubles)
        Check(c, VT_R8);
    // The largest float is about 3.4028e38, so 3.4e38 fits and 3.5e38 does not, though both fit a
    // double.
    const TextCase singles[] = {
        {u"0.1", S_OK, 0.1f},
        {u"3.4e38", S_OK, 3.4e38f},
        {u"3.5e38", DISP_E_OVERFLOW, 0},
    };
    for (const TextCase& c : singles)
        Check(c, VT_R4);
}

TEST(VariantChangeType, NumbersToText) {
    struct Case {
        VARTYPE vt;
        double value;
        const char16_t* text;
    };
    // A double is written with up to 15 significant digits and a float with up to 7, so a third
    // gives fifteen or seven threes. Negative zero loses its sign, large values take a capital E
    // with a signed exponent, and a Boolean is written as its number, not as a word.
    const Case cases[] = {
        {VT_I4, -42, u"-42"},
        {VT_I2, 7, u"7"},
        {VT_R8, 1.5, u"1.5"},
        {VT_R8, 0.1, u"0.1"},
        {VT_R8, -0.0, u"0"},
        {VT_R8, 1e20, u"1E+20"},
        {VT_R8, 1.0 / 3, u"0.333333333333333"},
        {VT_R8, 123456789012345678.0, u"1.23456789012346E+17"},
        {VT_R4, 0.1, u"0.1"},
        {VT_R4, 1.0 / 3, u"0.3333333"},
        {VT_BOOL, -1, u"-1"},
        {VT_BOOL, 0, u"0"},
    };
    for (const Case& c : cases) {
        zolt::Variant source;
        source.vt = c.vt;
        // The one branch that matches vt fills the union member that vt names; a new source type
        // in the table needs its own branch.
        if (c.vt == VT_I4)
            source.lVal = static_cast<LONG>(c.value);
        if (c.vt == VT_I2)
            source.iVal = static_cast<SHORT>(c.value);
        if (c.vt == VT_R8)
            source.dblVal = c.value;
        if (c.vt == VT_R4)
            source.fltVal = static_cast<float>(c.value);
        if (c.vt == VT_BOOL)
            source.boolVal = static_cast<VARIANT_BOOL>(c.value);
        zolt::Variant result;
        ASSERT_EQ(VariantChangeTypeEx(&result, &source, LOCALE_US, VARIANT_NOUSEROVERRIDE, VT_BSTR),
                  S_OK);
        ASSERT_EQ(result.vt, VT_BSTR);
        EXPECT_EQ(TextOf(result), std::u16string_view(c.text)) << c.value;
    }
}

TEST(VariantChangeType, BetweenNumbersAndBooleans) {
    struct Case {
        VARTYPE from;
        double value;
        VARTYPE to;
        HRESULT hr;
        double expected;
    };
    // True is stored as -1, which becomes 255 in an unsigned byte, whereas the integer -1 is out
    // of range for the same target. Going the other way, any nonzero number such as 5 becomes -1.
    // NaN counts as an overflow. An empty variant converts as 0, but a null one is a type
    // mismatch.
    const Case cases[] = {
        {VT_R8, 2.5, VT_I4, S_OK, 2},
        {VT_R8, 3.5, VT_I4, S_OK, 4},
        {VT_R8, -0.5, VT_I4, S_OK, 0},
        {VT_R8, 3e9, VT_I4, DISP_E_OVERFLOW, 0},
        {VT_R8, std::numeric_limits<double>::quiet_NaN(), VT_I4, DISP_E_OVERFLOW, 0},
        {VT_I4, 70000, VT_I2, DISP_E_OVERFLOW, 0},
        {VT_I4, -1, VT_UI1, DISP_E_OVERFLOW, 0},
        {VT_I4, 255, VT_UI1, S_OK, 255},
        {VT_I4, -7, VT_R8, S_OK, -7},
        {VT_R8, 1e300, VT_R4, DISP_E_OVERFLOW, 0},
        {VT_R8, 0.25, VT_R4, S_OK, 0.25},
        {VT_BOOL, -1, VT_I4, S_OK, -1},
        {VT_BOOL, -1, VT_UI1, S_OK, 255},
        {VT_I4, 5, VT_BOOL, S_OK, -1},
        {VT_R8, 0, VT_BOOL, S_OK, 0},
        {VT_EMPTY, 0, VT_I4, S_OK, 0},
        {VT_NULL, 0, VT_I4, DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        zolt::Variant source;
        // VT_EMPTY and VT_NULL carry no value, so for them no branch below writes a member.
        source.vt = c.from;
        if (c.from == VT_R8)
            source.dblVal = c.value;
        if (c.from == VT_I4)
            source.lVal = static_cast<LONG>(c.value);
        if (c.from == VT_BOOL)
            source.boolVal = static_cast<VARIANT_BOOL>(c.value);
        zolt::Variant result;
        const HRESULT hr = VariantChangeTypeEx(&result, &source, LOCALE_US, 0, c.to);
        ASSERT_EQ(hr, c.hr) << c.from << "->" << c.to << " " << c.value;
        if (FAILED(hr))
            continue;
        ASSERT_EQ(result.vt, c.to);
        // A target type without a case in the switch would be compared as 0.
        double got = 0;
        switch (c.to) {
            case VT_I4:
                got = result.lVal;
                break;
            case VT_I2:
                got = result.iVal;
                break;
            case VT_UI1:
                got = result.bVal;
                break;
            case VT_R8:
                got = result.dblVal;
                break;
            case VT_R4:
                got = result.fltVal;
                break;
            case VT_BOOL:
                got = result.boolVal;
                break;
        }
        EXPECT_EQ(got, c.expected) << c.from << "->" << c.to << " " << c.value;
    }
}

TEST(VariantChangeType, TextToBoolean) {
    struct Case {
        const char16_t* text;
        HRESULT hr;
        VARIANT_BOOL value;
    };
    // Surrounding blanks are ignored. Text that is neither True nor False is read as a number, so
    // 2.5 is true and 0.0 false; yes and the empty string are neither and fail.
    for (const Case& c : {Case{u"True", S_OK, VARIANT_TRUE}, Case{u" false ", S_OK, VARIANT_FALSE},
                          Case{u"0", S_OK, VARIANT_FALSE}, Case{u"0.0", S_OK, VARIANT_FALSE},
                          Case{u"2.5", S_OK, VARIANT_TRUE}, Case{u"yes", DISP_E_TYPEMISMATCH, 0},
                          Case{u"", DISP_E_TYPEMISMATCH, 0}}) {
        zolt::Variant source;
        SetText(&source, c.text);
        zolt::Variant result;
        ASSERT_EQ(VariantChangeTypeEx(&result, &source, LOCALE_US, 0, VT_BOOL), c.hr);
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(result.boolVal, c.value);
        }
    }
}

TEST(VariantChangeType, InPlaceReplacesTheString) {
    zolt::Variant v;
    SetText(&v, u" 12.5 ");
    // Source and target are the same variant, so the string has to be read before it is released.
    // The tie 12.5 goes to the even 12.
    ASSERT_EQ(VariantChangeTypeEx(&v, &v, LOCALE_US, VARIANT_NOUSEROVERRIDE, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 12);

    // An empty variant becomes a string of length zero, not an error, and replaces the integer in
    // v.
    zolt::Variant empty;
    ASSERT_EQ(VariantChangeTypeEx(&v, &empty, LOCALE_US, 0, VT_BSTR), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(TextOf(v), u"");
}

TEST(VariantChangeType, RejectsBadArguments) {
    zolt::Variant v;
    EXPECT_EQ(VariantChangeTypeEx(nullptr, &v, LOCALE_US, 0, VT_I4), E_INVALIDARG);
    EXPECT_EQ(VariantChangeTypeEx(&v, nullptr, LOCALE_US, 0, VT_I4), E_INVALIDARG);
    EXPECT_EQ(VariantChangeTypeEx(&v, &v, LOCALE_US, 0, 0x0FFF), DISP_E_BADVARTYPE);
    CountingUnknown object;
    zolt::Variant unknown;
    unknown.vt = VT_UNKNOWN;
    unknown.punkVal = &object;
    // This is the reference that unknown releases in its destructor. The object is declared first
    // and so outlives it.
    object.AddRef();
    EXPECT_EQ(VariantChangeTypeEx(&v, &unknown, LOCALE_US, 0, VT_I4), DISP_E_TYPEMISMATCH);
}

}  // namespace
