// Peers that answer a 16-bit truth with a non-zero value other than
// VARIANT_TRUE: the fill takes any non-zero answer as true.
#include "FillTestSupport.h"
#include "com/ClassProvider.h"
#include "engine/persist/MemoryStream.h"
#include "engine/persist/PersistentComObject.h"
#include "qoncore/Stream.h"

namespace ZKRTest {
namespace {

// GetClassID reports this identifier and the provider below registers it, so that a load can make
// a new effect from a saved one.
ZOLT_DEFINE_GUID(CLSID_OneForTrueEffect, "6E0D4F30-91C2-4B7A-8D15-3A2F6C7B9E51");

// A visible fillable pattern that writes 1 for its visibility.
class OneForTruePattern : public ComObject<OneForTruePattern, IZKRPattern> {
public:
    HRESULT get_Type(zoltZKRPatternType* type) override {
        *type = zoltZKRPatternSolid;
        return S_OK;
    }
    HRESULT QueryModifiedGSFlags(LONG* flags) override {
        *flags = 0;
        return S_OK;
    }
    HRESULT IsVisible(short* visible) override {
        *visible = 1;
        return S_OK;
    }
    HRESULT Scale(double) override { return S_OK; }
    HRESULT Duplicate(IZKRPattern** copy) override {
        *copy = MakeComObject<OneForTruePattern>().Detach();
        return S_OK;
    }
};

// A persistent fill effect with radius 1 that writes 1 when it accepts a pattern.
// Stream block: i16 version 1.
class OneForTrueEffect : public ZKR::PersistentComObject<OneForTrueEffect, IZKRFillOpEffect> {
public:
    HRESULT get_EffectType(zoltZKRFillEffectType* type) override {
        *type = zoltZKRFillEffectSoftedge;
        return S_OK;
    }
    HRESULT get_Radius(double* radius) override {
        *radius = 1.0;
        return S_OK;
    }
    HRESULT put_Radius(double) override { return S_OK; }
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        *factor = 1.0;
        *value = 1.0;
        return S_OK;
    }
    HRESULT IsCompatibleWithPattern(IZKRPattern*, VARIANT_BOOL* yes) override {
        *yes = 1;
        return S_OK;
    }
    HRESULT SetupEffect(IZKRCanvas*) override { return S_OK; }
    HRESULT Scale(double) override { return S_OK; }
    HRESULT ClearCache() override { return S_OK; }
    HRESULT Duplicate(IZKRFillOpEffect** copy) override {
        *copy = MakeComObject<OneForTrueEffect>().Detach();
        return S_OK;
    }
    HRESULT GetClassID(CLSID* clsid) override {
        *clsid = CLSID_OneForTrueEffect;
        return S_OK;
    }
    HRESULT Load(IStream* stream) override {
        int16_t version = 0;
        // Reads the same two bytes that Save writes, so that the stream stands behind this block
        // afterwards.
        return Qon::QonStreamReadExact(stream, &version);
    }
    HRESULT Save(IStream* stream, BOOL clearDirty) override {
        return SaveCompleted(Qon::QonStreamWrite(stream, int16_t{1}), clearDirty);
    }
};

// Has to be a constexpr array of static storage, because it is passed as a template argument to
// ClassObjectFrom.
constexpr zolt::PlatformClass c_Classes[] = {
    {&CLSID_OneForTrueEffect, &zolt::CreatePlatformObject<OneForTrueEffect>},
};

class FillOpTruthWords : public FillOpTest {};

TEST_F(FillOpTruthWords, APatternAnsweringOneIsVisible) {
    fill->putref_Pattern(MakeComObject<OneForTruePattern>().Get());
    // Starts as false, so that a true can only come from the call.
    VARIANT_BOOL visible = VARIANT_FALSE;
    EXPECT_EQ(fill->IsVisible(&visible), S_OK);
    // The fill does not pass the pattern's 1 on: its own answer is exactly VARIANT_TRUE.
    EXPECT_EQ(visible, VARIANT_TRUE);
}

TEST_F(FillOpTruthWords, ALoadedEffectAnsweringOneIsKept) {
    // The static makes the registration run once in the process, also when the test is repeated,
    // and keeps its result for the check.
    static const HRESULT registered =
        zolt::RegisterClassProvider(&zolt::ClassObjectFrom<c_Classes>);
    ASSERT_EQ(registered, S_OK);
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    // The fill's block is written by hand in the order its Load reads it: a 16-bit 3, three flag
    // bytes 1, 0, 0, then three objects, which are the pattern, an empty slot and the effect.
    Qon::QonStreamWrite(stream.Get(), int16_t{3});
    for (uint8_t flag : {1, 0, 0})
        Qon::QonStreamWrite(stream.Get(), flag);
    ASSERT_EQ(Qon::SaveObject(stream.Get(), MakeSolid().Get()), S_OK);
    // The null object fills the slot between pattern and effect. Without it the effect would be
    // read in the wrong place.
    ASSERT_EQ(Qon::SaveObject(stream.Get(), nullptr), S_OK);
    ASSERT_EQ(Qon::SaveObject(stream.Get(), MakeComObject<OneForTrueEffect>()->GetUnknown()), S_OK);
    LARGE_INTEGER zero{};
    // Writing left the position at the end; Load has to start at the first byte.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);

    ASSERT_EQ(QueryAs<IPersistStream>(fill.Get())->Load(stream.Get()), S_OK);
    ComPtr<IZKRFillOpEffect> held;
    fill->GetFillEffect(held.Put());
    // The effect can be here only if the fill took its compatibility answer of 1 as a yes.
    EXPECT_TRUE(held) << "an effect answering 1 for compatible was dropped";
}

}  // namespace
}  // namespace ZKRTest
