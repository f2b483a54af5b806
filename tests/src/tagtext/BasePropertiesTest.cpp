// The base format handed to the caller as named properties: names, order
// and types, the variation arrays, the colour stream, the alignments, and a
// property set that refuses values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "com/ComObject.h"
#include "engine/color/ColorCreation.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/IZKRTextFormatting.h"
#include "engine/text/TextCreation.h"
#include "host/HostPropertySet.h"
#include "support/ModuleTest.h"
#include "tagtext/ZKRTagTextConverterBA.h"

namespace zolt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ZKR::CharInfo;
using W = ZKR::ZKRTagTextConverterBA;

// Replaces every unit from 0x80 up by '?', so a name with an unexpected character fails the
// comparison visibly instead of being cut short.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Reads the names by index, so the list has the order in which the set reports them and the tests
// can check order as well as presence. If get_Count fails, the count stays 0 and the list is
// empty.
std::vector<std::string> NamesOf(IHostPropertySet* set) {
    std::vector<std::string> names;
    LONG count = 0;
    set->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        Qon::BString name;
        set->GetName(i, name.Put());
        names.push_back(Narrow(name.View()));
    }
    return names;
}

struct Value : zolt::Variant {};

// Uses EXPECT because it returns a value. A missing property is reported under its name, and the
// caller then gets the variant as GetProperty left it.
Value Get(IHostPropertySet* set, const char16_t* name) {
    Value value;
    EXPECT_EQ(set->GetProperty(Qon::BString(name), &value), S_OK) << Narrow(name);
    return value;
}

std::vector<std::string> StringsOf(const VARIANT& value) {
    std::vector<std::string> strings;
    EXPECT_EQ(value.vt, VT_ARRAY | VT_BSTR);
    // The type check above does not stop the function, so it leaves here: for any other type the
    // parray member of the union must not be read.
    if (value.vt != (VT_ARRAY | VT_BSTR))
        return strings;
    EXPECT_EQ(SafeArrayGetDim(value.parray), 1u);
    // Both bounds start at -1, so a lower bound that is never written fails the check for 0.
    LONG lower = -1;
    LONG upper = -1;
    SafeArrayGetLBound(value.parray, 1, &lower);
    SafeArrayGetUBound(value.parray, 1, &upper);
    EXPECT_EQ(lower, 0);
    // The upper bound of a SAFEARRAY is inclusive, hence the <=.
    for (LONG i = lower; i <= upper; ++i) {
        Qon::BString element;
        // For strings SafeArrayGetElement hands out a copy, which the BString then owns; the array
        // keeps its own.
        SafeArrayGetElement(value.parray, &i, element.Put());
        strings.push_back(Narrow(element.View()));
    }
    return strings;
}

class BasePropertiesTest : public ModuleTest {
protected:
    // The values are picked so that a conversion shows. Spacings are small fractions that become
    // percents, and alignment 5 is stored as 3. Superscript stays off, so the effects value comes
    // from subscript alone.
    BasePropertiesTest() {
        base.fontName = u"Serif";
        base.fontStyle = u"Italic";
        base.fontSize = 12.0;
        // Two axes with two coordinates. The arrays are written only when the counts agree, which
        // a later test breaks on purpose.
        base.variationAxes = {Qon::BString(u"wght"), Qon::BString(u"wdth")};
        base.variationCoords = {700.0, 87.5};
        ZKR::CreateRGBColor8(10, 20, 30, 255, base.color.Put());
        base.underline = true;
        base.allCaps = true;
        base.smallCaps = true;
        base.subscript = true;
        base.charSpacing = 0.05;
        base.charWidth = 90.0;
        base.wordSpacing = 0.5;
        base.leading = 2.0;
        base.leadingType = 1;
        ZKR::CreateTextFormatting(formatting.Put());
        ComPtr<IZKRParagraphFormat> format;
        ZKR::CreateParagraphFormat(format.Put());
        format->put_Alignment(5);
        format->put_VerticalAlignment(1);
        formatting->putref_ParagraphFormat(format.Get());
    }
    CharInfo base;
    ComPtr<IZKRTextFormatting> formatting;
    ComPtr<ZKR::HostPropertySet> set = ZKR::HostPropertySet::Create();
};

