// The multilayer marker's stream block: the exact version-5 bytes, the round
// trip, older versions, truncations, refused versions, and the nesting bound
// for a marker that holds itself.
#include "MultilayerTestSupport.h"

namespace ZKRTest {
namespace {

// SetUpForBlock gives the marker known values; Head, BackgroundObject and ExpectedBlock write the
// same values by hand as literals, without the marker's own save code. A value changed on one side
// must change on the other, or the byte comparison fails.
class MultilayerPersistTest : public MultilayerTest {
protected:
    std::vector<uint8_t> Saved(ZKR::ZKRMultilayerMarkerSymbol* m) {
        ComPtr<IStream> stream;
        ZKR::CreateMemoryStream(stream.Put());
        EXPECT_EQ(m->Save(stream.Get(), TRUE), S_OK);
        return BytesOf(stream.Get());
    }
    static HRESULT LoadInto(ZKR::ZKRMultilayerMarkerSymbol* m, const std::vector<uint8_t>& bytes) {
        return m->Load(StreamOn(bytes).Get());
    }

    // The marker the expected block describes: one empty layer slot, a
    // reference background, no clipping layer.
    void SetUpForBlock() {
        AddLayer(nullptr);
        background = ZKR::ReferenceBackground::Create();
        background->SetMargins(1, 2, 3, 4);
        background->SetKind(3);
        Multi()->putref_Background(background.Get());
        Multi()->put_MarkerOptions(zoltZKRMarkerOpts(2));
        Multi()->put_HaloSize(1.5);
        Native()->SetClippingType(zoltZKRSymbolClippingOutside);
        Multi()->put_SaveCanvasState(VARIANT_TRUE);
        MultiTransformation()->put_OffsetX(2.5);
    }
    // The part that versions 1 to 5 share, apart from the leading number. It is 2 + 19 + 2 + 43 +
    // 1 + 36 + 24 = 127 bytes long, and the tests below derive their offsets from that length.
    static Bytes Head(int16_t version) {
        Bytes b;
        b.Put<int16_t>(version);
        b.Put<int16_t>(2).Put<uint8_t>(1).Zeros(16);  // base: enabled, no effect
        b.Put<int16_t>(3);                            // marker transformation
        b.Put<int16_t>(3).Put(2.5).Put(0.0).Put(0.0).Put(0.0).Put(0.0).Put<uint8_t>(1);
        // After a flag of 0 the sizes follow directly; a flag of 1 puts four doubles in between,
        // as in the zero-height test.
        b.Put<uint8_t>(0);  // no frame
        b.Put(10.0).Put(10.0).Put(0.0).Put(0.0).Put<uint32_t>(0);
        // layers: block version, collection version, one empty slot
        b.Put<int16_t>(1).Put<int16_t>(1).Put<uint32_t>(1).Zeros(16);
        return b;
    }
    // A held object is its class id followed by its own data, here 16 + 2 + 32 + 4 + 2 = 56 bytes.
    static std::vector<uint8_t> BackgroundObject() {
        Bytes b;
        b.Put(CLSID_ReferenceBackground);
        b.Put<int16_t>(1).Put(1.0).Put(2.0).Put(3.0).Put(4.0).Put<int32_t>(3).Put<int16_t>(0);
        return b.data;
    }
    // Version 5; `upTo` cuts the block after the fields of that version.
    static std::vector<uint8_t> ExpectedBlock(int16_t version = 5) {
        // Later versions only append fields, so an older block is the version-5 one cut short
        // under another number. The lengths are 131, 155, 211, 223 and 224 bytes for versions 1 to
        // 5.
        Bytes b = Head(version);
        b.Put<uint32_t>(2);  // marker options
        if (version >= 2)
            b.Put(1.5).Zeros(16);  // halo size, no halo colour
        if (version >= 3) {
            const std::vector<uint8_t> object = BackgroundObject();
            b.data.insert(b.data.end(), object.begin(), object.end());
        }
        if (version >= 4) {
            b.Put<int16_t>(1).Put<int16_t>(1).Put<uint32_t>(0);  // no clipping layer
            b.Put<uint32_t>(1);                                  // outside
        }
        if (version >= 5)
            b.Put<uint8_t>(1);
        return b.data;
    }

