// The fill's stream block (versions 0 to 3 and their flags, the fill-effect
// filter on load, refused and broken blocks), its dirty state, Duplicate
// and IClone.
#include <cmath>
#include <limits>

#include "FillTestSupport.h"
#include "engine/persist/MemoryStream.h"
#include "ostrivel/IZKRColorLock.h"
#include "qoncore/Stream.h"

namespace ZKRTest {
namespace {

using testing::ElementsAre;

// Moves the stream back to its first byte. Reading and writing share one position, so a block just
// written must be rewound before it can be loaded.
void Rewind(IStream* stream) {
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
}

ComPtr<IStream> NewStream() {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    return stream;
}

// Reads up to count bytes from the start and shrinks the result to what was there, so a short
// stream gives a short vector. The stream is left rewound, ready for a Load.
std::vector<uint8_t> Head(IStream* stream, size_t count) {
    std::vector<uint8_t> bytes(count);
    Rewind(stream);
    ULONG read = 0;
    stream->Read(bytes.data(), ULONG(count), &read);
    bytes.resize(read);
    Rewind(stream);
    return bytes;
}

// A fill effect that cannot be cloned.
class PlainFillEffect : public ComObject<PlainFillEffect, IZKRFillOpEffect> {
public:
    HRESULT get_EffectType(zoltZKRFillEffectType* p) override {
        *p = zoltZKRFillEffectSoftedge;
        return S_OK;
    }
    HRESULT get_Radius(double* p) override {
        *p = 1.0;
        return S_OK;
    }
    HRESULT put_Radius(double) override { return S_OK; }
    HRESULT QueryInflateCoefs(double* f, double* v) override {
        *f = 1.0;
        *v = 1.0;
        return S_OK;
    }
    HRESULT IsCompatibleWithPattern(IZKRPattern*, VARIANT_BOOL* yes) override {
        *yes = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT SetupEffect(IZKRCanvas*) override { return S_OK; }
    HRESULT Scale(double) override { return S_OK; }
    HRESULT ClearCache() override { return S_OK; }
    // Duplicate works although the class declares IZKRFillOpEffect alone, without IClone or
    // IPersistStream. SetFillEffect therefore accepts the effect, and the failure comes later,
    // when the fill is saved or duplicated. Detach hands the new reference to the caller.
    HRESULT Duplicate(IZKRFillOpEffect** copy) override {
        *copy = MakeComObject<PlainFillEffect>().Detach();
        return S_OK;
    }
};

class FillOpPersist : public FillOpTest {
protected:
    // Queries the interface at first use and keeps it for the rest of the test. The returned
    // pointer is borrowed from the fixture and is valid until TearDown.
    IPersistStream* Persist() {
        if (!persist)
            persist = QueryAs<IPersistStream>(fill.Get());
        return persist.Get();
    }

    ComPtr<IZKRSimpleFillOp> NewFill() {
        ComPtr<IZKRSimpleFillOp> other;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, other.Put()), S_OK);
        return other;
    }

    // The fill's block saved, then loaded into a new fill.
    ComPtr<IZKRSimpleFillOp> RoundTrip() {
        const ComPtr<IStream> stream = NewStream();
        EXPECT_EQ(Persist()->Save(stream.Get(), TRUE), S_OK);
        Rewind(stream.Get());
        ComPtr<IZKRSimpleFillOp> loaded = NewFill();
        EXPECT_EQ(QueryAs<IPersistStream>(loaded.Get())->Load(stream.Get()), S_OK);
        return loaded;
    }

