// The module's resources: the two link icons are found in the resource
// module under their ids and type "PNG" and decode to 16 x 16 images.
#include <gtest/gtest.h>

#include <cstring>

#include "com/Resource.h"
#include "engine/persist/MemoryStream.h"
#include "engine/raster/EngineImage.h"
#include "module/ModuleEntry.h"
#include "support/ModuleTest.h"

namespace {

class ModuleResourcesTest : public zolt::test::ModuleTest {};

TEST_F(ModuleResourcesTest, LinkIconsDecodeToSixteenBySixteen) {
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const void* seen = nullptr;
    for (WORD id : {WORD(205), WORD(245)}) {
        SCOPED_TRACE(id);
        HRSRC found = FindResourceW(zolt::ResourceModule(), MAKEINTRESOURCEW(id), u"PNG");
        ASSERT_NE(found, nullptr);
        const DWORD size = SizeofResource(zolt::ResourceModule(), found);
        const void* bytes = LockResource(LoadResource(zolt::ResourceModule(), found));
        ASSERT_NE(bytes, nullptr);
        ASSERT_GT(size, sizeof signature);
        EXPECT_EQ(std::memcmp(bytes, signature, sizeof signature), 0);
        EXPECT_NE(bytes, seen);
        seen = bytes;

        ComPtr<IStream> stream;
        ASSERT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes, size, stream.Put()), S_OK);
        const ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
        ASSERT_EQ(image->LoadFromStream(u"png", stream.Get(), size, -1), S_OK);
        double w = 0, h = 0;
        ASSERT_EQ(image->QuerySize(&w, &h), S_OK);
        EXPECT_EQ(w, 16.0);
        EXPECT_EQ(h, 16.0);
    }
}

TEST_F(ModuleResourcesTest, OtherNamesTypesAndModulesFindNothing) {
    HMODULE module = zolt::ResourceModule();
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(206), u"PNG"), nullptr);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(205), u"BMP"), nullptr);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(205), MAKEINTRESOURCEW(10)), nullptr);
    EXPECT_EQ(FindResourceW(module, u"ICON", u"PNG"), nullptr);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(205), u"PNG"), nullptr);
    EXPECT_EQ(SizeofResource(module, nullptr), 0u);
    EXPECT_EQ(LoadResource(module, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

}  // namespace
