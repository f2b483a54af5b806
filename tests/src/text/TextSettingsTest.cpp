// The text settings read from the current user's registry at load, and
// their effect on new painters and on the tag parser generation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "com/Registry.h"
#include "com/RegistryKey.h"
#include "qoncore/Installation.h"
#include "support/ModuleTest.h"
#include "support/text/TagConverterDouble.h"
#include "text/TextSettings.h"
#include "text/ZKRTextPainter.h"

namespace {

using ::testing::ElementsAre;
using ZKR::TagParserGeneration;

// With the installation "Inst" and versioned keys the settings key maps to this.
const OLECHAR* const c_MappedKey = u"Software\\ZOLT\\Inst\\Settings";

// Type and bytes are kept apart so that a case can pair them wrongly, such as four bytes stored as
// REG_BINARY.
struct Value {
    const OLECHAR* name;
    DWORD type;
    std::vector<BYTE> data;
};

std::vector<BYTE> Dword(uint32_t value) {
    std::vector<BYTE> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::vector<BYTE> Qword(uint64_t value) {
    std::vector<BYTE> bytes(8);
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

// REG_SZ data includes the terminating null, and its size counts bytes. The string "0" thus takes
// 2 * 2 = 4 bytes, as many as a DWORD, so only the type tells the two apart.
std::vector<BYTE> String(std::u16string text) {
    text.push_back(u'\0');
    std::vector<BYTE> bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

class TextSettingsTest : public zolt::test::ModuleTest {
protected:
    // The settings belong to the whole process and are saved before anything changes them.
    // Deleting the key removes values that an interrupted run may have left.
    void SetUp() override {
        ModuleTest::SetUp();
        m_saved = ZKR::CurrentTextSettings();
        ZOLTSxS::SetCurrentInstallation({u"Inst", u"2.5"}, true);
        zolt::registry::DeleteTree(HKEY_CURRENT_USER, c_MappedKey);
    }
    void TearDown() override {
        zolt::registry::DeleteTree(HKEY_CURRENT_USER, c_MappedKey);
        ZOLTSxS::ResetCurrentInstallation();
        // CurrentTextSettings returns a reference, so this assignment puts the saved values back
        // for the tests that follow.
        ZKR::CurrentTextSettings() = m_saved;
        ModuleTest::TearDown();
    }

    // Starts from the settings' defaults, as the module's load does.
    static void ReadFromDefaults() {
        // Without the reset, a value missing from the registry could show what an earlier read
        // left behind instead of the default.
        ZKR::CurrentTextSettings() = ZKR::TextSettings{};
        ZKR::ReadTextSettings();
    }

    // Adds to the key or overwrites values of the same name; other values stay, so a clean start
    // needs DeleteTree first. An empty list still creates the key.
    static void Write(const std::vector<Value>& values) {
        zolt::RegistryKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, c_MappedKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, key.Put(), nullptr),
                  ERROR_SUCCESS);
        for (const Value& v : values)
            ASSERT_EQ(RegSetValueExW(key.Get(), v.name, 0, v.type, v.data.data(),
                                     static_cast<DWORD>(v.data.size())),
                      ERROR_SUCCESS);
    }

    static ComPtr<ZKR::ZKRTextPainter> NewPainter() {
        return ComPtr<ZKR::ZKRTextPainter>::Attach(new ZKR::ZKRTextPainter());
    }

    // The generation a tagged text of a new painter is converted with.
    static TagParserGeneration ConvertingGeneration() {
        // The seam must be in place before ConvertTags runs, as it records the generation of each
        // conversion.
        ZKRTest::TagConverterSeamScope seam;
        auto painter = NewPainter();
        zolt::Bstr text(u"<BOL>bold</BOL>");
        painter->put_Text(text.Get(), 0);
        painter->ConvertTags();
        EXPECT_EQ(seam.generations.size(), 1u);
        // The empty case has already failed the expectation above; the fallback only avoids
        // indexing an empty vector.
        return seam.generations.empty() ? TagParserGeneration::First : seam.generations[0];
    }

    ZKR::TextSettings m_saved;
};

TEST_F(TextSettingsTest, RegistryValuesDecideTheSettings) {
    struct Case {
        const char* name;
        std::vector<Value> values;
        bool writeKey;
        bool fontFallback;
        bool enableTextLinks;
        bool enableNewTagParser;
    } cases[] = {
        {"no key", {}, false, true, false, true},
        {"an empty key", {}, true, true, false, true},
        {"new tag parser DWORD 0",
         {{u"EnableNewTagParser", REG_DWORD, Dword(0)}},
         true,
         true,
         false,
         false},
        {"new tag parser DWORD 2",
         {{u"EnableNewTagParser", REG_DWORD, Dword(2)}},
         true,
         true,
         false,
         true},
        {"every switch flipped",
         {{u"FontFallback", REG_DWORD, Dword(0)},
          {u"EnableTextLinks", REG_DWORD, Dword(0x100)},
          {u"EnableNewTagParser", REG_DWORD, Dword(0)}},
         true,
         false,
         true,
         false},
        {"font fallback as the string \"0\"",
         {{u"FontFallback", REG_SZ, String(u"0")}},
         true,
         true,
         false,
         true},
        {"four bytes that are no DWORD",
         {{u"FontFallback", REG_BINARY, Dword(0)}, {u"EnableTextLinks", REG_BINARY, Dword(1)}},
         true,
         true,
         false,
         true},
        {"font fallback as QWORD 0",
         {{u"FontFallback", REG_QWORD, Qword(0)}},
         true,
         true,
         false,
         true},
        {"a long string before the values behind it",
         {{u"FontFallback", REG_SZ, String(u"a value far longer than four bytes")},
          {u"EnableTextLinks", REG_DWORD, Dword(1)},
          {u"EnableNewTagParser", REG_DWORD, Dword(0)}},
         true,
         true,
         true,
         false},
    };
    // Only a REG_DWORD counts, and any non-zero value is true. The 0x100 has a zero low byte, so a
    // reader that kept just one byte would take it for off. Other types leave the default:
    // fallback on, links off, new parser on. An unsuitable value does not stop the ones after it
    // from being read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Write only adds values, so those of the previous case have to go first; this also gives
        // the "no key" case its missing key.
        zolt::registry::DeleteTree(HKEY_CURRENT_USER, c_MappedKey);
        if (c.writeKey)
            Write(c.values);
        ReadFromDefaults();
        const ZKR::TextSettings& s = ZKR::CurrentTextSettings();
        EXPECT_EQ(s.fontFallback, c.fontFallback);
        EXPECT_EQ(s.enableTextLinks, c.enableTextLinks);
        EXPECT_EQ(s.enableNewTagParser, c.enableNewTagParser);

        // New painters start from the settings; conversion follows the third.
        auto painter = NewPainter();
        // 7 is neither of the two possible answers, -1 and 0, so a getter that wrote nothing would
        // be noticed.
        SHORT fallback = 7;
        SHORT links = 7;
        painter->get_FontFallback(&fallback);
        painter->get_EnableTextLinks(&links);
        EXPECT_EQ(fallback, c.fontFallback ? -1 : 0);
        EXPECT_EQ(links, c.enableTextLinks ? -1 : 0);
        EXPECT_EQ(ConvertingGeneration(),
                  c.enableNewTagParser ? TagParserGeneration::Second : TagParserGeneration::First);
    }
}

TEST_F(TextSettingsTest, TheKeyIsFoundOnlyWhereTheInstallationMapsIt) {
    // Written under the unmapped path, the values are not the settings'.
    zolt::RegistryKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\ZOLT\\Settings", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, key.Put(), nullptr),
              ERROR_SUCCESS);
    const std::vector<BYTE> zero = Dword(0);
    ASSERT_EQ(RegSetValueExW(key.Get(), u"FontFallback", 0, REG_DWORD, zero.data(), 4),
              ERROR_SUCCESS);
    key.Close();
    // The 0 written above would turn fallback off if this path were read, so a true result shows
    // that it was not.
    ReadFromDefaults();
    EXPECT_TRUE(ZKR::CurrentTextSettings().fontFallback);
    // TearDown deletes only the mapped key, so this one has to be removed here.
    zolt::registry::DeleteTree(HKEY_CURRENT_USER, u"Software\\ZOLT\\Settings");

