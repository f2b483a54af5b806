// The live-object count of the platform's own objects.
#include <gtest/gtest.h>

#include "com/ComObject.h"
#include "com/ObjectCount.h"

namespace {

class Counted : public ComObject<Counted, IUnknown> {};

TEST(PlatformObjectCount, FollowsEveryObjectFromMakingToTheLastRelease) {
    const LONG start = zolt::PlatformObjectCount();
    ComPtr<Counted> a = MakeComObject<Counted>();
    ComPtr<Counted> b = MakeComObject<Counted>();
    EXPECT_EQ(zolt::PlatformObjectCount(), start + 2);
    ComPtr<Counted> again = a;  // a second reference is not a second object
    EXPECT_EQ(zolt::PlatformObjectCount(), start + 2);
    a = nullptr;
    EXPECT_EQ(zolt::PlatformObjectCount(), start + 2);
    again = nullptr;
    EXPECT_EQ(zolt::PlatformObjectCount(), start + 1);
    b = nullptr;
    EXPECT_EQ(zolt::PlatformObjectCount(), start);
}

TEST(PlatformObjectCount, AnObjectKeptForTheProcessLeavesTheCountOnce) {
    const LONG start = zolt::PlatformObjectCount();
    ComPtr<Counted> kept = MakeComObject<Counted>();
    kept->KeepForProcess();
    kept->KeepForProcess();
    EXPECT_EQ(zolt::PlatformObjectCount(), start);
    kept = nullptr;  // destroyed all the same: the count is not lowered again
    EXPECT_EQ(zolt::PlatformObjectCount(), start);
}

}  // namespace
