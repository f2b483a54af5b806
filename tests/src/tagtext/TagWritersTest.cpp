// The back converter's tag writers: the exact opening texts of every tag
// with attributes, numbers and percents, the escaping of text and of
// attribute values, and values that try to break out of their attribute,
// read back through the XML DOM.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/color/ColorCreation.h"
#include "support/ModuleTest.h"
#include "tagtext/MarkupNumbers.h"
#include "tagtext/ZKRTagTextConverterBA.h"
#include "xmldom/XMLDOM.h"

namespace zolt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using ZKR::CharInfo;
using W = ZKR::ZKRTagTextConverterBA;

// Makes expected texts plain string literals and failures readable. Anything outside ASCII becomes
// a question mark, so this must not be used to check accented text.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (const char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The engine call takes 8-bit alpha, so the 16-bit value is set afterwards. That allows alphas
// such as 1000 or 32, which no whole 8-bit step gives exactly.
ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b, USHORT alpha = 65535) {
    ComPtr<IZKRColor> color;
    ZKR::CreateRGBColor8(r, g, b, 255, color.Put());
    color->put_Alpha(alpha);
    return color;
}

// Ink amounts are bytes, 255 being full ink, while alpha again runs to 65535.
ComPtr<IZKRColor> Cmyk(BYTE c, BYTE m, BYTE y, BYTE k, USHORT alpha = 65535) {
    ComPtr<IZKRColor> color;
    ZKR::CreateCMYKColor8(c, m, y, k, 255, color.Put());
    color->put_Alpha(alpha);
    return color;
}

// Tint and alpha are both 16-bit and lie side by side, with tint first; swapping them compiles
// without complaint.
ComPtr<IZKRColor> Spot(IZKRColor* alternate, USHORT tint, USHORT alpha = 65535) {
    ComPtr<IZKRColor> color;
    ZKR::CreateSpotColor(Qon::BString(u"S1"), tint, alpha, alternate, color.Put());
    return color;
}

// A colour that is neither RGB, CMYK nor spot: Lab black.
ComPtr<IZKRColor> LabBlack() {
    // No components are set, so the tests below depend on a new colour of this model converting to
    // RGB 0, 0, 0.
    ComPtr<IZKRColor> color;
    ZKR::CreateColorOfModel(zoltZKRColorSpaceLab, color.Put());
    return color;
}

class TagWritersTest : public ModuleTest {};

// ---------------------------------------------------------------------------
// Numbers

TEST_F(TagWritersTest, NumbersAsPrintfGeneralAndFixed) {
    // General format keeps six significant digits and drops trailing zeros, so 123456.7 becomes
    // 123457. The exponent form starts at 1e6 upwards and below 0.0001 downwards.
    const std::pair<double, const char*> general[] = {
        {12.0, "12"},       {0.25, "0.25"},  {1e6, "1e+06"}, {123456.7, "123457"},
        {0.0001, "0.0001"}, {1e-5, "1e-05"}, {-2.5, "-2.5"}, {1.0 / 3.0, "0.333333"},
        {100.0, "100"},     {99.95, "99.95"}};
    for (const auto& [value, text] : general)
        EXPECT_EQ(Narrow(ZKR::NumberText(value)), text) << value;
    // Fixed format writes six decimals in every case, even for whole numbers.
    EXPECT_EQ(Narrow(ZKR::FixedText(700.0)), "700.000000");
    EXPECT_EQ(Narrow(ZKR::FixedText(-0.5)), "-0.500000");
    EXPECT_EQ(Narrow(ZKR::IntegerText(-42)), "-42");
}

TEST_F(TagWritersTest, SaturatedConversions) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Ties go away from zero, so 2.5 gives 3 and -2.5 gives -3.
    EXPECT_EQ(ZKR::SaturatedRound(2.5), 3);
    EXPECT_EQ(ZKR::SaturatedRound(-2.5), -3);
    // NaN has no nearest integer and is defined as 0; out-of-range values stop at the int32
    // limits, where a plain cast would be undefined.
    EXPECT_EQ(ZKR::SaturatedRound(nan), 0);
    EXPECT_EQ(ZKR::SaturatedRound(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ZKR::SaturatedRound(-1e300), std::numeric_limits<int32_t>::min());
    // Cuts towards zero: -99.9 gives -99, where rounding would give -100.
    EXPECT_EQ(ZKR::SaturatedTruncate(-99.9), -99);
    EXPECT_EQ(ZKR::SaturatedTruncate(nan), 0);
    EXPECT_EQ(ZKR::SaturatedTruncate(std::numeric_limits<double>::infinity()),
              std::numeric_limits<int32_t>::max());
}

