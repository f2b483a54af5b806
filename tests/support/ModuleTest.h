// The shared fixture of the system's unit tests. At the start of a test it
// records the module object count and starts capturing assertion-hook
// reports; at the end it fails the test when the count has not returned to
// its start value (a leaked reference) or when a report was made that the
// test did not declare with ExpectReport (or a declared one was not made).
// The live platform objects (streams, colours, paths, canvases, doubles)
// are counted too, from the fixture's construction to its destruction: a
// test that leaves one alive fails.
//
//   class ProfilerTest : public zolt::test::ModuleTest {};
//   TEST_F(ProfilerTest, ...) { ExpectReport("ppCanvas"); ... }
//
// The fixture also attaches the unit tests' copy of the module once, as the
// loader does for the shared module: the module handle is set and objects
// created by class identifier reach the module's object table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/ModuleObjectCount.h"
#include "com/ObjectCount.h"
#include "module/ModuleEntry.h"
#include "qoncore/Assert.h"

namespace zolt::test {

inline void AttachModuleOnce() {
    static const bool attached = [] {
        const void* inModule = reinterpret_cast<const void*>(&zolt::ModuleGetClassObject);
        return zolt::DllMain(zolt::ModuleFromAddress(inModule), DLL_PROCESS_ATTACH, nullptr) != 0;
    }();
    (void)attached;
}

class ModuleTest : public ::testing::Test {
protected:
    // The platform objects are counted from before the derived fixture's
    // members are made until after they are gone, so a fixture may hold
    // platform objects for the whole test.
    ModuleTest() {
        AttachModuleOnce();
        m_startPlatformCount = zolt::PlatformObjectCount();
    }
    ~ModuleTest() override {
        EXPECT_EQ(zolt::PlatformObjectCount(), m_startPlatformCount)
            << "the live platform objects did not return to their start count: a reference leaked";
    }

    void SetUp() override {
        AttachModuleOnce();
        m_startCount = zolt::ModuleObjectCount();
        m_reports.emplace();
    }

    void TearDown() override {
        EXPECT_EQ(zolt::ModuleObjectCount(), m_startCount)
            << "the module object count did not return to its start value: a reference leaked";
        std::vector<std::string> expected = m_expected;
        for (const std::string& made : m_reports->Expressions()) {
            const auto it = std::find(expected.begin(), expected.end(), made);
            if (it != expected.end())
                expected.erase(it);
            else
                ADD_FAILURE() << "unexpected assertion report: " << made;
        }
        for (const std::string& missing : expected)
            ADD_FAILURE() << "expected assertion report was not made: " << missing;
        m_reports.reset();
    }

    // Declares one report the test expects (by checked expression or argument name).
    void ExpectReport(std::string expression) { m_expected.push_back(std::move(expression)); }
    // The reports made so far in this test.
    const zolt::AssertCapture& Reports() const { return *m_reports; }
    LONG StartObjectCount() const { return m_startCount; }

private:
    LONG m_startCount = 0;
    LONG m_startPlatformCount = 0;
    std::optional<zolt::AssertCapture> m_reports;
    std::vector<std::string> m_expected;
};

}  // namespace zolt::test
