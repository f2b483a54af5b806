// The additional-scale guard on its own: what it opens, what it closes, and
// that it closes only what it opened.
#include <optional>
#include <utility>

#include "PlacementTestSupport.h"
#include "painting/ops/AutoRemoveAdditionalScale.h"

namespace ZKRTest {
namespace {

TEST_F(PlacementOpTest, TheGuardClosesOnceAfterItWasMoved) {
    std::optional<ZKR::AutoRemoveAdditionalScale> outer;
    {
        ZKR::AutoRemoveAdditionalScale first(canvas.Get(), zoltZKRPaintOpStroke);
        EXPECT_TRUE(first.IsOpen());
        outer.emplace(std::move(first));
        EXPECT_FALSE(first.IsOpen());
    }
    // The moved-from guard closed nothing.
    EXPECT_THAT(canvas->CallsOf({"PopGraphicState", "Chain.Pop6"}), IsEmpty());
    outer->Close();
    outer->Close();
    EXPECT_THAT(canvas->CallsOf({"PopGraphicState", "Chain.Pop6", "Chain.Pop22"}),
                ElementsAre("Chain.Pop6", "Chain.Pop22", "PopGraphicState"));
}

TEST_F(PlacementOpTest, WithoutAChainTheGuardSkipsTheChainSteps) {
    canvas->FailCall("get_TransformationChain", 1, E_FAIL);
    ExpectReport("ipTransformationChain");
    { const ZKR::AutoRemoveAdditionalScale scale(canvas.Get(), zoltZKRPaintOpFill); }
    EXPECT_THAT(canvas->Calls(),
                ElementsAre("PushGraphicState(480)", "get_TransformationChain -> E_FAIL",
                            "PopGraphicState"));
}

TEST_F(PlacementOpTest, AFailedPushIsReportedAndNothingIsPoppedForIt) {
    canvas->FailCall("PushGraphicState", 1, E_FAIL);
    ExpectReport("hr == ((HRESULT)0L)");
    { const ZKR::AutoRemoveAdditionalScale scale(canvas.Get(), zoltZKRPaintOpStroke); }
    // The chain is still worked on and put back.
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "PopGraphicState", "Chain.Push21",
                                 "Chain.Push5", "Chain.Pop6", "Chain.Pop22"}),
                ElementsAre("PushGraphicState(480) -> E_FAIL", "Chain.Push21", "Chain.Push5",
                            "Chain.Pop6", "Chain.Pop22"));
}

}  // namespace
}  // namespace ZKRTest
