/*
 * Checks the lookups between a class id and its registered name in both directions, against
 * entries that the tests write themselves. SetDefault stores the unnamed value of a key below
 * HKEY_CLASSES_ROOT, and ProgIDFromCLSID or CLSIDFromProgID then has to find it there. The fixture
 * resets the registry before and after each test, so a lookup sees just what its own test has
 * stored.
 */
#include <gtest/gtest.h>

#include "RegistryFixture.h"
#include "com/OleAuto.h"
#include "com/RegistryKey.h"

namespace {

constexpr CLSID kClass = MakeGuid("{2A9B296E-F25B-4C6F-8566-86E642EC9025}");

void SetDefault(const char16_t* path, std::u16string_view text) {
    zolt::RegistryKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_WRITE, nullptr, key.Put(),
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(zolt::registry::WriteString(key.Get(), nullptr, text), ERROR_SUCCESS);
}

using ProgId = RegistryFixture;

TEST_F(ProgId, ReadsTheRegisteredName) {
    SetDefault(u"CLSID\\{2A9B296E-F25B-4C6F-8566-86E642EC9025}\\ProgID",
               u"zoltOstrivel.ZKRSimpleFillOp.1");
    zolt::TaskMem<OLECHAR> name;
    ASSERT_EQ(ProgIDFromCLSID(kClass, name.Put()), S_OK);
    EXPECT_EQ(std::u16string_view(name.Get()), u"zoltOstrivel.ZKRSimpleFillOp.1");
}

TEST_F(ProgId, StringWithoutTerminatorIsReadWhole) {
    zolt::RegistryKey key;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{2A9B296E-F25B-4C6F-8566-86E642EC9025}\\ProgID",
                        0, nullptr, 0, KEY_WRITE, nullptr, key.Put(), nullptr),
        ERROR_SUCCESS);
    // Three characters without a trailing zero, so 6 bytes are stored. The lookup has to add the
    // terminator itself, because the view built from name.Get() below needs one to find its end.
    const char16_t text[] = {u'a', u'.', u'b'};
    ASSERT_EQ(RegSetValueExW(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             sizeof text),
              ERROR_SUCCESS);
    zolt::TaskMem<OLECHAR> name;
    ASSERT_EQ(ProgIDFromCLSID(kClass, name.Put()), S_OK);
    EXPECT_EQ(std::u16string_view(name.Get()), u"a.b");
}

TEST_F(ProgId, MissingNameIsClassNotRegistered) {
    // A start value other than null shows that the failing call itself clears the output.
    LPOLESTR name = reinterpret_cast<LPOLESTR>(uintptr_t{1});
    EXPECT_EQ(ProgIDFromCLSID(kClass, &name), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(name, nullptr);
    // The class key alone is not enough.
    SetDefault(u"CLSID\\{2A9B296E-F25B-4C6F-8566-86E642EC9025}", u"zoltOstrivel.ZKRSimpleFillOp");
    EXPECT_EQ(ProgIDFromCLSID(kClass, &name), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(ProgIDFromCLSID(kClass, nullptr), E_POINTER);
}

TEST_F(ProgId, FindsTheClassOfAName) {
    SetDefault(u"zoltOstrivel.ZKRSimpleFillOp\\CLSID", u"{2A9B296E-F25B-4C6F-8566-86E642EC9025}");
    SetDefault(u"Broken.Name\\CLSID", u"{not a guid}");
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"ZOLTOSTRIVEL.zkrsimplefillop", &clsid), S_OK);
    EXPECT_EQ(clsid, kClass);

    // The last name is the path of an existing key, yet it is refused as well. clsid is set to
    // kClass in each round, so GUID_NULL afterwards proves that the failure cleared it.
    for (const char16_t* name :
         {u"Broken.Name", u"Unknown.Name", u"", u"zoltOstrivel.ZKRSimpleFillOp\\CLSID"}) {
        clsid = kClass;
        EXPECT_EQ(CLSIDFromProgID(name, &clsid), CO_E_CLASSSTRING);
        EXPECT_EQ(clsid, GUID_NULL);
    }
    EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_POINTER);
    EXPECT_EQ(CLSIDFromProgID(u"x", nullptr), E_POINTER);
}

}  // namespace