TEST_F(BasePropertiesTest, EveryPropertyInOrderWithItsType) {
    W::WriteBaseProperties(set.Get(), base, formatting.Get());
    EXPECT_THAT(
        NamesOf(set.Get()),
        ElementsAre("[TEXT_FNT_NAME]", "[TEXT_FNT_STYLE]", "[TEXT_FNT_SIZE]", "[TEXT_FNT_VAR_AXIS]",
                    "[TEXT_FNT_VAR_COORD]", "[TEXT_CLR_SPACE]", "[TEXT_CLR_STREAM]", "[TEXT_UND]",
                    "[TEXT_CASE]", "[TEXT_SCP]", "[TEXT_EFFECTS]", "[TEXT_CHR_SPACING]",
                    "[TEXT_CHR_WIDTH]", "[TEXT_WRD]", "[TEXT_LIN]", "[TEXT_LIN_TYPE]",
                    "[TEXT_ALIGN_H]", "[TEXT_ALIGN_V]"));
    const Value name = Get(set.Get(), u"[TEXT_FNT_NAME]");
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_EQ(Narrow(Qon::BString(name.bstrVal).View()), "Serif");
    const Value style = Get(set.Get(), u"[TEXT_FNT_STYLE]");
    ASSERT_EQ(style.vt, VT_BSTR);
    EXPECT_EQ(Narrow(Qon::BString(style.bstrVal).View()), "Italic");
    const Value size = Get(set.Get(), u"[TEXT_FNT_SIZE]");
    EXPECT_EQ(size.vt, VT_R8);
    EXPECT_EQ(size.dblVal, 12.0);
    EXPECT_THAT(StringsOf(Get(set.Get(), u"[TEXT_FNT_VAR_AXIS]")), ElementsAre("wght", "wdth"));
    // Coordinates are handed over as text with six decimals, so 87.5 becomes "87.500000".
    EXPECT_THAT(StringsOf(Get(set.Get(), u"[TEXT_FNT_VAR_COORD]")),
                ElementsAre("700.000000", "87.500000"));
    const Value space = Get(set.Get(), u"[TEXT_CLR_SPACE]");
    EXPECT_EQ(space.vt, VT_I4);
    LONG kind = 0;
    // The expected kind is read from the colour itself, which keeps the test free of a fixed
    // number for the colour space.
    base.color->get_Kind(&kind);
    EXPECT_EQ(space.lVal, kind);
    EXPECT_EQ(Get(set.Get(), u"[TEXT_CLR_STREAM]").vt, VT_UNKNOWN);

    struct Expected {
        const char16_t* name;
        VARTYPE vt;
        // One double holds the expected value of every scalar type; a true VARIANT_BOOL is
        // therefore listed as -1.
        double value;
    };
    // Worked values: character spacing 0.05 becomes 5, word spacing 0.5 becomes 150, which is 100
    // times (1 + 0.5), and width 90 passes unchanged. All capitals give case 2, subscript gives
    // effects 2, and alignment 5 gives 3.
    const Expected scalars[] = {
        {u"[TEXT_UND]", VT_BOOL, -1},      {u"[TEXT_CASE]", VT_I4, 2},
        {u"[TEXT_SCP]", VT_BOOL, -1},      {u"[TEXT_EFFECTS]", VT_I4, 2},
        {u"[TEXT_CHR_SPACING]", VT_R8, 5}, {u"[TEXT_CHR_WIDTH]", VT_R8, 90},
        {u"[TEXT_WRD]", VT_R8, 150},       {u"[TEXT_LIN]", VT_R8, 2},
        {u"[TEXT_LIN_TYPE]", VT_I4, 1},    {u"[TEXT_ALIGN_H]", VT_I4, 3},
        {u"[TEXT_ALIGN_V]", VT_I4, 1},
    };
    for (const Expected& e : scalars) {
        const Value v = Get(set.Get(), e.name);
        // Fatal, because the next line chooses the union member by this type and would otherwise
        // compare the wrong one.
        ASSERT_EQ(v.vt, e.vt) << Narrow(e.name);
        const double got = v.vt == VT_R8 ? v.dblVal : v.vt == VT_BOOL ? v.boolVal : v.lVal;
        EXPECT_DOUBLE_EQ(got, e.value) << Narrow(e.name);
    }
}

