/*
 * Draws random colours between two HSVA bounds, with a generator started afresh from m_nSeed on
 * each CreateColorsEx call, so calls do not continue one another's sequence. Short lists are kept
 * apart: a draw too near an accepted colour in Lab is thrown away, and the distance asked for
 * shrinks after a run of refusals, so that the search ends. One working HSV colour is rewritten
 * for every draw, and the result receives clones or conversions of it. Bounds read by Load are
 * judged only when colours are made.
 */
#include "painting/ramps/ZKRRandomHSVColorRamp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <vector>

#include "engine/ClassFactory.h"
#include "engine/Results.h"
#include "engine/color/ColorSpacePersist.h"
#include "engine/persist/BlockVersion.h"
#include "painting/ramps/ZKRColorArray.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 2;
constexpr int c_SpacedBelow = 200;  // lists shorter than this are kept apart
// Refusals in a row before the distance asked for drops by one.
constexpr int c_RejectionRun = 50;

// The time counts whole seconds, so ramps made within the same second start with the same seed.
uint32_t TimeSeed() {
    return uint32_t(uint64_t(std::time(nullptr)));
}

// L 0..100, a and b about -128..127.
std::array<double, 3> LabValues(const USHORT words[3]) {
    // Dividing by 257 maps 0..65535 onto 0..255 before the shift: a word of 32896 gives 128 - 128
    // = 0, and 65535 gives 255 - 128 = 127.
    return {words[0] * 100.0 / 65535.0, words[1] / 257.0 - 128.0, words[2] / 257.0 - 128.0};
}

// Writes field by field, so the stream does not depend on how the struct is laid out in memory.
// ReadBound must keep the same order.
HRESULT WriteBound(IStream* stream, const zoltHSVA& v) {
    HRESULT hr = Qon::QonStreamWrite(stream, v.H);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, v.S);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, v.V);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, v.A);
    return hr;
}

HRESULT ReadBound(IStream* stream, zoltHSVA* v) {
    HRESULT hr = Qon::QonStreamReadExact(stream, &v->H);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &v->S);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &v->V);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &v->A);
    return hr;
}

}  // namespace

// This ramp has no content to wait for, so the range is set here once and get_IsEmpty answers "not
// empty" from the start.
ZKRRandomHSVColorRamp::ZKRRandomHSVColorRamp(IUnknown* outer)
    : ZKRColorRamp(outer, zoltZKRColorRampRandomHSV), m_nSeed(TimeSeed()) {
    m_nColorsMin = 1;
    m_nColorsMax = ZKRColorArray::c_MaxColorCount;
}

HRESULT ZKRRandomHSVColorRamp::RandomizeSeed() {
    m_nSeed = TimeSeed();
    SetDirty();
    return S_OK;
}

// The seed is kept bit for bit as unsigned: -1 is held as 4294967295, and get_Seed gives -1 back.
HRESULT ZKRRandomHSVColorRamp::put_Seed(int seed) {
    m_nSeed = uint32_t(seed);
    SetDirty();
    return S_OK;
}

HRESULT ZKRRandomHSVColorRamp::get_Seed(int* pSeed) {
    ZOLT_CHECK_POINTER(pSeed);
    *pSeed = int(m_nSeed);
    return S_OK;
}

// The minimum need not be below the maximum. CreateColorsEx sorts the S, V and A of the two
// bounds, but for the hue their order chooses the arc.
HRESULT ZKRRandomHSVColorRamp::put_MinHSV(zoltHSVA hSVA) {
    ZOLT_CHECK(zoltHSVA::validate(hSVA), E_INVALIDARG);
    m_MinHSV = hSVA;
    SetDirty();
    return S_OK;
}

HRESULT ZKRRandomHSVColorRamp::get_MinHSV(zoltHSVA* pHSVA) {
    ZOLT_CHECK_POINTER(pHSVA);
    *pHSVA = m_MinHSV;
    return S_OK;
}

HRESULT ZKRRandomHSVColorRamp::put_MaxHSV(zoltHSVA hSVA) {
    ZOLT_CHECK(zoltHSVA::validate(hSVA), E_INVALIDARG);
    m_MaxHSV = hSVA;
    SetDirty();
    return S_OK;
}

HRESULT ZKRRandomHSVColorRamp::get_MaxHSV(zoltHSVA* pHSVA) {
    ZOLT_CHECK_POINTER(pHSVA);
    *pHSVA = m_MaxHSV;
    return S_OK;
}

