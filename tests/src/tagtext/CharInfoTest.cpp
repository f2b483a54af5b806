// The back converter's format record: copies and moves, the run comparison
// and the difference mask, the background comparison with its alpha
// percents, callout parts, and the readers of fonts, text draws,
// backgrounds and paragraph formats.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "com/OleAuto.h"
#include "engine/canvas/CanvasCallRecord.h"
#include "engine/color/ColorCreation.h"
#include "engine/effects/GeometricEffectChain.h"
#include "engine/effects/PaddingEffect.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/TextCreation.h"
#include "host/HostPropertySet.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "ostrivel/IZKRTextDraw.h"
#include "support/ModuleTest.h"
#include "symbols/CreateInfoCanvas.h"
#include "symbols/SolidFillSymbols.h"
#include "tagtext/CharInfo.h"
#include "tagtext/ColorPercent.h"

namespace zolt::test {
namespace {

using ::testing::ElementsAre;
using ZKR::CharInfo;

// The colour is created opaque and then given its 16-bit alpha. The tests need values such as 32
// and 33, which a byte cannot express on that scale.
ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b, USHORT alpha = 65535) {
    ComPtr<IZKRColor> color;
    ZKR::CreateRGBColor8(r, g, b, 255, color.Put());
    color->put_Alpha(alpha);
    return color;
}

// Same two steps as for RGB, with byte inks where 255 is full coverage.
ComPtr<IZKRColor> Cmyk(BYTE c, BYTE m, BYTE y, BYTE k, USHORT alpha = 65535) {
    ComPtr<IZKRColor> color;
    ZKR::CreateCMYKColor8(c, m, y, k, 255, color.Put());
    color->put_Alpha(alpha);
    return color;
}

// A colour that is neither RGB nor CMYK itself, though its alternate is CMYK. The background tests
// use it to show that the kind of the colour itself decides.
ComPtr<IZKRColor> Spot() {
    ComPtr<IZKRColor> alternate = Cmyk(0, 255, 0, 0);
    ComPtr<IZKRColor> color;
    ZKR::CreateSpotColor(Qon::BString(u"S1"), 65535, 65535, alternate.Get(), color.Put());
    return color;
}

// A reference count seen from outside: add one and release it again.
ULONG RefCount(IUnknown* p) {
    // Release returns the count after its own decrement, which is the value from before the
    // AddRef. The tests compare such values with an earlier reading and do not rely on absolute
    // numbers.
    p->AddRef();
    return p->Release();
}

class CharInfoTest : public ModuleTest {
protected:
    // Colour comparison takes a canvas, so the fixture supplies a minimal one of 1 by 1 at 96 dpi.
    CharInfoTest() { ZKR::CreateInfoCanvas(1, 1, 96.0, nullptr, canvas.Put()); }
    ComPtr<IZKRCanvas> canvas;
};

// ---------------------------------------------------------------------------
// Copies and moves

TEST_F(CharInfoTest, CopyDuplicatesStringsAndAddsAReferenceToEachColour) {
    ComPtr<IZKRColor> red = Rgb(255, 0, 0);
    // Taken before the record holds the colour, so every later number is an offset from this one.
    const ULONG before = RefCount(red.Get());
    CharInfo a;
    a.fontName = u"Serif";
    a.variationAxes = {Qon::BString(u"wght")};
    a.variationCoords = {700.0};
    a.color = red;
    a.backgroundFill = red;
    {
        // The copy adds two references to the two that "a" already holds, for its colour and its
        // fill. That makes 4 inside the block and 2 again after it.
        const CharInfo copy(a);
        EXPECT_EQ(copy.fontName.View(), u"Serif");
        // Equal text in different buffers. If the pointer were shared, both records would free the
        // same string.
        EXPECT_NE(copy.fontName.Get(), a.fontName.Get());
        EXPECT_EQ(copy.variationAxes[0].View(), u"wght");
        EXPECT_THAT(copy.variationCoords, ElementsAre(700.0));
        EXPECT_EQ(copy.color.Get(), red.Get());
        EXPECT_EQ(RefCount(red.Get()), before + 4);
    }
    EXPECT_EQ(RefCount(red.Get()), before + 2);
}

TEST_F(CharInfoTest, CopyBackgroundTakesTheBackgroundGroupOnly) {
    ComPtr<IZKRColor> red = Rgb(255, 0, 0);
    ComPtr<IZKRColor> blue = Rgb(0, 0, 255);
    CharInfo from;
    from.backgroundFill = red;
    from.backgroundOutline = blue;
    from.backgroundWidth = 1.5;
    from.backgroundPadding = 2.25;
    from.fontName = u"Serif";
    CharInfo to;
    to.backgroundFill = blue;
    to.backgroundWidth = 9.0;
    to.fontName = u"Sans";
    // The outline was empty and the other three fields held other values or defaults; each must
    // take the source's value. The font name lies outside the group and must stay "Sans".
    ZKR::CopyBackground(from, to);
    EXPECT_EQ(to.backgroundFill.Get(), red.Get());
    EXPECT_EQ(to.backgroundOutline.Get(), blue.Get());
    EXPECT_EQ(to.backgroundWidth, 1.5);
    EXPECT_EQ(to.backgroundPadding, 2.25);
    EXPECT_EQ(to.fontName.View(), u"Sans");
}

TEST_F(CharInfoTest, MoveTakesOverAndLeavesTheSourceEmpty) {
    ComPtr<IZKRColor> red = Rgb(255, 0, 0);
    const ULONG before = RefCount(red.Get());
    CharInfo a;
    a.fontName = u"Serif";
    a.color = red;
    a.fontSize = 9.0;
    // The one reference the source held changes hands, so the count remains one above the start,
    // and the source's pointers read as null.
    const CharInfo b(std::move(a));
    EXPECT_EQ(b.fontName.View(), u"Serif");
    EXPECT_EQ(b.fontSize, 9.0);
    EXPECT_EQ(a.fontName.Get(), nullptr);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(a.color.Get(), nullptr);
    EXPECT_EQ(RefCount(red.Get()), before + 1);
}

TEST_F(CharInfoTest, MoveAssignmentOfTheSameColourOnBothSidesKeepsItAlive) {
    ComPtr<IZKRColor> red = Rgb(255, 0, 0);
    const ULONG before = RefCount(red.Get());
    CharInfo target;
    target.color = red;
    target.backgroundOutline = Rgb(0, 0, 255);
    target.fontName = u"Old";
    CharInfo source;
    source.color = red;
    source.fontName = u"New";
    // Both records hold red before this line, so the count is 2 above the start. The target gives
    // up its own reference and takes over the source's, which leaves 1.
    target = std::move(source);
    ASSERT_EQ(target.color.Get(), red.Get());
    EXPECT_EQ(RefCount(red.Get()), before + 1);
    // The source has no outline, and the move must carry that absence over too, so that the
    // target's old blue does not survive.
    EXPECT_EQ(target.backgroundOutline.Get(), nullptr);
    EXPECT_EQ(target.fontName.View(), u"New");
    USHORT alpha = 0;
    // Calls into the colour after the assignment, which would expose an object released too early.
    EXPECT_EQ(target.color->get_Alpha(&alpha), S_OK);
    EXPECT_EQ(alpha, 65535);
}

// ---------------------------------------------------------------------------
// Same format and the difference mask

struct MaskCase {
    const char* name;
    std::function<void(CharInfo&)> change;
    // The bits cover the fields whose tags are opened or closed by group. Some fields, such as the
    // background or the list, start a new run without having a bit, so the mask can be 0 while the
    // formats differ.
    uint32_t mask;
    bool sameFormat;
};

// GoogleTest finds this overload by the type's namespace and prints the case name in place of the
// raw bytes.
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.name;
}

