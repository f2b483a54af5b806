// The picture paint symbol as an object: its record in the object table,
// its settings and what a copy and a stored block keep of them, the
// picture operations, scaling, and the stream block with the inner block.
#include <cstring>

#include "PicturePaintTestSupport.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "engine/persist/MemoryStream.h"
#include "markers/ZKRPictureMarkerSymbol.h"
#include "module/ModuleEntry.h"
#include "src/painting/ops/fill/FillTestSupport.h"  // VisitableEffect
#include "support/DirtyStateCases.h"
#include "support/painting/RecordingVisitor.h"

namespace ZKRTest {
namespace {

using PicturePaintObjectTest = PicturePaintTest;

TEST_F(PicturePaintObjectTest, TheRecordMakesSymbolsAndRefusesAggregation) {
    ComPtr<IClassFactory> factory;
    // Asks the module's own entry for the factory, so the object table is tested and not just the
    // class.
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRPicturePaintSymbol, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRPicturePaintSymbol> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRPicturePaintSymbol>(), made.PutVoid()),
              S_OK);
    ComPtr<IUnknown> inner;
    // IUnknown is requested because COM allows no other interface when an outer object is given.
    // The refusal is thus due to the aggregation alone, and the output stays null.
    EXPECT_EQ(factory->CreateInstance(made.Get(), iid_of<IUnknown>(), inner.PutVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(inner);

    IZKRPicturePaintSymbol* main = made.Get();
    // The pointers must be equal: the interface is part of the object itself, not a separate
    // object made for the query.
    EXPECT_EQ(QueryAs<IZKRSymbol>(main).Get(), static_cast<IZKRSymbol*>(main));
    EXPECT_EQ(QueryAs<IZKRBasicPaintSymbol>(main).Get(), static_cast<IZKRBasicPaintSymbol*>(main));
    EXPECT_TRUE(QueryAs<IZKRVisitable>(main));
    EXPECT_TRUE(QueryAs<IClone>(main));
    EXPECT_TRUE(QueryAs<IMarshal>(main));
    const ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(main);
    ASSERT_TRUE(persist);
    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    // The class identifier is what a stream stores to find the class again, so it has to match the
    // one the object was created with.
    EXPECT_EQ(std::memcmp(&clsid, &CLSID_ZKRPicturePaintSymbol, sizeof clsid), 0);
}

TEST_F(PicturePaintObjectTest, TheClassAnswersOfASymbolThatPaintsOnlyAPicture) {
    LONG count = 0;
    EXPECT_EQ(symbol->get_LayerCount(&count), S_OK);
    // The symbol counts as one layer, whether or not it has a picture; none has been set here.
    EXPECT_EQ(count, 1);
    SHORT clips = VARIANT_FALSE;
    EXPECT_EQ(symbol->HasClipping(&clips), S_OK);
    EXPECT_EQ(clips, VARIANT_TRUE);
    ComPtr<IZKRColor> pattern = RgbColor(1, 2, 3);
    // There is no stroke, so the query succeeds with a null colour instead of failing.
    EXPECT_EQ(symbol->QueryPattern(pattern.Put()), S_OK);
    EXPECT_FALSE(pattern);
    // The outputs start at values other than the expected ones, so a query that writes nothing is
    // found out.
    double width = 5.0;
    EXPECT_EQ(symbol->QueryWidth(&width), S_OK);
    EXPECT_EQ(width, 0.0);
    double factor = 0.0;
    double value = 1.0;
    // Factor 1.0 and value 0.0 leave the bounds as they are: the picture does not reach beyond its
    // geometry.
    EXPECT_EQ(symbol->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 0.0);
    // The expected report names the parameter and has to be announced before the call that causes
    // it.
    ExpectReport("pNum");
    EXPECT_EQ(symbol->get_LayerCount(nullptr), E_POINTER);
}

TEST_F(PicturePaintObjectTest, ThePictureLivesInTheInnerMarker) {
    ComPtr<IZKRImage> got;
    // Having no picture is a valid state: the getter succeeds and returns null.
    EXPECT_EQ(symbol->get_Image(got.Put()), S_OK);
    EXPECT_FALSE(got);
    ComPtr<IZKRColor> tint = RgbColor(0, 0, 200);
    ASSERT_EQ(symbol->SetupPicture(picture.Get(), nullptr, tint.Get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(symbol->get_Image(got.Put()), S_OK);
    // The same object comes back, so setting a picture shares it. This differs from duplicating
    // the symbol, which makes a new one.
    EXPECT_EQ(got.Get(), static_cast<IZKRImage*>(picture.Get()));
    ComPtr<IZKRColor> gotTint;
    EXPECT_EQ(symbol->get_ColorTint(gotTint.Put()), S_OK);
    // The tint is shared in the same way.
    EXPECT_EQ(gotTint.Get(), tint.Get());
    // The number is passed through to the marker and back unchanged; the test gives it no meaning
    // beyond that.
    ASSERT_EQ(symbol->put_TextureFilter(zoltZKRTextureFilter(5)), S_OK);
    zoltZKRTextureFilter filter = zoltZKRTextureFilter(0);
    EXPECT_EQ(symbol->get_TextureFilter(&filter), S_OK);
    EXPECT_EQ(filter, zoltZKRTextureFilter(5));
    ExpectReport("pFilter");
    EXPECT_EQ(symbol->get_TextureFilter(nullptr), E_POINTER);
}

TEST_F(PicturePaintObjectTest, ANullAnchorIsRefusedAndKeepsTheSetting) {
    // Both values differ from zero and from each other, so a reset or a swap of x and y would be
    // seen.
    Trelmar::DPoint anchor{0.5, -1.0};
    ASSERT_EQ(symbol->SetPreserveAspectRatio(VARIANT_TRUE, &anchor), S_OK);
    // The call is refused as a whole: the flag of VARIANT_FALSE that came with the null anchor is
    // not taken over either.
    EXPECT_EQ(symbol->SetPreserveAspectRatio(VARIANT_FALSE, nullptr), E_INVALIDARG);
    SHORT preserve = VARIANT_FALSE;
    Trelmar::DPoint got{};
    EXPECT_EQ(symbol->GetPreserveAspectRatio(&preserve, &got), S_OK);
    EXPECT_EQ(preserve, VARIANT_TRUE);
    EXPECT_EQ(got.x, 0.5);
    EXPECT_EQ(got.y, -1.0);
}

TEST_F(PicturePaintObjectTest, ACopyKeepsTheSettingsAStoredBlockDoesNot) {
    ASSERT_EQ(symbol->SetupPicture(picture.Get(), nullptr, nullptr, VARIANT_TRUE), S_OK);
    // Four different numbers, so that exchanged margins would show.
    ASSERT_EQ(symbol->SetCropMargins(1, 2, 3, 4), S_OK);
    Trelmar::DPoint anchor{0.0, 1.0};
    ASSERT_EQ(symbol->SetPreserveAspectRatio(VARIANT_TRUE, &anchor), S_OK);

    ComPtr<IZKRSymbol> duplicate;
    ASSERT_EQ(symbol->Duplicate(duplicate.Put()), S_OK);
    const ComPtr<IZKRPicturePaintSymbol> copy = QueryAs<IZKRPicturePaintSymbol>(duplicate.Get());
    ASSERT_TRUE(copy);
    // Makes sure that the checks below read a new object and not the original.
    ASSERT_NE(copy.Get(), symbol.Get());
    double l = 0, t = 0, r = 0, b = 0;
    EXPECT_EQ(copy->GetCropMargins(&l, &t, &r, &b), S_OK);
    // Compared as one list, so a failure shows all four margins at once.
    EXPECT_EQ(std::vector<double>({l, t, r, b}), std::vector<double>({1, 2, 3, 4}));
    SHORT preserve = VARIANT_FALSE;
    Trelmar::DPoint got{};
    EXPECT_EQ(copy->GetPreserveAspectRatio(&preserve, &got), S_OK);
    EXPECT_EQ(preserve, VARIANT_TRUE);
    EXPECT_EQ(got.y, 1.0);
    // The picture is copied, not shared.
    ComPtr<IZKRImage> image;
    EXPECT_EQ(copy->get_Image(image.Put()), S_OK);
    EXPECT_TRUE(image);
    // A new image object, so changing the original's picture later does not reach the copy.
    EXPECT_NE(image.Get(), static_cast<IZKRImage*>(picture.Get()));

    ComPtr<IPersistStream> loaded;
    // The block is loaded into a fresh symbol, so whatever the stream does not carry shows up as
    // that symbol's defaults.
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPicturePaintSymbol, loaded.Put()), S_OK);
    const std::vector<uint8_t> bytes = Saved(QueryAs<IPersistStream>(symbol.Get()).Get());
    ASSERT_EQ(loaded->Load(StreamOn(bytes).Get()), S_OK);
    const ComPtr<IZKRPicturePaintSymbol> back = QueryAs<IZKRPicturePaintSymbol>(loaded.Get());
    EXPECT_EQ(back->GetCropMargins(&l, &t, &r, &b), S_OK);
    // Margins, preserve flag and anchor are back at zero: settings survive Duplicate but not
    // saving and loading.
    EXPECT_EQ(std::vector<double>({l, t, r, b}), std::vector<double>({0, 0, 0, 0}));
    EXPECT_EQ(back->GetPreserveAspectRatio(&preserve, &got), S_OK);
    EXPECT_EQ(preserve, VARIANT_FALSE);
    EXPECT_EQ(got.y, 0.0);
    EXPECT_EQ(back->get_Image(image.Put()), S_OK);
    // The image is in the block, in contrast to the settings above.
    EXPECT_TRUE(image);
}

TEST_F(PicturePaintObjectTest, ScalingScalesTheEffectOnce) {
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    ASSERT_EQ(symbol->putref_GeometricEffect(effect.Get()), S_OK);
    EXPECT_EQ(symbol->Scale(2.0), S_OK);
    // The list must hold exactly one entry. A second 2.0 would mean that the effect had been
    // scaled twice, by a factor of 4 in all.
    EXPECT_THAT(effect->ScaleCalls(), ElementsAre(2.0));
}

TEST_F(PicturePaintObjectTest, AVisitorSeesTheSymbolAndItsEffectButNotThePicture) {
    ASSERT_EQ(symbol->SetupPicture(picture.Get(), nullptr, nullptr, VARIANT_TRUE), S_OK);
    const ComPtr<VisitableEffect> effect = MakeComObject<VisitableEffect>();
    ASSERT_EQ(symbol->putref_GeometricEffect(effect.Get()), S_OK);
    const ComPtr<IZKRVisitable> visitable = QueryAs<IZKRVisitable>(symbol.Get());
    ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    // Starts as true, so the visit has to write the false that tells the caller to go on.
    short stop = VARIANT_TRUE;
    EXPECT_EQ(visitable->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    // Each "leave" closes the innermost visit: the first belongs to the effect, the second to the
    // symbol. The picture is set but does not appear between them.
    EXPECT_THAT(visitor->seen, ElementsAre("other", "effect", "leave", "leave"));

    visitor = MakeComObject<RecordingVisitor>();
    // A visitor that does not want to descend skips the effect, yet the symbol is still left, so
    // entering and leaving stay paired.
    visitor->descend = false;
    EXPECT_EQ(visitable->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_THAT(visitor->seen, ElementsAre("other", "leave"));
    ExpectReport("pbStop");
    EXPECT_EQ(visitable->Accept(visitor.Get(), nullptr), E_POINTER);
}

TEST_F(PicturePaintObjectTest, TheBlockHoldsTheBaseAndTheInnerMarkersOwnBlock) {
    // A filter value that can be recognised in the block and again after loading.
    ASSERT_EQ(symbol->put_TextureFilter(zoltZKRTextureFilter(7)), S_OK);
    const std::vector<uint8_t> bytes = Saved(QueryAs<IPersistStream>(symbol.Get()).Get());
    // Numbers are stored with the low byte first, so the version 1 is the bytes 1, 0.
    std::vector<uint8_t> expected = {1, 0,      // version
                                     2, 0, 1};  // base: enabled
    // A missing effect still takes up 16 zero bytes. The inner block therefore starts at 2 + 3 +
    // 16 = 21.
    expected.insert(expected.end(), 16, 0);     // no effect
    // Then the block a picture marker of the same picture writes.
    ComPtr<ZKR::ZKRPictureMarkerSymbol> marker =
        ComPtr<ZKR::ZKRPictureMarkerSymbol>::Attach(new ZKR::ZKRPictureMarkerSymbol());
    // The marker needs the same filter as the symbol, or the two inner blocks would differ.
    marker->put_TextureFilter(zoltZKRTextureFilter(7));
    const std::vector<uint8_t> inner = Saved(marker.Get());
    // Guards the read of the version byte, and makes sure that the block holds more than its
    // version.
    ASSERT_GT(inner.size(), 2u);
    EXPECT_EQ(inner[0], 2);  // its own version
    expected.insert(expected.end(), inner.begin(), inner.end());
    EXPECT_EQ(bytes, expected);

    ComPtr<IPersistStream> loaded;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPicturePaintSymbol, loaded.Put()), S_OK);
    std::vector<uint8_t> v2 = bytes;
    // The low byte of the symbol's own version. A version above the known one is refused, not read
    // as if it were the older layout.
    v2[0] = 2;
    EXPECT_EQ(loaded->Load(StreamOn(v2).Get()), ZKR_E_STREAMVERSION);
    std::vector<uint8_t> inner3 = bytes;
    // Index 21 is the first byte of the inner block, so this raises the marker's version from 2 to
    // 3. Its error comes out through the symbol's Load.
    inner3[21] = 3;
    EXPECT_EQ(loaded->Load(StreamOn(inner3).Get()), ZKR_E_STREAMVERSION);
    // The same object that refused two blocks still loads a good one.
    ASSERT_EQ(loaded->Load(StreamOn(bytes).Get()), S_OK);
    zoltZKRTextureFilter filter = zoltZKRTextureFilter(0);
    EXPECT_EQ(QueryAs<IZKRPicturePaintSymbol>(loaded.Get())->get_TextureFilter(&filter), S_OK);
    EXPECT_EQ(filter, zoltZKRTextureFilter(7));
    // A block cut short fails.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3);
    // Which error is returned is left open; what counts is that a short block is not taken for a
    // complete one.
    EXPECT_NE(loaded->Load(StreamOn(cut).Get()), S_OK);
}

// The enabled flag, the effect and the inner picture (image, colour map,
// tint, size and texture filter) are saved: changing them marks the symbol
// dirty, and so does scaling its effect. Anchor, preserve flag and crop
// margins are not saved and mark nothing; a load leaves the symbol clean.
TEST_F(PicturePaintObjectTest, ChangesOfSavedStateMarkTheSymbolDirty) {
    using S = IZKRPicturePaintSymbol;
    // Each case gets a new symbol, so one change cannot leave its mark on the next.
    const auto make = [] {
        ComPtr<S> made;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRPicturePaintSymbol, made.Put()), S_OK);
        return made;
    };
    // Saved clean after `prepare`.
    const auto cleanAfter = [&](std::function<void(S*)> prepare) {
        // Captures by value: the returned function is called after cleanAfter has returned, when
        // its parameter no longer exists.
        return [=] {
            ComPtr<S> made = make();
            prepare(made.Get());
            // Saving is done for its effect on the dirty state, and the bytes are thrown away. The
            // preparation itself marks the symbol dirty, which would hide the change under test.
            Saved(QueryAs<IPersistStream>(made.Get()).Get());
            return made;
        };
    };
    // The cases below refer to these objects by reference or plain pointer, so they have to live
    // until the last case has run.
    const ComPtr<IZKRGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    const ComPtr<IZKRColor> tint = RgbColor(1, 2, 3);
    const ComPtr<ZKR::ColorMap> map = MapOf(tint.Get(), RgbColor(4, 5, 6).Get());
    IZKRImage* image = picture.Get();
    // Where a case has a second call, it sets another value than the first, so that it is a real
    // change as well.
    ExpectChangesMarkDirty<S>(
        make,
        {
            {"enabled", [](S* s) { return s->put_Enabled(VARIANT_FALSE); },
             [](S* s) { return s->put_Enabled(VARIANT_TRUE); }},
            {"effect", [&](S* s) { return s->putref_GeometricEffect(effect.Get()); },
             [](S* s) { return s->putref_GeometricEffect(nullptr); }},
            {"image", [&](S* s) { return s->SetupPicture(image, nullptr, nullptr, 0); },
             [](S* s) { return s->SetupPicture(nullptr, nullptr, nullptr, 0); }},
            {"colour map", [&](S* s) { return s->SetupPicture(nullptr, map.Get(), nullptr, 0); }},
            {"tint", [&](S* s) { return s->SetupPicture(nullptr, nullptr, tint.Get(), 0); }},
            {"texture filter", [](S* s) { return s->put_TextureFilter(zoltZKRTextureFilter(1)); },
             [](S* s) { return s->put_TextureFilter(zoltZKRTextureFilter(2)); }},
        });
    // The same image, now sizing the marker: 200 x 100 pixels at 96 dpi are
    // 150 x 75 points.
    ExpectChangesMarkDirty<S>(
        cleanAfter([&](S* s) { s->SetupPicture(image, nullptr, nullptr, 0); }),
        {{"size from the image", [&](S* s) { return s->SetupPicture(image, nullptr, nullptr, -1); },
          [&](S* s) { return s->SetupPicture(image, nullptr, nullptr, 0); }}});
    // A factor of 1.0 counts as a change too: the symbol is marked whenever it passes a scaling on
    // to its effect.
    ExpectChangesMarkDirty<S>(cleanAfter([&](S* s) { s->putref_GeometricEffect(effect.Get()); }),
                              {{"scaled effect", [](S* s) { return s->Scale(2.0); },
                                [](S* s) { return s->Scale(1.0); }}});