    // A mapped path too long to hold is not read at all.
    Write({{u"FontFallback", REG_DWORD, Dword(0)}});
    // The value 0 lies under the "Inst" path. With a name of 300 characters the read gives up and
    // the default stays.
    ZOLTSxS::SetCurrentInstallation({std::u16string(300, u'x'), u""}, true);
    ReadFromDefaults();
    EXPECT_TRUE(ZKR::CurrentTextSettings().fontFallback);
    // Going back to "Inst" finds the 0 that was there all along, which shows that the true before
    // it came from the name and not from a failed write.
    ZOLTSxS::SetCurrentInstallation({u"Inst", u"2.5"}, true);
    ReadFromDefaults();
    EXPECT_FALSE(ZKR::CurrentTextSettings().fontFallback);
}

TEST_F(TextSettingsTest, AChangeAfterLoadWaitsForTheNextRead) {
    Write({{u"FontFallback", REG_DWORD, Dword(1)}});
    ReadFromDefaults();
    Write({{u"FontFallback", REG_DWORD, Dword(0)}});
    SHORT fallback = 0;
    NewPainter()->get_FontFallback(&fallback);
    EXPECT_EQ(fallback, -1) << "the registry is not read again by a new painter";
    // Called without the reset to defaults: the value present in the registry replaces the current
    // one by itself.
    ZKR::ReadTextSettings();
    NewPainter()->get_FontFallback(&fallback);
    EXPECT_EQ(fallback, 0);
}

TEST_F(TextSettingsTest, TheTextLockIsOneRecursiveLockForTheProcess) {
    ZKR::ZKRThreadLocker& lock = ZKR::TextLock();
    EXPECT_EQ(&lock, &ZKR::TextLock());
    EXPECT_EQ(lock.SpinCount(), 4000u);
    // The same thread takes the lock twice. With a lock that is not recursive the second line
    // would block for good, and the test would hang instead of failing.
    QonAutoLock outer(lock.Mutex());
    QonAutoLock inner(lock.Mutex());
}

}  // namespace