// ---------------------------------------------------------------------------
// Colours

struct ColorCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits only.
    const char* name;
    // A function instead of a finished colour, so the colour is created inside the running test
    // and not while the table is initialised.
    std::function<ComPtr<IZKRColor>()> make;
    const char* text;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const ColorCase& c, std::ostream* os) {
    *os << c.name;
}

class ColorTagTest : public TagWritersTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(ColorTagTest, WritesTheColourOfItsKind) {
    CharInfo r;
    r.color = GetParam().make();
    EXPECT_EQ(Narrow(W::FormatColorTag(r)), GetParam().text);
}

// RGB channels are written as bytes, CMYK channels as whole percents: 128 of 255 is 50.2 and gives
// 50, 127 is 49.8 and also gives 50, 1 is 0.4 and gives 0. Alpha keeps one decimal: 1000 of 65535
// is 1.53 and gives 1.5, while 32767 and 32768 both give 50. A spot colour whose alternate is
// neither RGB nor CMYK yields a bare tag, whereas the same Lab colour on its own is converted to
// RGB.
const ColorCase c_colorCases[] = {
    {"opaqueRgb", [] { return Rgb(255, 0, 0); },
     R"(<CLR red="255" green="0" blue="0" alpha="100">)"},
    {"rgbAlpha1000", [] { return Rgb(1, 2, 3, 1000); },
     R"(<CLR red="1" green="2" blue="3" alpha="1.5">)"},
    {"cmyk", [] { return Cmyk(255, 128, 0, 0, 32768); },
     R"(<CLR cyan="100" magenta="50" yellow="0" black="0" alpha="50">)"},
    {"cmykBytes", [] { return Cmyk(127, 1, 0, 255, 32767); },
     R"(<CLR cyan="50" magenta="0" yellow="0" black="100" alpha="50">)"},
    {"spotCmyk", [] { return Spot(Cmyk(0, 255, 0, 0).Get(), 32768); },
     R"(<CLR spotname="S1" cyan="0" magenta="100" yellow="0" black="0" alpha="100" tint="50">)"},
    {"spotRgb", [] { return Spot(Rgb(10, 20, 30).Get(), 65535, 0); },
     R"(<CLR spotname="S1" red="10" green="20" blue="30" alpha="0" tint="100">)"},
    {"spotOtherAlternate", [] { return Spot(LabBlack().Get(), 65535); }, "<CLR>"},
    {"convertedToRgb", [] { return LabBlack(); },
     R"(<CLR red="0" green="0" blue="0" alpha="100">)"},
    {"none", [] { return ComPtr<IZKRColor>(); }, "<CLR>"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ColorTagTest, ::testing::ValuesIn(c_colorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TagWritersTest, BackgroundFillAlone) {
    CharInfo r;
    r.backgroundFill = Rgb(0, 0, 255);
    // Set but absent from the expected text: padding is written only together with an outline.
    r.backgroundPadding = 2.0;
    EXPECT_EQ(Narrow(W::FormatBackgroundTag(r)),
              R"(<BGD red="0" green="0" blue="255" alpha="100">)");
    // A fully transparent fill writes its alpha alone and drops the channels.
    r.backgroundFill = Rgb(0, 0, 255, 0);
    EXPECT_EQ(Narrow(W::FormatBackgroundTag(r)), R"(<BGD alpha="0">)");
    // 32 of 65535 is about 0.05 percent, which is written as 0. The decision follows the rounded
    // figure, so this nearly transparent fill is treated like a fully transparent one.
    r.backgroundFill = Cmyk(0, 0, 0, 255, 32);
    EXPECT_EQ(Narrow(W::FormatBackgroundTag(r)), R"(<BGD alpha="0">)");
    r.backgroundFill = Cmyk(0, 0, 0, 255);
    EXPECT_EQ(Narrow(W::FormatBackgroundTag(r)),
              R"(<BGD cyan="0" magenta="0" yellow="0" black="100" alpha="100">)");
}

TEST_F(TagWritersTest, BackgroundOutlineWithWidthAndPadding) {
    CharInfo r;
    r.backgroundOutline = Rgb(0, 255, 0);
    // The width is what brings the outline out; the thin case below has the same outline without
    // it.
    r.backgroundWidth = 2.0;
    EXPECT_EQ(
        Narrow(W::FormatBackgroundTag(r)),
        R"(<BGD outline_red="0" outline_green="255" outline_blue="0" outline_alpha="100" width="2">)");
    // The attributes keep a fixed order whatever order the fields were set in: fill, outline,
    // width, padding.
    r.backgroundPadding = 1.5;
    r.backgroundFill = Rgb(0, 0, 255);
    EXPECT_EQ(
        Narrow(W::FormatBackgroundTag(r)),
        R"(<BGD red="0" green="0" blue="255" alpha="100" outline_red="0" outline_green="255" outline_blue="0" outline_alpha="100" width="2" padding="1.5">)");
    // Without a width the outline, width and padding are left out.
    CharInfo thin;
    thin.backgroundOutline = Rgb(0, 255, 0);
    thin.backgroundPadding = 1.5;
    EXPECT_EQ(Narrow(W::FormatBackgroundTag(thin)), "<BGD>");
    CharInfo none;
    // The reverse case: a width with no outline colour writes nothing either.
    none.backgroundWidth = 3.0;
    EXPECT_EQ(Narrow(W::FormatBackgroundTag(none)), "<BGD>");
}

// ---------------------------------------------------------------------------
// Fonts, parts, spacing and the other tags

TEST_F(TagWritersTest, FontTagsWriteWhatChanged) {
    CharInfo r;
    r.fontName = u"X";
    r.fontStyle = u"Bold";
    r.fontSize = 12.0;
    r.namedInstance = u"Bold";
    // The flags stand for size, name, style, named instance and variations, in that order. The
    // name flag brings the style along: the style flag is false here, yet Bold is written.
    EXPECT_EQ(Narrow(W::FormatFontTag(true, true, false, false, false, r)),
              R"(<FNT name="X" style="Bold" size="12">)");
    EXPECT_EQ(Narrow(W::FormatFontTag(false, false, true, false, false, r)),
              R"(<FNT style="Bold">)");
    EXPECT_EQ(Narrow(W::FormatFontTag(true, false, false, false, false, r)), R"(<FNT size="12">)");
    EXPECT_EQ(Narrow(W::FormatFontTag(false, false, false, true, false, r)),
              R"(<FNT named_instance="Bold">)");
    // An empty style is left out even when both flags that could write it are set.
    r.fontStyle = Qon::BString();
    EXPECT_EQ(Narrow(W::FormatFontTag(false, true, true, false, false, r)), R"(<FNT name="X">)");
}

TEST_F(TagWritersTest, AVariableFontWritesItsAxesInsteadOfTheInstance) {
    CharInfo r;
    r.fontName = u"Zolt Variable";
    r.namedInstance = u"Bold";
    r.hasVariations = true;
    // Three axes but only two coordinates: axes are paired by index, and opsz, having no
    // coordinate, is skipped.
    r.variationAxes = {Qon::BString(u"wght"), Qon::BString(u"wdth"), Qon::BString(u"opsz")};
    r.variationCoords = {700.0, 87.5};
    // With both flags set the axes win and the instance name is not written. With the variation
    // flag off, the instance returns although hasVariations is still true.
    EXPECT_EQ(Narrow(W::FormatFontTag(false, false, false, true, true, r)),
              R"(<FNT wght="700" wdth="87.5">)");
    EXPECT_EQ(Narrow(W::FormatFontTag(false, false, false, true, false, r)),
              R"(<FNT named_instance="Bold">)");
}

TEST_F(TagWritersTest, PartTags) {
    CharInfo r;
    // Without hasPart the other part fields are not consulted and a bare tag results.
    EXPECT_EQ(Narrow(W::FormatPartTag(r)), "<PART>");
    r.hasPart = true;
    // Position and alignment are stored as numbers and written as words. Offsets left at their
    // defaults do not appear.
    r.part.position = 2;
    r.part.hasVerticalAlignment = true;
    r.part.verticalAlignment = 2;
    EXPECT_EQ(Narrow(W::FormatPartTag(r)), R"(<PART position="top" v_align="baseline">)");
    // 12 and 7 have no word. The attribute is still written, with an empty value, rather than
    // dropped.
    r.part.position = 12;
    r.part.verticalAlignment = 7;
    r.part.hasHorizontalAlignment = true;
    r.part.horizontalAlignment = 4;
    r.part.xOffset = 1.5;
    r.part.splitOffset = -2.0;
    // Says that the boxed setting is present, not that it is on; the setting itself keeps its
    // default, hence "false".
    r.part.hasBoxed = true;
    EXPECT_EQ(
        Narrow(W::FormatPartTag(r)),
        R"(<PART position="" h_align="justify" v_align="" x_offset="1.5" split_offset="-2" boxed="false">)");
}

TEST_F(TagWritersTest, LineSpacingLinksAndTheSmallTags) {
    CharInfo r;
    r.leading = 2.0;
    r.leadingType = 1;
    EXPECT_EQ(Narrow(W::FormatLineSpaceTag(true, r)),
              R"(<LIN leading="2" leading_type="multiple">)");
    // Type 0 is the default and is written only when the flag asks for it, as "extra". The unknown
    // type 5 is written even without the flag, with an empty word.
    r.leadingType = 0;
    EXPECT_EQ(Narrow(W::FormatLineSpaceTag(false, r)), R"(<LIN leading="2">)");
    EXPECT_EQ(Narrow(W::FormatLineSpaceTag(true, r)), R"(<LIN leading="2" leading_type="extra">)");
    r.leadingType = 5;
    EXPECT_EQ(Narrow(W::FormatLineSpaceTag(false, r)), R"(<LIN leading="2" leading_type="">)");

    // The ampersand in the query must come out as an entity, or the tag could not be parsed as
    // XML.
    r.linkUrl = u"a?b=1&c=2";
    EXPECT_EQ(Narrow(W::FormatLinkTag(r)), R"(<LINK url="a?b=1&amp;c=2">)");
    r.linkKind = 1;
    // The address is still set here, so kind 1 is shown to take precedence over it.
    EXPECT_EQ(Narrow(W::FormatLinkTag(r)), "<NOLINK>");
    r.linkKind = 2;
    // With an empty address the url attribute is omitted altogether, not written as an empty
    // value.
    r.linkUrl = Qon::BString();
    EXPECT_EQ(Narrow(W::FormatLinkTag(r)), "<LINK>");

    // Each offset is written only once it has been set, so the first text has no y_offset.
    r.vmcOffsetX = 1.5;
    EXPECT_EQ(Narrow(W::FormatVMCTag(r)), R"(<VMC x_offset="1.5">)");
    r.vmcOffsetY = -3.0;
    EXPECT_EQ(Narrow(W::FormatVMCTag(r)), R"(<VMC x_offset="1.5" y_offset="-3">)");
    // Values 3 to 5 share one word, so the distinction between them is lost in the markup; 6 has
    // no word and gives an empty value.
    const std::pair<uint32_t, const char*> alignments[] = {
        {0, "left"},    {1, "right"},   {2, "center"}, {3, "justify"},
        {4, "justify"}, {5, "justify"}, {6, ""}};
    for (const auto& [alignment, word] : alignments) {
        r.alignment = alignment;
        EXPECT_EQ(Narrow(W::FormatAlignTag(r)), std::string("<ALIGN horizontal=\"") + word + "\">");
    }
}

TEST_F(TagWritersTest, CharacterAndWordSpacing) {
    CharInfo r;
    // Spacing is a fraction written as a percent, 0.05 giving 5. Width is already a percent and is
    // cut, not rounded, so 99.9 gives 99.
    r.charSpacing = 0.05;
    r.charWidth = 99.9;
    EXPECT_EQ(Narrow(W::FormatCharacterSpaceTag(true, true, r)), R"(<CHR spacing="5" width="99">)");
    EXPECT_EQ(Narrow(W::FormatCharacterSpaceTag(false, true, r)), R"(<CHR width="99">)");
    EXPECT_EQ(Narrow(W::FormatCharacterSpaceTag(true, false, r)), R"(<CHR spacing="5">)");
    // Unusable numbers must still produce a valid integer: NaN becomes 0, and 1e10 times 100 stops
    // at the largest int32.
    r.charWidth = std::numeric_limits<double>::quiet_NaN();
    r.charSpacing = 1e10;
    EXPECT_EQ(Narrow(W::FormatCharacterSpaceTag(true, true, r)),
              R"(<CHR spacing="2147483647" width="0">)");
    // Word spacing is an addition to the normal 100 percent: 0 gives 100 and 0.5 gives 150.
    // Character spacing above has no such base.
    r.wordSpacing = 0.0;
    EXPECT_EQ(Narrow(W::FormatWordSpaceTag(r)), R"(<WRD spacing="100">)");
    r.wordSpacing = 0.5;
    EXPECT_EQ(Narrow(W::FormatWordSpaceTag(r)), R"(<WRD spacing="150">)");
    r.wordSpacing = -1e12;
    EXPECT_EQ(Narrow(W::FormatWordSpaceTag(r)), R"(<WRD spacing="-2147483648">)");
}

TEST_F(TagWritersTest, BareOpeningAndClosingTexts) {
    // The tags that undo a style carry a leading underscore in their name.
    EXPECT_EQ(Narrow(W::OpeningText(ZKR::Tag::UnUnderline)), "<_UND>");
    EXPECT_EQ(Narrow(W::OpeningText(ZKR::Tag::ListItem)), "<ITM>");
    EXPECT_EQ(Narrow(W::ClosingText(ZKR::Tag::Font)), "</FNT>");
    // The kinds of colour tag share one element name, so they must close with the same text.
    EXPECT_EQ(Narrow(W::ClosingText(ZKR::Tag::CMYKColor)), "</CLR>");
    EXPECT_EQ(Narrow(W::ClosingText(ZKR::Tag::SpotColor)), "</CLR>");
    EXPECT_EQ(Narrow(W::ClosingText(ZKR::Tag::Bold)), "</BOL>");
    EXPECT_EQ(Narrow(W::ClosingText(ZKR::Tag::NimbrelVMC)), "</VMC>");
    EXPECT_EQ(Narrow(W::ClosingText(ZKR::Tag::NoLink)), "</NOLINK>");
    EXPECT_EQ(Narrow(W::ClosingText(ZKR::Tag::List)), "</LST>");
    // An unknown tag has no closing text, so appending the result adds nothing.
    EXPECT_EQ(Narrow(W::ClosingText(ZKR::Tag::Unknown)), "");
}

// ---------------------------------------------------------------------------
// Escaping

TEST_F(TagWritersTest, EscapeText) {
    // Three rules interact. A complete entity is kept in any letter case, while an unfinished one
    // gets its ampersand escaped. BSE and dyn tags pass through whole, in any letter case, and a
    // closing bracket inside a quoted value does not end them. Everything else is escaped, and
    // escaping resumes right after such a tag. A BSE tag that breaks off inside a value is copied
    // as it stands, but a bare "<BSE" at the end of the text is not taken for a tag.
    const std::pair<std::u16string, const char*> cases[] = {
        {u"a<b", "a&lt;b"},
        {u"R&D", "R&amp;D"},
        {u"&amp;", "&amp;"},
        {u"&LT;x", "&LT;x"},
        {u"&Quot;&apos;&gt;", "&Quot;&apos;&gt;"},
        {u"&quot", "&amp;quot"},
        {u"x&", "x&amp;"},
        {u"say \"hi\"", "say &quot;hi&quot;"},
        {u"it's", "it&apos;s"},
        {u"a>b", "a&gt;b"},
        {u"<BSE name=\"a>b\">x<", "<BSE name=\"a>b\">x&lt;"},
        {u"</dyn>&", "</dyn>&amp;"},
        {u"<bse x='1>2' y=3 z>'", "<bse x='1>2' y=3 z>&apos;"},
        {u"<BSE name = \"v\"\t>", "<BSE name = \"v\"\t>"},
        {u"<BSE name=\"a", "<BSE name=\"a"},
        {u"x<BSE", "x&lt;BSE"},
        {u"</BS>", "&lt;/BS&gt;"},
        {u"<ITA>", "&lt;ITA&gt;"},
        {u"", ""},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(Narrow(W::EscapeText(text.data(), text.size())), escaped) << Narrow(text);
    // A null pointer gives an empty text even though a length of 3 is claimed.
    EXPECT_EQ(W::EscapeText(nullptr, 3), u"");
    // Only the given length is read.
    EXPECT_EQ(Narrow(W::EscapeText(u"a<b", 1)), "a");
}

TEST_F(TagWritersTest, AttributeValuesAreEscapedWithoutPassThrough) {
    std::u16string out;
    // The same BSE tag that EscapeText would let through is escaped here, since a raw quote would
    // end the value. An existing entity is still kept and not escaped twice. The result begins
    // with a blank, so attributes can be appended straight after the element name.
    W::AppendAttribute(out, u"v", u"<BSE x=\"1\">&amp;'&");
    EXPECT_EQ(Narrow(out), R"( v="&lt;BSE x=&quot;1&quot;&gt;&amp;&apos;&amp;")");
}

// The attributes of the first element of `markup` (the DOM keeps them by
// name, not in the written order).
std::vector<std::pair<std::string, std::string>> AttributesOf(const std::u16string& markup) {
    std::vector<std::pair<std::string, std::string>> attributes;
    ComPtr<IXMLDOMDocument> document;
    zolt::xml::CreateXMLDOMDocument(document.Put());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->loadXML(Qon::BString(markup), &loaded);
    // Reported without stopping, because the fatal assertions cannot be used in a function that
    // returns a value. The empty list then fails the caller's comparison as well.
    if (loaded != VARIANT_TRUE) {
        ADD_FAILURE() << "not well-formed: " << Narrow(markup);
        return attributes;
    }
    ComPtr<IXMLDOMNode> element;
    document->get_firstChild(element.Put());
    ComPtr<IXMLDOMNamedNodeMap> map;
    element->get_attributes(map.Put());
    LONG length = 0;
    // The map can be null, in which case the length stays 0 and the loop is skipped.
    if (map)
        map->get_length(&length);
    for (LONG i = 0; i < length; ++i) {
        ComPtr<IXMLDOMNode> item;
        map->get_item(i, item.Put());
        Qon::BString name;
        item->get_nodeName(name.Put());
        zolt::Variant value;
        item->get_nodeValue(&value);
        attributes.emplace_back(Narrow(std::u16string(name.View())),
                                Narrow(std::u16string(Qon::BString(value.bstrVal).View())));
    }
    return attributes;
}

// The writers give only an opening tag, which loadXML would reject. The name must match the
// opening one: an opening FNT tag with the name FNT becomes a complete, empty element.
std::u16string Closed(std::u16string opening, std::u16string_view name) {
    opening += u"</";
    opening += name;
    opening += u">";
    return opening;
}

TEST_F(TagWritersTest, ValuesThatTryToAddAttributesReadBackAsWritten) {
    CharInfo font;
    // Unescaped, the quote would end the name and the rest would read as a second attribute, size.
    // Finding exactly name and style proves that it did not.
    font.fontName = u"X\" size=\"99";
    font.fontStyle = u"B'<o>ld";
    EXPECT_THAT(
        AttributesOf(Closed(W::FormatFontTag(false, true, false, false, false, font), u"FNT")),
        UnorderedElementsAre(Pair("name", "X\" size=\"99"), Pair("style", "B'<o>ld")));

    std::u16string list = u"<LST";
    // Here the quote and bracket try to close the tag itself and open a BOL element inside it.
    W::AppendAttribute(list, u"bullet", u"\"><BOL>x");
    list += u">";
    EXPECT_THAT(AttributesOf(Closed(list, u"LST")),
                UnorderedElementsAre(Pair("bullet", "\"><BOL>x")));

    CharInfo axes;
    axes.hasVariations = true;
    // Axis tags become attribute names, which cannot be escaped, so those that are not valid XML
    // names are dropped: one contains a blank and quotes, another starts with a digit. The
    // survivors keep their own coordinates, 100 and 2, so skipping one must not shift the pairing.
    axes.variationAxes = {Qon::BString(u"wg ht=\"1\""), Qon::BString(u"wdth"),
                          Qon::BString(u"9lives"), Qon::BString(u"_a-b.c")};
    axes.variationCoords = {700.0, 100.0, 1.0, 2.0};
    EXPECT_THAT(
        AttributesOf(Closed(W::FormatFontTag(false, false, false, false, true, axes), u"FNT")),
        UnorderedElementsAre(Pair("wdth", "100"), Pair("_a-b.c", "2")));

    CharInfo link;
    // The address looks like the start of a pass-through tag; inside an attribute it must be
    // escaped all the same.
    link.linkUrl = u"<BSE x=\">";
    EXPECT_THAT(AttributesOf(Closed(W::FormatLinkTag(link), u"LINK")),
                UnorderedElementsAre(Pair("url", "<BSE x=\">")));

    CharInfo spot;
    ComPtr<IZKRColor> alternate = Rgb(1, 2, 3);
    // The ink name is free text from the document, so its quote needs the same care as a font
    // name, and the attributes after it must survive.
    ZKR::CreateSpotColor(Qon::BString(u"S\"1"), 65535, 65535, alternate.Get(), spot.color.Put());
    EXPECT_THAT(AttributesOf(Closed(W::FormatColorTag(spot), u"CLR")),
                UnorderedElementsAre(Pair("spotname", "S\"1"), Pair("red", "1"), Pair("green", "2"),
                                     Pair("blue", "3"), Pair("alpha", "100"), Pair("tint", "100")));
}

}  // namespace
}  // namespace zolt::test