    Trelmar::DPoint anchor{0.0, 1.0};
    // The counterpart to the cases above: these calls succeed and change the symbol or its cache,
    // but nothing that the block contains.
    ExpectCallsLeaveClean<S>(
        make, {
                  {"crop margins", [](S* s) { return s->SetCropMargins(1, 2, 3, 4); }},
                  {"preserve aspect ratio",
                   [&](S* s) { return s->SetPreserveAspectRatio(VARIANT_TRUE, &anchor); }},
                  {"texture cache", [](S* s) { return s->ClearTextureCache(); }},
                  {"scale without effect", [](S* s) { return s->Scale(2.0); }},
              });
    ExpectCallsLeaveClean<S>(
        cleanAfter([&](S* s) { s->SetupPicture(image, map.Get(), tint.Get(), -1); }),
        {{"the held picture again",
          [&](S* s) { return s->SetupPicture(image, map.Get(), tint.Get(), -1); }}});

    const ComPtr<S> loaded = make();
    // Makes the symbol dirty first; otherwise a Load that did not touch the dirty state would pass
    // unnoticed.
    loaded->put_Enabled(VARIANT_FALSE);
    const ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(loaded.Get());
    // The block comes from a new default symbol. The temporaries in this expression live until
    // Load has returned.
    ASSERT_EQ(persist->Load(StreamOn(Saved(QueryAs<IPersistStream>(make().Get()).Get())).Get()),
              S_OK);
    // IsDirty answers S_FALSE for clean, so the check is for that value and not for a general
    // success.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
}

}  // namespace
}  // namespace ZKRTest
