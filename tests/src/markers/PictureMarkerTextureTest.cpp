// The picture marker's texture cache: one CreateImage for as long as the
// canvases accept the texture, renewal on a canvas that refuses it, the
// canvas lock around every creation, failures, the operations that drop the
// texture, and concurrent fetches from two threads.
#include <atomic>
#include <thread>

#include <functional>
#include "PictureMarkerTestSupport.h"

namespace ZKRTest {
namespace {

// Starts each test with the picture already set up, then compares two things: which texture object
// a fetch returns, and what the fetch made the canvas do. The first is a comparison of addresses,
// the second a filtered call log checked against the three entries of a single creation. The log
// grows until a test clears it, so an unchanged log after a second fetch means that nothing new
// was made.
class PictureTextureTest : public PictureMarkerTest {
protected:
    void SetUp() override {
        PictureMarkerTest::SetUp();
        SetUpPicture();
    }
    // A texture for `on`, or null.
    ComPtr<IZKRCanvasImage> Texture(ZKR::ReferenceCanvas* on, HRESULT expected = S_OK) {
        // Starts null, so a failed fetch that writes nothing is returned as null. The caller
        // receives a reference of its own, which keeps the texture alive after the marker drops
        // it.
        ComPtr<IZKRCanvasImage> texture;
        EXPECT_EQ(marker->GetTexture(on, texture.Put()), expected);
        return texture;
    }
    std::vector<std::string> Creations(ZKR::ReferenceCanvas* on) {
        return on->CallsOf({"Lock", "CreateImage", "Unlock"});
    }
    static std::vector<std::string> OneCreation() {
        // The arguments appear under the names the fixture gave them on its canvas; a canvas
        // without those names would not log this text.
        return {"Lock", "CreateImage(picture, map, tint, 0)", "Unlock"};
    }
};

TEST_F(PictureTextureTest, OneTextureServesEveryCallOnCanvasesThatAcceptIt) {
    const ComPtr<IZKRCanvasImage> first = Texture(canvas.Get());
    ASSERT_TRUE(first);
    double w = 0, h = 0;
    EXPECT_EQ(first->QuerySize(&w, &h), S_OK);
    EXPECT_EQ(w, 300.0);
    EXPECT_EQ(h, 150.0);
    // Three more fetches must leave the log at the three entries of the first one.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Texture(canvas.Get()).Get(), first.Get());
    EXPECT_EQ(Creations(canvas.Get()), OneCreation());
    // Another canvas of the same resolution takes it as it is.
    ComPtr<ZKR::ReferenceCanvas> other = ZKR::ReferenceCanvas::Create();
    EXPECT_EQ(Texture(other.Get()).Get(), first.Get());
    // Reuse takes no lock either: the filter would show a Lock even without a CreateImage.
    EXPECT_THAT(Creations(other.Get()), IsEmpty());
    EXPECT_THAT(other->BracketProblems(), IsEmpty());
}

TEST_F(PictureTextureTest, ACanvasThatRefusesTheTextureGetsANewOneThatStaysCached) {
    const ComPtr<IZKRCanvasImage> first = Texture(canvas.Get());
    ComPtr<ZKR::ReferenceCanvas> refusing = ZKR::ReferenceCanvas::Create();
    // Names belong to one canvas, so they are repeated here for the log to match OneCreation.
    refusing->Name(static_cast<IZKRImage*>(image.Get()), "picture");
    refusing->Name(static_cast<IZKRColorMap*>(map.Get()), "map");
    refusing->Name(tint.Get(), "tint");
    refusing->RefuseImages(true);
    const ComPtr<IZKRCanvasImage> renewed = Texture(refusing.Get());
    ASSERT_TRUE(renewed);
    // The test still holds the first texture, so its address cannot be reused and a different
    // address proves a different object.
    EXPECT_NE(renewed.Get(), first.Get());
    EXPECT_EQ(Creations(refusing.Get()), OneCreation());
    // The first canvas accepts the new texture: nothing is made there again.
    EXPECT_EQ(Texture(canvas.Get()).Get(), renewed.Get());
    // This log was not cleared: its three entries are those of the very first fetch.
    EXPECT_EQ(Creations(canvas.Get()), OneCreation());
    EXPECT_THAT(refusing->BracketProblems(), IsEmpty());
}

TEST_F(PictureTextureTest, ALockFailureReturnsNoTextureAndMakesNone) {
    canvas->FailCall("Lock", 1, E_ABORT);
    EXPECT_FALSE(Texture(canvas.Get(), E_ABORT));
    // There is no Unlock in the log, because a lock that was not obtained must not be given back.
    EXPECT_EQ(Creations(canvas.Get()), std::vector<std::string>{"Lock -> E_ABORT"});
    // The next call tries again.
    canvas->ClearCalls();
    EXPECT_TRUE(Texture(canvas.Get()));
    EXPECT_EQ(Creations(canvas.Get()), OneCreation());
}

TEST_F(PictureTextureTest, ACreationFailureUnlocksAndDropsThePreviousTexture) {
    const ComPtr<IZKRCanvasImage> first = Texture(canvas.Get());
    // Refusing the cached texture is what forces a second creation; otherwise the fetch would be
    // answered from the cache and the prepared failure would not be met.
    canvas->RefuseImages(true);
    canvas->FailCall("CreateImage", 1, E_OUTOFMEMORY);
    canvas->ClearCalls();
    EXPECT_FALSE(Texture(canvas.Get(), E_OUTOFMEMORY));
    // The Unlock has to follow a failed creation too, or the canvas would stay locked and TearDown
    // would find a lock depth other than 0.
    EXPECT_EQ(Creations(canvas.Get()),
              (std::vector<std::string>{
                  "Lock", "CreateImage(picture, map, tint, 0) -> E_OUTOFMEMORY", "Unlock"}));
    // The cache is empty: a canvas that would have taken the first texture gets a new one.
    canvas->RefuseImages(false);
    canvas->ClearCalls();
    const ComPtr<IZKRCanvasImage> next = Texture(canvas.Get());
    ASSERT_TRUE(next);
    EXPECT_NE(next.Get(), first.Get());
    EXPECT_EQ(Creations(canvas.Get()), OneCreation());
}

TEST_F(PictureTextureTest, WhatChangesThePictureDropsTheTextureAndTheFilterDoesNot) {
    // Each change runs between two fetches on the same accepting canvas, so only the change itself
    // can cause a new texture.
    struct Case {
        const char* name;
        std::function<void()> change;
        bool dropped;
    };
    const Case cases[] = {
        {"put_TextureFilter", [this] { Marker()->put_TextureFilter(zoltZKRTextureFilter(5)); },
         false},
        {"SetupPicture with the same picture", [this] { SetUpPicture(); }, true},
        {"ClearTextureCache", [this] { EXPECT_EQ(Marker()->ClearTextureCache(), S_OK); }, true},
        {"Load",
         [this] {
             // The marker is saved before it is loaded from its own bytes, so the picture stays
             // equal in content and the texture is dropped by the Load alone.
             const std::vector<uint8_t> bytes = Saved(Persist());
             EXPECT_EQ(Persist()->Load(StreamOn(bytes).Get()), S_OK);
         },
         true},
        {"a refused Load",
         [this] {
             // The two bytes are refused for their version, yet the texture goes, and the fetch
             // that follows must still succeed.
             EXPECT_EQ(Persist()->Load(StreamOn({3, 0}).Get()), ZKR_E_STREAMVERSION);
         },
         true},
        {"a colour applied through the colour map",
         [this] { EXPECT_EQ(marker->ApplyColor(RgbColor(1, 2, 3).Get()), S_OK); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each row a texture made just before its change, whatever the row before it left
        // behind.
        marker->ClearTextureCache();
        const ComPtr<IZKRCanvasImage> before = Texture(canvas.Get());
        c.change();
        canvas->ClearCalls();
        const ComPtr<IZKRCanvasImage> after = Texture(canvas.Get());
        ASSERT_TRUE(after);
        EXPECT_EQ(after.Get() != before.Get(), c.dropped);
        // A creation is three entries: Lock, CreateImage, Unlock. Only the count is compared,
        // since after a Load the picture need not be the object that was named.
        EXPECT_EQ(Creations(canvas.Get()).size(), c.dropped ? 3u : 0u);
    }
}

TEST_F(PictureTextureTest, CopiesNeverShareTheTexture) {
    const ComPtr<IZKRCanvasImage> mine = Texture(canvas.Get());
    ComPtr<IZKRSymbol> duplicate;
    ASSERT_EQ(marker->Duplicate(duplicate.Put()), S_OK);
    // GetTexture is called on the class itself, so the interface pointer has to be cast back to
    // it.
    auto* copy = dynamic_cast<ZKR::ZKRPictureMarkerSymbol*>(duplicate.Get());
    ASSERT_TRUE(copy);
    // A target that had a texture of its own loses it to the copied picture.
    ComPtr<ZKR::ZKRPictureMarkerSymbol> target = Fresh();
    target->SetupPicture(PictureOf(2, 2).Get(), nullptr, nullptr, VARIANT_FALSE);
    ComPtr<IZKRCanvasImage> old;
    // Fills the target's cache before the copy; without this fetch there would be no old texture
    // to lose.
    ASSERT_EQ(target->GetTexture(canvas.Get(), old.Put()), S_OK);
    ASSERT_EQ(marker->CopyTo(target.Get()), S_OK);
    for (ZKR::ZKRPictureMarkerSymbol* other : {copy, target.Get()}) {
        ComPtr<IZKRCanvasImage> theirs;
        ASSERT_EQ(other->GetTexture(canvas.Get(), theirs.Put()), S_OK);
        EXPECT_NE(theirs.Get(), mine.Get());
        EXPECT_NE(theirs.Get(), old.Get());
        double w = 0, h = 0;
        theirs->QuerySize(&w, &h);
        // 300 is the width of the copied picture; the target's own was 2 pixels wide.
        EXPECT_EQ(w, 300.0);
    }
    // Copied onto itself, a marker keeps its picture and its texture.
    EXPECT_EQ(marker->CopyTo(marker.Get()), S_OK);
    EXPECT_EQ(marker->Image(), static_cast<IZKRImage*>(image.Get()));
    EXPECT_EQ(Texture(canvas.Get()).Get(), mine.Get());
}

TEST_F(PictureTextureTest, NullArgumentsAreRefused) {
    ComPtr<IZKRCanvasImage> texture;
    EXPECT_EQ(marker->GetTexture(nullptr, texture.Put()), E_POINTER);
    EXPECT_EQ(marker->GetTexture(canvas.Get(), nullptr), E_POINTER);
    // Both pointers are checked before the canvas is touched, so not even a Lock is logged.
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(PictureTextureTest, TwoThreadsFetchAndDropConcurrently) {
    constexpr int kRounds = 300;
    std::atomic<int> failures{0};
    const auto fetch = [&](bool drops) {
        // Each thread has a canvas to itself; the marker and its cache are all they share.
        ComPtr<ZKR::ReferenceCanvas> own = ZKR::ReferenceCanvas::Create();
        for (int i = 0; i < kRounds; ++i) {
            ComPtr<IZKRCanvasImage> texture;
            if (marker->GetTexture(own.Get(), texture.Put()) != S_OK || !texture)
                ++failures;
            // Drops at 0, 7, 14 and so on up to 294, which is 43 times in 300 rounds, so the other
            // thread meets both a full and an empty cache.
            if (drops && i % 7 == 0)
                marker->ClearTextureCache();
        }
        if (!own->BracketProblems().empty() || own->LockDepth() != 0)
            ++failures;
    };
    std::thread a(fetch, true);
    std::thread b(fetch, false);
    // The threads use the failure count and the marker by reference, so both must have ended
    // before the count is read and the test returns.
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace ZKRTest
