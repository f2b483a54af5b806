// The empty canvas: the caller's engine, identity transformations, text
// laid out as on the reference canvas, nothing recorded or exported.
#include <gtest/gtest.h>

#include "com/OleAuto.h"
#include "engine/canvas/IZKRTextPathEnum.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/export/IZKRExportCanvas.h"
#include "engine/geometry/Engine.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "symbols/CreateEmptyCanvas.h"

namespace {

using Trelmar::Transformation2D;

// Checks the canvas that CreateEmptyCanvas makes for a given engine: it can be asked about
// transformations and text layout, but it keeps no record of calls and offers no export interface.
// SetUp makes the engine first, because the canvas is created for it, and the tests compare the
// engine handed back, by the canvas or by its text paths, with that same object. The last test
// covers refused arguments without the fixture.
class EmptyCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(zolt::engine::CreateEngine(engine.Put()), S_OK);
        ASSERT_EQ(ZKR::CreateEmptyCanvas(engine.Get(), canvas.Put()), S_OK);
        ASSERT_TRUE(canvas);
    }

    ComPtr<IZKREngine> engine;
    ComPtr<IZKRCanvas> canvas;
};

TEST_F(EmptyCanvasTest, HandsOutTheEngineItWasMadeFor) {
    ComPtr<IZKREngine> handed;
    ASSERT_EQ(canvas->get_Engine(handed.Put()), S_OK);
    EXPECT_EQ(handed.Get(), engine.Get());
}

TEST_F(EmptyCanvasTest, EveryTransformationIsTheIdentity) {
    // The getters are given a scaling to overwrite, so one that returns S_OK without writing
    // fails.
    const Transformation2D scale = Transformation2D::Scaling(3, 3);
    using Getter = HRESULT (IZKRCanvas::*)(Transformation2D*);
    // Member pointers let one loop body check the four getters alike.
    for (Getter get : {&IZKRCanvas::get_Transformation, &IZKRCanvas::get_MapTransformation,
                       &IZKRCanvas::get_PageTransformation, &IZKRCanvas::get_TextTransformation}) {
        Transformation2D t = scale;
        ASSERT_EQ((canvas.Get()->*get)(&t), S_OK);
        EXPECT_EQ(t, Transformation2D());
    }
}

TEST_F(EmptyCanvasTest, LaysTextOutAsTheReferenceCanvasAndDrawsNothing) {
    ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
    text->SetPlainText(zolt::Bstr(u"Hello").Get(), nullptr, nullptr, nullptr);
    ASSERT_EQ(canvas->SetTextInBox(text.Get(), 100, 20, 0), S_OK);
    ComPtr<IZKRTextPathEnum> cells;
    ASSERT_EQ(canvas->GetTextPathEnum(0, 0, zoltZKRTextPathCells, cells.Put()), S_OK);
    LONG count = 0;
    ASSERT_EQ(cells->Query5(&count), S_OK);
    // One cell for each letter of "Hello".
    EXPECT_EQ(count, 5);
    ComPtr<IZKRPath> last;
    // Next returns something other than S_OK at the end, which stops the loop with the last path
    // still held in last, since p is reused each round and ends with the loop.
    for (ComPtr<IZKRPath> p; cells->Next(p.Put(), nullptr) == S_OK;)
        last = p;
    ASSERT_TRUE(last);
    Trelmar::DRect bounds;
    // The cells are 6 wide here, so the fifth starts at 4 x 6 = 24.
    last->QueryBounds(&bounds);
    // The fifth cell, 24-30 across, on the first baseline at 12.
    EXPECT_NEAR(bounds.xmin, 24, 1e-9);
    EXPECT_NEAR(bounds.ymin, 10, 1e-9);
    EXPECT_NEAR(bounds.xmax, 30, 1e-9);
    EXPECT_NEAR(bounds.ymax, 20, 1e-9);
    // The paths are the engine's.
    ComPtr<IZKREngine> pathEngine;
    last->get_Engine(pathEngine.Put());
    EXPECT_EQ(pathEngine.Get(), engine.Get());
    EXPECT_EQ(canvas->DrawTextAt(0, 0, 0, VARIANT_FALSE), S_OK);
    EXPECT_EQ(canvas->ClearCurrentText(), S_OK);

    // Nothing is kept of the calls and nothing reaches an export target.
    auto* reference = static_cast<ZKR::ReferenceCanvas*>(canvas.Get());
    // The static_cast is unchecked and relies on CreateEmptyCanvas returning a ReferenceCanvas.
    // Text was set and drawn just before, so an empty list means that nothing is recorded, not
    // that nothing was called.
    EXPECT_TRUE(reference->Calls().empty());
    // Code that looks for an export target by asking for this interface gets null and so finds
    // none.
    EXPECT_FALSE(QueryAs<IZKRExportCanvas>(canvas.Get()));
    EXPECT_TRUE(reference->BracketProblems().empty());
}

TEST(EmptyCanvasArguments, NullEngineOrOutPointerIsRefused) {
    ComPtr<IZKREngine> engine;
    ASSERT_EQ(zolt::engine::CreateEngine(engine.Put()), S_OK);
    ComPtr<IZKRCanvas> canvas;
    EXPECT_EQ(ZKR::CreateEmptyCanvas(nullptr, canvas.Put()), E_POINTER);
    // A refused call must leave the caller's pointer null.
    EXPECT_FALSE(canvas);
    EXPECT_EQ(ZKR::CreateEmptyCanvas(engine.Get(), nullptr), E_POINTER);
}

}  // namespace
