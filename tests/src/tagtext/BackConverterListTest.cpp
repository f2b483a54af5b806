// The back converter's lists beyond one level: the automatic types of the
// levels opened on the way to a deep paragraph, and the return from a
// nested list to the item that follows it in the outer one, a list that
// plain text closes, a tag that ends inside a list; and a return to an
// earlier colour, which closes the colour above it.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRFormattedText.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/IZKRTextFormatting.h"
#include "engine/text/TextCreation.h"
#include "ostrivel/IZKRTextDraw.h"
#include "support/ModuleTest.h"
#include "symbols/SolidFillSymbols.h"
#include "tagtext/ZKRTagTextConverterBA.h"

namespace zolt::test {
namespace {

class BackConverterListTest : public ModuleTest {
protected:
    BackConverterListTest() {
        ZKR::CreateFont(font.Put());
        font->put_Name(Qon::BString(u"Serif"));
        font->put_Style(Qon::BString(u""));
        font->put_Size(10.0);
        ZKR::CreateParagraphFormat(format.Put());
        ZKR::CreateSolidFillSymbol8(0, 0, 0, 255, symbol.Put());
        draw = QueryAs<IZKRTextDraw>(symbol.Get());
        ZKR::CreateFormattedText(text.Put());
    }
    void TearDown() override {
        text = nullptr;
        ModuleTest::TearDown();
    }

    void SetText(const char16_t* characters) {
        ASSERT_EQ(text->SetText(Qon::BString(characters), font.Get(), format.Get(), draw.Get()),
                  S_OK);
    }
    // A list paragraph at `start` whose first character is a one-character
    // bullet prefix.
    void Item(LONG start, LONG level, LONG number, LONG type) {
        text->SetList41(start, level, number, 0.0, type);
        text->SetList44(start, -1, 0.0);
        text->SetList44(start + 1, 0, 0.0);
    }

    std::string Back() {
        ComPtr<IZKRFont> copy;
        font->Clone(copy.Put());
        ComPtr<IZKRTextFormatting> formatting;
        ZKR::CreateTextFormatting(formatting.Put());
        formatting->putref_Font(copy.Get());
        formatting->putref_ParagraphFormat(format.Get());
        formatting->putref_TextDraw(draw.Get());
        Bstr markup;
        EXPECT_EQ(converter->Convert(text.Get(), formatting.Get(), markup.Put(), nullptr), S_OK);
        std::string out;
        for (const char16_t c : markup.View())
            out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    }

    ComPtr<ZKR::ZKRTagTextConverterBA> converter =
        ComPtr<ZKR::ZKRTagTextConverterBA>::Attach(new ZKR::ZKRTagTextConverterBA());
    ComPtr<IZKRFont> font;
    ComPtr<IZKRParagraphFormat> format;
    ComPtr<IZKRPaintSymbol> symbol;
    ComPtr<IZKRTextDraw> draw;
    ComPtr<IZKRFormattedText> text;
};

TEST_F(BackConverterListTest, LevelsOpenedOnTheWayTakeDiscCircleNoneInTurn) {
    // Plain text, then one disc item at level 4 and nothing after it: the
    // levels 1, 2 and 3 are opened with the automatic disc, circle, none.
    SetText(u"ab\n\u2022c");
    Item(3, 4, 0, 1);
    EXPECT_EQ(Back(),
              "ab\n<LST type=\"disc\"><ITM><LST type=\"circle\"><ITM><LST type=\"none\"><ITM>"
              "<LST type=\"disc\"><ITM>c</ITM></LST></ITM></LST></ITM></LST></ITM></LST>");
}

TEST_F(BackConverterListTest, AfterANestedListTheOuterListGoesOnWithANewItem) {
    SetText(u"\u2022a\n\u25E6b\n\u2022c");
    Item(0, 1, 0, 1);
    Item(3, 2, 0, 2);
    Item(6, 1, 1, 1);
    EXPECT_EQ(Back(),
              "<LST type=\"disc\"><ITM>a\n<LST type=\"circle\"><ITM>b\n</ITM></LST></ITM>"
              "<ITM>c</ITM></LST>");
}

TEST_F(BackConverterListTest, AParagraphOutsideListsClosesTheOpenList) {
    SetText(u"\u2022a\nb");
    Item(0, 1, 0, 1);
    text->SetList41(3, 0, 0, 0.0, 0);
    EXPECT_EQ(Back(), "<LST type=\"disc\"><ITM>a\n</ITM></LST>b");
}

TEST_F(BackConverterListTest, ATagEndingInsideAListIsClosedBeforeTheListAndReopened) {
    // Underline from "b" to "c": it ends inside the list, so the list's
    // close mask closes it before the list opens, and the item opens it
    // again inside.
    SetText(u"ab\n\u2022cd");
    ComPtr<IZKRFont> underlined;
    font->Clone(underlined.Put());
    underlined->put_Underline(VARIANT_TRUE);
    text->SetRange15(1, underlined.Get());
    text->SetRange15(5, font.Get());
    Item(3, 1, 0, 1);
    EXPECT_EQ(Back(), "a<UND>b\n</UND><LST type=\"disc\"><ITM><UND>c</UND>d</ITM></LST>");
}

TEST_F(BackConverterListTest, AReturnToAnEarlierColourClosesTheColourAboveIt) {
    SetText(u"ABC");
    ComPtr<IZKRPaintSymbol> red;
    ZKR::CreateSolidFillSymbol8(255, 0, 0, 255, red.Put());
    ComPtr<IZKRPaintSymbol> blue;
    ZKR::CreateSolidFillSymbol8(0, 0, 255, 255, blue.Put());
    text->SetRange22(0, QueryAs<IZKRTextDraw>(red.Get()).Get());
    text->SetRange22(1, QueryAs<IZKRTextDraw>(blue.Get()).Get());
    text->SetRange22(2, QueryAs<IZKRTextDraw>(red.Get()).Get());
    EXPECT_EQ(Back(),
              "<CLR red=\"255\" green=\"0\" blue=\"0\" alpha=\"100\">A"
              "<CLR red=\"0\" green=\"0\" blue=\"255\" alpha=\"100\">B</CLR>C</CLR>");
}

}  // namespace
}  // namespace zolt::test
