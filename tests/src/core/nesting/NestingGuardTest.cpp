#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core/nesting/NestingGuard.h"
#include "qoncore/Assert.h"

namespace {

// Recurses like a composite whose child is itself: returns the depth at which
// the guard refused, or 0 when it never did.
int RecurseUntilRefused(int limit) {
    std::function<int(int)> visit = [&](int level) -> int {
        ZKR::NestingGuard nesting;
        if (!nesting)
            return level;
        if (level == limit)
            return 0;
        return visit(level + 1);
    };
    return visit(1);
}

TEST(NestingGuardTest, SixtyFourLevelsEnterAndTheNextIsRefused) {
    zolt::AssertCapture capture;
    EXPECT_EQ(RecurseUntilRefused(64), 0);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(RecurseUntilRefused(1000), 65);
    EXPECT_TRUE(capture.Reported("nesting depth"));
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
}

TEST(NestingGuardTest, ARefusedGuardLeavesNothingAndTheDepthIsPerThread) {
    zolt::AssertCapture capture;
    {
        ZKR::NestingGuard outer;
        EXPECT_EQ(ZKR::NestingGuard::Depth(), 1);
        int otherThreadDepth = -1;
        std::thread([&] { otherThreadDepth = ZKR::NestingGuard::Depth(); }).join();
        EXPECT_EQ(otherThreadDepth, 0);
    }
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
    EXPECT_EQ(ZKR::NestingGuard::Failure(), E_FAIL);
}

// A cycle with two branches is refused on each: every refusal is counted,
// and reported once until the outermost guard ends.
TEST(NestingGuardTest, EachRefusalIsCountedAndReportedOncePerOutermostCall) {
    zolt::AssertCapture capture;
    const unsigned before = ZKR::NestingGuard::Refusals();
    {
        ZKR::NestingGuard outer;
        EXPECT_EQ(RecurseUntilRefused(1000), 64);
        EXPECT_EQ(RecurseUntilRefused(1000), 64);
    }
    EXPECT_EQ(ZKR::NestingGuard::Refusals(), before + 2);
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(RecurseUntilRefused(1000), 65);
    EXPECT_EQ(capture.Count(), 2u);
}

}  // namespace
