// The clipped group's drawing road on the reference canvas: the clip made
// from the clipping symbol's drawing, the roads without a clip, the op walk
// with its own pairing rule, and the failures that end a draw.
#include "ClippedGroupTestSupport.h"
#include "engine/Results.h"

namespace ZKRTest {
namespace {

const std::initializer_list<std::string> c_Brackets = {"BeginClip", "BeginGroup", "RestoreState",
                                                       "DrawPath", "DrawMultiPath", "SaveState"};

TEST_F(ClippedGroupTest, TheClippingSymbolDrawsIntoAClipGroupBeforeTheOpsPaint) {
    Clip(ClipSymbol().Get());
    Add(RealFill().Get());
    canvas->ClearCalls();
    ASSERT_EQ(Paint(), S_OK);
    // The clip's cookie is taken first; the group's closes before the fill.
    EXPECT_THAT(canvas->CallsOf(c_Brackets),
                ElementsAre("BeginClip(3)", "BeginGroup(0)", "DrawPath(path, 1)", "RestoreState(2)",
                            "DrawPath(square, 1)", "RestoreState(1)"));
}

}  // namespace
}  // namespace ZKRTest
