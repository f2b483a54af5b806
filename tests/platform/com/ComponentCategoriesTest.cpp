/*
 * Registers and removes component categories through the manager object and checks the result by
 * reading the registry directly. The fixture prepares the registry and creates a manager for each
 * test. Class categories appear as subkeys below the class's "Implemented Categories" key, while
 * category descriptions are values below "Component Categories", one per locale. The last test
 * covers null arrays, empty requests and aggregation.
 */
#include <gtest/gtest.h>

#include "RegistryFixture.h"
#include "com/ComPtr.h"
#include "com/ComponentCategories.h"
#include "com/Instance.h"
#include "com/RegistryKey.h"

namespace {

constexpr CLSID kClass = MakeGuid("{2A9B296E-F25B-4C6F-8566-86E642EC9025}");
constexpr CATID kProgrammable = MakeGuid("{40FC6ED5-2438-11CF-A3DB-080036F12502}");
constexpr CATID kFillOps = MakeGuid("{90B28B5E-2434-447C-9C14-41715BA27E80}");

// Any failure to open the key counts as absent. The handle is closed when the function returns, so
// no check leaves the key open.
bool Exists(const char16_t* path) {
    zolt::RegistryKey key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

// The paths below repeat the identifiers above as text, in upper case and with braces; a change to
// one needs the same change to the other.
constexpr char16_t kClassKey[] = u"CLSID\\{2A9B296E-F25B-4C6F-8566-86E642EC9025}";
constexpr char16_t kList[] =
    u"CLSID\\{2A9B296E-F25B-4C6F-8566-86E642EC9025}\\Implemented Categories";
constexpr char16_t kProgrammableKey[] =
    u"CLSID\\{2A9B296E-F25B-4C6F-8566-86E642EC9025}\\Implemented "
    u"Categories\\{40FC6ED5-2438-11CF-A3DB-080036F12502}";
constexpr char16_t kFillOpsKey[] =
    u"CLSID\\{2A9B296E-F25B-4C6F-8566-86E642EC9025}\\Implemented "
    u"Categories\\{90B28B5E-2434-447C-9C14-41715BA27E80}";

class ComponentCategories : public RegistryFixture {
protected:
    // The base fixture has to run first, because creating the manager and the tests' registry
    // checks rely on its setup.
    void SetUp() override {
        RegistryFixture::SetUp();
        ASSERT_EQ(CreateInstanceAs(CLSID_StdComponentCategoriesMgr, m_manager.Put()), S_OK);
        ASSERT_TRUE(m_manager);
    }
    ComPtr<ICatRegister> m_manager;
};

TEST_F(ComponentCategories, ImplementedCategoriesComeAndGo) {
    CATID both[] = {kProgrammable, kFillOps};
    ASSERT_EQ(m_manager->RegisterClassImplCategories(kClass, 2, both), S_OK);
    EXPECT_TRUE(Exists(kProgrammableKey));
    EXPECT_TRUE(Exists(kFillOpsKey));

    // A count of 1 with the address of the second element removes just that category, so the first
    // must survive.
    ASSERT_EQ(m_manager->UnRegisterClassImplCategories(kClass, 1, &both[1]), S_OK);
    EXPECT_FALSE(Exists(kFillOpsKey));
    EXPECT_TRUE(Exists(kProgrammableKey));

    // Removing the last category removes the list, not the class key.
    ASSERT_EQ(m_manager->UnRegisterClassImplCategories(kClass, 1, &both[0]), S_OK);
    EXPECT_FALSE(Exists(kList));
    EXPECT_TRUE(Exists(kClassKey));
    // Absent categories are already removed.
    EXPECT_EQ(m_manager->UnRegisterClassImplCategories(kClass, 2, both), S_OK);
}

// Each locale's description is a value named after the locale in lower-case hexadecimal without a
// prefix: 0x409 becomes "409" and 0x40C becomes "40c".
TEST_F(ComponentCategories, CategoryDescriptionsByLocale) {
    CATEGORYINFO info{};
    info.catid = kFillOps;
    info.lcid = 0x409;
    const std::u16string_view description = u"ZKR Fill Ops";
    // Copies 12 characters and no terminator; the zeros from the initialiser end the text.
    description.copy(info.szDescription, description.size());
    ASSERT_EQ(m_manager->RegisterCategories(1, &info), S_OK);

    zolt::RegistryKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT,
                            u"Component Categories\\{90B28B5E-2434-447C-9C14-41715BA27E80}", 0,
                            KEY_READ, key.Put()),
              ERROR_SUCCESS);
    std::u16string text;
    ASSERT_EQ(zolt::registry::ReadString(key.Get(), u"409", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, description);

    // A description filling the whole field without a terminator is read
    // no further than the field.
    CATEGORYINFO full{};
    full.catid = kFillOps;
    full.lcid = 0x40C;
    std::fill(std::begin(full.szDescription), std::end(full.szDescription), u'x');
    ASSERT_EQ(m_manager->RegisterCategories(1, &full), S_OK);
    ASSERT_EQ(zolt::registry::ReadString(key.Get(), u"40c", &text), ERROR_SUCCESS);
    // 128 is the field's full size in characters, so nothing was cut off and nothing beyond it was
    // read.
    EXPECT_EQ(text, std::u16string(128, u'x'));
    // Closed before the category is removed, so that no open handle refers to the key being
    // deleted.
    key.Close();

    CATID catid = kFillOps;
    ASSERT_EQ(m_manager->UnRegisterCategories(1, &catid), S_OK);
    EXPECT_FALSE(Exists(u"Component Categories\\{90B28B5E-2434-447C-9C14-41715BA27E80}"));
}

TEST_F(ComponentCategories, RejectsBadArgumentsAndAggregation) {
    EXPECT_EQ(m_manager->RegisterClassImplCategories(kClass, 1, nullptr), E_POINTER);
    EXPECT_EQ(m_manager->UnRegisterClassImplCategories(kClass, 1, nullptr), E_POINTER);
    EXPECT_EQ(m_manager->RegisterCategories(1, nullptr), E_POINTER);
    EXPECT_EQ(m_manager->UnRegisterCategories(1, nullptr), E_POINTER);
    // With a count of zero the null array is accepted, since there is nothing to read from it. The
    // call must not create the class key either.
    EXPECT_EQ(m_manager->RegisterClassImplCategories(kClass, 0, nullptr), S_OK);
    EXPECT_FALSE(Exists(kClassKey));

    // Passing an outer object asks for aggregation, which the manager refuses, leaving the output
    // empty.
    ComPtr<IUnknown> inner;
    EXPECT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, m_manager.Get(), CLSCTX_ALL,
                               iid_of<IUnknown>(), inner.PutVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(inner);
}

}  // namespace