    // A block of `version` with the given flag bytes and a pattern.
    ComPtr<IStream> Block(int16_t version, std::vector<uint8_t> flags, IUnknown* pattern,
                          IUnknown* fillEffect = nullptr) {
        // Writes the block by hand: the version as 16 bits, one byte for each flag, then three
        // object slots, of which the middle one is left null. The caller must give as many flags
        // as the version has, or the objects are read from the wrong place.
        const ComPtr<IStream> stream = NewStream();
        Qon::QonStreamWrite(stream.Get(), version);
        for (uint8_t flag : flags)
            Qon::QonStreamWrite(stream.Get(), flag);
        Qon::SaveObject(stream.Get(), pattern);
        Qon::SaveObject(stream.Get(), nullptr);
        Qon::SaveObject(stream.Get(), fillEffect);
        Rewind(stream.Get());
        return stream;
    }

    ComPtr<IPersistStream> persist;
    void TearDown() override {
        persist = nullptr;
        FillOpTest::TearDown();
    }
};

// Turns the answer code of a flag getter into a bool. S_FALSE is a success code, so SUCCEEDED
// could not tell off from on.
bool Flag(HRESULT answer) {
    return answer == S_OK;
}

// The three flags are moved away from their defaults and each object carries a number to recognize
// it by: height 7, offset (3, 4), radius 2.5.
TEST_F(FillOpPersist, RoundTripKeepsEveryField) {
    const ComPtr<TestTiledPattern> tiled = TestTiledPattern::Create();
    tiled->put_Height(7.0);
    const ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(3, 4);
    fill->putref_Pattern(tiled->Pattern());
    fill->putref_GeometricEffect(effect.Get());
    fill->SetFillEffect(TestFillEffect::Create(zoltZKRFillEffectEmboss, 2.5)->Effect());
    fill->put_Enabled(VARIANT_FALSE);
    fill->put_SaveCanvasState(VARIANT_TRUE);
    QueryAs<IZKRColorLock>(fill.Get())->put_ColorLock(VARIANT_TRUE);

    // The version takes two bytes, low byte first, so the block is expected to begin 3, 0; the
    // flags follow as 0 for disabled, 1 and 1.
    const ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(Persist()->Save(stream.Get(), TRUE), S_OK);
    // Version 3, then enabled, save canvas state and colour lock as bytes.
    EXPECT_THAT(Head(stream.Get(), 5), ElementsAre(3, 0, 0, 1, 1));

    ComPtr<IZKRSimpleFillOp> loaded = NewFill();
    // No rewind is needed here, since Head has left the stream at its start.
    ASSERT_EQ(QueryAs<IPersistStream>(loaded.Get())->Load(stream.Get()), S_OK);
    EXPECT_FALSE(Flag(loaded->get_Enabled(nullptr)));
    EXPECT_TRUE(Flag(loaded->get_SaveCanvasState(nullptr)));
    EXPECT_TRUE(Flag(QueryAs<IZKRColorLock>(loaded.Get())->get_ColorLock(nullptr)));
    ComPtr<IZKRPattern> pattern;
    loaded->get_Pattern(pattern.Put());
    ComPtr<IZKRTiledPattern> loadedTiled = pattern.As<IZKRTiledPattern>();
    ASSERT_TRUE(loadedTiled);
    double height = 0.0;
    loadedTiled->get_Height(&height);
    EXPECT_EQ(height, 7.0);
    ComPtr<IZKRGeometricEffect> loadedEffect;
    loaded->get_GeometricEffect(loadedEffect.Put());
    ASSERT_TRUE(loadedEffect);
    // The cast relies on Load having recreated the effect in the class it was saved from.
    EXPECT_EQ(static_cast<ZKR::ReferenceGeometricEffect*>(loadedEffect.Get())->OffsetY(), 4.0);
    ComPtr<IZKRFillOpEffect> loadedFillEffect;
    loaded->GetFillEffect(loadedFillEffect.Put());
    ASSERT_TRUE(loadedFillEffect);
    double radius = 0.0;
    loadedFillEffect->get_Radius(&radius);
    EXPECT_EQ(radius, 2.5);
}

// Versions 0 and 1 hold the enabled flag alone, version 2 adds the save state and version 3 the
// colour lock. What a block lacks keeps the receiver's value: version 2 with {1, 0} enables the
// fill and clears the save state, while the colour lock stays on.
TEST_F(FillOpPersist, OlderVersionsKeepTheFlagsTheyDoNotHold) {
    struct Case {
        int16_t version;
        std::vector<uint8_t> flags;
        bool enabled, saveState, colorLock;
    };
    // The receiving fill starts with both later flags on.
    const Case cases[] = {
        {0, {0}, false, true, true},
        {1, {0}, false, true, true},
        {2, {1, 0}, true, false, true},
        {3, {1, 0, 0}, true, false, false},
    };
    for (const Case& c : cases) {
        const ComPtr<IZKRSimpleFillOp> target = NewFill();
        target->put_SaveCanvasState(VARIANT_TRUE);
        QueryAs<IZKRColorLock>(target.Get())->put_ColorLock(VARIANT_TRUE);
        const ComPtr<IStream> stream = Block(c.version, c.flags, MakeSolid().Get());
        ASSERT_EQ(QueryAs<IPersistStream>(target.Get())->Load(stream.Get()), S_OK) << c.version;
        EXPECT_EQ(Flag(target->get_Enabled(nullptr)), c.enabled) << c.version;
        EXPECT_EQ(Flag(target->get_SaveCanvasState(nullptr)), c.saveState) << c.version;
        EXPECT_EQ(Flag(QueryAs<IZKRColorLock>(target.Get())->get_ColorLock(nullptr)), c.colorLock)
            << c.version;
        ComPtr<IZKRPattern> pattern;
        target->get_Pattern(pattern.Put());
        // The pattern follows the flags directly, so finding a solid one also shows that the right
        // number of flag bytes was consumed.
        EXPECT_TRUE(pattern.As<IZKRSolidPattern>()) << c.version;
    }
}

TEST_F(FillOpPersist, KeepsALoadedFillEffectOnlyWhenItCanRunOverThePattern) {
    // NaN compares false with any number. A filter that keeps an effect when its radius is above 0
    // would drop it, so the row settles that NaN is kept while a radius of 0 is dropped.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        bool solid;  // else a hatch
        double radius;
        bool kept;
    };
    const Case cases[] = {
        {"solid, radius 2", true, 2.0, true},
        {"radius 0", true, 0.0, false},
        {"NaN radius", true, nan, true},
        {"hatch pattern", false, 2.0, false},
    };
    for (const Case& c : cases) {
        const ComPtr<TestFillEffect> effect =
            TestFillEffect::Create(zoltZKRFillEffectSoftedge, c.radius);
        const ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
        const ComPtr<IZKRSolidPattern> solid = MakeSolid();
        IUnknown* pattern = c.solid ? static_cast<IUnknown*>(solid.Get()) : hatch->Pattern();
        const ComPtr<IStream> stream = Block(3, {1, 0, 0}, pattern, effect->Effect());
        const ComPtr<IZKRSimpleFillOp> target = NewFill();
        // Dropping the effect is no load failure: the block loads with S_OK and the fill ends up
        // without one.
        ASSERT_EQ(QueryAs<IPersistStream>(target.Get())->Load(stream.Get()), S_OK) << c.name;
        ComPtr<IZKRFillOpEffect> held;
        target->GetFillEffect(held.Put());
        EXPECT_EQ(bool(held), c.kept) << c.name;
    }
    // Without a pattern no effect is compatible.
    const ComPtr<IStream> stream = Block(3, {1, 0, 0}, nullptr, TestFillEffect::Create()->Effect());
    ASSERT_EQ(Persist()->Load(stream.Get()), S_OK);
    ComPtr<IZKRFillOpEffect> held;
    fill->GetFillEffect(held.Put());
    EXPECT_FALSE(held);
}

