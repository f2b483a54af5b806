// Registration and unregistration of the object table: every key and value
// with its size, re-registration, old prefixes, removal, failure mapping.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "DocumentedClasses.h"
#include "com/OleAuto.h"
#include "com/Registry.h"
#include "com/RegistryKey.h"
#include "module/ModuleEntry.h"
#include "module/ObjectTable.h"
#include "module/Registration.h"
#include "ostrivel/ClassIds.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

using Strings = std::set<std::u16string>;

// Each UTF-16 unit is narrowed to one char, which suits the ASCII class names used in trace
// messages but would garble other text.
std::string Narrow(std::u16string_view s) {
    return std::string(s.begin(), s.end());
}

// One REG_SZ value as stored: its type and its bytes.
struct StoredValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    bool operator==(const StoredValue&) const = default;
    std::u16string Text() const {
        std::u16string text(bytes.size() / 2, u'\0');
        std::memcpy(text.data(), bytes.data(), text.size() * 2);
        return text;
    }
};

// Reads a value of `path` under HKCR; nullopt when the key or value is missing.
std::optional<StoredValue> Value(const std::u16string& path, const OLECHAR* name = nullptr) {
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
        return std::nullopt;
    StoredValue v;
    // The first query passes no buffer and yields the type and the byte count. The second fills a
    // buffer of that size.
    DWORD size = 0;
    if (RegQueryValueExW(key.Get(), name, nullptr, &v.type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    v.bytes.resize(size);
    if (RegQueryValueExW(key.Get(), name, nullptr, &v.type, v.bytes.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    return v;
}

// A REG_SZ value written with its own length: the characters and the terminator.
StoredValue Sz(std::u16string_view text) {
    // The buffer is zeroed and one character longer than the text, so the terminator is already
    // there after the copy. "Free" becomes 10 bytes, and a value stored without its terminator
    // would not compare equal.
    StoredValue v{REG_SZ, std::vector<BYTE>((text.size() + 1) * 2, 0)};
    std::memcpy(v.bytes.data(), text.data(), text.size() * 2);
    return v;
}

// Tests for the key alone: a key that has no values still counts as existing.
bool KeyExists(const std::u16string& path) {
    RegistryKey key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

// A missing key gives an empty set, just like a key without subkeys. Where the difference matters,
// KeyExists has to be asked.
Strings SubKeys(const std::u16string& path) {
    Strings names;
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
        return names;
    // Enumeration goes by index until a call fails, so keys must not be added or removed while it
    // runs.
    for (DWORD i = 0;; ++i) {
        OLECHAR name[300];
        // RegEnumKeyExW overwrites the length with that of the name it found, so it has to be set
        // to the buffer size again on every turn.
        DWORD length = 300;
        if (RegEnumKeyExW(key.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.insert(name);
    }
    return names;
}

// Every key under HKCR with the values registration writes.
using Snapshot = std::map<std::u16string, std::vector<std::optional<StoredValue>>>;
// Stores the default value, ThreadingModel and 409 of a key, then goes down into its subkeys.
// Values that are missing are stored as nullopt, so a key without values still has its place in
// the snapshot and its loss would be noticed.
void Collect(const std::u16string& path, Snapshot* out) {
    (*out)[path] = {Value(path), Value(path, u"ThreadingModel"), Value(path, u"409")};
    for (const std::u16string& sub : SubKeys(path))
        Collect(path.empty() ? sub : path + u"\\" + sub, out);
}
// Starts from the top-level keys, so two snapshots are equal only when HKEY_CLASSES_ROOT has the
// same keys with the same three values in each.
Snapshot TakeSnapshot() {
    Snapshot s;
    for (const std::u16string& top : SubKeys(u""))
        Collect(top, &s);
    return s;
}

std::u16string ClassText(REFGUID g) {
    // A class identifier in text form has 32 hex digits, 4 hyphens and 2 braces, which makes 38
    // characters, plus one for the terminator.
    OLECHAR text[39];
    EXPECT_EQ(FormatCLSIDString(g, text, 39), 38);
    return text;
}

// Starts each test from a reset registry and resets it again afterwards, so no test sees keys
// written by another. Register and Unregister work on the module's own table, while tests that
// need other records call RegisterServer and UnregisterServer with a table of their own.
class RegistrationTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        registry::ResetForTests();
    }
    void TearDown() override {
        // The registry is reset before the base class tears down, the reverse of the order in
        // SetUp.
        registry::ResetForTests();
        ModuleTest::TearDown();
    }
    static HRESULT Register() { return RegisterServer(ModuleObjectMapEntries(), ModuleHandle()); }
    static HRESULT Unregister() { return UnregisterServer(ModuleObjectMapEntries()); }
    // Missing parent keys are created along the way, and the text becomes the default value of the
    // last key. The function returns void because the ASSERT macros need that. A failed assertion
    // leaves only this helper, and the calling test goes on.
    static void CreateKey(const std::u16string& path, const std::u16string& value) {
        RegistryKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE,
                                  nullptr, key.Put(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(registry::WriteString(key.Get(), nullptr, value), ERROR_SUCCESS);
    }
};

TEST_F(RegistrationTest, FormatsClassIdentifiers) {
    OLECHAR text[39];
    EXPECT_EQ(FormatCLSIDString(CLSID_ZKRSimpleFillOp, text, 39), 38);
    EXPECT_EQ(std::u16string_view(text), u"{2A9B296E-F25B-4C6F-8566-86E642EC9025}");
    // The small numbers show that each group is padded with zeros to its full width.
    EXPECT_EQ(FormatCLSIDString(MakeGuid("0000000A-000B-000C-0102-030405060708"), text, 39), 38);
    EXPECT_EQ(std::u16string_view(text), u"{0000000A-000B-000C-0102-030405060708}");
    // With 38 characters there is no room for the terminator, so the result is 0.
    EXPECT_EQ(FormatCLSIDString(CLSID_ZKRSimpleFillOp, text, 38), 0);
}

TEST_F(RegistrationTest, EveryClassGetsExactlyItsKeysAndValues) {
    ASSERT_EQ(Register(), S_OK);
    OLECHAR modulePath[MAX_PATH];
    // The expected server path is asked from the system for the same handle that Register passes.
    ASSERT_NE(GetModuleFileNameW(ModuleHandle(), modulePath, MAX_PATH), 0u);
    const std::u16string typeLib = u"{B5062F28-634C-47B9-BCA6-E00D98B3F83E}";

    // The expected values come from the documented class list, not from the
    // table being registered.
    for (const DocumentedClass& d : DocumentedClasses()) {
        const std::u16string name = d.name;
        const GUID clsid = d.Clsid();
        SCOPED_TRACE(Narrow(name));
        // Two names are built per class. ZKRColorArray gives zoltOstrivel.ZKRColorArray without a
        // version and zoltOstrivel.ZKRColorArray.1 with one.
        const std::u16string p = u"zoltOstrivel." + name;
        const std::u16string p1 = p + u".1";
        const std::u16string c = ClassText(clsid);
        const std::u16string k = u"CLSID\\" + c;

        EXPECT_EQ(Value(k), Sz(p));
        EXPECT_EQ(Value(k + u"\\InprocServer32"), Sz(modulePath));
        const std::optional<StoredValue> threading =
            Value(k + u"\\InprocServer32", u"ThreadingModel");
        // The value must be present before it is dereferenced on the next line.
        ASSERT_TRUE(threading);
        EXPECT_EQ(*threading, Sz(d.threading));
        EXPECT_EQ(Value(k + u"\\VersionIndependentProgID"), Sz(p));
        EXPECT_EQ(Value(k + u"\\ProgID"), Sz(p1));
        EXPECT_EQ(Value(k + u"\\TypeLib"), Sz(typeLib));
        // The whole set of subkeys is compared, so an unexpected extra key fails as well as a
        // missing one.
        EXPECT_EQ(SubKeys(k), (Strings{u"InprocServer32", u"VersionIndependentProgID", u"ProgID",
                                       u"TypeLib", u"Implemented Categories"}));
        // Each class is also listed under CATID_Programmable, which is not among its documented
        // categories and so is added here.
        Strings categories{ClassText(CATID_Programmable)};
        for (const GUID& cat : d.Categories())
            categories.insert(ClassText(cat));
        EXPECT_EQ(SubKeys(k + u"\\Implemented Categories"), categories);

        // The default value of both names is the name without a version. CurVer leads from that
        // name to the versioned one.
        EXPECT_EQ(Value(p), Sz(p));
        EXPECT_EQ(Value(p + u"\\CLSID"), Sz(c));
        EXPECT_EQ(Value(p + u"\\CurVer"), Sz(p1));
        EXPECT_EQ(SubKeys(p), (Strings{u"CLSID", u"CurVer"}));
        EXPECT_EQ(Value(p1), Sz(p));
        EXPECT_EQ(Value(p1 + u"\\CLSID"), Sz(c));
        EXPECT_EQ(SubKeys(p1), Strings{u"CLSID"});

        TaskMem<OLECHAR> progId;
        // The lookup from the identifier must give the versioned name, because that is what the
        // ProgID subkey holds.
        ASSERT_EQ(ProgIDFromCLSID(clsid, progId.Put()), S_OK);
        EXPECT_EQ(std::u16string_view(progId.Get()), p1);
    }
    // Nothing else: two programmatic names per class and the class keys.
    EXPECT_EQ(SubKeys(u"").size(), 2 * 46u + 1);
    EXPECT_EQ(SubKeys(u"CLSID").size(), 46u);
}

TEST_F(RegistrationTest, RegisteringTwiceGivesTheSameContent) {
    ASSERT_EQ(Register(), S_OK);
    // The snapshot is taken before the second call, so a key or value that a repeated registration
    // adds, drops or changes shows up in the comparison.
    const Snapshot once = TakeSnapshot();
    ASSERT_EQ(Register(), S_OK);
    EXPECT_EQ(TakeSnapshot(), once);
}

TEST_F(RegistrationTest, RegistrationUnderAnotherPrefixIsRemovedFirst) {
    const std::u16string c = ClassText(CLSID_ZKRSymbolProfiler);
    // The stored ProgID is the trace of the earlier registration: it tells which prefix the old
    // names were written under.
    CreateKey(u"CLSID\\" + c + u"\\ProgID", u"OtherPrefix.ZKRSymbolProfiler.1");
    // Registration does not write this key, so its absence afterwards proves that the old class
    // key was deleted as a whole and not just written over.
    CreateKey(u"CLSID\\" + c + u"\\Stale", u"left over");
    CreateKey(u"OtherPrefix.ZKRSymbolProfiler", u"OtherPrefix.ZKRSymbolProfiler");
    CreateKey(u"OtherPrefix.ZKRSymbolProfiler.1", u"OtherPrefix.ZKRSymbolProfiler");
    // Shares the old prefix but belongs to no class in the table, so it must survive: names are
    // removed one by one, not by prefix.
    CreateKey(u"OtherPrefix.Unrelated", u"kept");

    ASSERT_EQ(Register(), S_OK);
    EXPECT_FALSE(KeyExists(u"OtherPrefix.ZKRSymbolProfiler"));
    EXPECT_FALSE(KeyExists(u"OtherPrefix.ZKRSymbolProfiler.1"));
    EXPECT_FALSE(KeyExists(u"CLSID\\" + c + u"\\Stale"));
    EXPECT_TRUE(KeyExists(u"OtherPrefix.Unrelated"));
    EXPECT_EQ(Value(u"CLSID\\" + c + u"\\ProgID"), Sz(u"zoltOstrivel.ZKRSymbolProfiler.1"));
}

TEST_F(RegistrationTest, UnregistrationRemovesEverythingItWrote) {
    // This foreign class makes CLSID exist before registration. The key is then part of both
    // snapshots, and the test also shows that other servers' classes are left alone.
    CreateKey(u"CLSID\\{00000000-0000-0000-0000-000000000001}", u"another server");
    CreateKey(u"Unrelated.Name", u"kept");
    const Snapshot before = TakeSnapshot();
    ASSERT_EQ(Register(), S_OK);
    EXPECT_EQ(Unregister(), S_OK);
    EXPECT_EQ(TakeSnapshot(), before);
    // Nothing registered any more: unregistering again succeeds and changes nothing.
    EXPECT_EQ(Unregister(), S_OK);
    EXPECT_EQ(TakeSnapshot(), before);
}

TEST_F(RegistrationTest, UnregistrationFollowsTheRegisteredPrefix) {
    CreateKey(u"CLSID\\{00000000-0000-0000-0000-000000000001}", u"another server");
    const Snapshot before = TakeSnapshot();
    ASSERT_EQ(Register(), S_OK);
    // The profiler's registration as an older build under another prefix left it.
    const std::u16string k = u"CLSID\\" + ClassText(CLSID_ZKRSymbolProfiler);
    // The current names are deleted and replaced by names under the other prefix. Unregistering by
    // the module's present prefix would leave the replacements behind and spoil the final
    // comparison.
    ASSERT_TRUE(DeleteKeyTree(HKEY_CLASSES_ROOT, u"zoltOstrivel.ZKRSymbolProfiler"));
    ASSERT_TRUE(DeleteKeyTree(HKEY_CLASSES_ROOT, u"zoltOstrivel.ZKRSymbolProfiler.1"));
    CreateKey(k + u"\\ProgID", u"OtherPrefix.ZKRSymbolProfiler.1");
    CreateKey(u"OtherPrefix.ZKRSymbolProfiler", u"OtherPrefix.ZKRSymbolProfiler");
    CreateKey(u"OtherPrefix.ZKRSymbolProfiler.1", u"OtherPrefix.ZKRSymbolProfiler");

    EXPECT_EQ(Unregister(), S_OK);
    EXPECT_EQ(TakeSnapshot(), before);
}

TEST_F(RegistrationTest, ClassWithoutProgIdHasNothingToRemove) {
    const std::u16string k = u"CLSID\\" + ClassText(CLSID_ZKRSymbolProfiler);
    CreateKey(k + u"\\InprocServer32", u"somewhere");
    CreateKey(u"zoltOstrivel.ZKRSymbolProfiler", u"x");
    // Without a ProgID subkey there is no registered name to go by, so the call reports success
    // and leaves the class key and the matching name in place.
    EXPECT_TRUE(UnregisterClassKeys(u"zoltOstrivel.ZKRSymbolProfiler", CLSID_ZKRSymbolProfiler));
    EXPECT_TRUE(KeyExists(k + u"\\InprocServer32"));
    EXPECT_TRUE(KeyExists(u"zoltOstrivel.ZKRSymbolProfiler"));
    // A registered name without a prefix leaves everything too.
    CreateKey(k + u"\\ProgID", u"NoDot");
    // The stored text "NoDot" has no dot to split a prefix from, which again counts as success
    // with nothing removed.
    EXPECT_TRUE(UnregisterClassKeys(u"ZKRSymbolProfiler", CLSID_ZKRSymbolProfiler));
    EXPECT_TRUE(KeyExists(k + u"\\ProgID"));
}

TEST_F(RegistrationTest, MissingProgIdKeyFailsUnregistrationAtThatClass) {
    ASSERT_EQ(Register(), S_OK);
    // Removing one of the profiler's two names by hand makes a later deletion fail, since the key
    // to delete is no longer there.
    ASSERT_TRUE(DeleteKeyTree(HKEY_CLASSES_ROOT, u"zoltOstrivel.ZKRSymbolProfiler"));

    EXPECT_EQ(Unregister(), SELFREG_E_CLASS);
    const ObjectMapEntry* entries = ModuleObjectMapEntries();
    // The classes before it are gone, its class key too, the later ones stay.
    EXPECT_FALSE(KeyExists(u"CLSID\\" + ClassText(*entries[13].pclsid)));
    EXPECT_FALSE(KeyExists(u"CLSID\\" + ClassText(CLSID_ZKRSymbolProfiler)));
    // The versioned name is still there, so the walk stopped at the missing name after the class
    // key had been deleted. What was removed up to that point is not restored.
    EXPECT_TRUE(KeyExists(u"zoltOstrivel.ZKRSymbolProfiler.1"));
    EXPECT_TRUE(KeyExists(u"CLSID\\" + ClassText(*entries[15].pclsid)));
}

// A two-record table of test classes, with the registration hooks the module table leaves unused.
struct InjectedTable {
    InjectedTable() {
        // The entries point at this object's own GUID members, so a copied table would depend on
        // the original staying alive.
        entries[0].pclsid = &first;
        entries[0].pszClassName = u"FirstTestClass";
        entries[0].dwThreadingModel = ThreadingFree;
        entries[1].pclsid = &second;
        entries[1].pszClassName = u"SecondTestClass";
        entries[1].dwThreadingModel = ThreadingBoth;
    }
    GUID first = MakeGuid("11111111-2222-3333-4444-555555555501");
    GUID second = MakeGuid("11111111-2222-3333-4444-555555555502");
    // The third entry stays zeroed and ends the table with its null pclsid.
    ObjectMapEntry entries[3] = {};
};

TEST_F(RegistrationTest, FailedModulePathEndsTheWalkWithSelfRegClass) {
    InjectedTable table;
    // The address of a local int serves as a handle that belongs to no loaded module, so asking
    // for the module's path fails.
    int notAModule = 0;
    EXPECT_EQ(RegisterServer(table.entries, reinterpret_cast<HMODULE>(&notAModule)),
              SELFREG_E_CLASS);
    // Nothing is rolled back: the class key made before the failure stays.
    EXPECT_EQ(Value(u"CLSID\\" + ClassText(table.first)), Sz(u"zoltOstrivel.FirstTestClass"));
    // The class key is written before the module path is needed and the program names come after
    // it, so the failure falls between the two.
    EXPECT_FALSE(KeyExists(u"zoltOstrivel.FirstTestClass"));
    // The first failing record ends the walk, so the second class is not touched.
    EXPECT_FALSE(KeyExists(u"CLSID\\" + ClassText(table.second)));
}

TEST_F(RegistrationTest, FreeThreadingAndExtendedErrors) {
    InjectedTable table;
    const GUID withName = MakeGuid("11111111-2222-3333-4444-5555555555A1");
    const GUID withoutName = MakeGuid("11111111-2222-3333-4444-5555555555A2");
    // Gives the first lookup class a registered ProgID. The second has none, so its entry must
    // fall back to the fixed text "Error Lookup Service".
    CreateKey(u"CLSID\\" + ClassText(withName) + u"\\ProgID", u"Errors.Lookup.1");
    table.entries[0].pErrorLookupClsid = &withName;
    table.entries[1].pErrorLookupClsid = &withoutName;

    ASSERT_EQ(RegisterServer(table.entries, ModuleHandle()), S_OK);
    const std::u16string k1 = u"CLSID\\" + ClassText(table.first);
    EXPECT_EQ(Value(k1 + u"\\InprocServer32", u"ThreadingModel"), Sz(u"Free"));
    EXPECT_EQ(Value(k1 + u"\\ExtendedErrors\\" + ClassText(withName)), Sz(u"Errors.Lookup.1"));
    EXPECT_EQ(Value(u"CLSID\\" + ClassText(table.second) + u"\\ExtendedErrors\\" +
                    ClassText(withoutName)),
              Sz(u"Error Lookup Service"));
    EXPECT_EQ(UnregisterServer(table.entries), S_OK);
    // Unregistering takes the ExtendedErrors subtree away together with the class key.
    EXPECT_FALSE(KeyExists(k1));
}

TEST_F(RegistrationTest, CategoryRecordRegistersItsDescriptionCut) {
    const GUID category = MakeGuid("11111111-2222-3333-4444-5555555555C1");
    // The entry keeps a pointer into this string, so the string must outlive both calls below. The
    // repeating alphabet makes a cut at the wrong place visible.
    std::u16string description;
    for (int i = 0; i < 200; ++i)
        description += static_cast<char16_t>(u'a' + i % 26);
    ObjectMapEntry entries[2] = {};
    entries[0].pclsid = &category;
    entries[0].pszClassName = description.c_str();
    entries[0].pCategories[0] = &category;
    // This flag sends the record to Component Categories, with the class name used as the
    // description under the value 409. No class key is made for it.
    entries[0].dwIsCategory = 1;

    ASSERT_EQ(RegisterServer(entries, ModuleHandle()), S_OK);
    const std::u16string key = u"Component Categories\\" + ClassText(category);
    // Of the 200 characters the first 127 are kept, and the stored value is still terminated.
    EXPECT_EQ(Value(key, u"409"), Sz(description.substr(0, 127)));
    EXPECT_FALSE(KeyExists(u"CLSID\\" + ClassText(category)));
    EXPECT_EQ(UnregisterServer(entries), S_OK);
    EXPECT_FALSE(KeyExists(key));
}

TEST_F(RegistrationTest, EmptyTableRegistersNothing) {
    // The first record is already the terminator, so both walks end at once and report success.
    ObjectMapEntry empty[1] = {};
    EXPECT_EQ(RegisterServer(empty, ModuleHandle()), S_OK);
    EXPECT_EQ(UnregisterServer(empty), S_OK);
    EXPECT_TRUE(SubKeys(u"").empty());
}

TEST_F(RegistrationTest, MachineKeysFallBackToTheUserHiveWhenMapped) {
    // The mapped key exists only under HKEY_CURRENT_USER: opening and deleting
    // under HKEY_LOCAL_MACHINE retry there.
    RegistryKey created;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\ZOLT\\Ostrivel\\Probe\\Child", 0,
                              nullptr, 0, KEY_WRITE, nullptr, created.Put(), nullptr),
              ERROR_SUCCESS);
    // The handle is closed so that the test holds nothing open inside the tree it deletes below.
    created.Close();
    RegistryKey opened;
    // The path is mapped from SOFTWARE\ZOLT\Probe to SOFTWARE\ZOLT\Ostrivel\Probe. That key is
    // missing from the machine hive, so the open succeeds only through the retry in the user hive.
    EXPECT_EQ(OpenRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZOLT\\Probe", opened.Put()),
              ERROR_SUCCESS);
    opened.Close();
    // Probe still has the subkey Child, so this also checks that deletion removes whole trees
    // through the same fallback.
    EXPECT_TRUE(DeleteKeyTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZOLT\\Probe"));
    RegistryKey gone;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\ZOLT\\Ostrivel\\Probe", 0, KEY_READ,
                            gone.Put()),
              ERROR_SUCCESS);
    // An unmapped path does not retry.
    EXPECT_NE(OpenRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZOLT\\Ostrivel", opened.Put()),
              ERROR_SUCCESS);
}

TEST_F(RegistrationTest, KeysAreCreatedForReadAndWriteAndOpenedWithFullAccess) {
    RegistryKey created;
    // A key from CreateRegistryKey can be read and written but its handle carries no further
    // rights. Code that needs full access has to open the key through OpenRegistryKey.
    ASSERT_EQ(CreateRegistryKey(HKEY_CLASSES_ROOT, u"Access.Probe", created.Put()), ERROR_SUCCESS);
    EXPECT_EQ(registry::AccessOf(created.Get()), KEY_READ | KEY_WRITE);
    RegistryKey opened;
    ASSERT_EQ(OpenRegistryKey(HKEY_CLASSES_ROOT, u"Access.Probe", opened.Put()), ERROR_SUCCESS);
    EXPECT_EQ(registry::AccessOf(opened.Get()), KEY_ALL_ACCESS);
}

}  // namespace
}  // namespace zolt::test