class DifferenceMaskTest : public CharInfoTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(DifferenceMaskTest, SetsTheBitOfTheChangedFieldsOnly) {
    // The baseline has real values in the fields that cases compare or shrink. There must be a
    // second coordinate to change or drop and a link address whose case can be altered.
    CharInfo previous;
    previous.fontName = u"Serif";
    previous.fontStyle = u"Bold";
    previous.fontSize = 10.0;
    previous.variationCoords = {400.0, 100.0};
    previous.color = Rgb(10, 20, 30);
    previous.hasLink = true;
    previous.linkUrl = u"http://a";
    CharInfo current(previous);
    current.color = Rgb(10, 20, 30);  // another object, the same colour
    GetParam().change(current);
    // The mask is taken in one direction, while sameness is checked both ways round, since the
    // answer must not depend on which run comes first.
    EXPECT_EQ(CharInfo::DifferenceMask(previous, current, canvas.Get()), GetParam().mask);
    EXPECT_EQ(CharInfo::IsSameFormat(previous, current, canvas.Get()), GetParam().sameFormat);
    EXPECT_EQ(CharInfo::IsSameFormat(current, previous, canvas.Get()), GetParam().sameFormat);
}

// One field changes per case, apart from the bullet group. Font and style names ignore case, but
// link addresses do not. Fields with mask 0 and a true flag, such as the close mask, the instance
// name and the axis names, are carried along without splitting a run.
const MaskCase c_maskCases[] = {
    {"nothing", [](CharInfo&) {}, 0x0, true},
    {"fontName", [](CharInfo& r) { r.fontName = u"Sans"; }, 0x1, false},
    {"fontNameCase", [](CharInfo& r) { r.fontName = u"SERIF"; }, 0x0, true},
    {"fontStyle", [](CharInfo& r) { r.fontStyle = u"Italic"; }, 0x1, false},
    {"fontStyleCase", [](CharInfo& r) { r.fontStyle = u"bold"; }, 0x0, true},
    {"fontSize", [](CharInfo& r) { r.fontSize = 11.0; }, 0x1, false},
    {"fontSizeNaN", [](CharInfo& r) { r.fontSize = std::nan(""); }, 0x1, false},
    {"coordinateValue", [](CharInfo& r) { r.variationCoords[1] = 75.0; }, 0x1, false},
    {"coordinateCount", [](CharInfo& r) { r.variationCoords.pop_back(); }, 0x1, false},
    {"colour", [](CharInfo& r) { r.color = Rgb(10, 20, 31); }, 0x2, false},
    {"colourMissing", [](CharInfo& r) { r.color = nullptr; }, 0x2, false},
    {"underline", [](CharInfo& r) { r.underline = true; }, 0x4, false},
    {"allCaps", [](CharInfo& r) { r.allCaps = true; }, 0x8, false},
    {"smallCaps", [](CharInfo& r) { r.smallCaps = true; }, 0x10, false},
    {"superscript", [](CharInfo& r) { r.superscript = true; }, 0x20, false},
    {"subscript", [](CharInfo& r) { r.subscript = true; }, 0x40, false},
    {"charSpacing", [](CharInfo& r) { r.charSpacing = 0.5; }, 0x80, false},
    {"charWidth", [](CharInfo& r) { r.charWidth = 90.0; }, 0x80, false},
    {"wordSpacing", [](CharInfo& r) { r.wordSpacing = 0.5; }, 0x100, false},
    {"leading", [](CharInfo& r) { r.leading = 2.0; }, 0x200, false},
    {"leadingType", [](CharInfo& r) { r.leadingType = 1; }, 0x200, false},
    {"alignment", [](CharInfo& r) { r.alignment = 2; }, 0x400, false},
    {"hasLink", [](CharInfo& r) { r.hasLink = false; }, 0x800, false},
    {"linkKind", [](CharInfo& r) { r.linkKind = 1; }, 0x800, false},
    {"linkUrlCase", [](CharInfo& r) { r.linkUrl = u"HTTP://A"; }, 0x800, false},
    {"linkUrlAbsent", [](CharInfo& r) { r.linkUrl = Qon::BString(); }, 0x800, false},
    {"backgroundWidth", [](CharInfo& r) { r.backgroundWidth = 1.0; }, 0x0, false},
    {"backgroundPadding", [](CharInfo& r) { r.backgroundPadding = 1.0; }, 0x0, false},
    {"backgroundFill", [](CharInfo& r) { r.backgroundFill = Rgb(0, 0, 255); }, 0x0, false},
    {"part", [](CharInfo& r) { r.hasPart = true; }, 0x0, false},
    {"hasVmc", [](CharInfo& r) { r.hasVmc = true; }, 0x0, false},
    {"vmcOffsetX", [](CharInfo& r) { r.vmcOffsetX = 3.0; }, 0x0, true},
    {"vmcOffsetY", [](CharInfo& r) { r.vmcOffsetY = 3.0; }, 0x0, true},
    {"listId", [](CharInfo& r) { r.listId = 4; }, 0x0, false},
    {"listLevel", [](CharInfo& r) { r.listLevel = 1; }, 0x0, false},
    {"listItem", [](CharInfo& r) { r.listItem = 65537; }, 0x0, false},
    {"listType", [](CharInfo& r) { r.listType = 2; }, 0x0, false},
    {"listValue", [](CharInfo& r) { r.listValue = 2.0; }, 0x0, true},
    {"closeMask", [](CharInfo& r) { r.closeMask = 0x4; }, 0x0, true},
    {"namedInstance", [](CharInfo& r) { r.namedInstance = u"Bold"; }, 0x0, true},
    {"axes", [](CharInfo& r) { r.variationAxes = {Qon::BString(u"wght")}; }, 0x0, true},
    {"hasVariations", [](CharInfo& r) { r.hasVariations = true; }, 0x0, true},
    {"bullet",
     [](CharInfo& r) {
         // All five bullet fields change at once and still do not split a run. What separates a
         // bullet from its text is therefore not found by this comparison.
         r.hasBulletPrefix = true;
         r.bulletPrefixLength = 2;
         r.bulletText = u"1.";
         r.bulletKind = 1;
         r.bulletValue = 1.0;
     },
     0x0, true},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Fields, DifferenceMaskTest, ::testing::ValuesIn(c_maskCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharInfoTest, ColoursAbsentOnBothSidesAreAlikeAndANaNSpacingNeverMatches) {
    CharInfo a;
    CharInfo b;
    EXPECT_TRUE(CharInfo::IsSameFormat(a, b, canvas.Get()));
    // NaN is unequal to itself, so two records that look identical still count as different, and
    // the bit for character spacing and width is set.
    a.charSpacing = std::nan("");
    b.charSpacing = std::nan("");
    EXPECT_FALSE(CharInfo::IsSameFormat(a, b, canvas.Get()));
    EXPECT_EQ(CharInfo::DifferenceMask(a, b, canvas.Get()), 0x80u);
}

// ---------------------------------------------------------------------------
// Backgrounds and percents

TEST_F(CharInfoTest, PercentsOfSixteenBitValuesAndCMYKBytes) {
    // Percents are rounded to one decimal: 1000 of 65535 is 1.526 and gives 1.5. The border to
    // visible lies between 32, which is 0.0488 and gives 0.0, and 33, which is 0.0504 and gives
    // 0.1.
    const std::pair<uint16_t, double> percents[] = {{65535, 100.0}, {32767, 50.0}, {32768, 50.0},
                                                    {1000, 1.5},    {0, 0.0},      {1, 0.0},
                                                    {32, 0.0},      {33, 0.1}};
    for (const auto& [value, percent] : percents)
        EXPECT_DOUBLE_EQ(ZKR::PercentOf16Bit(value), percent) << value;
    // CMYK bytes are rounded to whole percents: 128 is 50.2 and 127 is 49.8, so both give 50,
    // while 1 is 0.39 and gives 0.
    const std::pair<uint8_t, int32_t> cmyk[] = {{255, 100}, {128, 50}, {127, 50}, {1, 0}, {0, 0}};
    for (const auto& [byte, percent] : cmyk)
        EXPECT_EQ(ZKR::CMYKPercent(byte), percent) << int(byte);
}

struct BackgroundCase {
    const char* name;
    // Gets both records, because a case may need a value on each side or on one side only.
    std::function<void(CharInfo&, CharInfo&)> setup;
    bool differs;
};

void PrintTo(const BackgroundCase& c, std::ostream* os) {
    *os << c.name;
}

class BackgroundDiffersTest : public CharInfoTest,
                              public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundDiffersTest, ComparesColoursVisibilityWidthAndPadding) {
    CharInfo a;
    CharInfo b;
    GetParam().setup(a, b);
    // Checked in both orders, as the one-sided cases would otherwise test a lone colour in the
    // first record only.
    EXPECT_EQ(ZKR::BackgroundDiffers(a, b, canvas.Get()), GetParam().differs);
    EXPECT_EQ(ZKR::BackgroundDiffers(b, a, canvas.Get()), GetParam().differs);
}

