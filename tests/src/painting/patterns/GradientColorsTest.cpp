// The gradient pattern's interval colour array (the canvas colour settings
// it is made with, its all-opaque flag, what a failure leaves), its caches
// across the setters and loads, and the clipping query that fills and
// strokes ask.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "GradientTestSupport.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/persist/MemoryStream.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZKR::ZKRGradientPattern;

// Exercises the gradient pattern's cached colour array against a ramp that records what it is
// asked and a canvas whose answers can be set or made to fail. Tests build a pattern with
// Discrete, call EnsureColorArray or a canvas query, then compare the ramp's record, the held
// array and the pattern's flags. The array is made on demand from the canvas's colour settings,
// reused until a change drops it, and walked to learn whether all its colours are opaque. The
// clipping tests build on this, since some answers depend on that opacity. One ramp and one canvas
// serve all patterns within a test, so their records add up across loops.
class GradientColorsTest : public ModuleTest {
protected:
    // A discrete pattern of `intervals` bands over the recording ramp.
    ComPtr<ZKRGradientPattern> Discrete(zoltZKRGradientType type, int intervals = 3) {
        // The setters come before any array exists. Each of them would drop a held one, so a test
        // that calls a setter later has to call EnsureColorArray again.
        ComPtr<ZKRGradientPattern> pattern = NewGradient();
        EXPECT_EQ(pattern->put_GradientType(type), S_OK);
        EXPECT_EQ(pattern->put_IntervalCount(intervals), S_OK);
        EXPECT_EQ(pattern->putref_ColorRamp(m_ramp.Get()), S_OK);
        return pattern;
    }

    ComPtr<RecordingRamp> m_ramp = MakeComObject<RecordingRamp>();
    ComPtr<ZKR::ReferenceCanvas> m_canvas = ZKR::ReferenceCanvas::Create();
};

// --- the colour settings ---

struct SettingsCase {
    const char* name;
    LONG intent;
    VARIANT_BOOL flag;
    LONG transformRule;  // QueryColorTransform's fourth value
    LONG deviceRule;     // get_ColorConversionRule
    // Starts with the interval count, which the test fixes at 5.
    AskedSettings expected;
};

class ColorSettingsTest : public GradientColorsTest,
                          public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(ColorSettingsTest, TheRampIsAskedWithTheCanvasColourSettings) {
    const SettingsCase& c = GetParam();
    m_canvas->SetColorSettings(c.intent, c.flag);
    // Index 3 is the fourth value of the transform.
    m_canvas->DeviceSettings().colorTransform[3] = c.transformRule;
    m_canvas->DeviceSettings().colorConversionRule = c.deviceRule;
    const auto pattern = Discrete(zoltZKRGradientLinearBands, 5);

    EXPECT_EQ(pattern->EnsureColorArray(m_canvas.Get()), S_OK);

    EXPECT_THAT(m_ramp->asked, ElementsAre(c.expected));
    // The same pointer is expected: the pattern keeps the very array the ramp returned, not one of
    // its own making.
    EXPECT_EQ(pattern->ColorArray(), m_ramp->lastArray.Get());
}

