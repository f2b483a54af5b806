// The engine text formatting: what a new one holds, the references kept as
// given (null included), and CopyTo's deep, independent copy.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceParagraphFormat.h"
#include "engine/text/ReferenceTextFormatting.h"

namespace {

using namespace zolt_text_test;
using ZKR::ReferenceTextFormatting;

TEST(TextFormattingTest, NewFormattingHoldsANewFontAndALeftTopFormat) {
    ComPtr<ReferenceTextFormatting> formatting = ReferenceTextFormatting::Create();
    ComPtr<IZKRFont> font;
    ASSERT_EQ(formatting->get_Font(font.Put()), S_OK);
    // The getters below are called through this pointer, so a missing font has to end the test
    // here.
    ASSERT_TRUE(font);
    EXPECT_EQ(FontName(font.Get()), u"Sans");
    EXPECT_EQ(Size(font.Get()), 10.0);
    ComPtr<IZKRParagraphFormat> format;
    ASSERT_EQ(formatting->get_ParagraphFormat(format.Put()), S_OK);
    ASSERT_TRUE(format);
    LONG alignment = -1, vertical = -1;
    format->get_Alignment(&alignment);
    format->get_VerticalAlignment(&vertical);
    EXPECT_EQ(alignment, 0);
    EXPECT_EQ(vertical, 0);
    ComPtr<IZKRTextDraw> draw;
    // No draw is a valid state and not an error: the getter succeeds and hands out null.
    EXPECT_EQ(formatting->get_TextDraw(draw.Put()), S_OK);
    EXPECT_EQ(draw.Get(), nullptr);
    LONG orientation = -1, option = -1;
    formatting->get_Vertical(&orientation);
    formatting->Query6(&option);
    EXPECT_EQ(orientation, 0);
    EXPECT_EQ(option, 0);
    // Null out pointers are refused by the object getters and the value getters alike.
    EXPECT_EQ(formatting->get_Font(nullptr), E_POINTER);
    EXPECT_EQ(formatting->Query6(nullptr), E_POINTER);
}

TEST(TextFormattingTest, HoldsWhatItIsGivenNullIncluded) {
    ComPtr<ReferenceTextFormatting> formatting = ReferenceTextFormatting::Create();
    ComPtr<ZKR::ReferenceFont> font = ZKR::ReferenceFont::Create();
    ComPtr<TestTextDraw> draw = MakeComObject<TestTextDraw>();
    formatting->putref_Font(font.Get());
    formatting->putref_TextDraw(draw.Get());
    // Null replaces the format that the new formatting started with, so a caller can take it away
    // altogether.
    formatting->putref_ParagraphFormat(nullptr);
    formatting->put_Vertical(1);
    formatting->put_Option(0x1234);

    ComPtr<IZKRFont> gotFont;
    ComPtr<IZKRTextDraw> gotDraw;
    ComPtr<IZKRParagraphFormat> gotFormat;
    formatting->get_Font(gotFont.Put());
    formatting->get_TextDraw(gotDraw.Put());
    EXPECT_EQ(formatting->get_ParagraphFormat(gotFormat.Put()), S_OK);
    // The same pointer comes back, so later changes to the caller's font also show in the
    // formatting. The cast brings both sides to the same interface before addresses are compared.
    EXPECT_EQ(gotFont.Get(), static_cast<IZKRFont*>(font.Get())) << "held, not copied";
    EXPECT_EQ(gotDraw.Get(), static_cast<IZKRTextDraw*>(draw.Get()));
    EXPECT_EQ(gotFormat.Get(), nullptr);
    LONG orientation = 0, option = 0;
    formatting->get_Vertical(&orientation);
    // Query6 is the reading side of put_Option.
    formatting->Query6(&option);
    EXPECT_EQ(orientation, 1);
    EXPECT_EQ(option, 0x1234);
}

TEST(TextFormattingTest, CopyToIsDeepAndIndependent) {
    ComPtr<ReferenceTextFormatting> formatting = ReferenceTextFormatting::Create();
    ComPtr<TestTextDraw> draw = MakeComObject<TestTextDraw>();
    draw->value = 7.0;
    formatting->putref_TextDraw(draw.Get());
    formatting->put_Vertical(1);
    formatting->put_Option(3);
    ComPtr<IZKRFont> font;
    formatting->get_Font(font.Put());
    // get_Font hands out the held font itself, so this size belongs to the formatting before the
    // copy is made. The alignment set below works the same way.
    font->put_Size(20.0);
    ComPtr<IZKRParagraphFormat> format;
    formatting->get_ParagraphFormat(format.Put());
    format->put_Alignment(5);

    ComPtr<IZKRTextFormatting> copy;
    ASSERT_EQ(formatting->CopyTo(copy.Put()), S_OK);
    EXPECT_EQ(draw->duplicates, 1) << "the draw is duplicated through its own operation";

    ComPtr<IZKRFont> copyFont;
    ComPtr<IZKRParagraphFormat> copyFormat;
    ComPtr<IZKRTextDraw> copyDraw;
    copy->get_Font(copyFont.Put());
    copy->get_ParagraphFormat(copyFormat.Put());
    copy->get_TextDraw(copyDraw.Put());
    // Stops before the missing object would be used, as the comparisons below call into all three.
    ASSERT_TRUE(copyFont && copyFormat && copyDraw);
    // Different addresses show that the copy has objects of its own; the values further down show
    // that their content came along.
    EXPECT_NE(copyFont.Get(), font.Get());
    EXPECT_NE(copyFormat.Get(), format.Get());
    EXPECT_NE(copyDraw.Get(), static_cast<IZKRTextDraw*>(draw.Get()));
    EXPECT_EQ(Size(copyFont.Get()), 20.0);
    LONG alignment = 0, orientation = 0, option = 0;
    copyFormat->get_Alignment(&alignment);
    copy->get_Vertical(&orientation);
    copy->Query6(&option);
    EXPECT_EQ(alignment, 5);
    EXPECT_EQ(orientation, 1);
    EXPECT_EQ(option, 3);
    // The duplicate must carry the draw's state too. The cast holds because TestTextDraw's
    // duplicate is again a TestTextDraw.
    EXPECT_EQ(static_cast<TestTextDraw*>(copyDraw.Get())->value, 7.0);

    // Changing the copy leaves the source alone, and the other way round.
    copyFont->put_Size(30.0);
    copyFormat->put_Alignment(2);
    copy->put_Vertical(0);
    copy->putref_TextDraw(nullptr);
    // This is the other way round: the source font is renamed after the copy was made, and the
    // copy must still say Sans.
    font->put_Name(zolt::Bstr(u"Serif").Get());
    EXPECT_EQ(Size(font.Get()), 20.0);
    format->get_Alignment(&alignment);
    EXPECT_EQ(alignment, 5);
    formatting->get_Vertical(&orientation);
    EXPECT_EQ(orientation, 1);
    EXPECT_EQ(FontName(copyFont.Get()), u"Sans");
    ComPtr<IZKRTextDraw> stillThere;
    formatting->get_TextDraw(stillThere.Put());
    // Taking the draw out of the copy dropped the copy's own reference; the source still has the
    // very object it was given.
    EXPECT_EQ(stillThere.Get(), static_cast<IZKRTextDraw*>(draw.Get()));
}

TEST(TextFormattingTest, CopyToKeepsNullsAndReturnsAFailedDuplicate) {
    ComPtr<ReferenceTextFormatting> formatting = ReferenceTextFormatting::Create();
    formatting->putref_Font(nullptr);
    formatting->putref_ParagraphFormat(nullptr);
    ComPtr<IZKRTextFormatting> copy;
    // Null members are carried over as null. CopyTo neither fails on them nor fills in the
    // defaults that a new formatting would have.
    ASSERT_EQ(formatting->CopyTo(copy.Put()), S_OK);
    ComPtr<IZKRFont> font;
    ComPtr<IZKRParagraphFormat> format;
    copy->get_Font(font.Put());
    copy->get_ParagraphFormat(format.Put());
    EXPECT_EQ(font.Get(), nullptr) << "a missing font stays missing in the copy";
    EXPECT_EQ(format.Get(), nullptr);

    ComPtr<TestTextDraw> draw = MakeComObject<TestTextDraw>();
    // Makes the test draw refuse its duplication, the one step of the copy that depends on a
    // foreign object.
    draw->duplicateResult = E_OUTOFMEMORY;
    formatting->putref_TextDraw(draw.Get());
    // The draw's own error code is passed on unchanged.
    EXPECT_EQ(formatting->CopyTo(copy.Put()), E_OUTOFMEMORY);
    // `copy` held the result of the first CopyTo, so null here means that a failed copy leaves
    // neither the old object nor a half-filled new one behind.
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(formatting->CopyTo(nullptr), E_POINTER);
}

}  // namespace