// The fill starts enabled, with a pattern and the save state on, and the same fill receives the
// four blocks in turn. A load that stored fields as it read them would show: the flag bytes in the
// blocks are 0, which would disable it.
TEST_F(FillOpPersist, RefusedAndBrokenBlocksLeaveTheFillAsItWas) {
    fill->putref_Pattern(MakeSolid().Get());
    fill->put_SaveCanvasState(VARIANT_TRUE);
    struct Case {
        const char* name;
        ComPtr<IStream> stream;
        HRESULT code;
    };
    const ComPtr<IStream> truncated = NewStream();
    // Version 3 calls for three flag bytes and this block ends after two, so the load fails after
    // reading some values that must not reach the fill.
    Qon::QonStreamWrite(truncated.Get(), int16_t{3});
    Qon::QonStreamWrite(truncated.Get(), uint8_t{0});
    Qon::QonStreamWrite(truncated.Get(), uint8_t{0});
    Rewind(truncated.Get());
    const Case cases[] = {
        {"newer version", Block(4, {0, 0, 0}, nullptr), ZKR_E_STREAMVERSION},
        {"negative version", Block(-1, {0}, nullptr), E_FAIL},
        {"cut after the flags", truncated, E_FAIL},
        {"empty stream", NewStream(), E_FAIL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Persist()->Load(c.stream.Get()), c.code) << c.name;
        EXPECT_TRUE(Flag(fill->get_Enabled(nullptr))) << c.name;
        EXPECT_TRUE(Flag(fill->get_SaveCanvasState(nullptr))) << c.name;
        ComPtr<IZKRPattern> pattern;
        fill->get_Pattern(pattern.Put());
        EXPECT_TRUE(pattern) << c.name;
    }
}