// Bounds of 50000 and 10000 give the width 10000 + 60000 - 50000 = 20000. An offset of 15000 then
// leads to 65000, which wraps to 5000. On such an arc the largest offset, 19999, ends at 9999, so
// the maximum itself is not drawn.
uint16_t ZKRRandomHSVColorRamp::DrawHue(RandomHSVGenerator& generator, uint16_t minimum,
                                        uint16_t maximum) {
    if (minimum <= maximum)
        return uint16_t(generator.Draw(minimum, maximum));
    // The wrap-around arc from the minimum through 60000 to the maximum. Its
    // width is positive for hues on the circle, except for the bounds 60000
    // and 0, which are one point: that hue, like equal bounds.
    const uint32_t width = uint32_t(maximum) + zoltHSVA::c_HueCircle - minimum;
    // A minimum beyond the circle could make the unsigned subtraction wrap, and a width of 0 would
    // be a division by zero in the modulo below.
    if (minimum > zoltHSVA::c_HueCircle || width == 0)
        return uint16_t(maximum);
    // The sum can pass 65535, so it stays in 32 bits until the modulo has brought it back onto the
    // circle.
    const uint32_t c = minimum + generator.Next() % width;
    return uint16_t(c % zoltHSVA::c_HueCircle);
}

std::pair<HRESULT, ComPtr<IZKRColorArray>> ZKRRandomHSVColorRamp::CreateColorsEx(
    int nColors, zoltZKRColorRenderingIntent intent, bool conversionFlag,
    zoltZKRColorConversionRule rule, zoltZKRColorTransformQuality quality) {
    if (nColors < 1 || nColors > ZKRColorArray::c_MaxColorCount) {
        ZOLT_REPORT("nColors > 0 && nColors <= ZKRColorArray::c_MaxColorCount");
        return {E_INVALIDARG, nullptr};
    }
    // Bounds that came from a stream are checked here: put_MinHSV and
    // put_MaxHSV never let such values in.
    if (!zoltHSVA::validate(m_MinHSV) || !zoltHSVA::validate(m_MaxHSV)) {
        ZOLT_REPORT("zoltHSVA::validate(hSVA)");
        return {E_INVALIDARG, nullptr};
    }
    RandomHSVGenerator generator(m_nSeed);
    ComPtr<IZKRColorArray> colors;
    HRESULT hr = Ramps::NewColorArray(size_t(nColors), &colors);
    if (FAILED(hr))
        return {hr, nullptr};

    // The Lab distance asked for at first: 10 colours start at 120, and from 100 colours on it is
    // 30. It only goes down during the call.
    int spacing = std::max(130 - nColors, 30);
    int countdown = c_RejectionRun;
    // The lower limit for drawing V. It can rise while colours are drawn, and then holds for all
    // later draws.
    uint32_t floor = std::min(m_MinHSV.V, m_MaxHSV.V);

    ComPtr<IZKRClassFactory> factory;
    hr = GetZKRClassFactory(factory.Put());
    if (FAILED(hr))
        return {hr, nullptr};
    ComPtr<IZKRColor> working;
    hr = factory ? factory->CreateColor6(working.Put()) : E_FAIL;
    if (SUCCEEDED(hr) && !working)
        hr = E_OUTOFMEMORY;
    if (FAILED(hr))
        return {hr, nullptr};
    // Both pointers refer to the same colour object: values set through workingHsv are what
    // working converts and clones.
    ComPtr<IZKRHSVColor> workingHsv = QueryAs<IZKRHSVColor>(working.Get());
    if (!workingHsv)
        return {E_NOINTERFACE, nullptr};
    // Without a space (colour management gave none) colours stay as drawn.
    const bool rgbSpace =
        !m_ipColorSpace || Ramps::SpaceTypeOf(m_ipColorSpace.Get()) == zoltZKRColorSpaceRGB;
    // In an RGB space the working colour takes on the ramp's space, so a clone is already in it.
    // For other spaces it keeps its own, and ConvertInto does the work for each accepted colour.
    if (rgbSpace && m_ipColorSpace) {
        hr = working->putref_ColorSpace(m_ipColorSpace.Get());
        if (FAILED(hr))
            return {hr, nullptr};
    }
    const Ramps::ConversionSettings settings = Settings(intent, conversionFlag, rule, quality);
    const bool spaced = nColors < c_SpacedBelow;
    std::vector<std::array<double, 3>> accepted;

    const uint32_t lowS = std::min(m_MinHSV.S, m_MaxHSV.S),
                   highS = std::max(m_MinHSV.S, m_MaxHSV.S);
    const uint32_t lowV = std::min(m_MinHSV.V, m_MaxHSV.V),
                   highV = std::max(m_MinHSV.V, m_MaxHSV.V);
    const uint32_t lowA = std::min(m_MinHSV.A, m_MaxHSV.A),
                   highA = std::max(m_MinHSV.A, m_MaxHSV.A);

    for (int i = 0; i < nColors;) {
        // Once the distance reaches 0 the test is skipped and every draw is accepted, so even
        // bounds that allow a single colour fill the list.
        if (countdown == 0) {
            countdown = c_RejectionRun;
            --spacing;
        }
        // The order alpha, saturation, value, hue decides which random number each one gets.
        // Changing it would change the colours an existing seed gives.
        const uint32_t a = generator.Draw(lowA, highA);
        const uint32_t s = generator.Draw(lowS, highS);
        const uint32_t v = generator.Draw(floor, highV);
        // Dark colours are hard to tell apart: once one is drawn, the floor
        // rises to 3000 (or to the upper value when that is lower).
        if (lowV < 3000) {
            // With V bounds 0 and 9000, a draw of 800 lifts the floor to 3000. The dark colour
            // itself stays a candidate, and the rise stands even if it is then refused for being
            // too close.
            if ((v < 1000 && floor < 1000) || (v < 2000 && floor == 1000) ||
                (v < 3000 && floor == 2000))
                floor = 3000;
            // Keeps the range of the next draw in order: with an upper value of 2500 the floor
            // stops at 2500.
            floor = std::min(floor, highV);
        }
        const uint16_t h = DrawHue(generator, m_MinHSV.H, m_MaxHSV.H);
        hr = workingHsv->put_HSVA({h, uint16_t(s), uint16_t(v), uint16_t(a)});
        if (FAILED(hr))
            return {hr, nullptr};

        std::array<double, 3> lab{};
        if (spaced) {
            // Distances are taken in Lab because they follow visible differences better there than
            // in HSV, where hue hardly matters for dark or grey colours.
            ComPtr<IZKRColor> asLab;
            hr = working->ConvertToType(zoltZKRColorSpaceLab, asLab.Put());
            if (FAILED(hr))
                return {hr, nullptr};
            ComPtr<IZKRLabColor> labColor = QueryAs<IZKRLabColor>(asLab.Get());
            if (!labColor)
                return {E_NOINTERFACE, nullptr};
            USHORT words[4] = {};
            hr = labColor->get_Lab(&words[0], &words[1], &words[2], &words[3]);
            if (FAILED(hr))
                return {hr, nullptr};
            lab = LabValues(words);
            if (spacing > 0) {
                const bool tooClose = std::any_of(accepted.begin(), accepted.end(), [&](auto& o) {
                    const double dL = lab[0] - o[0], da = lab[1] - o[1], db = lab[2] - o[2];
                    // The comparison is strict: differences of 30, 40 and 0 make a distance of 50,
                    // refused when 51 is asked for and kept when 50 is.
                    return spacing > std::sqrt(da * da + dL * dL + db * db);
                });
                if (tooClose) {
                    // A refused draw leaves i as it is, so the same place in the list is tried
                    // again with new random numbers.
                    --countdown;
                    continue;
                }
            }
        }
        ComPtr<IZKRColor> color;
        // The array needs an object of its own, since the next draw overwrites the working colour.
        hr = rgbSpace ? working->Clone(color.Put())
                      : Ramps::ConvertInto(working.Get(), m_ipColorSpace.Get(), settings, &color);
        if (FAILED(hr))
            return {hr, nullptr};
        // A clone or a conversion of the working colour: kept without a copy.
        hr = Ramps::AppendMade(colors.Get(), std::move(color));
        if (FAILED(hr))
            return {hr, nullptr};
        if (spaced) {
            accepted.push_back(lab);
            // An accepted colour starts the count again, so only refusals in a row lower the
            // distance.
            countdown = c_RejectionRun;
        }
        ++i;
    }
    return {S_OK, colors};
}

