// The prepared batch of CreateColors held to the exact colour-by-colour
// evaluation over whole ramps: every colour, in an RGB and a Lab space.
#include <gtest/gtest.h>

#include <cstdlib>

#include "RampTestSupport.h"
#include "painting/ramps/ZKRColorArray.h"
#include "painting/ramps/ZKRContinuousColorRamp.h"
#include "qoncore/Stream.h"

namespace {

using namespace zolt::test;

// Saturated sRGB colour of hue 45 i degrees: the gamut's edge all round.
ComPtr<IZKRColor> HueColor(int i, uint16_t alpha = 0xFFFF) {
    static const uint16_t k[8][3] = {{65535, 0, 0},     {65535, 49151, 0}, {32768, 65535, 0},
                                     {0, 65535, 16384}, {0, 65535, 65535}, {0, 16384, 65535},
                                     {32768, 0, 65535}, {65535, 0, 49151}};
    // The index wraps, so HueColor(8), the end of the eighth hue part, is HueColor(0) again and
    // the circle closes.
    const auto& c = k[i % 8];
    return RgbWords(c[0], c[1], c[2], alpha);
}

// Holds one ramp and makes its colours in two ways, so that Compare can set the batch against the
// exact evaluation index by index.
class RampBatchTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        m_ramp = Create<IZKRContinuousColorRamp>(CLSID_ZKRContinuousColorRamp);
    }
    void TearDown() override {
        m_ramp = nullptr;
        ModuleTest::TearDown();
    }

    // Takes plain integers for the space and direction so that BuildMixedRamp stays readable. A
    // failing ASSERT leaves only this helper, so the caller goes on to its next part.
    void Append(IZKRColor* from, IZKRColor* to, double start, short polar, int space,
                int direction) {
        ASSERT_EQ(m_ramp->AppendPart(nullptr, from, to, start, polar, zoltZKRColorSpaceType(space),
                                     zoltZKRPolarDirection(direction)),
                  S_OK);
    }

    // Eight polar Lab parts round the hue circle (both directions and the
    // shorter way), a straight RGB part, a polar HSV part, a part of length
    // zero and a last part that starts at 1.0.
    void BuildMixedRamp() {
        // Starts run from 0 to 7 * 0.08 = 0.56, so the next part begins at 0.64. Starting alpha
        // falls from 65535 to 65535 - 28000 = 37535, which gives each part a different alpha
        // blend, and i % 3 goes through directions 0, 1 and 2.
        for (int i = 0; i < 8; ++i)
            Append(HueColor(i, uint16_t(65535 - 4000 * i)).Get(), HueColor(i + 1).Get(), i * 0.08,
                   1, zoltZKRColorSpaceLab, i % 3);
        Append(RgbWords(65535, 0, 0).Get(), RgbWords(0, 0, 65535, 0).Get(), 0.64, 0, 0, 0);
        Append(HsvColor(0, 10000, 10000).Get(), HsvColor(40000, 5000, 10000).Get(), 0.8, 1,
               zoltZKRColorSpaceHSV, 1);
        // This part and the next both start at 0.9, so this is the one of length zero, and the
        // next covers 0.9 to 1.0.
        Append(LabWords(20000, 40000, 20000).Get(), LabWords(60000, 20000, 50000).Get(), 0.9, 0, 0,
               0);
        Append(HueColor(2).Get(), HueColor(3).Get(), 0.9, 1, zoltZKRColorSpaceLab, 2);
        Append(HueColor(5).Get(), HueColor(6).Get(), 1.0, 1, zoltZKRColorSpaceLab, 0);
    }

    // Both ways of making the ramp's nColors colours.
    void Generate(int nColors, std::vector<ComPtr<IZKRColor>>* batch,
                  std::vector<ComPtr<IZKRColor>>* exact) {
        ComPtr<IZKRColorArray> fast;
        ASSERT_EQ(m_ramp->CreateColors(nColors, fast.Put()), S_OK);
        // CreateColorsExact is not on the interface. The cast is valid only because this CLSID
        // creates exactly this class.
        auto* impl = static_cast<ZKR::ZKRContinuousColorRamp*>(m_ramp.Get());
        auto [hr, slow] = impl->CreateColorsExact(nColors, ZKR::Ramps::c_DefaultConversion);
        ASSERT_EQ(hr, S_OK);
        *batch = ColorsOf(fast.Get());
        *exact = ColorsOf(slow.Get());
        ASSERT_EQ(batch->size(), size_t(nColors));
        ASSERT_EQ(exact->size(), size_t(nColors));
    }

    ComPtr<IZKRContinuousColorRamp> m_ramp;
};