// In "given" the transform's value is 0 and the device's rule 2, so the ramp must see conversion
// rule 0 and quality 2; exchanging the two sources would give 2 and 0. The "flagFalse" case checks
// the same with 1 and 0. In "flagOne" both are 1, and the point is the flag: 1 is not
// VARIANT_TRUE, so conversion is off.
INSTANTIATE_TEST_SUITE_P(
    Settings, ColorSettingsTest,
    ::testing::Values(
        // The transform's fourth value is the conversion rule, the device's
        // conversion rule the transform quality.
        SettingsCase{"given",
                     3,
                     VARIANT_TRUE,
                     0,
                     2,
                     {5, zoltZKRColorRenderingIntent(3), true, zoltZKRColorConversionRule(0),
                      zoltZKRColorTransformQuality(2)}},
        // Only VARIANT_TRUE turns the conversion on.
        SettingsCase{"flagOne",
                     0,
                     VARIANT_BOOL(1),
                     1,
                     1,
                     {5, zoltZKRColorRenderingIntent(0), false, zoltZKRColorConversionRule(1),
                      zoltZKRColorTransformQuality(1)}},
        SettingsCase{"flagFalse",
                     2,
                     VARIANT_FALSE,
                     1,
                     0,
                     {5, zoltZKRColorRenderingIntent(2), false, zoltZKRColorConversionRule(1),
                      zoltZKRColorTransformQuality(0)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GradientColorsTest, CanvasValuesThatAreNotAnsweredKeepTheirPresets) {
    // The canvas holds 3 and VARIANT_FALSE, while the ramp is expected to see intent 1 and
    // conversion on. Those two can only be the presets, since both getters fail.
    m_canvas->SetColorSettings(3, VARIANT_FALSE);
    m_canvas->FailCall("get_ColorRenderingIntent", 1, E_FAIL);
    m_canvas->FailCall("get_ColorConversionFlag", 1, E_FAIL);
    const auto pattern = Discrete(zoltZKRGradientCircularBands, 2);

    EXPECT_EQ(pattern->EnsureColorArray(m_canvas.Get()), S_OK);

    EXPECT_THAT(m_ramp->asked, ElementsAre(AskedSettings{2, zoltZKRColorRenderingIntent(1), true,
                                                         zoltZKRColorConversionRule(1),
                                                         zoltZKRColorTransformQuality(0)}));
}

TEST_F(GradientColorsTest, WithoutDeviceSettingsNoArrayIsMadeAndNothingFails) {
    // The first round has a canvas that offers no device settings, the second one whose getter
    // fails. Both end with S_OK, no array and no request to the ramp.
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        const auto pattern = Discrete(zoltZKRGradientLinearBands);
        if (failing)
            m_canvas->FailCall("get_DeviceSettings", 1, E_FAIL);
        else
            m_canvas->OfferDeviceSettings(false);

        EXPECT_EQ(pattern->EnsureColorArray(m_canvas.Get()), S_OK);

        EXPECT_FALSE(pattern->ColorArray());
        EXPECT_THAT(m_ramp->asked, IsEmpty());
        // Offered again for the second round, which would otherwise end without an array because
        // the settings are missing and not because the getter fails.
        m_canvas->OfferDeviceSettings(true);
    }
}

TEST_F(GradientColorsTest, AHeldArrayIsReusedOnLaterCanvases) {
    const auto pattern = Discrete(zoltZKRGradientLinearBands);
    ASSERT_EQ(pattern->EnsureColorArray(m_canvas.Get()), S_OK);
    IZKRColorArray* first = pattern->ColorArray();
    ASSERT_TRUE(first);

    const auto other = ZKR::ReferenceCanvas::Create();
    // The second canvas gets colour settings of its own, yet the array made for the first one
    // stays. The pattern does not compare settings, so a held array keeps the colours of the
    // canvas it was made on until a change drops it.
    other->SetColorSettings(0, VARIANT_FALSE);
    EXPECT_EQ(pattern->EnsureColorArray(other.Get()), S_OK);

    EXPECT_EQ(pattern->ColorArray(), first);
    EXPECT_EQ(m_ramp->asked.size(), 1u);
    EXPECT_THAT(other->CallsOf({"get_DeviceSettings"}), IsEmpty());
}

// --- the all-opaque flag ---

struct OpaqueCase {
    const char* name;
    // One alpha per interval; the test also takes the interval count from the length.
    std::vector<BYTE> alphas;
    bool allOpaque;
    std::vector<int> fetched;  // the walk ends at the first translucent colour
};

class AllOpaqueTest : public GradientColorsTest,
                      public ::testing::WithParamInterface<OpaqueCase> {};

// With alphas 255, 128, 255 the walk fetches 0, finds it opaque, fetches 1, finds it translucent
// and stops, so 2 is never fetched. Only 255 counts as opaque: 254 in the last place clears the
// flag although all three are fetched. An array without colours counts as all opaque.
TEST_P(AllOpaqueTest, TheWalkStopsAtTheFirstTranslucentColour) {
    const OpaqueCase& c = GetParam();
    m_ramp->alphas = c.alphas;
    const auto pattern = Discrete(zoltZKRGradientLinearBands, int(c.alphas.size()));

    ASSERT_EQ(pattern->EnsureColorArray(m_canvas.Get()), S_OK);

    EXPECT_EQ(pattern->AllOpaque(), c.allOpaque);
    EXPECT_EQ(m_ramp->lastArray->fetched, c.fetched);
}

INSTANTIATE_TEST_SUITE_P(Alphas, AllOpaqueTest,
                         ::testing::Values(OpaqueCase{"opaque", {255, 255, 255}, true, {0, 1, 2}},
                                           OpaqueCase{"secondHalf", {255, 128, 255}, false, {0, 1}},
                                           OpaqueCase{
                                               "lastAlmost", {255, 255, 254}, false, {0, 1, 2}},
                                           OpaqueCase{"empty", {}, true, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GradientColorsTest, ANewArrayOfOpaqueColoursSetsTheFlagAgain) {
    m_ramp->alphas = {255, 0};
    const auto pattern = Discrete(zoltZKRGradientLinearBands, 2);
    ASSERT_EQ(pattern->EnsureColorArray(m_canvas.Get()), S_OK);
    ASSERT_FALSE(pattern->AllOpaque());

    m_ramp->alphas = {255, 255};
    // The count is unchanged, but setting it still drops the array. Without this call the held
    // array would be reused and the flag would stay false.
    ASSERT_EQ(pattern->put_IntervalCount(2), S_OK);
    ASSERT_EQ(pattern->EnsureColorArray(m_canvas.Get()), S_OK);
    EXPECT_TRUE(pattern->AllOpaque());
}

TEST_F(GradientColorsTest, AFailureIsReturnedAndStoresNothing) {
    struct Case {
        const char* name;
        // Run after the pattern is set up and just before the array is asked for, so only
        // EnsureColorArray meets the failure.
        std::function<void()> arrange;
        HRESULT expected;
    };
    const std::vector<Case> cases = {
        {"generation", [&] { m_ramp->failure = E_OUTOFMEMORY; }, E_OUTOFMEMORY},
        {"fetch", [&] { m_ramp->failAt = 1; }, E_UNEXPECTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the third colour is translucent. A fetch that fails at index 1 never reaches it, so
        // the flag is still true after the failure and turns false only when the repeated call
        // walks to the end.
        m_ramp->alphas = {255, 255, 128};
        const auto pattern = Discrete(zoltZKRGradientBuffered);
        c.arrange();

        EXPECT_EQ(pattern->EnsureColorArray(m_canvas.Get()), c.expected);

        EXPECT_FALSE(pattern->ColorArray());
        // After a failure the flag reads true, so it says something about the colours only while
        // an array is held.
        EXPECT_TRUE(pattern->AllOpaque());
        // Nothing was kept, so the next painting asks again.
        m_ramp->failure = S_OK;
        m_ramp->failAt = -1;
        EXPECT_EQ(pattern->EnsureColorArray(m_canvas.Get()), S_OK);
        EXPECT_TRUE(pattern->ColorArray());
        EXPECT_FALSE(pattern->AllOpaque());
    }
}

TEST_F(GradientColorsTest, WithoutARampTheLibraryRefusesAndNothingIsStored) {
    const auto pattern = NewGradient();
    ASSERT_EQ(pattern->put_GradientType(zoltZKRGradientLinearBands), S_OK);
    // The canvas does offer its device settings here, so the request goes ahead and its error
    // comes back, unlike the S_OK given when the settings are missing.
    EXPECT_EQ(pattern->EnsureColorArray(m_canvas.Get()), E_POINTER);
    EXPECT_FALSE(pattern->ColorArray());
}

// --- the caches ---

struct CacheCase {
    const char* name;
    std::function<HRESULT(ZKRGradientPattern*, IZKRColorRamp*)> change;
    // Whether the colour array is still held after the change.
    bool arrayKept;
    // Whether the change marks the texture for rebuilding; the test clears the mark beforehand.
    bool textureDirty;
};

class GradientCacheTest : public GradientColorsTest,
                          public ::testing::WithParamInterface<CacheCase> {};

TEST_P(GradientCacheTest, EachChangeDropsOrKeepsTheCachesByItsRule) {
    const CacheCase& c = GetParam();
    const auto pattern = Discrete(zoltZKRGradientBuffered);
    ASSERT_EQ(pattern->EnsureColorArray(m_canvas.Get()), S_OK);
    ASSERT_TRUE(pattern->ColorArray());
    // Cleared so that a mark found afterwards can only come from the change under test.
    pattern->SetTextureDirty(false);

    // The result is not looked at, which lets a refused change run through the same body; the
    // caches alone show what happened.
    c.change(pattern.Get(), m_ramp.Get());

    EXPECT_EQ(pattern->ColorArray() != nullptr, c.arrayKept);
    EXPECT_EQ(pattern->TextureDirty(), c.textureDirty);
    // A dropped array is made again by the next painting, never by a setter.
    EXPECT_EQ(m_ramp->asked.size(), 1u);
}

ComPtr<IStream> SavedBlockOf(IPersistStream* persist) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    EXPECT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    // Save leaves the position behind the written block, so the stream is wound back for Load to
    // start at its first byte.
    LARGE_INTEGER start{};
    EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    return stream;
}

// Three rules show in the table. Setting the type, the interval count or the ramp drops the array
// even when the value is the same as before. The texture is marked by a different type, by setting
// the ramp, the same one included, and by a load, but not by the interval count. Rotation, size,
// scale and transformation leave both caches alone, and so does a type that is refused.
INSTANTIATE_TEST_SUITE_P(
    Changes, GradientCacheTest,
    ::testing::Values(
        CacheCase{"sameType",
                  [](ZKRGradientPattern* p, IZKRColorRamp*) {
                      // Discrete made the pattern with this type, so the array goes but the
                      // texture stays valid.
                      return p->put_GradientType(zoltZKRGradientBuffered);
                  },
                  false, false},
        CacheCase{"otherType",
                  [](ZKRGradientPattern* p, IZKRColorRamp*) {
                      return p->put_GradientType(zoltZKRGradientCircular);
                  },
                  false, true},
        CacheCase{"refusedType",
                  [](ZKRGradientPattern* p, IZKRColorRamp*) {
                      // 7 is refused by the setter, so neither cache is touched.
                      return p->put_GradientType(zoltZKRGradientType(7));
                  },
                  true, false},
        CacheCase{"intervals",
                  [](ZKRGradientPattern* p, IZKRColorRamp*) { return p->put_IntervalCount(3); },
                  false, false},
        CacheCase{
            "sameRamp",
            [](ZKRGradientPattern* p, IZKRColorRamp* ramp) { return p->putref_ColorRamp(ramp); },
            false, true},
        CacheCase{
            "noRamp",
            [](ZKRGradientPattern* p, IZKRColorRamp*) { return p->putref_ColorRamp(nullptr); },
            false, true},
        CacheCase{"rotation",
                  [](ZKRGradientPattern* p, IZKRColorRamp*) { return p->put_Rotation(1.0); }, true,
                  false},
        CacheCase{"size",
                  [](ZKRGradientPattern* p, IZKRColorRamp*) {
                      return p->SetGradientSize(4.0, zoltZKRUnitsAbsolute);
                  },
                  true, false},
        CacheCase{"scale",
                  [](ZKRGradientPattern* p, IZKRColorRamp*) {
                      // Gives Scale an absolute size to work on. This result is checked here
                      // because the test body ignores what the change returns.
                      EXPECT_EQ(p->SetGradientSize(4.0, zoltZKRUnitsAbsolute), S_OK);
                      return p->Scale(2.0);
                  },
                  true, false},
        CacheCase{"transformation",
                  [](ZKRGradientPattern* p, IZKRColorRamp*) {
                      const Trelmar::Transformation2D shift(1, 0, 5, 0, 1, 5);
                      return p->SetTransformation(&shift);
                  },
                  true, false},
        CacheCase{"load",
                  [](ZKRGradientPattern* p, IZKRColorRamp*) {
                      // A block of another pattern, without a ramp.
                      const auto other = NewGradient();
                      // The stream holds the saved block of a new pattern, wound back to its
                      // start.
                      const auto stream = SavedBlockOf(QueryAs<IPersistStream>(other.Get()).Get());
                      return QueryAs<IPersistStream>(p)->Load(stream.Get());
                  },
                  false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the clipping query ---

struct ClipCase {
    const char* name;
    zoltZKRGradientType type;
    zoltZKRPaintingOp op;
    // Whether the canvas offers its FWM interface.
    bool fwm;
    LONG query117;
    // Alpha of the middle one of three colours: 255 leaves the array all opaque, 128 does not.
    BYTE secondAlpha;
    // S_OK means clipping is required, S_FALSE that it is not.
    HRESULT expected;
};

class ClippingTest : public GradientColorsTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClippingTest, TheAnswerFollowsTheTypeTheOpAndTheCanvas) {
    const ClipCase& c = GetParam();
    m_ramp->alphas = {255, c.secondAlpha, 255};
    const auto pattern = Discrete(c.type);
    m_canvas->OfferFWM(c.fwm);
    m_canvas->SetQuery117(c.query117);
    // Release returns the remaining count, so this pair reads the reference count without changing
    // it.
    m_canvas->AddRef();
    const ULONG references = m_canvas->Release();

    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so the query has to write its answer in both
    // outcomes.
    VARIANT_BOOL required = VARIANT_BOOL(7);
    EXPECT_EQ(pattern->QueryClippingRequired(m_canvas.Get(), c.op, &required), c.expected);

    EXPECT_EQ(required, c.expected == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    // The out value is optional: without it the result code alone carries the same answer.
    EXPECT_EQ(pattern->QueryClippingRequired(m_canvas.Get(), c.op, nullptr), c.expected);
    // The FWM interface is only asked for, never kept.
    m_canvas->AddRef();
    EXPECT_EQ(m_canvas->Release(), references);
}

// The type decides first. The continuous types never need clipping and the band types do for fills
// and strokes alike, whatever the canvas says. Only a buffered fill depends on the canvas. With
// FWM offered the answer is S_OK, even at mode 2 or with a translucent colour. Without it, mode 0
// gives S_OK, mode 2 gives S_FALSE, and mode 1 gives S_OK only if all colours are opaque: 255,
// 128, 255 yields S_FALSE. Buffered strokes and composites give S_FALSE.
INSTANTIATE_TEST_SUITE_P(
    Table, ClippingTest,
    ::testing::Values(
        ClipCase{"rectangular", zoltZKRGradientRectangular, zoltZKRPaintingOpFill, true, 0, 255,
                 S_FALSE},
        ClipCase{"linear", zoltZKRGradientLinear, zoltZKRPaintingOpStroke, false, 0, 255, S_FALSE},
        ClipCase{"bandsFill", zoltZKRGradientLinearBands, zoltZKRPaintingOpFill, false, 2, 128,
                 S_OK},
        ClipCase{"bandsStroke", zoltZKRGradientLinearBands, zoltZKRPaintingOpStroke, false, 2, 128,
                 S_OK},
        ClipCase{"rectBandsFill", zoltZKRGradientRectangularBands, zoltZKRPaintingOpFill, false, 2,
                 255, S_OK},
        ClipCase{"rectBandsStroke", zoltZKRGradientRectangularBands, zoltZKRPaintingOpStroke, false,
                 2, 255, S_OK},
        ClipCase{"circleBandsFill", zoltZKRGradientCircularBands, zoltZKRPaintingOpFill, false, 1,
                 128, S_OK},
        ClipCase{"circleBandsStroke", zoltZKRGradientCircularBands, zoltZKRPaintingOpStroke, true,
                 0, 255, S_OK},
        ClipCase{"bufferedStroke", zoltZKRGradientBuffered, zoltZKRPaintingOpStroke, true, 0, 255,
                 S_FALSE},
        ClipCase{"bufferedComposite", zoltZKRGradientBuffered, zoltZKRPaintingOpComposite, true, 0,
                 255, S_FALSE},
        ClipCase{"fwm", zoltZKRGradientBuffered, zoltZKRPaintingOpFill, true, 2, 255, S_OK},
        ClipCase{"fwmTranslucent", zoltZKRGradientBuffered, zoltZKRPaintingOpFill, true, 1, 128,
                 S_OK},
        ClipCase{"mode0", zoltZKRGradientBuffered, zoltZKRPaintingOpFill, false, 0, 128, S_OK},
        ClipCase{"mode1Opaque", zoltZKRGradientBuffered, zoltZKRPaintingOpFill, false, 1, 255,
                 S_OK},
        ClipCase{"mode1Translucent", zoltZKRGradientBuffered, zoltZKRPaintingOpFill, false, 1, 128,
                 S_FALSE},
        ClipCase{"mode2", zoltZKRGradientBuffered, zoltZKRPaintingOpFill, false, 2, 255, S_FALSE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GradientColorsTest, TheContinuousTypesAskTheCanvasNothing) {
    for (const auto type : {zoltZKRGradientLinear, zoltZKRGradientRectangular,
                            zoltZKRGradientCircular, zoltZKRGradientType(9)}) {
        SCOPED_TRACE(type);
        const auto pattern = Discrete(zoltZKRGradientLinear);
        // A loaded block may carry a type beyond the known ones.
        if (type <= zoltZKRGradientCircular) {
            ASSERT_EQ(pattern->put_GradientType(type), S_OK);
        } else {
            std::vector<uint8_t> block = {2, 0, 9, 0, 0, 0};
            // Pads the six bytes above with 8 + 8 + 4 + 4 + 16 = 40 zero bytes, 46 in all. The 9
            // among the six is the type under test.
            block.resize(block.size() + 8 + 8 + 4 + 4 + 16, 0);
            ComPtr<IStream> stream;
            ASSERT_EQ(ZKR::CreateMemoryStreamOnBytes(block.data(), block.size(), stream.Put()),
                      S_OK);
            ASSERT_EQ(QueryAs<IPersistStream>(pattern.Get())->Load(stream.Get()), S_OK);
        }
        // Empties the canvas's record so that it holds only what the two queries below may add.
        m_canvas->ClearCalls();

        const ZKRGradientPattern::CanvasCapabilities capabilities =
            pattern->QueryCanvasCapabilities(m_canvas.Get());
        EXPECT_EQ(pattern->QueryClippingRequired(m_canvas.Get(), zoltZKRPaintingOpFill, nullptr),
                  S_FALSE);

        // Both capabilities read false because the canvas was not asked, so for these types they
        // say nothing about the canvas itself.
        EXPECT_FALSE(capabilities.fwmOffered);
        EXPECT_FALSE(capabilities.overpaintSafe);
        EXPECT_THAT(m_canvas->Calls(), IsEmpty());
        EXPECT_FALSE(pattern->ColorArray());
    }
}

// At mode 1 overpainting is safe only with opaque colours, as the mode 1 rows of the clipping
// table show, so the array has to exist before the answer can be given. The expected calls show
// that order: device settings first, for the colours, then Query117. The mode is asked for even
// though FWM is offered.
TEST_F(GradientColorsTest, TheDiscreteTypesMakeTheirColoursWhileAskingTheCanvas) {
    const auto pattern = Discrete(zoltZKRGradientRectangularBands);
    m_canvas->OfferFWM(true);
    m_canvas->SetQuery117(1);

    const ZKRGradientPattern::CanvasCapabilities capabilities =
        pattern->QueryCanvasCapabilities(m_canvas.Get());

    EXPECT_TRUE(capabilities.fwmOffered);
    EXPECT_TRUE(capabilities.overpaintSafe);
    EXPECT_TRUE(pattern->ColorArray());
    EXPECT_THAT(m_canvas->CallsOf({"get_DeviceSettings", "Query117"}),
                ElementsAre("get_DeviceSettings", "Query117"));
}

TEST_F(GradientColorsTest, ACanvasThatCannotTellItsPaintModeIsNotTrustedWithOverpainting) {
    const auto pattern = Discrete(zoltZKRGradientBuffered);
    // Mode 0, if it were answered, would make this fill need clipping, as in the "mode0" case. The
    // failing call must therefore not be read as 0: it counts as not safe to overpaint, and the
    // clipping query says S_FALSE.
    m_canvas->SetQuery117(0);
    m_canvas->FailCall("Query117", 1, E_NOTIMPL, 2);

    EXPECT_FALSE(pattern->QueryCanvasCapabilities(m_canvas.Get()).overpaintSafe);
    EXPECT_EQ(pattern->QueryClippingRequired(m_canvas.Get(), zoltZKRPaintingOpFill, nullptr),
              S_FALSE);
}

}  // namespace
}  // namespace zolt::test