// The order is version, space, minimum, maximum, seed, and Load reads the same. With the seed in
// the stream, a reloaded ramp starts its generator from the same number.
HRESULT ZKRRandomHSVColorRamp::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
    if (SUCCEEDED(hr))
        hr = SaveColorSpace(pStm, m_ipColorSpace.Get());
    if (SUCCEEDED(hr))
        hr = WriteBound(pStm, m_MinHSV);
    if (SUCCEEDED(hr))
        hr = WriteBound(pStm, m_MaxHSV);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(pStm, m_nSeed);
    return SaveCompleted(hr, fClearDirty);
}

HRESULT ZKRRandomHSVColorRamp::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    int16_t version = 0;
    HRESULT hr = ZKR::ReadBlockVersion(pStm, c_Version, &version);
    if (FAILED(hr))
        return hr;
    m_ipColorSpace = nullptr;
    hr = LoadColorSpace(pStm, m_ipColorSpace.Put(), true);
    if (SUCCEEDED(hr))
        hr = ReadBound(pStm, &m_MinHSV);
    if (SUCCEEDED(hr))
        hr = ReadBound(pStm, &m_MaxHSV);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(pStm, &m_nSeed);
    // The ramp counts as unchanged only when everything up to the seed has been read. The count
    // range needs no update, as the constructor's values hold for any stream.
    if (SUCCEEDED(hr))
        SetDirty(false);
    return hr;
}

}  // namespace ZKR
