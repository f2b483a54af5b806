/*
 * Reads the default installation, replaces it, and resets it, checking that name, version and the
 * versioned-keys flag follow each step.
 */
#include <gtest/gtest.h>

#include "qoncore/Assert.h"
#include "qoncore/Installation.h"

namespace {

TEST(Installation, AnswersTheConfiguredInstallationUntilReset) {
    ZOLTSxS::InstallationRecord record;
    ASSERT_EQ(ZOLTSxS::GetCurrentInstallation(&record), S_OK);
    EXPECT_EQ(record.name, u"Ostrivel");
    EXPECT_EQ(record.version, u"1.0");
    EXPECT_TRUE(ZOLTSxS::InstallUsesVersionedRegKeys());

    ZOLTSxS::SetCurrentInstallation({u"Side", u"2.5"}, false);
    ASSERT_EQ(ZOLTSxS::GetCurrentInstallation(&record), S_OK);
    EXPECT_EQ(record.name, u"Side");
    EXPECT_EQ(record.version, u"2.5");
    EXPECT_FALSE(ZOLTSxS::InstallUsesVersionedRegKeys());

    // The replacement outlasts the call that set it, so without this reset later tests could still
    // see "Side" 2.5 and unversioned keys.
    ZOLTSxS::ResetCurrentInstallation();
    ASSERT_EQ(ZOLTSxS::GetCurrentInstallation(&record), S_OK);
    EXPECT_EQ(record.name, u"Ostrivel");
    EXPECT_TRUE(ZOLTSxS::InstallUsesVersionedRegKeys());

    zolt::AssertCapture capture;
    EXPECT_EQ(ZOLTSxS::GetCurrentInstallation(nullptr), E_POINTER);
    EXPECT_TRUE(capture.Reported("record"));
}

}  // namespace