TEST_F(BasePropertiesTest, TheColourStreamReloadsAnEqualColour) {
    // Setting the alpha, even to full, marks the colour as changed. The test needs that state to
    // see whether writing the stream resets it.
    base.color->put_Alpha(65535);
    auto persist = QueryAs<IPersistStream>(base.color.Get());
    ASSERT_EQ(persist->IsDirty(), S_OK);
    W::WriteBaseProperties(set.Get(), base, nullptr);
    EXPECT_EQ(persist->IsDirty(), S_OK);  // saved without clearing the flag
    const Value stream = Get(set.Get(), u"[TEXT_CLR_STREAM]");
    ASSERT_EQ(stream.vt, VT_UNKNOWN);
    // The stream is read without seeking first, so it has to be handed over already positioned at
    // its start.
    auto reader = QueryAs<IStream>(stream.punkVal);
    ASSERT_TRUE(reader);
    ComPtr<IZKRColor> reloaded;
    // Loading goes into a black colour that differs from the saved 10, 20, 30, so equality
    // afterwards can only come from the stream.
    ZKR::CreateRGBColor8(0, 0, 0, 255, reloaded.Put());
    ASSERT_EQ(QueryAs<IPersistStream>(reloaded.Get())->Load(reader.Get()), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    reloaded->IsEqual(base.color.Get(), nullptr, &equal);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

TEST_F(BasePropertiesTest, AxesWithoutAsManyCoordinatesAreZeroAndNoFormatNoAlignments) {
    // Two axes but one coordinate. Since the pairs no longer match up, both properties are still
    // written, as the integer 0 in place of an array.
    base.variationCoords = {700.0};
    base.color = nullptr;
    W::WriteBaseProperties(set.Get(), base, nullptr);
    for (const char16_t* name : {u"[TEXT_FNT_VAR_AXIS]", u"[TEXT_FNT_VAR_COORD]"}) {
        const Value v = Get(set.Get(), name);
        EXPECT_EQ(v.vt, VT_I4) << Narrow(name);
        EXPECT_EQ(v.lVal, 0) << Narrow(name);
    }
    const std::vector<std::string> names = NamesOf(set.Get());
    // Of the full 18 properties, the two for the colour and the two for the alignments are
    // missing.
    EXPECT_EQ(names.size(), 14u);
    for (const char* absent :
         {"[TEXT_CLR_SPACE]", "[TEXT_CLR_STREAM]", "[TEXT_ALIGN_H]", "[TEXT_ALIGN_V]"})
        EXPECT_EQ(std::count(names.begin(), names.end(), absent), 0) << absent;

    // A formatting without a paragraph format gives no alignments either.
    ComPtr<ZKR::HostPropertySet> other = ZKR::HostPropertySet::Create();
    // The colour is still null from above, so the count is 14 again: a formatting without a
    // paragraph format acts like no formatting.
    formatting->putref_ParagraphFormat(nullptr);
    W::WriteBaseProperties(other.Get(), base, formatting.Get());
    EXPECT_EQ(NamesOf(other.Get()).size(), 14u);
}

// Refuses every value and keeps the names it was offered.
class RefusingPropertySet : public ComObject<RefusingPropertySet, IHostPropertySet> {
public:
    // Records the name before refusing, so the list shows what was offered even though nothing is
    // stored. The reading methods are not implemented, which is why the test looks at the list
    // directly.
    HRESULT SetProperty(BSTR name, VARIANT) override {
        offered.push_back(Narrow(Qon::BString(name).View()));
        return E_FAIL;
    }
    HRESULT GetProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_Count(LONG*) override { return E_NOTIMPL; }
    HRESULT GetName(LONG, BSTR*) override { return E_NOTIMPL; }
    std::vector<std::string> offered;
};

TEST_F(BasePropertiesTest, ARefusingPropertySetIsOfferedEveryProperty) {
    auto refusing = MakeComObject<RefusingPropertySet>();
    W::WriteBaseProperties(refusing.Get(), base, formatting.Get());
    // The same input goes to a set that accepts everything, and its names serve as the expected
    // list. A writer that stopped at the first refusal would give a list of one.
    W::WriteBaseProperties(set.Get(), base, formatting.Get());
    EXPECT_THAT(refusing->offered, ElementsAreArray(NamesOf(set.Get())));
    // The fixed number keeps the comparison above from passing when both lists are equally short.
    EXPECT_EQ(refusing->offered.size(), 18u);
}

}  // namespace
}  // namespace zolt::test
