// The tiled pattern's stream block: a round trip with its three objects, the
// exact bytes, older and newer versions and short reads.
#include <cstring>
#include <functional>

#include "TiledTestSupport.h"
#include "engine/Results.h"
#include "qoncore/Stream.h"

namespace ZKRTest {
namespace {

// Appends the value's bytes as they lie in memory, with no padding between values. The width comes
// from T, so callers name the type where a literal would otherwise count as an int: the version
// takes 2 bytes, not 4. T must be a plain type without pointers.
template <class T>
void Append(std::vector<uint8_t>* bytes, T value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes->insert(bytes->end(), p, p + sizeof(T));
}

// Reads the whole stream from its start, wherever the position was, and rewinds it again
// afterwards, so the same stream can be handed straight to Load.
std::vector<uint8_t> BytesOf(IStream* stream) {
    // STATFLAG_NONAME keeps Stat from allocating a name, which the caller would have to free.
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    Rewind(stream);
    std::vector<uint8_t> bytes(stat.cbSize.QuadPart);
    ULONG read = 0;
    // An empty stream gives an empty vector without a read.
    if (!bytes.empty()) {
        EXPECT_EQ(stream->Read(bytes.data(), ULONG(bytes.size()), &read), S_OK);
    }
    Rewind(stream);
    return bytes;
}

// The bytes an object is stored as (class identifier, then its own block).
std::vector<uint8_t> ObjectBytes(IUnknown* object) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    EXPECT_EQ(Qon::SaveObject(stream.Get(), object, TRUE), S_OK);
    return BytesOf(stream.Get());
}

// A block of the version with no objects and the given doubles.
std::vector<uint8_t> Block(int16_t version, std::vector<double> doubles) {
    std::vector<uint8_t> bytes;
    Append(&bytes, version);
    Append<uint32_t>(&bytes, 1);  // wrap x
    Append<uint32_t>(&bytes, 2);  // wrap y
    Append<uint32_t>(&bytes, 3);  // filter
    // An object that isn't there is stored as a null class identifier of 16 bytes and nothing
    // after it. The head is thus 2 + 12 + 48 = 62 bytes, and a version 4 block with its seven
    // doubles has 118.
    for (int object = 0; object < 3; ++object)
        Append(&bytes, GUID_NULL);
    for (double value : doubles)
        Append(&bytes, value);
    return bytes;
}

using TiledPersistTest = TiledTest;

TEST_F(TiledPersistTest, ARoundTripKeepsEveryFieldAndTheThreeObjectsInTheirExactBytes) {
    const ComPtr<IZKRImage> image = ImageOfSize(3, 2);
    const ComPtr<IZKRColorMap> map(ZKR::ColorMap::Create());
    const ComPtr<IZKRColor> tint = Rgb(9, 8, 7);
    tiled->SetupPicture(image.Get(), map.Get(), tint.Get(), 0);
    // Each field gets a value of its own among its neighbours, so two fields swapped in the stream
    // can't cancel out. The negative height and shear show that signs are kept.
    tiled->put_WrapModeX(zoltZKRWrapMode(1));
    tiled->put_WrapModeY(zoltZKRWrapMode(2));
    tiled->put_TextureFilter(zoltZKRTextureFilter(3));
    tiled->put_Width(4.5);
    tiled->put_Height(-6.0);
    tiled->put_ShearX(0.25);
    tiled->put_ShearY(-0.5);
    tiled->put_Rotation(1.5);
    tiled->put_OffsetX(7.0);
    tiled->put_OffsetY(8.0);

    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(QueryAs<IPersistStream>(tiled.Get())->Save(stream.Get(), TRUE), S_OK);

    std::vector<uint8_t> expected;
    // The current version is 4, followed by wrap x, wrap y and the filter.
    Append<int16_t>(&expected, 4);
    Append<uint32_t>(&expected, 1);
    Append<uint32_t>(&expected, 2);
    Append<uint32_t>(&expected, 3);
    // Image, color map and tint follow in this order. Each is expected exactly as it is stored
    // alone, so the pattern adds no length or marker of its own around them.
    for (IUnknown* object : {static_cast<IUnknown*>(image.Get()), static_cast<IUnknown*>(map.Get()),
                             static_cast<IUnknown*>(tint.Get())}) {
        const std::vector<uint8_t> saved = ObjectBytes(object);
        expected.insert(expected.end(), saved.begin(), saved.end());
    }
    // Width, height, shear x, shear y, rotation, offset x, offset y: the order in which the
    // setters were called above.
    for (double value : {4.5, -6.0, 0.25, -0.5, 1.5, 7.0, 8.0})
        Append(&expected, value);
    EXPECT_EQ(BytesOf(stream.Get()), expected);

    const ComPtr<IZKRTiledPattern> loaded = NewTiled();
    // Load starts at the beginning because BytesOf has rewound the stream.
    ASSERT_EQ(QueryAs<IPersistStream>(loaded.Get())->Load(stream.Get()), S_OK);
    double value = 0.0;
    loaded->get_Height(&value);
    EXPECT_EQ(value, -6.0);
    loaded->get_ShearY(&value);
    EXPECT_EQ(value, -0.5);
    loaded->get_OffsetY(&value);
    EXPECT_EQ(value, 8.0);
    zoltZKRTextureFilter filter{};
    loaded->get_TextureFilter(&filter);
    EXPECT_EQ(uint32_t(filter), 3u);
    ComPtr<IZKRImage> loadedImage;
    ComPtr<IZKRColorMap> loadedMap;
    ComPtr<IZKRColor> loadedTint;
    loaded->get_Image(loadedImage.Put());
    loaded->get_ColorMap(loadedMap.Put());
    loaded->get_ColorTint(loadedTint.Put());
    ASSERT_TRUE(loadedImage && loadedMap && loadedTint);
    double w = 0.0, h = 0.0;
    // The size proves that the image's content was read, not just that some image was created from
    // the identifier.
    loadedImage->QuerySize(&w, &h);
    EXPECT_EQ(w, 3.0);
    EXPECT_EQ(h, 2.0);
    // Saving the loaded pattern gives the same bytes again.
    ComPtr<IStream> again;
    ASSERT_EQ(ZKR::CreateMemoryStream(again.Put()), S_OK);
    ASSERT_EQ(QueryAs<IPersistStream>(loaded.Get())->Save(again.Get(), TRUE), S_OK);
    EXPECT_EQ(BytesOf(again.Get()), expected);
}

TEST_F(TiledPersistTest, LoadingDropsTheCachedBrush) {
    tiled->SetupPicture(ImageOfSize(2, 2).Get(), nullptr, nullptr, 0);
    // Fills the cache; without this query there would be no brush for Load to drop.
    const ComPtr<IZKRBrush> before = Query(tiled.Get());
    const ComPtr<IStream> stream = StreamOn(Block(4, {1, 2, 0, 0, 0, 0, 0}));
    ASSERT_EQ(QueryAs<IPersistStream>(tiled.Get())->Load(stream.Get()), S_OK);
    ComPtr<IZKRBrush> after;
    // A cached brush left in place would be returned here, so the null result shows that the cache
    // went along with the image.
    EXPECT_EQ(tiled->QueryBrush(after.Put()), S_OK);
    // The block holds no image.
    EXPECT_FALSE(after);
}

TEST_F(TiledPersistTest, AVersionThreeBlockHasNoShearsAndLeavesThemAsTheyWere) {
    // Neither value is the default 0, so the test can tell shears left alone from shears reset by
    // Load.
    tiled->put_ShearX(0.75);
    tiled->put_ShearY(0.5);
    // Five doubles instead of seven: width, height, rotation and the two offsets. Reading shears
    // from such a block would take 0.1 and 5 for them and then run out of data.
    const ComPtr<IStream> stream = StreamOn(Block(3, {2.0, 3.0, 0.1, 5.0, 6.0}));
    ASSERT_EQ(QueryAs<IPersistStream>(tiled.Get())->Load(stream.Get()), S_OK);
    double value = 0.0;
    tiled->get_Width(&value);
    EXPECT_EQ(value, 2.0);
    tiled->get_Height(&value);
    EXPECT_EQ(value, 3.0);
    tiled->get_ShearX(&value);
    EXPECT_EQ(value, 0.75);
    tiled->get_ShearY(&value);
    EXPECT_EQ(value, 0.5);
    tiled->get_Rotation(&value);
    // An exact comparison is right even for 0.1, as the same double is stored and read back bit
    // for bit.
    EXPECT_EQ(value, 0.1);
    tiled->get_OffsetX(&value);
    EXPECT_EQ(value, 5.0);
    tiled->get_OffsetY(&value);
    EXPECT_EQ(value, 6.0);
    zoltZKRWrapMode wrap{};
    tiled->get_WrapModeY(&wrap);
    EXPECT_EQ(uint32_t(wrap), 2u);
}

TEST_F(TiledPersistTest, ANewerVersionAndShortReadsAreRefused) {
    // Apart from its number this block is a complete version 4 block, so only the version can be
    // the cause of the refusal.
    const ComPtr<IStream> newer = StreamOn(Block(5, {1, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(QueryAs<IPersistStream>(tiled.Get())->Load(newer.Get()), ZKR_E_STREAMVERSION);

    // 118 bytes in all. The cut at 8 ends halfway through wrap y, and the cut at 115 leaves the
    // last offset 3 bytes short.
    const std::vector<uint8_t> whole = Block(4, {1, 2, 0, 0, 0, 0, 0});
    // Cut inside the enumerations (2 + 4 + 2 bytes) and inside the last double.
    for (size_t cut : {size_t(8), whole.size() - 3}) {
        const ComPtr<IStream> shortStream =
            StreamOn(std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
        // A new pattern for each cut, so whatever a failed load leaves behind can't affect the
        // next one.
        const ComPtr<IZKRTiledPattern> target = NewTiled();
        EXPECT_EQ(QueryAs<IPersistStream>(target.Get())->Load(shortStream.Get()), E_FAIL) << cut;
    }
}

// A change a setter makes must leave the pattern with something to save, and
// a clearing save must take it away again; storing the value already held
// changes nothing.
TEST_F(TiledPersistTest, EveryChangeMarksThePatternForSavingUntilAClearingSave) {
    // change must make the pattern dirty, while keep stores what a new pattern already holds and
    // must not. keep is empty for the picture: setting it marks the pattern even when all three
    // objects are null as before.
    struct Case {
        const char* name;
        std::function<void(IZKRTiledPattern*)> change;
        std::function<void(IZKRTiledPattern*)> keep;
    };
    // The values in keep are the defaults: 10 by 10, filter 2 and 0 for the rest. A change to a
    // default in the pattern has to be repeated here. Resize(10.0) belongs with them, since it
    // gives width 10 * 10 / 10 = 10.
    const std::vector<Case> cases = {
        {"height", [](IZKRTiledPattern* t) { t->put_Height(4.0); },
         [](IZKRTiledPattern* t) { t->put_Height(10.0); }},
        {"width", [](IZKRTiledPattern* t) { t->put_Width(4.0); },
         [](IZKRTiledPattern* t) { t->put_Width(10.0); }},
        {"rotation", [](IZKRTiledPattern* t) { t->put_Rotation(0.5); },
         [](IZKRTiledPattern* t) { t->put_Rotation(0.0); }},
        {"shear x", [](IZKRTiledPattern* t) { t->put_ShearX(0.5); },
         [](IZKRTiledPattern* t) { t->put_ShearX(0.0); }},
        {"shear y", [](IZKRTiledPattern* t) { t->put_ShearY(0.5); },
         [](IZKRTiledPattern* t) { t->put_ShearY(0.0); }},
        {"offset x", [](IZKRTiledPattern* t) { t->put_OffsetX(1.0); },
         [](IZKRTiledPattern* t) { t->put_OffsetX(0.0); }},
        {"offset y", [](IZKRTiledPattern* t) { t->put_OffsetY(1.0); },
         [](IZKRTiledPattern* t) { t->put_OffsetY(0.0); }},
        {"filter", [](IZKRTiledPattern* t) { t->put_TextureFilter(zoltZKRTextureFilter(1)); },
         [](IZKRTiledPattern* t) { t->put_TextureFilter(zoltZKRTextureFilter(2)); }},
        {"wrap x", [](IZKRTiledPattern* t) { t->put_WrapModeX(zoltZKRWrapMode(1)); },
         [](IZKRTiledPattern* t) { t->put_WrapModeX(zoltZKRWrapMode(0)); }},
        {"wrap y", [](IZKRTiledPattern* t) { t->put_WrapModeY(zoltZKRWrapMode(1)); },
         [](IZKRTiledPattern* t) { t->put_WrapModeY(zoltZKRWrapMode(0)); }},
        // 10 x 10 resized to 5: the width follows to 5.
        {"resize", [](IZKRTiledPattern* t) { t->Resize(5.0); },
         [](IZKRTiledPattern* t) { t->Resize(10.0); }},
        {"picture", [](IZKRTiledPattern* t) { t->SetupPicture(nullptr, nullptr, nullptr, 0); },
         nullptr},
    };
    for (const Case& c : cases) {
        // Each case needs a new pattern: it must start clean and with its defaults, or keep would
        // no longer store the value held.
        const ComPtr<IZKRTiledPattern> pattern = NewTiled();
        const ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(pattern.Get());
        ASSERT_EQ(persist->IsDirty(), S_FALSE) << c.name;
        // Calling an empty std::function throws, so the case without a keep has to be skipped.
        // keep runs before change, while the defaults are still in place.
        if (c.keep) {
            c.keep(pattern.Get());
            EXPECT_EQ(persist->IsDirty(), S_FALSE) << c.name << ": the value held";
        }
        c.change(pattern.Get());
        EXPECT_EQ(persist->IsDirty(), S_OK) << c.name;

        ComPtr<IStream> stream;
        ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        // The second argument of Save says whether to clear the dirty flag. With FALSE the data is
        // written but the pattern still counts as unsaved, as when saving a copy elsewhere.
        ASSERT_EQ(persist->Save(stream.Get(), FALSE), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_OK) << c.name << ": a save that keeps the flag";
        // Written behind the first block in the same stream, which does no harm as only the flag
        // is looked at here.
        ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_FALSE) << c.name << ": a clearing save";
    }
}

}  // namespace
}  // namespace ZKRTest