TEST_F(FillOpPersist, SaveFailsWithAnObjectThatCannotPersist) {
    // A fill effect that cannot persist fails the save; the pattern stays dirty.
    const ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    hatch->MarkDirty(true);
    fill->putref_Pattern(hatch->Pattern());
    fill->SetFillEffect(MakeComObject<PlainFillEffect>().Get());
    ExpectReport("IPersistStream");
    EXPECT_EQ(Persist()->Save(NewStream().Get(), FALSE), E_NOINTERFACE);
    EXPECT_EQ(Persist()->IsDirty(), S_OK);
}

TEST_F(FillOpPersist, IsDirtyIsThePatterns) {
    EXPECT_EQ(Persist()->IsDirty(), S_FALSE);
    const ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    fill->putref_Pattern(hatch->Pattern());
    // The mark is made on the pattern after it was set, and the fill's answer follows, so the fill
    // asks the pattern at the time of the call.
    hatch->MarkDirty(true);
    EXPECT_EQ(Persist()->IsDirty(), S_OK);
    // A save that keeps the dirty state leaves the pattern dirty; a clearing one cleans it.
    EXPECT_EQ(Persist()->Save(NewStream().Get(), FALSE), S_OK);
    EXPECT_EQ(Persist()->IsDirty(), S_OK);
    EXPECT_EQ(Persist()->Save(NewStream().Get(), TRUE), S_OK);
    EXPECT_EQ(Persist()->IsDirty(), S_FALSE);
    ULARGE_INTEGER size{};
    // A value other than 0, so the expected 0 shows that the size is cleared even though the
    // method answers E_NOTIMPL.
    size.QuadPart = 5;
    EXPECT_EQ(Persist()->GetSizeMax(&size), E_NOTIMPL);
    EXPECT_EQ(size.QuadPart, 0u);
}

