// The reference background with the module's classes: its intersection
// test through geometry wrappers, and text highlights drawn by real paint
// symbols over its fill.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "WrapperTestSupport.h"
#include "engine/background/ReferenceBackground.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "symbols/SolidFillSymbols.h"

namespace {

using namespace wraptest;
using ::testing::ElementsAre;
using Trelmar::DRect;
using Trelmar::Transformation2D;
using ZKR::ReferenceBackground;

// Each test works on a fresh background with a margin of 1 and a canvas that records the calls
// made on it. Intersects asks the background about wrapped rectangles placed around the text,
// while the highlight test draws and then reads the order of the recorded calls. The background
// and the canvas must be released before the base class tears the module down.
class ReferenceBackgroundWithModule : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        background = ReferenceBackground::Create();
        canvas = ZKR::ReferenceCanvas::Create();
        background->SetMargins(1, 1, 1, 1);  // the shape is {-1 -1 11 6}
    }
    void TearDown() override {
        // Left to the destructor, these members would be released only after ModuleTest::TearDown
        // had already run.
        background = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }
    // The answer and its result code must agree.
    bool Intersects(IFiguronWrapper* test, VARIANT_BOOL option,
                    const Transformation2D* area = nullptr) {
        // A call that leaves the 7 in place makes this function return false, since only
        // VARIANT_TRUE counts as yes.
        VARIANT_BOOL result = 7;
        const HRESULT hr = background->IsIntersecting(test, 0.01, canvas.Get(), nullptr, nullptr,
                                                      &text, &identity, area, option, &result);
        EXPECT_EQ(hr, result ? S_OK : S_FALSE);
        return result == VARIANT_TRUE;
    }

    ComPtr<ReferenceBackground> background;
    ComPtr<ZKR::ReferenceCanvas> canvas;
    const DRect text{0, 0, 10, 5};
    const Transformation2D identity;
};

TEST_F(ReferenceBackgroundWithModule, OptionZeroMeetsOtherOptionsContain) {
    // This rectangle starts at (10.5, 5.5), outside the text, which ends at (10, 5), but inside
    // the margin, which ends at (11, 6). The next one starts at (11.5, 6.5) and clears both.
    ComPtr<IFiguronWrapper> corner = Wrap(RectPath(10.5, 5.5, 20, 20).Get());
    ComPtr<IFiguronWrapper> beyond = Wrap(RectPath(11.5, 6.5, 20, 20).Get());
    ComPtr<IFiguronWrapper> around = Wrap(RectPath(-5, -5, 15, 10).Get());
    EXPECT_TRUE(Intersects(corner.Get(), 0)) << "reaches into the margin";
    EXPECT_FALSE(Intersects(beyond.Get(), 0));
    // With a non-zero option the tested wrapper has to contain the whole shape, so a mere overlap
    // is no longer enough.
    EXPECT_FALSE(Intersects(corner.Get(), VARIANT_TRUE)) << "does not contain it";
    EXPECT_TRUE(Intersects(around.Get(), VARIANT_TRUE));
    // Moved away by the area transformation, the shape no longer meets the corner.
    const Transformation2D away = Transformation2D::Translation(-50, 0);
    EXPECT_FALSE(Intersects(corner.Get(), 0, &away));

    VARIANT_BOOL result = 0;
    EXPECT_EQ(background->IsIntersecting(nullptr, 0.01, canvas.Get(), nullptr, nullptr, &text,
                                         &identity, nullptr, 0, &result),
              E_POINTER);
}

TEST_F(ReferenceBackgroundWithModule, HighlightsAreDrawnAfterTheFill) {
    ComPtr<IZKRPaintSymbol> red, blue;
    ASSERT_EQ(ZKR::CreateSolidFillSymbol8(255, 0, 0, 255, red.Put()), S_OK);
    ASSERT_EQ(ZKR::CreateSolidFillSymbol8(0, 0, 255, 255, blue.Put()), S_OK);
    ComPtr<IZKRPath> first = RectPath(1, 1, 3, 2);
    ComPtr<IZKRPath> second = RectPath(4, 1, 6, 2);
    // The recorded calls show these names, which tells the two highlights apart from the
    // background's own shape, listed simply as path.
    canvas->Name(first.Get(), "first");
    canvas->Name(second.Get(), "second");
    // Symbols and shapes are matched by index, so both arrays need as many entries as the count
    // passed with them.
    IZKRPaintSymbol* symbols[] = {red.Get(), blue.Get()};
    IZKRPath* shapes[] = {first.Get(), second.Get()};
    ASSERT_EQ(background->SetHighlights(symbols, shapes, 2), S_OK);
    EXPECT_EQ(background->HighlightShape(0), first.Get());
    EXPECT_EQ(background->HighlightShape(1), second.Get());
    // An index past the last highlight gives null.
    EXPECT_EQ(background->HighlightShape(2), nullptr);
    ASSERT_EQ(background->Draw(canvas.Get(), nullptr, nullptr, &text, &identity, nullptr), S_OK);
    // ElementsAre checks the order as well: later drawing covers earlier drawing, so highlights
    // drawn before the fill would be hidden by it.
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}),
                ElementsAre("DrawPath(path, 1)", "DrawPath(first, 1)", "DrawPath(second, 1)"));

    // Handing over none clears them.
    ASSERT_EQ(background->SetHighlights(nullptr, nullptr, 0), S_OK);
    // The record is emptied so that only the second Draw is counted, in which the fill alone
    // remains.
    canvas->ClearCalls();
    background->Draw(canvas.Get(), nullptr, nullptr, &text, &identity, nullptr);
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}), ElementsAre("DrawPath(path, 1)"));
}

}  // namespace