const BackgroundCase c_backgroundCases[] = {
    {"none", [](CharInfo&, CharInfo&) {}, false},
    {"equalFills",
     [](CharInfo& a, CharInfo& b) {
         a.backgroundFill = Rgb(0, 0, 255);
         b.backgroundFill = Rgb(0, 0, 255);
     },
     false},
    {"otherFill",
     [](CharInfo& a, CharInfo& b) {
         a.backgroundFill = Rgb(0, 0, 255);
         b.backgroundFill = Rgb(0, 255, 0);
     },
     true},
    {"oneOpaqueRgbFill", [](CharInfo& a, CharInfo&) { a.backgroundFill = Rgb(0, 0, 255); }, true},
    {"oneCmykFill", [](CharInfo& a, CharInfo&) { a.backgroundFill = Cmyk(0, 0, 0, 255); }, true},
    {"oneFillAlpha32", [](CharInfo& a, CharInfo&) { a.backgroundFill = Rgb(0, 0, 255, 32); },
     false},
    {"oneFillAlpha33", [](CharInfo& a, CharInfo&) { a.backgroundFill = Rgb(0, 0, 255, 33); }, true},
    {"oneSpotFill", [](CharInfo& a, CharInfo&) { a.backgroundFill = Spot(); }, false},
    {"oneOutline", [](CharInfo& a, CharInfo&) { a.backgroundOutline = Cmyk(0, 0, 0, 255); }, true},
    {"otherOutline",
     [](CharInfo& a, CharInfo& b) {
         a.backgroundOutline = Rgb(1, 0, 0);
         b.backgroundOutline = Rgb(0, 0, 0);
     },
     true},
    {"width", [](CharInfo& a, CharInfo&) { a.backgroundWidth = 2.0; }, true},
    {"padding", [](CharInfo& a, CharInfo&) { a.backgroundPadding = 2.0; }, true},
    {"paddingNaN",
     [](CharInfo& a, CharInfo& b) {
         // As with the spacings, NaN never equals NaN, so this pair always counts as different.
         a.backgroundPadding = std::nan("");
         b.backgroundPadding = std::nan("");
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundDiffersTest, ::testing::ValuesIn(c_backgroundCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Callout parts

TEST_F(CharInfoTest, CalloutPartsDifferByPresenceAndEveryValue) {
    const ZKR::CalloutPart plain;
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_FALSE((ZKR::CalloutPartState{plain, false} != ZKR::CalloutPartState{plain, false}));
    EXPECT_TRUE((ZKR::CalloutPartState{plain, true} != ZKR::CalloutPartState{plain, false}));
    ZKR::CalloutPart moved;
    moved.position = 3;
    // Absent parts are alike whatever they hold.
    EXPECT_FALSE((ZKR::CalloutPartState{plain, false} != ZKR::CalloutPartState{moved, false}));

    // Each entry changes one field of a default part. For the alignments and the box it is the
    // flag alone that changes, which shows that being set counts even when the value is still the
    // default.
    const std::function<void(ZKR::CalloutPart&)> changes[] = {
        [](ZKR::CalloutPart& p) { p.position = 1; },
        [](ZKR::CalloutPart& p) { p.hasHorizontalAlignment = true; },
        [](ZKR::CalloutPart& p) { p.hasVerticalAlignment = true; },
        [](ZKR::CalloutPart& p) { p.xOffset = 1.0; },
        [](ZKR::CalloutPart& p) { p.yOffset = 1.0; },
        [](ZKR::CalloutPart& p) { p.splitOffset = 1.0; },
        [](ZKR::CalloutPart& p) { p.hasBoxed = true; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        ZKR::CalloutPart changed;
        changes[i](changed);
        EXPECT_TRUE((ZKR::CalloutPartState{plain, true} != ZKR::CalloutPartState{changed, true}))
            << i;
    }
    // An unset alignment's value does not count; a set one's does.
    ZKR::CalloutPart a;
    ZKR::CalloutPart b;
    // The value differs from the default in "a", but its flag is off on both sides, so the parts
    // are still alike.
    b.horizontalAlignment = 2;
    EXPECT_FALSE((ZKR::CalloutPartState{a, true} != ZKR::CalloutPartState{b, true}));
    // Both flags go on together, so the alignment value is the one thing left that can differ.
    a.hasHorizontalAlignment = b.hasHorizontalAlignment = true;
    EXPECT_TRUE((ZKR::CalloutPartState{a, true} != ZKR::CalloutPartState{b, true}));
    ZKR::CalloutPart n;
    n.xOffset = std::nan("");
    // The part is compared with itself, and the NaN offset still makes it unequal.
    EXPECT_TRUE((ZKR::CalloutPartState{n, true} != ZKR::CalloutPartState{n, true}));
}

// Passes the variant on without taking ownership; the caller still has to clear it.
void Set(IHostPropertySet* set, const char16_t* name, VARIANT value) {
    ASSERT_EQ(set->SetProperty(Qon::BString(name), value), S_OK);
}

VARIANT Text(const char16_t* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // Detach hands the string to the variant, which then owns it. Whoever receives the variant
    // must clear it or the string leaks, and SetOwned does so.
    v.bstrVal = Qon::BString(text).Detach();
    return v;
}

VARIANT Number(double d) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
}

VARIANT Integer(LONG i) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = i;
    return v;
}

VARIANT Boolean(bool b) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    // VARIANT_TRUE is -1, so a C++ bool must not be assigned directly.
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// Sets a property from a variant it then clears.
void SetOwned(IHostPropertySet* set, const char16_t* name, VARIANT value) {
    Set(set, name, value);
    // Frees the string made by Text. The set must have its own copy by now, because the tests read
    // the property after this call.
    VariantClear(&value);
}

TEST_F(CharInfoTest, ReadCalloutPartTakesWordsNumbersAndTheBoxFlag) {
    ComPtr<ZKR::HostPropertySet> set = ZKR::HostPropertySet::Create();
    // Words are translated to numbers: BottomRight becomes 8, Justify 3 and baseline 2. For an
    // alignment the flag is set as well, so that the value counts in a comparison.
    SetOwned(set.Get(), u"position", Text(u"BottomRight"));
    SetOwned(set.Get(), u"horizontalAlignment", Text(u"Justify"));
    SetOwned(set.Get(), u"verticalAlignment", Text(u"baseline"));
    SetOwned(set.Get(), u"xOffset", Number(2.5));
    SetOwned(set.Get(), u"yOffset", Integer(3));  // not a double: 0
    SetOwned(set.Get(), u"splitOffset", Number(-1.0));
    SetOwned(set.Get(), u"isPartWithinCalloutBox", Boolean(true));
    const ZKR::CalloutPart part = ZKR::ReadCalloutPart(set.Get());
    EXPECT_EQ(part.position, 8u);
    EXPECT_TRUE(part.hasHorizontalAlignment);
    EXPECT_EQ(part.horizontalAlignment, 3u);
    EXPECT_TRUE(part.hasVerticalAlignment);
    EXPECT_EQ(part.verticalAlignment, 2u);
    EXPECT_EQ(part.xOffset, 2.5);
    EXPECT_EQ(part.yOffset, 0.0);
    EXPECT_EQ(part.splitOffset, -1.0);
    EXPECT_TRUE(part.hasBoxed);
    EXPECT_TRUE(part.boxed);
}

TEST_F(CharInfoTest, ReadCalloutPartFallsBackForOtherWordsAndTypes) {
    ComPtr<ZKR::HostPropertySet> set = ZKR::HostPropertySet::Create();
    SetOwned(set.Get(), u"position", Text(u"somewhere"));
    // An unknown word still counts as an alignment being given and falls back to 2, for both
    // directions. An unknown position gives 0, which has no flag to tell it from an absent one.
    SetOwned(set.Get(), u"horizontalAlignment", Text(u"sideways"));
    SetOwned(set.Get(), u"verticalAlignment", Text(u"up"));
    // An integer is no VT_BOOL, so the box flag is not taken as set, although 1 would read as
    // true.
    SetOwned(set.Get(), u"isPartWithinCalloutBox", Integer(1));
    const ZKR::CalloutPart part = ZKR::ReadCalloutPart(set.Get());
    EXPECT_EQ(part.position, 0u);
    EXPECT_TRUE(part.hasHorizontalAlignment);
    EXPECT_EQ(part.horizontalAlignment, 2u);
    EXPECT_TRUE(part.hasVerticalAlignment);
    EXPECT_EQ(part.verticalAlignment, 2u);
    EXPECT_FALSE(part.hasBoxed);

    // Numbers are not accepted where words are expected, not even ones that would be valid
    // results. The alignment then stays unset, just like the vertical one, which is absent here.
    ComPtr<ZKR::HostPropertySet> numbers = ZKR::HostPropertySet::Create();
    SetOwned(numbers.Get(), u"position", Integer(2));
    SetOwned(numbers.Get(), u"horizontalAlignment", Integer(1));
    const ZKR::CalloutPart fromNumbers = ZKR::ReadCalloutPart(numbers.Get());
    EXPECT_EQ(fromNumbers.position, 0u);
    EXPECT_FALSE(fromNumbers.hasHorizontalAlignment);
    EXPECT_FALSE(fromNumbers.hasVerticalAlignment);
}

// ---------------------------------------------------------------------------
// Readers

ComPtr<IZKRFont> MakeFont(const char16_t* name, double size) {
    // The style is left as CreateFont sets it; the tests that care about it set their own.
    ComPtr<IZKRFont> font;
    ZKR::CreateFont(font.Put());
    font->put_Name(Qon::BString(name));
    font->put_Size(size);
    return font;
}

TEST_F(CharInfoTest, ReadFontTakesStyleBytesNamesAndRelativeWidth) {
    ComPtr<IZKRFont> font = MakeFont(u"Serif", 12.0);
    font->put_Style(Qon::BString(u"Bold"));
    font->put_Underline(VARIANT_TRUE);
    font->put_Case(2);
    // Two effects in one mask, to show that each is read from its own bit. Subscript is not in the
    // mask and must come out false.
    font->put_Effects(ZKRFontEffectSuperscript | ZKRFontEffectSmallCaps);
    // The font stores an absolute width, and the record keeps it relative to the size: 9 of 12 is
    // 75.
    font->put_CharacterWidth(9.0);  // 75 % of the size
    font->put_CharacterSpacing(0.25);
    font->put_WordSpacing(0.5);
    CharInfo r;
    CharInfo::ReadFont(r, font.Get());
    EXPECT_TRUE(r.underline);
    EXPECT_TRUE(r.allCaps);
    EXPECT_TRUE(r.superscript);
    EXPECT_FALSE(r.subscript);
    EXPECT_TRUE(r.smallCaps);
    EXPECT_EQ(r.fontName.View(), u"Serif");
    EXPECT_EQ(r.fontStyle.View(), u"Bold");
    EXPECT_EQ(r.fontSize, 12.0);
    EXPECT_EQ(r.charWidth, 75.0);
    EXPECT_EQ(r.charSpacing, 0.25);
    EXPECT_EQ(r.wordSpacing, 0.5);
    EXPECT_FALSE(r.hasVariations);
    EXPECT_TRUE(r.variationCoords.empty());

    font->put_Case(1);
    font->put_Effects(ZKRFontEffectSubscript);
    // Reads into the record already filled above, so flags that no longer apply must be written as
    // false and not merely left alone. Case 1 is not all capitals.
    CharInfo::ReadFont(r, font.Get());
    EXPECT_FALSE(r.allCaps);
    EXPECT_FALSE(r.superscript);
    EXPECT_TRUE(r.subscript);
}

TEST_F(CharInfoTest, ReadFontRoundsTheWidthAndGivesOneAtSizeZero) {
    ComPtr<IZKRFont> font = MakeFont(u"Serif", 8.0);
    // The width is rounded to a whole percent: 6.3 of 8 is 78.75 and gives 79. The second value
    // lies on the half, where rounding to the nearest even number would give 78.
    font->put_CharacterWidth(6.3);  // 78.75 %
    CharInfo r;
    CharInfo::ReadFont(r, font.Get());
    EXPECT_EQ(r.charWidth, 79.0);
    font->put_CharacterWidth(6.28);  // 78.5 %: away from zero
    CharInfo::ReadFont(r, font.Get());
    EXPECT_EQ(r.charWidth, 79.0);

    // At size 0 the relative width would be a division by zero, so a fixed 1.0 is stored instead.
    ComPtr<IZKRFont> empty = MakeFont(u"Serif", 0.0);
    CharInfo z;
    CharInfo::ReadFont(z, empty.Get());
    EXPECT_EQ(z.fontSize, 0.0);
    EXPECT_EQ(z.charWidth, 1.0);
}

TEST_F(CharInfoTest, VariableFontWithoutCoordinatesTakesTheDefaultsAndTheirInstance) {
    ComPtr<IZKRFont> font = MakeFont(u"Zolt Variable", 10.0);
    CharInfo r;
    CharInfo::ReadFont(r, font.Get());
    EXPECT_TRUE(r.hasVariations);
    ASSERT_EQ(r.variationAxes.size(), 2u);
    EXPECT_EQ(r.variationAxes[0].View(), u"wght");
    EXPECT_EQ(r.variationAxes[1].View(), u"wdth");
    // No coordinate was set on the font, so those of the record are the axis defaults, in the
    // order of the axes. This pair belongs to the instance "Regular", whose name is found by
    // comparing coordinates.
    EXPECT_THAT(r.variationCoords, ElementsAre(400.0, 100.0));
    EXPECT_EQ(r.namedInstance.View(), u"Regular");
}

TEST_F(CharInfoTest, VariableFontClampsExplicitCoordinatesIntoTheAxisRange) {
    ComPtr<IZKRFont> font = MakeFont(u"Zolt Variable", 10.0);
    font->SetVariationCoordinate(Qon::BString(u"wght"), 1000.0);
    font->SetVariationCoordinate(Qon::BString(u"wdth"), 50.0);
    CharInfo r;
    CharInfo::ReadFont(r, font.Get());
    // The weight of 1000 is cut to the upper limit of 900 and the width of 50 is raised to the
    // lower limit of 75. No instance lies at this pair, so the name stays null.
    EXPECT_THAT(r.variationCoords, ElementsAre(900.0, 75.0));
    EXPECT_EQ(r.namedInstance.Get(), nullptr);
}

TEST_F(CharInfoTest, VariableFontFindsItsInstanceByCoordinates) {
    ComPtr<IZKRFont> font = MakeFont(u"Zolt Variable", 10.0);
    // The width is not set and takes its default of 100. The completed pair of 700 and 100 is what
    // identifies "Bold".
    font->SetVariationCoordinate(Qon::BString(u"wght"), 700.0);
    CharInfo r;
    CharInfo::ReadFont(r, font.Get());
    EXPECT_THAT(r.variationCoords, ElementsAre(700.0, 100.0));
    EXPECT_EQ(r.namedInstance.View(), u"Bold");
}

TEST_F(CharInfoTest, VariableFontFindsItsInstanceByNameAndTakesItsCoordinates) {
    ComPtr<ZKR::ReferenceFont> font = ZKR::ReferenceFont::Create();
    font->put_Name(Qon::BString(u"Zolt Variable"));
    // Given in lower case but reported as "Condensed" below: the search ignores case, and the
    // record takes the spelling of the font's own instance.
    ASSERT_EQ(font->put_NamedInstance(Qon::BString(u"condensed")), S_OK);
    // Without the coordinate count the defaults (those of "Regular") stand
    // until the instance named by the font replaces them.
    auto record = std::make_shared<ZKR::CanvasCallRecord>();
    font->RecordCalls(record);
    // Makes the explicit coordinates unreadable, so the result of 400 and 75 cannot come from
    // them. The width of 75 shows that the instance replaced the default of 100.
    record->FailCall("get_CoordinateCount", 1, E_FAIL);
    CharInfo r;
    CharInfo::ReadFont(r, font.Get());
    EXPECT_EQ(r.namedInstance.View(), u"Condensed");
    EXPECT_THAT(r.variationCoords, ElementsAre(400.0, 75.0));
    // Ends the recording on the font, so later calls on it no longer reach the record.
    font->RecordCalls(nullptr);
}

// Asks the object for its text draw interface, so one symbol can serve as ink here and as a paint
// symbol elsewhere.
ComPtr<IZKRTextDraw> AsTextDraw(IUnknown* p) {
    return QueryAs<IZKRTextDraw>(p);
}

TEST_F(CharInfoTest, ReadTextDrawTakesAPaintSymbolsColourAndDropsAnyOther) {
    ComPtr<IZKRPaintSymbol> symbol;
    ASSERT_EQ(ZKR::CreateSolidFillSymbol8(255, 0, 0, 255, symbol.Put()), S_OK);
    CharInfo r;
    CharInfo::ReadTextDraw(r, AsTextDraw(symbol.Get()).Get());
    ASSERT_TRUE(r.color);
    EXPECT_TRUE(ZKR::ColorsEqual(r.color.Get(), Rgb(255, 0, 0).Get(), canvas.Get()));
    // The record still holds red at this point. A missing text draw must clear it, or a run
    // without ink would inherit the colour of an earlier reading.
    CharInfo::ReadTextDraw(r, nullptr);
    EXPECT_FALSE(r.color);
}

// A paint symbol with a fill, then a stroke whose effect list starts with a
// padding effect.
ComPtr<IZKRPaintSymbol> BackgroundSymbol(IZKRColor* fill, IZKRColor* outline, double width,
                                         double padding) {
    ComPtr<IZKRPaintSymbol> symbol;
    ZKR::CreateSolidFillAndStrokeSymbol(fill, outline, width, zoltZKRCaps{}, zoltZKRJoins{},
                                        symbol.Put());
    ComPtr<IZKRPaintingOpCollection> ops;
    symbol->get_PaintingOpCollection(ops.Put());
    ComPtr<IUnknown> stroke;
    // Index 0 is the fill and index 1 the stroke, in the order the two colours were passed in.
    ops->get_ElementInternal(1, stroke.Put());
    ComPtr<ZKR::PaddingEffect> paddingEffect = ZKR::PaddingEffect::Create();
    paddingEffect->put_Padding(padding);
    ComPtr<ZKR::GeometricEffectChain> list = ZKR::GeometricEffectChain::Create();
    // The padding effect is put into a chain and the chain is set on the stroke, because an
    // operation takes a single geometric effect. The reader has to look inside the chain to find
    // the padding.
    list->AddEffect(QueryAs<IZKRGeometricEffect>(paddingEffect.Get()).Get());
    QueryAs<IZKRPaintingOp>(stroke.Get())
        ->putref_GeometricEffect(QueryAs<IZKRGeometricEffect>(list.Get()).Get());
    return symbol;
}

TEST_F(CharInfoTest, ReadBackgroundTakesFillOutlineWidthAndPadding) {
    ComPtr<IZKRColor> blue = Rgb(0, 0, 255);
    ComPtr<IZKRColor> green = Rgb(0, 255, 0);
    ComPtr<IZKRPaintSymbol> symbol = BackgroundSymbol(blue.Get(), green.Get(), 2.0, 3.0);
    CharInfo r;
    CharInfo::ReadBackground(r, symbol.Get());
    ASSERT_TRUE(r.backgroundFill);
    ASSERT_TRUE(r.backgroundOutline);
    EXPECT_TRUE(ZKR::ColorsEqual(r.backgroundFill.Get(), blue.Get(), canvas.Get()));
    EXPECT_TRUE(ZKR::ColorsEqual(r.backgroundOutline.Get(), green.Get(), canvas.Get()));
    EXPECT_EQ(r.backgroundWidth, 2.0);
    EXPECT_EQ(r.backgroundPadding, 3.0);

    // Anything that is no paint symbol changes nothing.
    CharInfo::ReadBackground(r, blue.Get());
    // Unlike ReadTextDraw, this reader leaves the record alone on null, so the fill and width read
    // above must survive both calls.
    CharInfo::ReadBackground(r, nullptr);
    EXPECT_TRUE(r.backgroundFill);
    EXPECT_EQ(r.backgroundWidth, 2.0);
}

TEST_F(CharInfoTest, ReadBackgroundWithoutAPaddingEffectKeepsThePadding) {
    ComPtr<IZKRColor> blue = Rgb(0, 0, 255);
    ComPtr<IZKRPaintSymbol> symbol;
    ZKR::CreateSolidFillAndStrokeSymbol(blue.Get(), blue.Get(), 1.5, zoltZKRCaps{}, zoltZKRJoins{},
                                        symbol.Put());
    CharInfo r;
    // A value set beforehand shows the difference between leaving the padding alone and writing a
    // 0. The width is read from the stroke all the same.
    r.backgroundPadding = 4.0;
    CharInfo::ReadBackground(r, symbol.Get());
    EXPECT_EQ(r.backgroundWidth, 1.5);
    EXPECT_EQ(r.backgroundPadding, 4.0);
}

TEST_F(CharInfoTest, ReadParagraphFormatStoresTheJustifiedKindsAsOne) {
    // The kinds 3, 4 and 5 are merged into 3, so switching between them does not start a new run.
    // Values above and below pass through unchanged, including 6 and 7.
    const std::pair<LONG, uint32_t> alignments[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},
                                                    {4, 3}, {5, 3}, {6, 6}, {7, 7}};
    for (const auto& [given, stored] : alignments) {
        ComPtr<IZKRParagraphFormat> format;
        // A new format and record per round, so a value left over from the previous pair cannot
        // make the next one pass.
        ZKR::CreateParagraphFormat(format.Put());
        format->put_Alignment(given);
        // The leading and its type are stored as given, whatever the alignment; even a type of 7
        // is not checked or changed.
        format->SetLeading(2.5, 7);
        CharInfo r;
        CharInfo::ReadParagraphFormat(r, format.Get());
        EXPECT_EQ(r.alignment, stored) << given;
        EXPECT_EQ(r.leading, 2.5);
        EXPECT_EQ(r.leadingType, 7u);
    }
}

}  // namespace
}  // namespace zolt::test