    ComPtr<ZKR::ReferenceBackground> background;
};

TEST_F(MultilayerPersistTest, TheBlockHasEveryFieldInOrderAndRoundTrips) {
    SetUpForBlock();
    const std::vector<uint8_t> bytes = Saved(multi.Get());
    // Handwritten bytes are compared first, because a round trip alone would also pass if save and
    // load made the same mistake.
    EXPECT_EQ(bytes, ExpectedBlock());
    ComPtr<ZKR::ZKRMultilayerMarkerSymbol> loaded = Fresh();
    const GUID before = loaded->ExportGuid();
    ASSERT_EQ(LoadInto(loaded.Get(), bytes), S_OK);
    EXPECT_NE(loaded->ExportGuid(), before);
    EXPECT_EQ(Saved(loaded.Get()), bytes);
    ComPtr<IZKRBackground> loadedBackground;
    Main(loaded.Get())->get_Background(loadedBackground.Put());
    ASSERT_TRUE(loadedBackground);
    double margins[4] = {};
    loadedBackground->QueryMargins(&margins[0], &margins[1], &margins[2], &margins[3]);
    EXPECT_EQ(margins[3], 4.0);
    EXPECT_EQ(loaded->Layers().Count(), 1);
    EXPECT_EQ(loaded->GetClippingType(), zoltZKRSymbolClippingOutside);

    // Layers, clipping layers and a colour go through the object save and load.
    ComPtr<ZKR::ZKRMultilayerMarkerSymbol> rich = Fresh();
    ComPtr<ZKR::ZKRMarkerSymbol> layer = Sized(4, 6);
    ComPtr<ZKR::ZKRMarkerSymbol> clip = Sized(3, 3);
    rich->Layers().Add(Unk(layer.Get()));
    rich->ClippingLayers().Add(Unk(clip.Get()));
    Main(rich.Get())->putref_HaloColor(fill.Get());
    const std::vector<uint8_t> richBytes = Saved(rich.Get());
    // The target still holds the first block's empty slot, background and clipping type, so equal
    // bytes afterwards show that a load replaces old state instead of adding to it.
    ASSERT_EQ(LoadInto(loaded.Get(), richBytes), S_OK);
    EXPECT_EQ(Saved(loaded.Get()), richBytes);
    EXPECT_EQ(HeightOf(Main(loaded.Get())), 6.0);
    ASSERT_EQ(loaded->ClippingLayers().Count(), 1);
    EXPECT_EQ(WidthOf(loaded->ClippingLayers().At(0)), 3.0);
    // No clipping type was set on rich, so the outside type left by the first load must give way.
    EXPECT_EQ(loaded->GetClippingType(), ZKR::ZKRMultilayerMarkerSymbol::c_NoClipping);
}

TEST_F(MultilayerPersistTest, OlderBlocksLeaveTheFieldsTheyLackAsTheyWere) {
    SetUpForBlock();
    // The object the old blocks load into holds its own clipping layer and
    // type, halo and background.
    ComPtr<ZKR::ZKRMultilayerMarkerSymbol> target = Fresh();
    ComPtr<ZKR::ZKRMarkerSymbol> clip = Sized(3, 3);
    ComPtr<ZKR::ReferenceBackground> own = ZKR::ReferenceBackground::Create();
    // Runs before each version, since a load overwrites what the next one must find. The list is
    // emptied first: versions 1 to 3 keep it, so clips would pile up and the count would be 2 at
    // version 2.
    auto reset = [&] {
        target->ClippingLayers().RemoveAll();
        target->ClippingLayers().Add(Unk(clip.Get()));
        static_cast<Ostrivel::ICPPZKRMultilayerMarkerSymbol*>(target.Get())
            ->SetClippingType(zoltZKRSymbolClippingInside);
        Main(target.Get())->put_SaveCanvasState(VARIANT_TRUE);
        Main(target.Get())->put_HaloSize(7);
        Main(target.Get())->putref_Background(own.Get());
    };
    for (int16_t version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        reset();
        ASSERT_EQ(LoadInto(target.Get(), ExpectedBlock(version)), S_OK);
        // This field does not stay as it was: reset turned it on, yet after a block older than
        // version 5 it is off. The HRESULT carries the answer, so the out pointer may be null.
        EXPECT_EQ(Main(target.Get())->get_SaveCanvasState(nullptr), S_FALSE);
        zoltZKRMarkerOpts options{};
        Main(target.Get())->get_MarkerOptions(&options);
        EXPECT_EQ(options, 2);
        double halo = 0;
        Main(target.Get())->get_HaloSize(&halo);
        EXPECT_EQ(halo, version >= 2 ? 1.5 : 7.0);
        ComPtr<IZKRBackground> held;
        Main(target.Get())->get_Background(held.Put());
        // Compares identity, not content: up to version 2 the very object from reset is still
        // held, from version 3 on the stream's object replaces it.
        EXPECT_EQ(held.Get() == static_cast<IZKRBackground*>(own.Get()), version < 3);
        // The version-4 list is present but empty, so it clears the one clip; a block without a
        // list keeps it.
        EXPECT_EQ(target->ClippingLayers().Count(), version < 4 ? 1 : 0);
        EXPECT_EQ(target->GetClippingType(),
                  version < 4 ? zoltZKRSymbolClippingInside : zoltZKRSymbolClippingOutside);
    }
    target->ClippingLayers().RemoveAll();
}

TEST_F(MultilayerPersistTest, NewerBlocksAndNewerListsAreRefused) {
    std::vector<uint8_t> v6 = ExpectedBlock();
    // Changes the low byte of the leading number from 5 to 6; the rest stays a valid version-5
    // block.
    v6[0] = 6;
    EXPECT_EQ(LoadInto(multi.Get(), v6), ZKR_E_STREAMVERSION);
    // The block version and the collection version of the layer list.
    const size_t listStart = Head(5).data.size() - 16 - 4 - 2 - 2;
    // Counting back 24 bytes from Head's 127 gives 103, so the bytes changed are 103 and 105. Each
    // pass starts from a good block and has a single wrong version.
    for (size_t at : {listStart, listStart + 2}) {
        SCOPED_TRACE(at - listStart);
        std::vector<uint8_t> newerList = ExpectedBlock();
        newerList[at] = 2;
        EXPECT_EQ(LoadInto(multi.Get(), newerList), ZKR_E_STREAMVERSION);
    }
}

TEST_F(MultilayerPersistTest, EveryTruncationFailsTheLoad) {
    SetUpForBlock();
    const std::vector<uint8_t> full = ExpectedBlock();
    // Covers the lengths 0 to 223, so cuts inside a field, between fields and just before the last
    // byte are tried. A fresh marker per length keeps partial loads apart.
    for (size_t size = 0; size < full.size(); ++size) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> part(full.begin(), full.begin() + size);
        EXPECT_TRUE(FAILED(LoadInto(Fresh().Get(), part)));
    }
    // The options and the clipping type need all four bytes.
    const size_t optionsStart = Head(5).data.size();
    // 130 bytes hold three of the four option bytes. The code must be exactly E_FAIL here, while
    // the loop accepts other failures too.
    EXPECT_EQ(LoadInto(Fresh().Get(), {full.begin(), full.begin() + optionsStart + 3}), E_FAIL);
    const size_t typeStart = full.size() - 1 - 4;
    // The type starts at 224 - 1 - 4 = 219, so 221 bytes hold its first half.
    EXPECT_EQ(LoadInto(Fresh().Get(), {full.begin(), full.begin() + typeStart + 2}), E_FAIL);
    ExpectReport("piStream");
    EXPECT_EQ(multi->Load(nullptr), E_POINTER);
    ExpectReport("piStream");
    EXPECT_EQ(multi->Save(nullptr, TRUE), E_POINTER);
}

TEST_F(MultilayerPersistTest, ResizeWithAStoredHeightOfZeroKeepsTheWidth) {
    // Written by hand so that a height of 0 can stand beside a width of 4, with an empty layer
    // list.
    Bytes b;
    b.Put<int16_t>(5);
    b.Put<int16_t>(2).Put<uint8_t>(1).Zeros(16);
    b.Put<int16_t>(3).Put<int16_t>(3).Put(0.0).Put(0.0).Put(0.0).Put(0.0).Put(0.0).Put<uint8_t>(1);
    b.Put<uint8_t>(1).Put(0.0).Put(0.0).Put(4.0).Put(4.0);   // a frame
    b.Put(4.0).Put(0.0).Put(0.0).Put(0.0).Put<uint32_t>(0);  // width 4, height 0
    b.Put<int16_t>(1).Put<int16_t>(1).Put<uint32_t>(0);
    b.Put<uint32_t>(0).Put(0.0).Zeros(16).Zeros(16);
    b.Put<int16_t>(1).Put<int16_t>(1).Put<uint32_t>(0).Put<uint32_t>(0);
    b.Put<uint8_t>(0);
    ASSERT_EQ(LoadInto(multi.Get(), b.data), S_OK);
    EXPECT_EQ(HeightOf(Multi()), 0.0);
    // Scaling the width by the new height over the old would mean 5 / 0, so the height becomes 5
    // and the width must stay 4.
    EXPECT_EQ(MultiTransformation()->Resize(5), S_OK);
    EXPECT_EQ(WidthOf(Multi()), 4.0);
    EXPECT_EQ(HeightOf(Multi()), 5.0);
}

TEST_F(MultilayerPersistTest, AMarkerHoldingItselfEndsAtTheNestingBound) {
    // The marker becomes its own layer, so a walk down the layers would not end by itself.
    AddLayer(Unk(multi.Get()));
    ExpectReport("nesting depth");
    IZKRSymbol* copy = nullptr;
    // A failed copy hands out no object, so the pointer must still be null.
    EXPECT_EQ(Multi()->Duplicate(&copy), E_FAIL);
    EXPECT_EQ(copy, nullptr);
    ExpectReport("nesting depth");
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStream(stream.Put());
    EXPECT_EQ(multi->Save(stream.Get(), TRUE), E_FAIL);
}

}  // namespace
}  // namespace ZKRTest