// Counts colours whose four words all agree, and keeps the largest difference found in the first
// three channels after reduction to bytes.
struct Compared {
    int identical = 0;
    int maxByteStep = 0;
};

// Expects lists of equal length, which Generate checks, because the batch's size alone bounds the
// loop. Differences that are never allowed fail here; the caller judges the returned totals
// against its own limits.
Compared Compare(const std::vector<ComPtr<IZKRColor>>& batch,
                 const std::vector<ComPtr<IZKRColor>>& exact) {
    Compared result;
    for (size_t i = 0; i < batch.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ModelOf(batch[i].Get()), ModelOf(exact[i].Get()));
        ComPtr<IZKRColorSpace> s1, s2;
        EXPECT_EQ(batch[i]->get_ColorSpace(s1.Put()), S_OK);
        EXPECT_EQ(exact[i]->get_ColorSpace(s2.Put()), S_OK);
        // Both must refer to the same space object, not merely to spaces of the same kind.
        EXPECT_EQ(s1.Get(), s2.Get());
        const auto w1 = WordsOf(batch[i].Get()), w2 = WordsOf(exact[i].Get());
        EXPECT_EQ(w1[3], w2[3]);  // alpha is never converted
        int step = 0;
        for (size_t k = 0; k < 3; ++k) {
            const int d = std::abs(int(w1[k]) - int(w2[k]));
            // One byte level is 257 in words, since 255 * 257 = 65535. The byte step is measured
            // apart from the word difference because two words only 1 apart can still lie on
            // either side of a byte boundary.
            const int b =
                std::abs(int(ZKR::ColorModel::ToByte(w1[k])) - int(ZKR::ColorModel::ToByte(w2[k])));
            EXPECT_LE(d, 257) << k;
            step = std::max(step, b);
        }
        result.maxByteStep = std::max(result.maxByteStep, step);
        result.identical += w1 == w2;
    }
    return result;
}

TEST_F(RampBatchTest, LabSpaceBatchGivesTheExactWordsOfEveryColour) {
    // Set before generating, because the space decides whether blended Lab colours need a
    // conversion at all.
    ASSERT_EQ(m_ramp->putref_ColorSpace(EngineSpace(zoltZKRColorSpaceLab).Get()), S_OK);
    BuildMixedRamp();
    std::vector<ComPtr<IZKRColor>> batch, exact;
    Generate(65536, &batch, &exact);
    // No colour is converted once blended in a Lab space: all words agree.
    EXPECT_EQ(Compare(batch, exact).identical, 65536);
}

TEST_F(RampBatchTest, RgbSpaceBatchStaysWithinOneLevelOfTheExactConversion) {
    BuildMixedRamp();
    std::vector<ComPtr<IZKRColor>> batch, exact;
    Generate(65536, &batch, &exact);
    // The stretch from 0.64 to 0.9 is 0.26 of the ramp, about 17,039 of 65,536 colours, so the
    // bound of 16,384 identical colours below leaves some room.
    const Compared c = Compare(batch, exact);
    EXPECT_LE(c.maxByteStep, 1);
    // The straight and HSV parts (from 0.64 to 0.9) convert no blended
    // colour: at least their 16,384 colours are identical.
    EXPECT_GE(c.identical, 16384);
    // The part ends are converted exactly.
    EXPECT_EQ(WordsOf(batch[0].Get()), WordsOf(exact[0].Get()));
    // The last colour lies at position 1.0, where the final part starts, so this also covers a
    // part that begins at the very end.
    EXPECT_EQ(WordsOf(batch[65535].Get()), WordsOf(exact[65535].Get()));
}

TEST_F(RampBatchTest, ShortRampsAgreeColourForColour) {
    BuildMixedRamp();
    // Small counts leave many parts without a colour: with 2, only positions 0 and 1 are sampled.
    // The batch must step over such parts and still pick the right one for each colour.
    for (int n : {2, 3, 7, 12, 100, 1000}) {
        SCOPED_TRACE(n);
        std::vector<ComPtr<IZKRColor>> batch, exact;
        Generate(n, &batch, &exact);
        EXPECT_LE(Compare(batch, exact).maxByteStep, 1);
    }
}

