/*
 * Polls a scripted cancel tracker and checks the stop flag it writes, its count of polls and a
 * forced error code.
 */
#include <gtest/gtest.h>

#include "host/HostCancelTracker.h"

namespace {

TEST(HostCancelTrackerTest, AnswersAsScriptedAndCountsPolls) {
    ComPtr<ZKR::HostCancelTracker> tracker = ZKR::HostCancelTracker::Create();
    VARIANT_BOOL stop = VARIANT_TRUE;
    EXPECT_EQ(tracker->Continue(&stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE) << "goes on until told otherwise";

    tracker->SetContinueAnswers(2);
    // With 2 set, two more polls go on and the later ones say stop.
    for (VARIANT_BOOL expected : {VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE, VARIANT_TRUE}) {
        EXPECT_EQ(tracker->Continue(&stop), S_OK);
        EXPECT_EQ(stop, expected);
    }
    // One poll before the script and four under it.
    EXPECT_EQ(tracker->Polls(), 5);

    tracker->FailWith(E_ACCESSDENIED);
    EXPECT_EQ(tracker->Continue(&stop), E_ACCESSDENIED);
    EXPECT_EQ(tracker->Continue(nullptr), E_POINTER);
}

}  // namespace