TEST_F(FillOpPersist, DuplicateIsADeepCopy) {
    const ComPtr<TestTiledPattern> tiled = TestTiledPattern::Create();
    const ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(3, 4);
    fill->putref_Pattern(tiled->Pattern());
    fill->putref_GeometricEffect(effect.Get());
    fill->SetFillEffect(TestFillEffect::Create(zoltZKRFillEffectSoftedge, 2.5)->Effect());
    fill->put_Enabled(VARIANT_FALSE);
    QueryAs<IZKRColorLock>(fill.Get())->put_ColorLock(VARIANT_TRUE);

    ComPtr<IZKRPaintingOp> copyOp;
    ASSERT_EQ(fill->Duplicate(copyOp.Put()), S_OK);
    const ComPtr<IZKRSimpleFillOp> copy = copyOp.As<IZKRSimpleFillOp>();
    ASSERT_TRUE(copy);
    EXPECT_FALSE(Flag(copy->get_Enabled(nullptr)));
    EXPECT_FALSE(Flag(copy->get_SaveCanvasState(nullptr)));
    EXPECT_TRUE(Flag(QueryAs<IZKRColorLock>(copy.Get())->get_ColorLock(nullptr)));
    ComPtr<IZKRPattern> pattern;
    copy->get_Pattern(pattern.Put());
    EXPECT_TRUE(pattern && pattern.Get() != tiled->Pattern());
    ComPtr<IZKRGeometricEffect> copiedEffect;
    copy->get_GeometricEffect(copiedEffect.Put());
    ASSERT_TRUE(copiedEffect);
    // A different address with the same offset: the copy has its own effect, and changing one
    // fill's effect leaves the other's alone.
    EXPECT_NE(copiedEffect.Get(), static_cast<IZKRGeometricEffect*>(effect.Get()));
    EXPECT_EQ(static_cast<ZKR::ReferenceGeometricEffect*>(copiedEffect.Get())->OffsetX(), 3.0);
    ComPtr<IZKRFillOpEffect> original, copiedFillEffect;
    fill->GetFillEffect(original.Put());
    copy->GetFillEffect(copiedFillEffect.Put());
    ASSERT_TRUE(copiedFillEffect);
    // Compared with the effect the fill holds, since the temporary passed to SetFillEffect was
    // already copied there.
    EXPECT_NE(copiedFillEffect.Get(), original.Get());
    double radius = 0.0;
    copiedFillEffect->get_Radius(&radius);
    EXPECT_EQ(radius, 2.5);
}

TEST_F(FillOpPersist, DuplicateFailuresReleaseTheCopy) {
    const ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    fill->putref_Pattern(hatch->Pattern());
    ComPtr<IZKRPaintingOp> copy;

    hatch->ScriptDuplicate(E_OUTOFMEMORY);
    EXPECT_EQ(fill->Duplicate(copy.Put()), E_OUTOFMEMORY);
    // Duplicating works again, so the next failure can come from the copy's type alone.
    hatch->ScriptDuplicate(S_OK);
    // A copy that can no longer fill.
    hatch->SetDuplicateType(zoltZKRPatternType(zoltZKRPatternStrokable | zoltZKRPatternFamilyRect));
    // The duplicated pattern has its type checked as well: stroke-only, it is refused with the
    // code putref_Pattern gives for such a pattern.
    EXPECT_EQ(fill->Duplicate(copy.Put()), E_INVALIDARG);
    EXPECT_FALSE(copy);

    fill->putref_Pattern(MakeSolid().Get());
    fill->SetFillEffect(MakeComObject<PlainFillEffect>().Get());
    // The effect's own Duplicate would succeed, so E_NOINTERFACE shows that the fill copies its
    // fill effect through an interface this class does not offer.
    EXPECT_EQ(fill->Duplicate(copy.Put()), E_NOINTERFACE);
    EXPECT_FALSE(copy);
}

TEST_F(FillOpPersist, CloneAndIsEqualGoThroughTheBlock) {
    fill->putref_Pattern(MakeSolid().Get());
    fill->put_SaveCanvasState(VARIANT_TRUE);
    const ComPtr<IClone> clonable = QueryAs<IClone>(fill.Get());
    ComPtr<IClone> clone;
    ASSERT_EQ(clonable->Clone(clone.Put()), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(clonable->IsEqual(clone.Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    // One flag changed in the original while the clone keeps the old value is enough to make them
    // unequal.
    fill->put_SaveCanvasState(VARIANT_FALSE);
    clonable->IsEqual(clone.Get(), &equal);
    EXPECT_EQ(equal, VARIANT_FALSE);
}

}  // namespace
}  // namespace ZKRTest