TEST_F(RampBatchTest, BatchColoursAreTheArraysOwn) {
    BuildMixedRamp();
    ComPtr<IZKRColorArray> colors;
    ASSERT_EQ(m_ramp->CreateColors(50, colors.Put()), S_OK);
    // The array holds packed values and makes a colour object when one is asked for. It must keep
    // that object, or a change made through the first pointer would be missing from the second.
    ComPtr<IZKRColor> first, again;
    ASSERT_EQ(colors->GetColorAt(3, first.Put()), S_OK);
    ASSERT_EQ(colors->GetColorAt(3, again.Put()), S_OK);
    EXPECT_EQ(first.Get(), again.Get());
    // Two batches never share a colour.
    ComPtr<IZKRColorArray> other;
    ASSERT_EQ(m_ramp->CreateColors(50, other.Put()), S_OK);
    ComPtr<IZKRColor> theirs;
    ASSERT_EQ(other->GetColorAt(3, theirs.Put()), S_OK);
    EXPECT_NE(first.Get(), theirs.Get());
}

TEST_F(RampBatchTest, PackedColoursSaveAndLoadAsTheirObjects) {
    BuildMixedRamp();
    ComPtr<IZKRColorArray> colors;
    ASSERT_EQ(m_ramp->CreateColors(40, colors.Put()), S_OK);
    ComPtr<IZKRColor> asked;  // one colour made before the save, the rest by it
    ASSERT_EQ(colors->GetColorAt(7, asked.Put()), S_OK);
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(Qon::SaveObject(stream.Get(), colors.Get()), S_OK);
    Rewind(stream.Get());
    ComPtr<IZKRColorArray> loaded;
    ASSERT_EQ(Qon::LoadObjectAs<IZKRColorArray>(stream.Get(), loaded.Put()), S_OK);
    const auto before = ColorsOf(colors.Get()), after = ColorsOf(loaded.Get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(ModelOf(after[i].Get()), ModelOf(before[i].Get())) << i;
        EXPECT_EQ(WordsOf(after[i].Get()), WordsOf(before[i].Get())) << i;
    }
    // Saving must use the object already handed out and not replace it, or the holder of asked
    // would be cut off from the array.
    EXPECT_EQ(before[7].Get(), asked.Get());
}

TEST_F(RampBatchTest, PackedAppendRefusesWholeBatchesItCannotTake) {
    ComPtr<IZKRColorArray> colors = Create<IZKRColorArray>(CLSID_ZKRColorArray);
    // AdoptData belongs to the class and not to the interface, so the test needs the concrete
    // type.
    auto* own = static_cast<ZKR::ZKRColorArray*>(colors.Get());
    ZKR::ColorModel::ColorData lab;
    lab.model = zoltZKRColorSpaceLab;
    lab.words = {1, 2, 3, 4};
    std::vector<ZKR::ColorModel::ColorData> data(3, lab);
    // The bad entry comes last, after two good ones. Had those been kept, the full batch below
    // would not fit, because it fills the array to c_MaxColorCount exactly.
    data[2].model = zoltZKRColorSpaceType(0);  // no data model
    EXPECT_EQ(own->AdoptData(data, EngineSpace(zoltZKRColorSpaceLab).Get()), E_INVALIDARG);
    std::vector<ZKR::ColorModel::ColorData> full(ZKR::ZKRColorArray::c_MaxColorCount, lab);
    ASSERT_EQ(own->AdoptData(full, EngineSpace(zoltZKRColorSpaceLab).Get()), S_OK);
    ExpectReport("Size limit exceded.");
    // One colour beyond the limit is enough to be refused. It comes with a null space, so the
    // checks below also show that the refused batch did not disturb the space of the colours
    // already stored.
    EXPECT_EQ(own->AdoptData(std::span(full).first(1), nullptr), E_BOUNDS);
    int count = 0;
    ASSERT_EQ(colors->get_Count(&count), S_OK);
    EXPECT_EQ(count, ZKR::ZKRColorArray::c_MaxColorCount);
    ComPtr<IZKRColor> last;
    ASSERT_EQ(colors->GetColorAt(count - 1, last.Put()), S_OK);
    EXPECT_EQ(WordsOf(last.Get()), (std::array<uint16_t, 4>{1, 2, 3, 4}));
    ComPtr<IZKRColorSpace> space;
    ASSERT_EQ(last->get_ColorSpace(space.Put()), S_OK);
    // Comparing pointers works because EngineSpace gives the same space object each time and the
    // colour refers to that object.
    EXPECT_EQ(space.Get(), EngineSpace(zoltZKRColorSpaceLab).Get());
}

}  // namespace
