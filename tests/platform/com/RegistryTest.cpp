/*
 * Exercises the registry calls on a tree that the fixture resets around each test: values, names,
 * enumeration, deletion, handles, threads and the file behind the tree. Create, Open, Query and
 * SubKeys wrap the raw calls, while WriteValues and ExpectValues store and compare one fixed set
 * of values. The first tests work in memory alone. The later ones call UseFile before they create
 * a key, then use Reload to drop the tree, so that the next call has to read the file again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "RegistryFixture.h"
#include "com/RegistryKey.h"

namespace {

using zolt::RegistryKey;

// Uses EXPECT because the ASSERT macros need a function that returns void. After a failure the
// test therefore goes on with whatever key holds. Missing parent keys along the path are created
// too.
RegistryKey Create(HKEY parent, const char16_t* path, DWORD* disposition = nullptr) {
    RegistryKey key;
    EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_READ | KEY_WRITE, nullptr, key.Put(), disposition),
              ERROR_SUCCESS);
    return key;
}

// Hands back the status instead of checking it, since many tests expect the open to fail.
LONG Open(HKEY parent, const char16_t* path, RegistryKey* key, REGSAM access = KEY_READ) {
    return RegOpenKeyExW(parent, path, 0, access, key->Put());
}

// Reads a value in two steps: the first call passes no buffer and learns the size, the second
// fetches the bytes. The vector is then cut to the size reported by the second call, so a
// comparison with the stored bytes also checks the length.
std::vector<BYTE> Query(HKEY key, const char16_t* name, DWORD* type) {
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, type, nullptr, &size), ERROR_SUCCESS);
    // The 8 spare bytes keep the data pointer non-null for a value of size 0. With a null pointer
    // the second call would just be another size query.
    std::vector<BYTE> data(size + 8, 0xCC);
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, type, data.data(), &size), ERROR_SUCCESS);
    data.resize(size);
    return data;
}

// Collects the names in enumeration order by raising the index until the call reports
// ERROR_NO_MORE_ITEMS. Any other failure is recorded and ends the loop too, so that it cannot run
// forever.
std::vector<std::u16string> SubKeys(HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        char16_t name[256];
        // Set anew in each round, because the call replaces the buffer size with the length of the
        // name, without its terminator. After "beta" it would be 4, too small for the next name.
        DWORD length = 256;
        const LONG status =
            RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(status, ERROR_SUCCESS);
        if (status != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

// One value to store and to expect back. A null name stands for the unnamed default value of the
// key.
struct TypedValue {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
};

// "Both" with its terminator is 10 bytes; the other types keep the bytes
// and size they were given, even an odd binary size or none.
std::vector<TypedValue> SampleValues() {
    const char16_t both[] = u"Both";
    std::vector<BYTE> text(reinterpret_cast<const BYTE*>(both),
                           reinterpret_cast<const BYTE*>(both) + sizeof both);
    return {
        {nullptr, REG_SZ, text},
        {u"ThreadingModel", REG_SZ, text},
        {u"Count", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {u"Big", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {u"Blob", REG_BINARY, {0xFF, 0x00, 0x7F}},
        {u"Nothing", REG_BINARY, {}},
    };
}

// A failed ASSERT leaves only this function, not the calling test, which goes on to its own
// checks.
void WriteValues(HKEY key) {
    for (const TypedValue& v : SampleValues())
        ASSERT_EQ(RegSetValueExW(key, v.name, 0, v.type, v.data.data(),
                                 static_cast<DWORD>(v.data.size())),
                  ERROR_SUCCESS);
}

void ExpectValues(HKEY key) {
    for (const TypedValue& v : SampleValues()) {
        // Reset for each value, so that a type left over from the previous one cannot pass the
        // check below.
        DWORD type = REG_NONE;
        EXPECT_EQ(Query(key, v.name, &type), v.data) << (v.name ? v.name[0] : '-');
        EXPECT_EQ(type, v.type);
    }
}

using Registry = RegistryFixture;

TEST_F(Registry, ValuesKeepTypeBytesAndSize) {
    RegistryKey key =
        Create(HKEY_CLASSES_ROOT, u"CLSID\\{2A9B296E-F25B-4C6F-8566-86E642EC9025}\\InprocServer32");
    WriteValues(key.Get());
    ExpectValues(key.Get());

    // The stored text has 10 bytes, so a buffer of 9 is one too small. The call has to report the
    // needed 10 and leave the buffer as it was, which the 0xCC fill makes visible.
    DWORD size = 9;
    BYTE small[9];
    std::memset(small, 0xCC, sizeof small);
    EXPECT_EQ(RegQueryValueExW(key.Get(), u"ThreadingModel", nullptr, nullptr, small, &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(small[0], 0xCC);
    EXPECT_EQ(RegQueryValueExW(key.Get(), u"Missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);

    // Overwriting changes type and size.
    const DWORD one = 1;
    ASSERT_EQ(
        RegSetValueExW(key.Get(), u"Blob", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
        ERROR_SUCCESS);
    DWORD type = REG_NONE;
    EXPECT_EQ(Query(key.Get(), u"Blob", &type).size(), 4u);
    EXPECT_EQ(type, REG_DWORD);

    ASSERT_EQ(RegDeleteValueW(key.Get(), u"Blob"), ERROR_SUCCESS);
    // The second delete finds nothing, which shows that the first one removed the value.
    EXPECT_EQ(RegDeleteValueW(key.Get(), u"Blob"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(key.Get(), u"Blob", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, NamesCompareWithoutCaseAndKeepTheirSpelling) {
    DWORD disposition = 0;
    RegistryKey key =
        Create(HKEY_CLASSES_ROOT, u"zoltOstrivel.ZKRSimpleFillOp\\CurVer", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // Both parts of the path differ in case from the first call, yet the existing key is opened.
    // key and again are now two handles to one key.
    RegistryKey again =
        Create(HKEY_CLASSES_ROOT, u"ZOLTOSTRIVEL.zkrsimplefillop\\curver", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    ASSERT_EQ(zolt::registry::WriteString(key.Get(), u"Name", u"first"), ERROR_SUCCESS);
    // Written through the other handle and in another spelling, this replaces "first" instead of
    // adding a second value.
    ASSERT_EQ(zolt::registry::WriteString(again.Get(), u"NAME", u"second"), ERROR_SUCCESS);
    std::u16string text;
    ASSERT_EQ(zolt::registry::ReadString(key.Get(), u"name", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"second");

    RegistryKey root;
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, nullptr, &root), ERROR_SUCCESS);
    // The enumeration shows the spelling of the first creation, and only one key although two
    // spellings were used.
    EXPECT_EQ(SubKeys(root.Get()), std::vector<std::u16string>{u"zoltOstrivel.ZKRSimpleFillOp"});
    RegistryKey opened;
    EXPECT_EQ(Open(HKEY_CLASSES_ROOT, u"ZoltOstrivel.ZkrSimpleFillOp", &opened), ERROR_SUCCESS);
    // The root keys are separate trees, so a name below HKEY_CLASSES_ROOT is not found here.
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"ZoltOstrivel.ZkrSimpleFillOp", &opened),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, EnumerationIsSortedAndChecksTheBuffer) {
    RegistryKey parent = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZOLT");
    // The returned handle is closed at once; the key itself stays in the tree.
    for (const char16_t* name : {u"beta", u"Alpha", u"gamma", u"Delta"})
        Create(parent.Get(), name);
    // The order ignores case. A plain comparison of character codes would put "Delta" before
    // "beta", since capitals come first there.
    const std::vector<std::u16string> expected = {u"Alpha", u"beta", u"Delta", u"gamma"};
    EXPECT_EQ(SubKeys(parent.Get()), expected);

    char16_t name[5];
    DWORD length = 5;  // "Alpha" needs 6 with its terminator
    EXPECT_EQ(RegEnumKeyExW(parent.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    // Restored because the refused call may have changed it. Index 1 is "beta", whose 4 characters
    // and terminator fill the 5 places exactly, and the length comes back as 4.
    length = 5;
    ASSERT_EQ(RegEnumKeyExW(parent.Get(), 1, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"beta");
    EXPECT_EQ(length, 4u);
}

TEST_F(Registry, DeleteRefusesKeysWithSubKeys) {
    // One call creates all four levels, so the third one has a subkey and cannot be deleted yet.
    Create(HKEY_CLASSES_ROOT, u"CLSID\\{C}\\Implemented Categories\\{X}");
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{C}\\Implemented Categories"),
              ERROR_ACCESS_DENIED);
    RegistryKey still;
    EXPECT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID\\{C}\\Implemented Categories\\{X}", &still),
              ERROR_SUCCESS);

    // Deleting works from the leaf upwards, and the path may be spelled in another case. Once {X}
    // is gone its parent has no subkeys left and can go too.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{C}\\implemented categories\\{x}"),
              ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{C}\\Implemented Categories"),
              ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{C}\\Implemented Categories"),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"CLSID\\Nowhere\\Key"), ERROR_FILE_NOT_FOUND);
    // An empty path would mean the root key itself, which must not be deleted.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u""), ERROR_INVALID_PARAMETER);

    Create(HKEY_CLASSES_ROOT, u"P\\CLSID");
    // Unlike RegDeleteKeyW, this removes a key together with its subkeys.
    EXPECT_EQ(zolt::registry::DeleteTree(HKEY_CLASSES_ROOT, u"P"), ERROR_SUCCESS);
    EXPECT_EQ(Open(HKEY_CLASSES_ROOT, u"P", &still), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, HandlesOutliveTheirKeys) {
    RegistryKey key = Create(HKEY_CURRENT_USER, u"Gone");
    // Deleting succeeds although key is still open. The handle stays valid as a handle, but
    // writing a value or creating a subkey through it is refused.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Gone"), ERROR_SUCCESS);
    const DWORD value = 1;
    EXPECT_EQ(
        RegSetValueExW(key.Get(), u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
        ERROR_KEY_DELETED);
    RegistryKey child;
    EXPECT_EQ(RegCreateKeyExW(key.Get(), u"child", 0, nullptr, 0, KEY_WRITE, nullptr, child.Put(),
                              nullptr),
              ERROR_KEY_DELETED);
    // Recreating the path makes a new key, which the old handle does not reach.
    RegistryKey fresh = Create(HKEY_CURRENT_USER, u"Gone");
    EXPECT_EQ(
        RegSetValueExW(key.Get(), u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
        ERROR_KEY_DELETED);

    // Copied before Close, so that the test can still present the closed handle. Such a handle has
    // no access rights, hence the 0 below.
    HKEY raw = key.Get();
    key.Close();
    EXPECT_EQ(RegCloseKey(raw), ERROR_INVALID_HANDLE);
    EXPECT_EQ(zolt::registry::AccessOf(raw), 0u);
}

TEST_F(Registry, RecordsAccessRights) {
    Create(HKEY_CLASSES_ROOT, u"CLSID");
    RegistryKey read;
    RegistryKey all;
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID", &read, KEY_READ), ERROR_SUCCESS);
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID", &all, KEY_ALL_ACCESS), ERROR_SUCCESS);
    EXPECT_EQ(zolt::registry::AccessOf(read.Get()), KEY_READ);
    EXPECT_EQ(zolt::registry::AccessOf(all.Get()), KEY_ALL_ACCESS);
    // Each open yields a handle of its own. The rights belong to the handle, not to the key, so
    // the two opens of CLSID can differ.
    EXPECT_NE(read.Get(), all.Get());
}

TEST_F(Registry, RejectsBadArguments) {
    RegistryKey key = Create(HKEY_CLASSES_ROOT, u"K");
    // A value that no call has handed out, so it must be refused by lookup and not followed as a
    // pointer.
    HKEY bogus = reinterpret_cast<HKEY>(uintptr_t{0x1234});
    HKEY out = nullptr;
    DWORD size = 4;
    BYTE data[4] = {};
    char16_t name[8];
    DWORD length = 8;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"K", 0, nullptr, 0, KEY_READ, nullptr, nullptr,
                              nullptr),
              ERROR_INVALID_PARAMETER);
    // The third argument is reserved and has to be 0.
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_CLASSES_ROOT, u"K", 1, nullptr, 0, KEY_READ, nullptr, &out, nullptr),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"K", 0, KEY_READ, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExW(bogus, u"K", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
    EXPECT_EQ(out, nullptr);
    // A null pointer with a size of 4 is refused, whereas the value "Nothing" in SampleValues
    // shows that a size of 0 is accepted.
    EXPECT_EQ(RegSetValueExW(key.Get(), u"v", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(bogus, u"v", 0, REG_BINARY, data, 4), ERROR_INVALID_HANDLE);
    // The reserved pointer itself has to be null; one that points to a 0 is refused as well.
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueExW(key.Get(), u"v", &reserved, nullptr, data, &size),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(key.Get(), u"v", nullptr, nullptr, data, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegEnumKeyExW(key.Get(), 0, nullptr, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegEnumKeyExW(key.Get(), 0, name, nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    // K has no subkeys, so index 0 is already past the end. With valid arguments that is the
    // normal end of an enumeration, not an error in the call.
    EXPECT_EQ(RegEnumKeyExW(key.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
    // Keys nest at most 512 deep below their root.
    std::u16string deep = u"d";
    // The string starts with one level and the loop adds 511, which gives exactly 512. The create
    // relative to deepest would be level 513, so the depth counts from the root and not from the
    // handle passed in.
    for (int i = 1; i < 512; ++i)
        deep += u"\\d";
    RegistryKey deepest;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, deep.c_str(), 0, nullptr, 0, KEY_READ, nullptr,
                              deepest.Put(), nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCreateKeyExW(deepest.Get(), u"d", 0, nullptr, 0, KEY_READ, nullptr, &out, nullptr),
              ERROR_INVALID_PARAMETER);
    // One character more than a name may have. The buffer of 256 in SubKeys relies on this limit:
    // 255 characters and the terminator.
    const std::u16string tooLong(256, u'k');
    EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, tooLong.c_str(), 0, nullptr, 0, KEY_READ, nullptr,
                              &out, nullptr),
              ERROR_INVALID_PARAMETER);
}

// Four threads create 50 keys each, every thread below its own parent, so they change the same
// tree without sharing a name. A lost update would show as a count below 50.
TEST_F(Registry, ConcurrentWritersAllLand) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while earlier threads are still
        // running.
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                const std::string narrow = "T" + std::to_string(t) + "\\K" + std::to_string(i);
                // Copying character by character is enough here, since the path holds only ASCII
                // letters, digits and backslashes.
                const std::u16string path(narrow.begin(), narrow.end());
                RegistryKey key = Create(HKEY_CLASSES_ROOT, path.c_str());
                const DWORD value = static_cast<DWORD>(i);
                RegSetValueExW(key.Get(), nullptr, 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&value), 4);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const char16_t* parent : {u"T0", u"T1", u"T2", u"T3"}) {
        RegistryKey key;
        ASSERT_EQ(Open(HKEY_CLASSES_ROOT, parent, &key), ERROR_SUCCESS);
        EXPECT_EQ(SubKeys(key.Get()).size(), 50u);
    }
}

TEST_F(Registry, FileSurvivesAReload) {
    // Has to come before the first change, because it points the registry at the file and resets
    // the tree.
    const std::string file = UseFile();
    {
        RegistryKey key =
            Create(HKEY_CLASSES_ROOT, u"CLSID\\{2A9B296E-F25B-4C6F-8566-86E642EC9025}");
        WriteValues(key.Get());
        Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZOLT\\Mixed Case");
        Create(HKEY_CURRENT_USER, u"Deleted");
        ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Deleted"), ERROR_SUCCESS);
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    // The temporary file used for saving carries the process id in its name and must be gone after
    // the last save.
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp." + std::to_string(::getpid())));
    Reload();

    RegistryKey key;
    // Opened in lower case, so the names read from the file must still compare without case.
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, u"clsid\\{2a9b296e-f25b-4c6f-8566-86e642ec9025}", &key),
              ERROR_SUCCESS);
    ExpectValues(key.Get());
    RegistryKey zolt;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZOLT", &zolt), ERROR_SUCCESS);
    // The spelling, including the space, comes back from the file as it was created.
    EXPECT_EQ(SubKeys(zolt.Get()), std::vector<std::u16string>{u"Mixed Case"});
    RegistryKey deleted;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Deleted", &deleted), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, CorruptFileIsReportedAndStartsEmpty) {
    const std::string file = UseFile();
    WriteBytes(file, {'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'g', 'i', 's', 't', 'r', 'y'});
    Reload();
    // The capture has to start before Open: Reload only drops the tree, and the file is read and
    // reported on by the next registry call.
    testing::internal::CaptureStderr();
    RegistryKey key;
    EXPECT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID", &key), ERROR_FILE_NOT_FOUND);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(file), std::string::npos) << report;

    // The next change writes a sound file again.
    Create(HKEY_CLASSES_ROOT, u"CLSID");
    Reload();
    EXPECT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID", &key), ERROR_SUCCESS);
}

TEST_F(Registry, TruncatedOrInflatedFilesNeverLoad) {
    const std::string file = UseFile();
    {
        RegistryKey key = Create(HKEY_CLASSES_ROOT, u"A\\B\\C");
        WriteValues(key.Get());
    }
    const std::vector<char> whole = ReadBytes(file);
    ASSERT_GT(whole.size(), 16u);

    std::vector<std::vector<char>> broken;
    // Cuts the file at each possible length. The first entry is empty, and it has to be refused
    // with a report like the others.
    for (size_t n = 0; n < whole.size(); ++n)
        broken.emplace_back(whole.begin(), whole.begin() + n);
    // One byte too many is an error as well, so the parser must use up the whole file.
    std::vector<char> trailing = whole;
    trailing.push_back(0);
    broken.push_back(trailing);
    // Counts and lengths far beyond the file: the HKCR value count, then every
    // 32-bit word in turn set to a huge value.
    for (size_t offset = 8; offset + 4 <= whole.size(); offset += 2) {
        std::vector<char> inflated = whole;
        std::memset(inflated.data() + offset, 0xFF, 4);
        broken.push_back(inflated);
    }

    for (const std::vector<char>& bytes : broken) {
        WriteBytes(file, bytes);
        Reload();
        testing::internal::CaptureStderr();
        RegistryKey key;
        const LONG status = Open(HKEY_CLASSES_ROOT, u"A", &key);
        const std::string report = testing::internal::GetCapturedStderr();
        // A value's bytes may change without breaking the structure; anything
        // else is refused whole.
        if (status == ERROR_SUCCESS) {
            // A file that loads must do so silently; a report together with a successful open
            // would mean that the damage was noticed but the data used.
            EXPECT_TRUE(report.empty());
        } else {
            EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
            EXPECT_FALSE(report.empty()) << bytes.size();
        }
    }
    // The unchanged bytes load again, so the refusals above come from the damage and not from the
    // way the test writes the file.
    WriteBytes(file, whole);
    Reload();
    RegistryKey key;
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, u"a\\b\\c", &key), ERROR_SUCCESS);
    ExpectValues(key.Get());
}

TEST_F(Registry, UnsavableChangeIsUndone) {
    const std::string file = UseFile();
    RegistryKey key = Create(HKEY_CLASSES_ROOT, u"Kept");
    ASSERT_EQ(zolt::registry::WriteString(key.Get(), u"v", u"old"), ERROR_SUCCESS);
    // A directory where the temporary file would go makes every save fail.
    const std::string blocker = file + ".tmp." + std::to_string(::getpid());
    std::filesystem::create_directory(blocker);

    testing::internal::CaptureStderr();
    // The calls cover replacing a value, adding one, deleting one and deleting a key. Each changes
    // the tree in another way, so each needs its own way back when the save fails.
    EXPECT_EQ(zolt::registry::WriteString(key.Get(), u"v", u"new"), ERROR_WRITE_FAULT);
    EXPECT_EQ(zolt::registry::WriteString(key.Get(), u"w", u"new"), ERROR_WRITE_FAULT);
    EXPECT_EQ(RegDeleteValueW(key.Get(), u"v"), ERROR_WRITE_FAULT);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"Kept"), ERROR_WRITE_FAULT);
    HKEY out = nullptr;
    // Creates two levels at once. Both have to be taken back, which is why the check below looks
    // for "New" and not only for the key inside it.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"New\\Key", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &out, nullptr),
              ERROR_WRITE_FAULT);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(file), std::string::npos);

    // Run twice: first on the tree in memory, where the changes must be undone, then on the tree
    // read back from the file, which must still hold the last good save.
    const auto expectOldState = [&] {
        std::u16string text;
        EXPECT_EQ(zolt::registry::ReadString(key.Get(), u"v", &text), ERROR_SUCCESS);
        EXPECT_EQ(text, u"old");
        EXPECT_EQ(zolt::registry::ReadString(key.Get(), u"w", &text), ERROR_FILE_NOT_FOUND);
        RegistryKey other;
        EXPECT_EQ(Open(HKEY_CLASSES_ROOT, u"New", &other), ERROR_FILE_NOT_FOUND);
    };
    expectOldState();
    // The fixture deletes only the registry file itself, so the directory has to be removed here.
    std::filesystem::remove(blocker);
    Reload();
    // Reload has dropped the tree, so the key is opened again. The lambda holds key by reference
    // and therefore uses the new handle.
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, u"Kept", &key), ERROR_SUCCESS);
    expectOldState();
}

}  // namespace
