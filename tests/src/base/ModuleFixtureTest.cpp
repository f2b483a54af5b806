// The shared fixture itself: a platform object left alive fails the test.
#include <gtest/gtest-spi.h>

#include "com/ComObject.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

class Counted : public ComObject<Counted, IUnknown> {};

// One run of the fixture around a body that may leak.
class FixtureRun : public ModuleTest {
public:
    void TestBody() override {}
};

IUnknown* g_leaked = nullptr;

TEST(ModuleFixture, FailsATestThatLeavesAPlatformObjectAlive) {
    EXPECT_NONFATAL_FAILURE(
        {
            FixtureRun run;
            g_leaked = MakeComObject<Counted>().Detach();
        },
        "live platform objects");
    ASSERT_NE(g_leaked, nullptr);
    g_leaked->Release();
    g_leaked = nullptr;
}

TEST(ModuleFixture, ObjectsTheFixtureHoldsUntilItIsGoneAreNoLeak) {
    struct HoldingRun : FixtureRun {
        ComPtr<Counted> held = MakeComObject<Counted>();
    };
    const LONG start = PlatformObjectCount();
    { HoldingRun run; }
    EXPECT_EQ(PlatformObjectCount(), start);
}

}  // namespace
}  // namespace zolt::test
