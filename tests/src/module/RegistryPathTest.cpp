// Registry path mapping for side-by-side installations, and the UTF-16
// formatting the registration names are built with.
#include <gtest/gtest.h>

#include <string>

#include "module/RegistryPath.h"
#include "module/WideFormat.h"
#include "qoncore/Installation.h"

namespace zolt {
namespace {

// Checks how a registry path is rewritten for the current installation and how the small
// wide-character formatter fills its directives. The path tests first set the installation, which
// is shared by the whole process, and then map paths through a helper that returns both the
// outcome and the text. TearDown resets the installation, so a test that needs one must set it
// itself. The formatter tests need no such state and compare results directly, including the
// refusals. In both parts a result that does not fit is refused and leaves an empty string.
class RegistryPathTest : public ::testing::Test {
protected:
    void TearDown() override { ZOLTSxS::ResetCurrentInstallation(); }

    static std::pair<PathMapping, std::u16string> Map(const OLECHAR* path, size_t size = 300) {
        // The buffer starts full of '#', so a result that lacks its terminator shows up as
        // trailing marks in the returned text.
        std::u16string out(size, u'#');
        const PathMapping mapping = MapRegistryPathEx(path, out.data(), size);
        return {mapping, std::u16string(out.c_str())};
    }
};

TEST_F(RegistryPathTest, MapsOnlyPathsUnderTheZoltSoftwareKey) {
    // With true as the second argument only the name goes into the path: the version 2.5 appears
    // in none of the results.
    ZOLTSxS::SetCurrentInstallation({u"Inst", u"2.5"}, true);
    struct Case {
        const OLECHAR* path;
        PathMapping mapping;
        const OLECHAR* out;
    } cases[] = {
        {u"CLSID\\{2A9B296E-F25B-4C6F-8566-86E642EC9025}", PathMapping::Unchanged,
         u"CLSID\\{2A9B296E-F25B-4C6F-8566-86E642EC9025}"},
        {u"zoltOstrivel.ZKRSimpleFillOp.1", PathMapping::Unchanged,
         u"zoltOstrivel.ZKRSimpleFillOp.1"},
        {u"SOFTWARE\\ZOLT\\Settings", PathMapping::Rewritten, u"SOFTWARE\\ZOLT\\Inst\\Settings"},
        {u"Software\\Zolt\\Settings", PathMapping::Rewritten, u"Software\\Zolt\\Inst\\Settings"},
        {u"\\SOFTWARE\\ZOLT\\Settings", PathMapping::Rewritten,
         u"\\SOFTWARE\\ZOLT\\Inst\\Settings"},
        {u"SOFTWARE\\ZOLT\\Inst\\Settings", PathMapping::Unchanged,
         u"SOFTWARE\\ZOLT\\Inst\\Settings"},
        {u"software\\zolt\\INST\\Settings", PathMapping::Unchanged,
         u"software\\zolt\\INST\\Settings"},
        {u"SOFTWARE\\Other", PathMapping::Unchanged, u"SOFTWARE\\Other"},
        {u"", PathMapping::Unchanged, u""},
        {nullptr, PathMapping::Unchanged, u""},
    };
    for (const Case& c : cases) {
        const auto [mapping, out] = Map(c.path);
        EXPECT_EQ(mapping, c.mapping)
            << (c.path ? std::string(c.path, c.path + out.size()) : "null");
        EXPECT_EQ(out, c.out);
        std::u16string buffer(300, u'#');
        // The bool form is true for Rewritten alone. Unchanged and TooLong both give false, so
        // callers who must tell them apart need MapRegistryPathEx.
        EXPECT_EQ(MapRegistryPath(c.path, buffer.data(), buffer.size()),
                  c.mapping == PathMapping::Rewritten);
    }
}

TEST_F(RegistryPathTest, UnversionedInstallationsJoinNameAndVersion) {
    // With false the name and version are joined, so the inserted part is Inst2.5, and a path that
    // already has it is left alone.
    ZOLTSxS::SetCurrentInstallation({u"Inst", u"2.5"}, false);
    EXPECT_EQ(Map(u"SOFTWARE\\ZOLT\\Settings"),
              std::make_pair(PathMapping::Rewritten,
                             std::u16string(u"SOFTWARE\\ZOLT\\Inst2.5\\Settings")));
    EXPECT_EQ(Map(u"SOFTWARE\\ZOLT\\Inst2.5\\Settings").first, PathMapping::Unchanged);
}

TEST_F(RegistryPathTest, ResultsThatDoNotFitAreRefusedNotCut) {
    ZOLTSxS::SetCurrentInstallation({u"Inst", u""}, true);
    // The mapped path has 27 characters, so it needs 28 with its terminator. A buffer of 27 is
    // refused.
    const std::u16string mapped = u"SOFTWARE\\ZOLT\\Inst\\Settings";
    // Exactly enough room, one too few, and an unchanged copy that does not fit.
    EXPECT_EQ(Map(u"SOFTWARE\\ZOLT\\Settings", mapped.size() + 1),
              std::make_pair(PathMapping::Rewritten, mapped));
    EXPECT_EQ(Map(u"SOFTWARE\\ZOLT\\Settings", mapped.size()),
              std::make_pair(PathMapping::TooLong, std::u16string()));
    EXPECT_EQ(Map(u"CLSID\\Long", 6), std::make_pair(PathMapping::TooLong, std::u16string()));
    OLECHAR small[6];
    EXPECT_FALSE(MapRegistryPath(u"SOFTWARE\\ZOLT\\Settings", small, 6));
    // The first character is set to zero on refusal, so the caller finds an empty string and not
    // part of a path.
    EXPECT_EQ(small[0], 0);
}

TEST(WideFormat, FormatsTheRegistrationDirectives) {
    // The results are optional, so a refused format differs from an empty string. The value
    // 4000000000 does not fit a signed 32-bit integer and would come out negative if %u treated it
    // as one.
    struct Case {
        std::optional<std::u16string> got;
        const OLECHAR* expected;
    } cases[] = {
        {FormatWide(u"%s.%s", {u"zoltOstrivel", u"ZKRSimpleFillOp"}),
         u"zoltOstrivel.ZKRSimpleFillOp"},
        {FormatWide(u"%s.%s.%ld", {u"a", u"b", 1}), u"a.b.1"},
        {FormatWide(u"%08lX|%04X|%02X", {0x2A9Bu, 0xF25Bu, 0x5u}), u"00002A9B|F25B|05"},
        {FormatWide(u"%d %u %%", {-42, 4000000000u}), u"-42 4000000000 %"},
        {FormatWide(u"CLSID\\%s", {std::u16string(u"{X}")}), u"CLSID\\{X}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, std::optional<std::u16string>(c.expected));
}

// Each call breaks one rule: too few arguments, a wrong type in either direction, a null string,
// one argument too many, and an unknown directive.
TEST(WideFormat, RefusesMismatchedArguments) {
    EXPECT_FALSE(FormatWide(u"%s", {}));
    EXPECT_FALSE(FormatWide(u"%s", {1}));
    EXPECT_FALSE(FormatWide(u"%d", {u"text"}));
    EXPECT_FALSE(FormatWide(u"%s", {static_cast<const OLECHAR*>(nullptr)}));
    EXPECT_FALSE(FormatWide(u"%s", {u"a", u"b"}));
    EXPECT_FALSE(FormatWide(u"%q", {1}));
    OLECHAR out[4] = {u'x', u'x', u'x', u'x'};
    // Four characters need five places, so the result is 0 and the buffer is emptied. Three
    // characters fill the four places exactly, and the returned length leaves out the terminator.
    EXPECT_EQ(FormatWide(out, 4, u"%s", {u"abcd"}), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(FormatWide(out, 4, u"%s", {u"abc"}), 3);
}

}  // namespace
}  // namespace zolt
