// The engine colour map: its two lists, persistence and deep copies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ColorTestSupport.h"
#include "com/Instance.h"
#include "com/OleAuto.h"
#include "engine/Results.h"
#include "engine/color/ColorMap.h"
#include "qoncore/Stream.h"

namespace {

using namespace zolt::test;
using ::testing::ElementsAre;
using Rgba = std::array<int, 4>;

// Builds a one-dimensional array with lower bound 0. SafeArrayPutElement adds a reference for each
// object, so the caller keeps its own. No items give an array of length zero, which is not the
// same as a null array.
zolt::SafeArrayPtr ListOf(const std::vector<IUnknown*>& items) {
    zolt::SafeArrayPtr array(SafeArrayCreateVector(VT_UNKNOWN, 0, ULONG(items.size())));
    for (LONG i = 0; i < LONG(items.size()); ++i)
        EXPECT_EQ(SafeArrayPutElement(array.Get(), &i, items[size_t(i)]), S_OK);
    return array;
}

// "none" for a missing list, else the colours' bytes (a null colour as all -1).
std::vector<Rgba> ColorsOf(SAFEARRAY* array) {
    std::vector<Rgba> colors;
    // -9 cannot be a colour byte and differs from the -1 of a null colour, so a missing list, an
    // empty list and a list of null colours all compare as different.
    if (!array)
        return {{-9, -9, -9, -9}};
    // An empty array with lower bound 0 has the upper bound -1, so the loop below does not run.
    LONG upper = -1;
    SafeArrayGetUBound(array, 1, &upper);
    for (LONG i = 0; i <= upper; ++i) {
        IUnknown* element = nullptr;
        SafeArrayGetElement(array, &i, &element);
        // SafeArrayGetElement has already added a reference; Attach takes it over without adding
        // another, and it is released at the end of the round.
        const ComPtr<IUnknown> owned = ComPtr<IUnknown>::Attach(element);
        const ComPtr<IZKRColor> color = QueryAs<IZKRColor>(owned.Get());
        colors.push_back(color ? RgbaOf(color.Get()) : Rgba{-1, -1, -1, -1});
    }
    return colors;
}

std::pair<std::vector<Rgba>, std::vector<Rgba>> ListsOf(IZKRColorMap* map) {
    SAFEARRAY* first = nullptr;
    SAFEARRAY* second = nullptr;
    EXPECT_EQ(map->GetColors(&first, &second), S_OK);
    // The arrays belong to the caller once GetColors returns. These owners destroy them on
    // leaving, after the return value has been built from them.
    zolt::SafeArrayPtr a(first), b(second);
    return {ColorsOf(first), ColorsOf(second)};
}

const std::vector<Rgba> c_None = {{-9, -9, -9, -9}};

class ColorMapTest : public ::testing::Test {
protected:
    // The first list holds a null colour on purpose: reading, saving and cloning all have to keep
    // the empty place. The arrays are temporaries that are gone after the call, so the map cannot
    // rely on them.
    void SetUp() override {
        red = Rgb8(255, 0, 0);
        blue = Rgb8(0, 0, 255, 128);
        ASSERT_EQ(map->SetColors(ListOf({red.Get(), nullptr}).Get(), ListOf({blue.Get()}).Get()),
                  S_OK);
    }
    ComPtr<ZKR::ColorMap> map = ZKR::ColorMap::Create();
    ComPtr<IZKRColor> red, blue;
};

TEST_F(ColorMapTest, HandsOutItsListsAsNewArrays) {
    EXPECT_EQ(ListsOf(map.Get()), (std::pair{std::vector<Rgba>{{255, 0, 0, 255}, {-1, -1, -1, -1}},
                                             std::vector<Rgba>{{0, 0, 255, 128}}}));
    // A missing list is a null array.
    ASSERT_EQ(map->SetColors(nullptr, ListOf({}).Get()), S_OK);
    // A null array stays missing, while an array of length zero stays an empty list.
    EXPECT_EQ(ListsOf(map.Get()), (std::pair{c_None, std::vector<Rgba>{}}));
    SAFEARRAY* only = nullptr;
    EXPECT_EQ(map->GetColors(&only, nullptr), E_POINTER);
}

// Covers a wrong number of dimensions, a wrong element type and an element that is no colour. In
// the last case a valid colour comes first, so all elements have to be checked before the old list
// is replaced.
TEST_F(ColorMapTest, RefusesArraysThatAreNoColourListsAndStaysAsItWas) {
    const auto before = ListsOf(map.Get());
    SAFEARRAYBOUND bounds[2] = {{1, 0}, {1, 0}};
    zolt::SafeArrayPtr square(SafeArrayCreate(VT_UNKNOWN, 2, bounds));
    zolt::SafeArrayPtr numbers(SafeArrayCreateVector(VT_I4, 0, 1));
    ComPtr<IStream> notAColor = NewStream();
    EXPECT_EQ(map->SetColors(square.Get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(map->SetColors(nullptr, numbers.Get()), E_INVALIDARG);
    EXPECT_EQ(map->SetColors(ListOf({red.Get(), notAColor.Get()}).Get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(ListsOf(map.Get()), before);
}

TEST_F(ColorMapTest, PersistsThroughSaveObjectAndLoadObject) {
    // The second round saves a map whose first list is missing, which must not come back as an
    // empty one.
    for (bool withoutFirst : {false, true}) {
        SCOPED_TRACE(withoutFirst);
        if (withoutFirst) {
            ASSERT_EQ(map->SetColors(nullptr, ListOf({blue.Get()}).Get()), S_OK);
        }
        ComPtr<IStream> stream = NewStream();
        ASSERT_EQ(Qon::SaveObject(stream.Get(), static_cast<IZKRColorMap*>(map.Get())), S_OK);
        // Saving leaves the position behind the written data, and loading reads from the current
        // position.
        Rewind(stream.Get());
        ComPtr<IZKRColorMap> loaded;
        ASSERT_EQ(Qon::LoadObjectAs(stream.Get(), loaded.Put()), S_OK);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(ListsOf(loaded.Get()), ListsOf(map.Get()));
    }
}

TEST_F(ColorMapTest, ClonesDeeply) {
    ComPtr<IZKRColorMap> copy;
    ASSERT_EQ(map->Clone(copy.Put()), S_OK);
    ComPtr<IClone> cloned;
    // The map has two Clone methods that differ in their out parameter. The cast selects the one
    // of IClone, and both must copy in the same depth.
    ASSERT_EQ(static_cast<IClone*>(map.Get())->Clone(cloned.Put()), S_OK);
    const ComPtr<IZKRColorMap> clonedMap = QueryAs<IZKRColorMap>(cloned.Get());
    ASSERT_TRUE(clonedMap);
    for (IZKRColorMap* made : {copy.Get(), clonedMap.Get()}) {
        auto* lists = dynamic_cast<ZKR::ColorMap*>(made);
        ASSERT_NE(lists, nullptr);
        ASSERT_TRUE(lists->First());
        // Copies of the colours, not the colours themselves.
        EXPECT_NE((*lists->First())[0].Get(), red.Get());
        EXPECT_EQ(RgbaOf((*lists->First())[0].Get()), (Rgba{255, 0, 0, 255}));
        EXPECT_FALSE((*lists->First())[1]);
    }
    // The map shares the colour object with the test, so it sees the new alpha of 0. The clones
    // own separate colours and keep 255.
    red->put_Alpha(0);
    EXPECT_EQ(ListsOf(copy.Get()).first[0], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(ListsOf(clonedMap.Get()).first[0], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(ListsOf(map.Get()).first[0], (Rgba{255, 0, 0, 0}));
}

TEST_F(ColorMapTest, RefusesBadBlocksAndStaysAsItWas) {
    // Builds a saved map without any colour data: a two-byte version, then a four-byte count per
    // list, where -1 stands for a missing list.
    const auto block = [](int16_t version, std::vector<int32_t> counts) {
        std::vector<BYTE> bytes(2);
        std::memcpy(bytes.data(), &version, 2);
        for (int32_t count : counts) {
            const auto* p = reinterpret_cast<const BYTE*>(&count);
            bytes.insert(bytes.end(), p, p + 4);
        }
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        HRESULT expected;
    };
    // {3, -1} promises three colours with just four bytes left to read. {0} is a valid empty first
    // list, after which the stream ends where the second count should be.
    const Case cases[] = {
        {"a newer version", block(2, {-1, -1}), ZKR_E_STREAMVERSION},
        {"a negative count", block(1, {-2, -1}), E_FAIL},
        {"more colours than bytes", block(1, {3, -1}), E_FAIL},
        {"a count beyond the cap", block(1, {0x7FFFFFFF, -1}), E_FAIL},
        {"the second list cut off", block(1, {0}), E_FAIL},
    };
    const auto before = ListsOf(map.Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IStream> stream;
        ASSERT_EQ(ZKR::CreateMemoryStreamOnBytes(c.bytes.data(), c.bytes.size(), stream.Put()),
                  S_OK);
        EXPECT_EQ(map->Load(stream.Get()), c.expected);
        // A failed load must leave both old lists in place. The case with the second list cut off
        // shows that the first may not be stored before the second has been read.
        EXPECT_EQ(ListsOf(map.Get()), before);
    }
    // Two missing lists load as such.
    const std::vector<BYTE> empty = block(1, {-1, -1});
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStreamOnBytes(empty.data(), empty.size(), stream.Put());
    EXPECT_EQ(map->Load(stream.Get()), S_OK);
    EXPECT_EQ(ListsOf(map.Get()), (std::pair{c_None, c_None}));
}

// A map created through its class identifier starts with both lists missing, not empty. The cast
// confirms that the object is the engine's own class.
TEST(ColorMapClassTest, IsMadeByItsClassIdentifier) {
    ComPtr<IZKRColorMap> map;
    ASSERT_EQ(
        QonCreateInstance(CLSID_ZKRColorMap, nullptr, 0x17, iid_of<IZKRColorMap>(), map.PutVoid()),
        S_OK);
    EXPECT_NE(dynamic_cast<ZKR::ColorMap*>(map.Get()), nullptr);
    EXPECT_EQ(ListsOf(map.Get()), (std::pair{c_None, c_None}));
}

}  // namespace
