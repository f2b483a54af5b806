// The engine font: defaults, style names and flags, the relative character
// width, refused sizes, the variable family, metrics and the call record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

#include "TextTestSupport.h"
#include "engine/ClassFactory.h"
#include "engine/Results.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/text/GlyphMetrics.h"
#include "engine/text/ReferenceFont.h"

namespace {

using namespace zolt_text_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZKR::ReferenceFont;

// The string is a temporary that lives to the end of the full statement, so B(...).Get() may be
// handed to a call directly but must not be kept in a variable for a later line.
zolt::Bstr B(const char16_t* text) {
    return zolt::Bstr(text);
}

// Locals start at a value other than the expected one, so a getter that returns without writing
// cannot pass by accident: the width starts at 0 where 10 is expected, the spacing at -1 where 0
// is expected.
TEST(FontTest, NewFontDefaults) {
    ComPtr<ReferenceFont> font = ReferenceFont::Create();
    EXPECT_EQ(FontName(font.Get()), u"Sans");
    EXPECT_EQ(FontStyle(font.Get()), u"Regular");
    EXPECT_EQ(Size(font.Get()), 10.0);
    EXPECT_EQ(StyleWord(font.Get()), 0);
    VARIANT_BOOL underline = VARIANT_TRUE;
    font->get_Underline(&underline);
    EXPECT_EQ(underline, VARIANT_FALSE);
    LONG caseWord = -1, effects = -1, variableCounts[3] = {-1, -1, -1};
    font->get_Case(&caseWord);
    font->get_Effects(&effects);
    EXPECT_EQ(caseWord, 0);
    EXPECT_EQ(effects, 0);
    double width = 0, spacing = -1, words = -1, q16 = 0, q27 = -1, q29 = -1;
    font->get_CharacterWidth(&width);
    font->get_CharacterSpacing(&spacing);
    font->get_WordSpacing(&words);
    font->Query16(&q16);
    font->Query27(&q27);
    font->Query29(&q29);
    EXPECT_EQ(width, 10.0) << "the character width equals the size";
    EXPECT_EQ(spacing, 0.0);
    EXPECT_EQ(words, 0.0);
    EXPECT_EQ(q16, 10.0);
    EXPECT_EQ(q27, 0.0);
    EXPECT_EQ(q29, 0.0);
    zoltZKRFontType type = zoltZKRFontType(-1);
    font->get_FontType(&type);
    EXPECT_EQ(type, 0);

    // A plain family: nothing variable.
    VARIANT_BOOL variable = VARIANT_TRUE;
    // The call succeeds with S_OK even when the answer is "not variable"; the answer travels in
    // the out value alone.
    EXPECT_EQ(font->get_IsVariable(&variable), S_OK);
    EXPECT_EQ(variable, VARIANT_FALSE);
    font->get_AxisCount(&variableCounts[0]);
    font->get_CoordinateCount(&variableCounts[1]);
    font->get_NamedInstanceCount(&variableCounts[2]);
    EXPECT_THAT(variableCounts, ElementsAre(0, 0, 0));
    EXPECT_FALSE(HasNamedInstance(font.Get()));
    // A plain family has no axes, so a count of 0 is the matching count and a null array goes with
    // it. One value for no axes fails with E_FAIL further down, because the count has to equal the
    // number of axes.
    EXPECT_EQ(font->GetCoordinates(0, nullptr), S_OK);
    EXPECT_EQ(font->SetVariationValues(0, nullptr), S_OK);
    ZKRVariationAxisRange range;
    // With no axes, index 0 is already one past the end. The two named setters below answer
    // E_INVALIDARG instead, since they look up a name rather than an index.
    EXPECT_EQ(font->GetAxis(0, nullptr, nullptr, &range), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(font->SetVariationCoordinate(B(u"wght").Get(), 500), E_INVALIDARG);
    EXPECT_EQ(font->put_NamedInstance(B(u"Bold").Get()), E_INVALIDARG);
    EXPECT_EQ(font->GetCoordinates(1, &q16), E_FAIL);
    LONG count = -1;
    font->get_CoordinateCount(&count);
    EXPECT_EQ(count, 0) << "refused calls set nothing";
}

// A missing out pointer is answered with E_POINTER and is not written through. Each call here
// would otherwise have to store its result at null.
TEST(FontTest, NullOutPointersAreRefused) {
    ComPtr<ReferenceFont> font = ReferenceFont::Create();
    EXPECT_EQ(font->get_Name(nullptr), E_POINTER);
    EXPECT_EQ(font->get_Size(nullptr), E_POINTER);
    EXPECT_EQ(font->QueryMetrics(nullptr), E_POINTER);
    // The null is given a type so that overload resolution picks the Clone that hands out an
    // IZKRFont.
    EXPECT_EQ(font->Clone(static_cast<IZKRFont**>(nullptr)), E_POINTER);
    // This plain font has no axis 0, yet the answer is E_POINTER and not ZKR_E_OUTOFRANGE: the
    // range pointer is checked before the index.
    EXPECT_EQ(font->GetAxis(0, nullptr, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(font->Reserved43(), E_NOTIMPL);
}

// Style names and flags, both ways: each case starts from a font whose
// flags and style a first call set up.
TEST(FontTest, StyleNamesAndFlagsFollowEachOther) {
    // A case runs `setUp` on a new font, judges the return value of `act` alone, then compares
    // style name and style word. For a refused call `style` and `word` hold what `setUp` left
    // behind, which shows that nothing was half applied.
    struct Case {
        const char* what;
        std::function<void(IZKRFont*)> setUp;
        std::function<HRESULT(IZKRFont*)> act;
        HRESULT result;
        std::u16string style;
        // Bold counts 1 and italic 2, so 3 means both and 0 means neither.
        LONG word;
    };
    // The returned function captures the pointer by value. That is enough because the styles are
    // string literals, which live as long as the program.
    auto style = [](const char16_t* s) {
        return [s](IZKRFont* f) { return f->put_Style(B(s).Get()); };
    };
    // For either argument 0 switches the flag off, 1 switches it on and 2 leaves it as it is.
    // Other values, such as 3 or -1, are refused.
    auto flags = [](LONG bold, LONG italic) {
        return [bold, italic](IZKRFont* f) { return f->SetBoldItalic(bold, italic); };
    };
    auto none = [](IZKRFont*) {};
    auto boldFont = [](IZKRFont* f) { f->SetBoldItalic(1, 0); };
    // The order matters. SetBoldItalic rewrites the style name from the flags, so calling it last
    // would turn "Light" into "Bold Italic". Setting "Light" second keeps both flags and gives the
    // otherwise unreachable pair of a custom name with word 3.
    auto lightBoldItalic = [](IZKRFont* f) {
        f->SetBoldItalic(1, 1);
        f->put_Style(B(u"Light").Get());
    };
    // Two rules meet here. put_Style with one of the four known names sets both flags and stores
    // the standard spelling, so "bold ITALIC" becomes "Bold Italic" with word 3; another name is
    // kept as written and leaves the flags alone. SetBoldItalic always renames on success, even
    // for (2, 2), where "Light" with word 3 becomes "Bold Italic". In the refused (3, 0) the valid
    // 0 for italic is not applied either, so the word stays 3.
    const Case cases[] = {
        {"Bold", none, style(u"Bold"), S_OK, u"Bold", 1},
        {"any case", none, style(u"bold ITALIC"), S_OK, u"Bold Italic", 3},
        {"Italic", boldFont, style(u"italic"), S_OK, u"Italic", 2},
        {"Regular clears both", boldFont, style(u"REGULAR"), S_OK, u"Regular", 0},
        {"another style as written", boldFont, style(u"Light"), S_OK, u"Light", 1},
        {"a null style", boldFont, [](IZKRFont* f) { return f->put_Style(nullptr); }, S_OK, u"", 1},
        {"bold on", none, flags(1, 2), S_OK, u"Bold", 1},
        {"italic on, bold kept", boldFont, flags(2, 1), S_OK, u"Bold Italic", 3},
        {"bold off, italic kept", lightBoldItalic, flags(0, 2), S_OK, u"Italic", 2},
        {"both untouched", lightBoldItalic, flags(2, 2), S_OK, u"Bold Italic", 3},
        {"both off", lightBoldItalic, flags(0, 0), S_OK, u"Regular", 0},
        {"an unknown flag value", lightBoldItalic, flags(3, 0), E_INVALIDARG, u"Light", 3},
        {"an unknown italic value", boldFont, flags(1, -1), E_INVALIDARG, u"Bold", 1},
    };
    // A new font per case keeps the flags of one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<ReferenceFont> font = ReferenceFont::Create();
        c.setUp(font.Get());
        EXPECT_EQ(c.act(font.Get()), c.result);
        EXPECT_EQ(FontStyle(font.Get()), c.style);
        EXPECT_EQ(StyleWord(font.Get()), c.word);
    }
}

// Setting a width stores the factor width / size, and reading it returns factor * size. Here 15 at
// size 10 gives 1.5, so the same font reads 30 once its size is 20. A stored absolute width would
// still read 15.
TEST(FontTest, CharacterWidthIsHeldRelativeToTheSize) {
    ComPtr<ReferenceFont> font = ReferenceFont::Create();
    // 150 % at size 10.
    ASSERT_EQ(font->put_CharacterWidth(15.0), S_OK);
    double width = 0;
    font->get_CharacterWidth(&width);
    EXPECT_EQ(width, 15.0);
    ASSERT_EQ(font->put_Size(20.0), S_OK);
    font->get_CharacterWidth(&width);
    EXPECT_EQ(width, 30.0) << "the factor stays 1.5 as the size changes";

    // Size 0 is allowed and makes the width read 1.5 * 0 = 0. Setting a width there would need a
    // division by zero, so it is refused, and the earlier factor has to survive: back at size 4
    // the width reads 4 * 1.5 = 6.
    ASSERT_EQ(font->put_Size(0.0), S_OK);
    font->get_CharacterWidth(&width);
    EXPECT_EQ(width, 0.0);
    EXPECT_EQ(font->put_CharacterWidth(5.0), E_INVALIDARG) << "no factor at size 0";
    font->put_Size(4.0);
    font->get_CharacterWidth(&width);
    EXPECT_EQ(width, 6.0) << "the refused width left the factor alone";

    // A new width replaces the factor with 2 / 4 = 0.5, so at size 8 the width reads 8 * 0.5 = 4.
    ASSERT_EQ(font->put_CharacterWidth(2.0), S_OK);
    font->put_Size(8.0);
    font->get_CharacterWidth(&width);
    EXPECT_EQ(width, 4.0) << "2 at size 4 is half the size";
}

// The lower limit is exactly zero: -1e-300 is refused while 0.0 is taken. NaN needs its own check
// in the setter, because a test such as size < 0 is false for it.
TEST(FontTest, NegativeAndNonFiniteSizesAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double size;
        HRESULT result;
        // The size expected after the call. For a refused size it is 10, the size of a new font.
        double after;
    };
    const Case cases[] = {
        {-1.0, E_INVALIDARG, 10.0}, {-1e-300, E_INVALIDARG, 10.0}, {nan, E_INVALIDARG, 10.0},
        {inf, E_INVALIDARG, 10.0},  {-inf, E_INVALIDARG, 10.0},    {0.0, S_OK, 0.0},
        {12.5, S_OK, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ComPtr<ReferenceFont> font = ReferenceFont::Create();
        EXPECT_EQ(font->put_Size(c.size), c.result);
        EXPECT_EQ(Size(font.Get()), c.after);
        // Query16 has to follow the size, also when the size is refused, since the highlight
        // calculation further down divides one by the other.
        double q16 = -1;
        font->Query16(&q16);
        EXPECT_EQ(q16, c.after);
    }
}

// These settings are independent stores: each reads back unchanged, and the style word stays 0.
// The doubles are compared with plain equality because no arithmetic happens between setter and
// getter, so even 0.1 has to come back bit for bit.
TEST(FontTest, StoredValuesReadBack) {
    ComPtr<ReferenceFont> font = ReferenceFont::Create();
    font->put_Underline(VARIANT_TRUE);
    font->put_Case(2);
    font->put_Effects(ZKRFontEffectSubscript | ZKRFontEffectSmallCaps);
    font->put_CharacterSpacing(0.1);
    font->put_WordSpacing(-0.25);
    font->put_FontType(zoltZKRFontType(3));
    font->put_Option23(7);
    font->Call26(2.5);
    // The locals start at zero and the stored values are all different from zero, so a getter that
    // writes nothing is noticed.
    VARIANT_BOOL underline = 0;
    LONG caseWord = 0, effects = 0;
    double spacing = 0, words = 0;
    zoltZKRFontType type{};
    font->get_Underline(&underline);
    font->get_Case(&caseWord);
    font->get_Effects(&effects);
    font->get_CharacterSpacing(&spacing);
    font->get_WordSpacing(&words);
    font->get_FontType(&type);
    EXPECT_EQ(underline, VARIANT_TRUE);
    EXPECT_EQ(caseWord, 2);
    EXPECT_EQ(effects, 6);
    EXPECT_EQ(spacing, 0.1);
    EXPECT_EQ(words, -0.25);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(font->Option23(), 7);
    EXPECT_EQ(font->Value26(), 2.5);
    EXPECT_EQ(StyleWord(font.Get()), 0) << "none of these is a style flag";
}

// The family is recognised whatever the case of its name. From then on the font answers from a
// table of two axes and three named instances, and the order of the axes, "wght" then "wdth", is
// the order of values in every coordinate array.
TEST(FontTest, TheVariableFamilyAnswersItsTable) {
    ComPtr<ReferenceFont> font = ReferenceFont::Create();
    ASSERT_EQ(font->put_Name(B(u"zolt VARIABLE").Get()), S_OK);
    EXPECT_EQ(FontName(font.Get()), u"zolt VARIABLE") << "kept as written";
    VARIANT_BOOL variable = VARIANT_FALSE;
    font->get_IsVariable(&variable);
    EXPECT_EQ(variable, VARIANT_TRUE);
    LONG axes = 0, coordinates = -1, instances = 0;
    font->get_AxisCount(&axes);
    font->get_CoordinateCount(&coordinates);
    font->get_NamedInstanceCount(&instances);
    EXPECT_EQ(axes, 2);
    EXPECT_EQ(coordinates, 0) << "none set yet";
    EXPECT_EQ(instances, 3);
    // The coordinate count is still 0 here, yet reading coordinates gives the default of each
    // axis. Count and values therefore have to be checked apart to tell "none set" from "set to
    // the defaults".
    EXPECT_THAT(Coordinates(font.Get()), ElementsAre(400.0, 100.0)) << "the defaults";

    struct AxisCase {
        std::u16string tag, display;
        double minimum, defaultValue, maximum;
    };
    const AxisCase axisCases[] = {{u"wght", u"Weight", 100, 400, 900},
                                  {u"wdth", u"Width", 75, 100, 125}};
    for (LONG i = 0; i < 2; ++i) {
        zolt::Bstr tag, display;
        ZKRVariationAxisRange range;
        ASSERT_EQ(font->GetAxis(i, tag.Put(), display.Put(), &range), S_OK);
        const AxisCase& c = axisCases[i];
        EXPECT_EQ(tag.View(), c.tag);
        EXPECT_EQ(display.View(), c.display);
        EXPECT_EQ(range.minimum, c.minimum);
        EXPECT_EQ(range.defaultValue, c.defaultValue);
        EXPECT_EQ(range.maximum, c.maximum);
    }
    ZKRVariationAxisRange range;
    // Two axes make 0 and 1 the valid indices, so both neighbours, 2 and -1, are refused.
    EXPECT_EQ(font->GetAxis(2, nullptr, nullptr, &range), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(font->GetAxis(-1, nullptr, nullptr, &range), ZKR_E_OUTOFRANGE);

    struct InstanceCase {
        std::u16string name;
        double weight, width;
    };
    const InstanceCase instanceCases[] = {
        {u"Regular", 400, 100}, {u"Bold", 700, 100}, {u"Condensed", 400, 75}};
    for (LONG j = 0; j < 3; ++j) {
        zolt::Bstr name;
        double values[2] = {};
        // The count handed in has to equal the number of axes, here 2. With 3, as at the end of
        // this test, the call fails with E_FAIL although the index is valid.
        ASSERT_EQ(font->GetNamedInstance(j, name.Put(), 2, values), S_OK);
        EXPECT_EQ(name.View(), instanceCases[j].name);
        EXPECT_THAT(values, ElementsAre(instanceCases[j].weight, instanceCases[j].width));
    }
    // The array has room for three values because one of the refused calls below announces three.
    double values[3] = {};
    EXPECT_EQ(font->GetNamedInstance(3, nullptr, 2, values), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(font->GetNamedInstance(0, nullptr, 3, values), E_FAIL);
}

// Each case starts from "Zolt Variable" in the "Condensed" instance (or with
// no coordinates when `fresh`), acts, and reads coordinates and instance.
TEST(FontTest, VariationCoordinatesAndNamedInstances) {
    // The cases below pass this array with counts of 2, 1 and 3. It holds two values, so for a
    // count of 3 the call has to refuse before it reads the third.
    const double values300[] = {300.0, 110.0};
    struct Case {
        const char* what;
        bool fresh;
        std::function<HRESULT(IZKRFont*)> act;
        HRESULT result;
        LONG coordinateCount;
        // What a read returns, which for a `coordinateCount` of 0 is the defaults 400 and 100.
        std::vector<double> coordinates;
        std::u16string instance;  // empty: none
    };
    // Setting one axis fills in the other from the present coordinates, or from its default when
    // none are set: width 80 alone gives {400, 80}, while weight 950 on "Condensed" gives {950,
    // 75}. The 950 stays although the axis ends at 900. A successful change of coordinates drops
    // the instance name; a refused one keeps coordinates and name.
    const Case cases[] = {
        {"one axis from none: the other at its default",
         true,
         [](IZKRFont* f) { return f->SetVariationCoordinate(B(u"wdth").Get(), 80.0); },
         S_OK,
         2,
         {400.0, 80.0},
         u""},
        {"one axis on an instance, unclamped, instance cleared",
         false,
         [](IZKRFont* f) { return f->SetVariationCoordinate(B(u"WGHT").Get(), 950.0); },
         S_OK,
         2,
         {950.0, 75.0},
         u""},
        {"an unknown axis",
         false,
         [](IZKRFont* f) { return f->SetVariationCoordinate(B(u"slnt").Get(), 1.0); },
         E_INVALIDARG,
         2,
         {400.0, 75.0},
         u"Condensed"},
        {"every axis",
         false,
         [&](IZKRFont* f) { return f->SetVariationValues(2, values300); },
         S_OK,
         2,
         {300.0, 110.0},
         u""},
        {"too few values",
         false,
         [&](IZKRFont* f) { return f->SetVariationValues(1, values300); },
         E_FAIL,
         2,
         {400.0, 75.0},
         u"Condensed"},
        {"too many values",
         true,
         [&](IZKRFont* f) { return f->SetVariationValues(3, values300); },
         E_FAIL,
         0,
         {400.0, 100.0},
         u""},
        {"a named instance in any case",
         true,
         [](IZKRFont* f) { return f->put_NamedInstance(B(u"bold").Get()); },
         S_OK,
         2,
         {700.0, 100.0},
         u"Bold"},
        {"an unknown instance",
         false,
         [](IZKRFont* f) { return f->put_NamedInstance(B(u"Heavy").Get()); },
         E_INVALIDARG,
         2,
         {400.0, 75.0},
         u"Condensed"},
        {"the same family in another case",
         false,
         [](IZKRFont* f) { return f->put_Name(B(u"ZOLT variable").Get()); },
         S_OK,
         2,
         {400.0, 75.0},
         u"Condensed"},
        {"another family and back",
         false,
         [](IZKRFont* f) {
             // The change to "Sans" throws the coordinates away, so naming the first family again
             // starts with none set: count 0 and the defaults, not {400, 75}. The case before this
             // one shows that a mere change of letter case keeps them.
             f->put_Name(B(u"Sans").Get());
             return f->put_Name(B(u"Zolt Variable").Get());
         },
         S_OK,
         0,
         {400.0, 100.0},
         u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<ReferenceFont> font = ReferenceFont::Create();
        font->put_Name(B(u"Zolt Variable").Get());
        if (!c.fresh) {
            // The expected values of the case rest on this instance, so a failure here ends the
            // test instead of producing misleading follow-up failures.
            ASSERT_EQ(font->put_NamedInstance(B(u"Condensed").Get()), S_OK);
        }
        EXPECT_EQ(c.act(font.Get()), c.result);
        LONG count = -1;
        font->get_CoordinateCount(&count);
        EXPECT_EQ(count, c.coordinateCount);
        EXPECT_EQ(Coordinates(font.Get()), c.coordinates);
        std::u16string instance;
        // `instance` starts empty and is expected to stay empty when there is none, which is why
        // an empty string in the table can stand for "none".
        EXPECT_EQ(HasNamedInstance(font.Get(), &instance), !c.instance.empty());
        EXPECT_EQ(instance, c.instance);
    }
}

// Unlike the case that goes away and back, this reads the font while it has the plain family. The
// counts have to drop to 0 at once, and the instance with them.
TEST(FontTest, AnotherFamilyDropsCoordinatesAndInstance) {
    ComPtr<ReferenceFont> font = ReferenceFont::Create();
    font->put_Name(B(u"Zolt Variable").Get());
    font->put_NamedInstance(B(u"Bold").Get());
    ASSERT_EQ(font->put_Name(B(u"Serif").Get()), S_OK);
    LONG counts[3] = {-1, -1, -1};
    font->get_AxisCount(&counts[0]);
    font->get_CoordinateCount(&counts[1]);
    font->get_NamedInstanceCount(&counts[2]);
    EXPECT_THAT(counts, ElementsAre(0, 0, 0));
    EXPECT_FALSE(HasNamedInstance(font.Get()));
}

// Free-threaded: callers on several threads see whole states only, so a
// coordinate read never meets a family change halfway.
TEST(FontTest, ConcurrentCallsSeeWholeStates) {
    ComPtr<ReferenceFont> font = ReferenceFont::Create();
    std::vector<std::thread> threads;
    // Two writers switch the family back and forth and set the weight. Their results are not
    // checked: the other writer may have switched to "Sans" in between, and then the weight is
    // refused.
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&font] {
            for (int i = 0; i < 2000; ++i) {
                font->put_Name(B(i % 2 ? u"Sans" : u"Zolt Variable").Get());
                font->SetVariationCoordinate(B(u"wght").Get(), i);
                ComPtr<IZKRFont> copy;
                font->Clone(copy.Put());
            }
        });
    std::atomic<int> torn{0};
    // Two readers look for states that no single call can leave behind. Only the weight is ever
    // written, so a successful read must show width 100, and the count must be 0 or 2. `values`
    // starts at zero, so a success that wrote nothing counts as torn too.
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&font, &torn] {
            for (int i = 0; i < 2000; ++i) {
                double values[2] = {};
                const HRESULT hr = font->GetCoordinates(2, values);
                if (hr == S_OK && (values[1] != 100.0))
                    ++torn;
                LONG count = 0;
                font->get_CoordinateCount(&count);
                if (count != 0 && count != 2)
                    ++torn;
            }
        });
    // The threads hold references to `font` and `torn`, so they must end before either is read for
    // the last time or destroyed.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(torn.load(), 0);
}

// The record is read by byte offset rather than by member name, which pins the layout a caller
// sees: moving a member would fail here although the code still compiled.
TEST(FontTest, MetricsRecordFieldByField) {
    ComPtr<ReferenceFont> font = ReferenceFont::Create();
    ZKRFontMetrics metrics;
    // Filled with a nonzero pattern first, so that a field the call leaves alone does not pass for
    // a zero.
    std::memset(static_cast<void*>(&metrics), 0x5A, sizeof(metrics));
    ASSERT_EQ(font->QueryMetrics(&metrics), S_OK);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&metrics);
    // Copying the bytes out avoids reading a double through a pointer of another type.
    auto doubleAt = [&](size_t offset) {
        double d;
        std::memcpy(&d, bytes + offset, sizeof(d));
        return d;
    };
    int16_t units = 0;
    std::memcpy(&units, bytes + 244, sizeof(units));
    EXPECT_EQ(doubleAt(0), 800.0);
    EXPECT_EQ(doubleAt(8), 200.0);
    EXPECT_EQ(doubleAt(40), 0.0);
    EXPECT_EQ(doubleAt(48), 0.0);
    EXPECT_EQ(doubleAt(56), 0.0);
    EXPECT_EQ(units, 1000);
    // This covers the 28 doubles from offset 16 to 232. The four bytes from 240 to 243, just
    // before the units, are not looked at.
    for (size_t offset = 16; offset < 240; offset += 8)
        EXPECT_EQ(doubleAt(offset), 0.0) << "byte " << offset;
}

// What the text highlights and the multipart realisation compute from a
// font: the reference height H and the first-line shift d.
TEST(FontTest, HighlightHeightEqualsTheSizeAndFirstLineShiftIsSixTenths) {
    // At size 10 the numbers are: s = 10 / 10 = 1, t = 1000, r = 0, k = 1000 / 1000 * 10 = 10, c =
    // 10, so H = (10 / 10 + 0 + 0) * 10 = 10. The other sizes, one of them fractional, show that
    // the result scales with the font.
    for (double size : {10.0, 24.0, 7.5}) {
        SCOPED_TRACE(size);
        ComPtr<ReferenceFont> font = ReferenceFont::Create();
        font->put_Size(size);
        ZKRFontMetrics m;
        font->QueryMetrics(&m);
        double q = 0, fontSize = 0, a = -1, b = -1;
        font->Query16(&q);
        font->get_Size(&fontSize);
        font->Query29(&a);
        font->Query27(&b);
        const double u = m.unitsPerEm;
        // Query16 returns the size, so this ratio is 1. Size 0 would divide by zero and cannot be
        // used in this loop.
        const double s = q / fontSize;
        const double t = m.internalLeading + u;
        const double r = m.externalLeading / t * s;
        const double k = t / u * fontSize;
        const double bPrime = b * r * s;
        // c: the laid-out one-space line, one line height of the glyph metrics.
        const double c = ZKR::GlyphMetrics::c_LineHeight * fontSize;
        const double H = (c / k + 2 * bPrime + a * r) * k;
        EXPECT_DOUBLE_EQ(H, size);
        EXPECT_DOUBLE_EQ(k, size) << "the highlight's unit is the em";
        EXPECT_EQ(r, 0.0) << "no extra height above and below";

        // With 800, 200 and no gap in 1000 units this is (800 - 200 + 0) * 1 / 1000 = 0.6 of the
        // size.
        const double d = ((m.ascent - m.descent) + m.lineGap) * s / u;
        EXPECT_DOUBLE_EQ(d * fontSize, 0.6 * size);
    }
}

// A cell at size 10 is 6 wide and reaches from -2 to 8, so 10 high. These proportions, 0.6 wide,
// 0.8 up and 0.2 down, are the ones the text metrics are built from.
TEST(FontTest, GlyphCellsAndInk) {
    namespace G = ZKR::GlyphMetrics;
    EXPECT_EQ(G::Cell(10), Trelmar::DRect(0, -2, 6, 8));
    EXPECT_EQ(G::InkBox(u'A', 10), Trelmar::DRect(1, -2, 4, 8));
    // The no-break space has no ink either, although a formatted text that contains it counts as
    // visible. The failure message prints the number because the character itself would not show.
    for (char16_t blank : {u' ', u'\u00A0', u'\t', u'\n', u'\r', u'\u2029'}) {
        EXPECT_FALSE(G::HasInk(blank)) << int(blank);
        EXPECT_TRUE(G::InkBox(blank, 10).IsEmpty());
    }
    EXPECT_TRUE(G::IsRound(u'O') && G::IsRound(u'o') && G::IsRound(u'0'));
    EXPECT_FALSE(G::IsRound(u'Q'));
    EXPECT_EQ(G::c_Ascent + G::c_Descent, G::c_LineHeight);
}

// A clone takes over the family, the instance and the width factor, here 12 / 10 = 1.2. After
// that, changes to the copy must not reach the original, so one of each sort is made: a
// coordinate, the size and the style flags.
TEST(FontTest, ClonesAreIndependent) {
    ComPtr<ReferenceFont> font = ReferenceFont::Create();
    font->put_Name(B(u"Zolt Variable").Get());
    font->put_NamedInstance(B(u"Bold").Get());
    font->put_CharacterWidth(12.0);
    ComPtr<IZKRFont> copy;
    ASSERT_EQ(font->Clone(copy.Put()), S_OK);
    // Both sides are the same interface type, so different pointers mean different objects.
    EXPECT_NE(copy.Get(), static_cast<IZKRFont*>(font.Get()));
    std::u16string instance;
    EXPECT_TRUE(HasNamedInstance(copy.Get(), &instance));
    EXPECT_EQ(instance, u"Bold");
    double width = 0;
    copy->get_CharacterWidth(&width);
    EXPECT_EQ(width, 12.0);

    copy->SetVariationCoordinate(B(u"wght").Get(), 200);
    copy->put_Size(30);
    copy->SetBoldItalic(1, 1);
    EXPECT_THAT(Coordinates(font.Get()), ElementsAre(700.0, 100.0));
    EXPECT_TRUE(HasNamedInstance(font.Get()));
    EXPECT_EQ(Size(font.Get()), 10.0);
    EXPECT_EQ(FontStyle(font.Get()), u"Regular");
}

// Each alias reaches the slot of the operation it names: the record shows
// the slot's own name.
TEST(FontTest, AliasesReachTheirSlots) {
    ComPtr<ReferenceFont> font = ReferenceFont::Create();
    // Set before recording starts, so this call leaves no line.
    font->put_Name(B(u"Zolt Variable").Get());
    auto record = std::make_shared<ZKR::CanvasCallRecord>();
    font->RecordCalls(record);
    struct Case {
        std::function<HRESULT(IZKRFont*)> alias;
        std::string line;
    };
    double values[2] = {};
    LONG count = 0;
    zolt::Bstr out;
    // The expected line carries the name of the slot, not of the alias. In-arguments appear in the
    // line and out-pointers do not, which is why GetVariationValues(2, values) shows just its
    // count, and Query50 shows the 0 it passes on.
    const Case cases[] = {
        {[&](IZKRFont* f) { return f->get_FamilyName(out.Put()); }, "Font.get_Name"},
        {[](IZKRFont* f) { return f->put_FamilyName(B(u"Zolt Variable").Get()); },
         "Font.put_Name(\"Zolt Variable\")"},
        {[&](IZKRFont* f) { return f->get_StyleName(out.Put()); }, "Font.get_Style"},
        {[](IZKRFont* f) { return f->put_StyleName(B(u"Bold").Get()); },
         "Font.put_Style(\"Bold\")"},
        {[&](IZKRFont* f) { return f->get_VariationAxisCount(&count); }, "Font.get_AxisCount"},
        {[&](IZKRFont* f) { return f->GetVariationValues(2, values); }, "Font.GetCoordinates(2)"},
        {[](IZKRFont* f) { return f->Query50(); }, "Font.Call50(0)"},
    };
    for (const Case& c : cases) {
        record->Clear();
        EXPECT_EQ(c.alias(font.Get()), S_OK) << c.line;
        EXPECT_THAT(record->Lines(), ElementsAre(c.line));
    }
    // The out values prove that the aliases also deliver the data: two axes, the default
    // coordinates, and word 1 from the style "Bold".
    EXPECT_EQ(count, 2);
    EXPECT_THAT(values, ElementsAre(400.0, 100.0));
    EXPECT_EQ(StyleWord(font.Get()), 1);
}

// The calls a run font gets from tag conversion, in order, on the base font
// ("base") and on its clone ("Font").
TEST(FontTest, CallRecordOfAFontSetUp) {
    auto record = std::make_shared<ZKR::CanvasCallRecord>();
    ComPtr<ReferenceFont> base = ReferenceFont::Create();
    base->put_Name(B(u"Zolt Variable").Get());
    base->put_Size(12);
    // Recording starts after the name and size are set, so the list opens with the clone. The
    // clone writes to the same record, under the default name "Font", because the name "base"
    // belongs to the one object.
    base->RecordCalls(record);
    record->Name(static_cast<IZKRFont*>(base.Get()), "base");

    ComPtr<IZKRFont> run;
    ASSERT_EQ(base->Clone(run.Put()), S_OK);
    run->Call76();
    run->put_Name(B(u"Zolt Variable").Get());
    run->put_Style(B(u"Bold").Get());
    run->SetBoldItalic(0, 2);
    VARIANT_BOOL variable = VARIANT_FALSE;
    run->get_IsVariable(&variable);
    run->Call73();
    run->put_NamedInstance(B(u"Condensed").Get());
    // "Condensed" stands at {400, 75}; replacing the weight leaves {650, 75}.
    run->SetVariationCoordinate(B(u"wght").Get(), 650);
    run->Call51();
    double baseSize = 0, current = 0;
    base->get_Size(&baseSize);
    // 12 * 150 / 100 = 18. The size has to be set before the width is read: at factor 1 the width
    // then reads 18, and 1.5 * 18 = 27 is what goes on record.
    run->put_Size(baseSize * 150 / 100);
    run->put_Effects(3);
    run->put_Case(2);
    run->get_CharacterWidth(&current);
    run->put_CharacterWidth(150.0 / 100 * current);
    run->put_CharacterSpacing(0.1);
    run->put_WordSpacing(0.0);
    run->put_Underline(VARIANT_TRUE);
    EXPECT_THAT(
        record->Lines(),
        ElementsAre("base.Clone", "Font.Call76", "Font.put_Name(\"Zolt Variable\")",
                    "Font.put_Style(\"Bold\")", "Font.SetBoldItalic(0, 2)", "Font.get_IsVariable",
                    "Font.Call73", "Font.put_NamedInstance(\"Condensed\")",
                    "Font.SetVariationCoordinate(\"wght\", 650)", "Font.Call51", "base.get_Size",
                    "Font.put_Size(18)", "Font.put_Effects(3)", "Font.put_Case(2)",
                    "Font.get_CharacterWidth", "Font.put_CharacterWidth(27)",
                    "Font.put_CharacterSpacing(0.1)", "Font.put_WordSpacing(0)",
                    "Font.put_Underline(-1)"));
    EXPECT_EQ(FontStyle(run.Get()), u"Regular") << "bold off after \"Bold\"";
    EXPECT_THAT(Coordinates(run.Get()), ElementsAre(650.0, 75.0));

    // A failing call has no effect and is marked; switched off, nothing more.
    record->Clear();
    record->FailCall("Font.put_Size", 1, E_UNEXPECTED);
    EXPECT_EQ(run->put_Size(40), E_UNEXPECTED);
    // Reading the size is a recorded call as well, hence the "Font.get_Size" line between the two
    // failures below.
    EXPECT_EQ(Size(run.Get()), 18.0);
    record->FailCall("base.Clone", 1, E_OUTOFMEMORY);
    ComPtr<IZKRFont> failed;
    EXPECT_EQ(base->Clone(failed.Put()), E_OUTOFMEMORY);
    // A failed clone hands out no object.
    EXPECT_EQ(failed.Get(), nullptr);
    EXPECT_THAT(record->Lines(), ElementsAre("Font.put_Size(40) -> E_UNEXPECTED", "Font.get_Size",
                                             "base.Clone -> E_OUTOFMEMORY"));
    record->Clear();
    base->RecordCalls(nullptr);
    base->put_Size(14);
    EXPECT_THAT(record->Lines(), IsEmpty());
}

// Font and canvas write to one record, so the order of calls across both objects can be checked.
// The filter leaves out SaveState, and the 1 in the last line is the cookie it returned.
TEST(FontTest, FontCallsShareTheCanvasRecord) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<ReferenceFont> font = ReferenceFont::Create();
    font->RecordCalls(canvas->SharedRecord());
    LONG cookie = 0;
    canvas->SaveState(&cookie);
    font->put_Size(9.0);
    canvas->RestoreState(cookie);
    EXPECT_THAT(canvas->CallsOf({"Font.put_Size", "RestoreState"}),
                ElementsAre("Font.put_Size(9)", "RestoreState(1)"));
}

TEST(FontTest, FontsMadeWhileRecordingIsOnRecord) {
    auto record = std::make_shared<ZKR::CanvasCallRecord>();
    // This switch is global and works when the factory makes a font: one made while it is on keeps
    // its record after the switch is off, as the later calls on `font` show, and one made
    // afterwards has none. It has to be turned off again, or fonts of later tests would go on
    // record too.
    ZKR::RecordFontCalls(record);
    ComPtr<IZKRClassFactory> factory;
    ASSERT_EQ(ZKR::GetZKRClassFactory(factory.Put()), S_OK);
    ComPtr<IZKRFont> font;
    ASSERT_EQ(factory->CreateFont(font.Put()), S_OK);
    ZKR::RecordFontCalls(nullptr);
    ComPtr<IZKRFont> quiet;
    ASSERT_EQ(factory->CreateFont(quiet.Put()), S_OK);
    font->put_Size(10.0);
    font->put_Option23(0);
    quiet->put_Size(11.0);
    EXPECT_THAT(record->Lines(), ElementsAre("Font.put_Size(10)", "Font.put_Option23(0)"));
}

}  // namespace
