// The random HSV colour ramp: 1 to 65536 colours drawn between two HSVA
// bounds by a seeded generator, so that one seed and one pair of bounds
// always give the same colours. Short lists (fewer than 200 colours) keep
// their colours apart in Lab.
#pragma once

#include "ostrivel/ClassIds.h"
#include "painting/ramps/ZKRColorRamp.h"

namespace ZKR {

// The 48-bit linear congruential generator of POSIX drand48, started from a
// 32-bit seed as it is (not scrambled).
class RandomHSVGenerator {
public:
    explicit RandomHSVGenerator(uint32_t seed) : m_state(seed) {}

    // A value in [low, high); with low == high, low without a step.
    uint32_t Draw(uint32_t low, uint32_t high) {
        if (low >= high)
            return low;
        return low + Next() % (high - low);
    }
    // One step: the upper 32 bits of the new state.
    uint32_t Next() {
        m_state = (m_state * 0x5DEECE66Dull + 0xB) & ((1ull << 48) - 1);
        return uint32_t(m_state >> 16);
    }

private:
    uint64_t m_state;
};

class ZKRRandomHSVColorRamp : public ZKRColorRamp<ZKRRandomHSVColorRamp, IZKRRandomHSVColorRamp> {
public:
    ZOLT_CLASS_IDENTITY(ZKRRandomHSVColorRamp)

    explicit ZKRRandomHSVColorRamp(IUnknown* outer = nullptr);

    // IZKRRandomHSVColorRamp
    HRESULT RandomizeSeed() override;
    HRESULT put_Seed(int seed) override;
    HRESULT get_Seed(int* pSeed) override;
    HRESULT put_MinHSV(zoltHSVA hSVA) override;
    HRESULT get_MinHSV(zoltHSVA* pHSVA) override;
    HRESULT put_MaxHSV(zoltHSVA hSVA) override;
    HRESULT get_MaxHSV(zoltHSVA* pHSVA) override;

    // Ostrivel::ICPPZKRColorRamp
    std::pair<HRESULT, ComPtr<IZKRColorArray>> CreateColorsEx(
        int nColors, zoltZKRColorRenderingIntent intent, bool conversionFlag,
        zoltZKRColorConversionRule rule, zoltZKRColorTransformQuality quality) override;

    // IPersistStream
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

    // The hue of one colour: minimum to maximum, or, with the minimum above
    // the maximum, the arc that wraps through 60000. Equal hues, and bounds
    // that name one point of the circle (60000 and 0), take no step.
    static uint16_t DrawHue(RandomHSVGenerator& generator, uint16_t minimum, uint16_t maximum);

private:
    zoltHSVA m_MinHSV{0, 0, 0, 65535};
    zoltHSVA m_MaxHSV{60000, 10000, 10000, 65535};
    uint32_t m_nSeed;
};

}  // namespace ZKR
