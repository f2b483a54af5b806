// The module's resources: the two link icons are found in the resource
// module under their ids and type "PNG" and decode to 16 x 16 images.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "com/Resource.h"
#include "engine/persist/MemoryStream.h"
#include "engine/raster/EngineImage.h"
#include "module/ModuleEntry.h"
#include "support/ModuleTest.h"

namespace {

// Looks up the two link icons by number and type in the resource module and takes their raw bytes
// through find, size, load and lock. The bytes then pass through a memory stream into an
// EngineImage, whose size and pixel buffer are checked, so the stored data is proved drawable and
// not merely present. A second test asks for near misses and null handles, which must give null or
// zero. The fixture adds nothing to ModuleTest.
class ModuleResourcesTest : public zolt::test::ModuleTest {};

TEST_F(ModuleResourcesTest, LinkIconsDecodeToSixteenBySixteen) {
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const void* seen = nullptr;
    // Painted pixels: three 4 x 4 squares; two 12-pixel brackets with two
    // 2-pixel serifs each and three 2 x 2 dots.
    const std::pair<WORD, size_t> icons[] = {{205, 3 * 16}, {245, 2 * (12 + 4) + 3 * 4}};
    for (const auto& [id, painted] : icons) {
        SCOPED_TRACE(id);
        HRSRC found = FindResourceW(zolt::ResourceModule(), MAKEINTRESOURCEW(id), u"PNG");
        ASSERT_NE(found, nullptr);
        const DWORD size = SizeofResource(zolt::ResourceModule(), found);
        const void* bytes = LockResource(LoadResource(zolt::ResourceModule(), found));
        ASSERT_NE(bytes, nullptr);
        ASSERT_GT(size, sizeof signature);
        EXPECT_EQ(std::memcmp(bytes, signature, sizeof signature), 0);
        // The first icon is compared with null and the second with the first one's address, so two
        // numbers that resolve to the same data fail here.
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
        ComPtr<IZKRImageBuffer> buffer;
        ASSERT_EQ(image->GetBuffer(0, buffer.Put()), S_OK);
        BYTE* pixels = nullptr;
        ULONGLONG count = 0;
        ASSERT_EQ(buffer->QueryData(&pixels, &count), S_OK);
        ASSERT_EQ(count, 16u * 16u * 4u);
        size_t seen = 0;
        // A pixel is four bytes and counts as painted when at least one of them is nonzero. Icon
        // 205 must give 48 such pixels and icon 245 must give 44.
        for (ULONGLONG p = 0; p < count; p += 4)
            seen += (pixels[p] | pixels[p + 1] | pixels[p + 2] | pixels[p + 3]) != 0;
        EXPECT_EQ(seen, painted);
    }
}

TEST_F(ModuleResourcesTest, OtherNamesTypesAndModulesFindNothing) {
    HMODULE module = zolt::ResourceModule();
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(206), u"PNG"), nullptr);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(205), u"BMP"), nullptr);
    // The type is the string "PNG", so an integer type must not match even with a valid icon
    // number.
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(205), MAKEINTRESOURCEW(10)), nullptr);
    EXPECT_EQ(FindResourceW(module, u"ICON", u"PNG"), nullptr);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(205), u"PNG"), nullptr);
    EXPECT_EQ(SizeofResource(module, nullptr), 0u);
    EXPECT_EQ(LoadResource(module, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

}  // namespace
