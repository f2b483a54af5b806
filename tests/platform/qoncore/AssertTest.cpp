/*
 * Provokes failing checks through two small functions and reads back what an AssertCapture
 * recorded about them. A capture gathers reports while it lives, nested ones do not hide reports
 * from the outer one, and reports from other threads count too. The running total from
 * AssertReportCount is separate from any capture.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "com/Types.h"
#include "qoncore/Assert.h"

namespace {

HRESULT NeedsPointer(const int* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    return S_OK;
}

// The condition's source text is what gets recorded, so rewording it changes the string the first
// test expects.
HRESULT NeedsPositive(int count) {
    ZOLT_CHECK(count > 0, E_INVALIDARG);
    return S_OK;
}

TEST(AssertCapture, RecordsWhereAndWhatFailed) {
    // The total may already hold reports from earlier tests, so only its growth by two is checked.
    const size_t before = zolt::AssertReportCount();
    zolt::AssertCapture capture;
    const int value = 1;
    EXPECT_EQ(NeedsPointer(&value), S_OK);
    EXPECT_EQ(capture.Count(), 0u);

    EXPECT_EQ(NeedsPointer(nullptr), E_POINTER);
    EXPECT_EQ(NeedsPositive(0), E_INVALIDARG);
    EXPECT_EQ(capture.Expressions(), (std::vector<std::string>{"pValue", "count > 0"}));
    EXPECT_TRUE(capture.Reported("pValue"));
    // "value" is the caller's variable; the record names the parameter inside NeedsPointer.
    EXPECT_FALSE(capture.Reported("value"));
    const std::vector<Detail::CheckRecord> records = capture.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(std::string(records[0].file).find("AssertTest.cpp"), std::string::npos);
    EXPECT_NE(std::string(records[0].function).find("NeedsPointer"), std::string::npos);
    EXPECT_GT(records[0].line, 0);
    EXPECT_EQ(records[0].message, nullptr);
    EXPECT_EQ(zolt::AssertReportCount(), before + 2);

    capture.Clear();
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(AssertCapture, NestedCapturesEachSeeTheReportsOfTheirLifetime) {
    zolt::AssertCapture outer;
    NeedsPositive(-1);
    {
        zolt::AssertCapture inner;
        NeedsPointer(nullptr);
        EXPECT_EQ(inner.Expressions(), std::vector<std::string>{"pValue"});
    }
    // The outer capture ends with three reports, for -1, nullptr and -2; the inner one had just
    // the second.
    NeedsPositive(-2);
    EXPECT_EQ(outer.Count(), 3u);
}

TEST(AssertCapture, KeepsItsOwnCopyOfTheTexts) {
    zolt::AssertCapture capture;
    {
        std::string expression = "built at run time";
        std::string message = "a message";
        Detail::ext_assertDlg({expression.c_str(), message.c_str(), "file.cpp", "fn", 12});
        // Overwriting at the same length, before the strings die, would show up in records that
        // merely pointed at them.
        expression.assign(expression.size(), 'x');
        message.assign(message.size(), 'y');
    }
    const std::vector<Detail::CheckRecord> records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].expression, "built at run time");
    EXPECT_STREQ(records[0].message, "a message");
    EXPECT_EQ(records[0].line, 12);
}

TEST(AssertCapture, RecordsReportsFromEveryThread) {
    zolt::AssertCapture capture;
    constexpr int kThreads = 4;
    constexpr int kReports = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < kReports; ++i)
                NeedsPointer(nullptr);
        });
    }
    // Joining first ensures that all 4 * 200 = 800 reports have been made before they are counted.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(capture.Count(), size_t(kThreads * kReports));
}

}  // namespace
