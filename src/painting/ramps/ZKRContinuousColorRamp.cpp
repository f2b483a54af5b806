/*
 * Keeps the ordered parts of a continuous ramp, turns a position into a part and a fraction, and
 * saves and loads the list. AppendPart and Load both refuse a part that starts before its
 * predecessor or has polar fields no blend knows, and ColorAtImpl relies on that order when it
 * searches. The mixing itself is left to ColorFromPartAt, and whole lists of colours to
 * CreateColorsPrepared. Evaluation needs a part as well as a maximum count above 0, which
 * AppendPart and a completed Load set.
 */
#include "painting/ramps/ZKRContinuousColorRamp.h"

#include <cmath>

#include "engine/Results.h"
#include "engine/color/ColorSpacePersist.h"
#include "painting/ramps/ZKRColorArray.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {
// Save writes this number first. Load refuses a higher one and reads lower ones with the same
// layout.
constexpr int16_t c_Version = 3;
}

ZKRContinuousColorRamp::ZKRContinuousColorRamp(IUnknown* outer)
    : ZKRColorRamp(outer, zoltZKRColorRampContinuous) {}

// The space and direction are judged only for a polar part. Other parts pass with whatever values
// these two fields hold.
bool ZKRContinuousColorRamp::ValidPolarFields(const Part& part) {
    if (part.isPolar == 0)
        return true;
    const bool space = part.interpolationSpace == zoltZKRColorSpaceHSV ||
                       part.interpolationSpace == zoltZKRColorSpaceHLS ||
                       part.interpolationSpace == zoltZKRColorSpaceLab;
    const bool direction = part.polarDirection == zoltZKRPolarShorter ||
                           part.polarDirection == zoltZKRPolarIncreasing ||
                           part.polarDirection == zoltZKRPolarDecreasing;
    return space && direction;
}

// Leaves the dirty flag alone because Load calls it too; RemoveAll marks the change itself. The
// ramp's colour space is kept.
void ZKRContinuousColorRamp::ClearParts() {
    m_nColorsMin = 0;
    m_nColorsMax = 0;
    m_parts.clear();
}

// Uses the default conversion settings. A NaN position or an empty ramp gives a failure and a null
// colour.
HRESULT ZKRContinuousColorRamp::ColorAt(double position, IZKRColor** ppColor) {
    ZOLT_CHECK_POINTER(ppColor);
    auto [hr, color] = ColorAtImpl(position, Ramps::c_DefaultConversion);
    *ppColor = color.Detach();
    return hr;
}

HRESULT ZKRContinuousColorRamp::RemoveAll() {
    ClearParts();
    SetDirty();
    return S_OK;
}

HRESULT ZKRContinuousColorRamp::get_Count(int* pCount) {
    ZOLT_CHECK_POINTER(pCount);
    *pCount = int(m_parts.size());
    return S_OK;
}

// The part holds the caller's colour and space objects themselves, not clones. A null colorSpace
// is allowed and stands for whatever space the ramp has when the part is used.
HRESULT ZKRContinuousColorRamp::AppendPart(IZKRColorSpace* colorSpace, IZKRColor* pColorFrom,
                                           IZKRColor* pColorTo, double startPosition, short isPolar,
                                           zoltZKRColorSpaceType interpolationSpace,
                                           zoltZKRPolarDirection polarDirection) {
    ZOLT_CHECK_POINTER(pColorFrom);
    ZOLT_CHECK_POINTER(pColorTo);
    // The first part has to start at exactly 0, so that no clamped position lies before it. NaN
    // fails this test as well.
    if (m_parts.empty() && !(startPosition == 0.0)) {
        ZOLT_REPORT("startPosition != 0 for the first color part.");
        return E_INVALIDARG;
    }
    // NaN is refused too: a part that cannot be ordered is never chosen and
    // would feed NaN into the blend.
    if (!m_parts.empty() && !(startPosition >= m_parts.back().start)) {
        ZOLT_REPORT("startPosition is less than previous.");
        return E_INVALIDARG;
    }
    // Equal starts are allowed. With starts 0, 0.5 and 0.5 the middle part has no length and is
    // never chosen: positions below 0.5 fall in the first part, the rest in the last, and the
    // colour can jump at 0.5.
    Part part{colorSpace, pColorFrom,         pColorTo,      startPosition,
              isPolar,    interpolationSpace, polarDirection};
    // Tested ahead of ValidPolarFields only to report the cause: once this has passed, a failure
    // there can only come from the direction.
    if (isPolar != 0 && interpolationSpace != zoltZKRColorSpaceHSV &&
        interpolationSpace != zoltZKRColorSpaceHLS && interpolationSpace != zoltZKRColorSpaceLab) {
        ZOLT_REPORT("Invalid interpolationSpace");
        return E_INVALIDARG;
    }
    if (!ValidPolarFields(part)) {
        ZOLT_REPORT("Invalid polarDirection");
        return E_INVALIDARG;
    }
    try {
        // Growing the list can throw, and an exception must not leave a COM method, so it becomes
        // a result code. The counts and the dirty flag are set only after the part is in.
        m_parts.push_back(std::move(part));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // Two is the least because the colours include both ends of the ramp, at positions 0 and 1.
    m_nColorsMin = 2;
    m_nColorsMax = ZKRColorArray::c_MaxColorCount;
    SetDirty();
    return S_OK;
}

HRESULT ZKRContinuousColorRamp::GetPartAt(int index, IZKRColorSpace** ppColorSpace,
                                          IZKRColor** ppColorFrom, IZKRColor** ppColorTo,
                                          double* pStartPosition, short* pIsPolar,
                                          zoltZKRColorSpaceType* pInterpolationSpace,
                                          zoltZKRPolarDirection* pPolarDirection) {
    ZOLT_CHECK_POINTER(ppColorSpace);
    ZOLT_CHECK_POINTER(ppColorFrom);
    ZOLT_CHECK_POINTER(ppColorTo);
    ZOLT_CHECK_POINTER(pStartPosition);
    ZOLT_CHECK_POINTER(pIsPolar);
    ZOLT_CHECK_POINTER(pInterpolationSpace);
    ZOLT_CHECK_POINTER(pPolarDirection);
    // The cast covers both ends of the range in one test: an index of -1 becomes 4294967295 and
    // fails like one past the end.
    if (uint32_t(index) >= m_parts.size()) {
        ZOLT_REPORT("index is out of bounds");
        return E_INVALIDARG;
    }
    // A part stored without a space reports the ramp's current one, so the answer for it changes
    // after putref_ColorSpace.
    const Part& part = m_parts[uint32_t(index)];
    (part.colorSpace ? part.colorSpace : m_ipColorSpace).CopyTo(ppColorSpace);
    part.from.CopyTo(ppColorFrom);
    part.to.CopyTo(ppColorTo);
    *pStartPosition = part.start;
    *pIsPolar = part.isPolar;
    *pInterpolationSpace = part.interpolationSpace;
    *pPolarDirection = part.polarDirection;
    return S_OK;
}

// With parts starting at 0, 0.25 and 0.75, position 0.5 falls in the second part, which runs to
// 0.75, so t = (0.5 - 0.25) / (0.75 - 0.25) = 0.5. Position 0.9 falls in the last part, which runs
// to 1.0, so t = 0.15 / 0.25 = 0.6.
ZKRContinuousColorRamp::ColorResult ZKRContinuousColorRamp::ColorAtImpl(
    double position, const Ramps::ConversionSettings& settings) {
    // Has to come before the clamp: both comparisons there are false for NaN, which would pass
    // through unchanged.
    if (std::isnan(position)) {
        ZOLT_REPORT("position is NaN.");
        return {E_INVALIDARG, nullptr};
    }
    if (m_nColorsMax == 0 || m_parts.empty()) {
        ZOLT_REPORT("Color Ramp is empty.");
        return {E_FAIL, nullptr};
    }
    const double p = position < 0.0 ? 0.0 : (position > 1.0 ? 1.0 : position);
    size_t chosen = 0;
    double start = m_parts[0].start;
    double end = start;  // no part qualifies: part 0, taking its from colour
    // Going backwards finds the last start at or before p, so among parts with equal starts the
    // last one wins.
    for (size_t i = m_parts.size(); i-- > 0;) {
        if (m_parts[i].start <= p) {
            chosen = i;
            start = m_parts[i].start;
            end = i + 1 < m_parts.size() ? m_parts[i + 1].start : 1.0;
            break;
        }
    }
    double t;
    // Keeps the division below from dividing by zero. The two are equal when no part qualified,
    // where p lies before the start and t is 0, or when the last part starts at 1.0 and p is 1.0,
    // where t is 1.
    if (end == start)
        // A part of length zero (the last one starting at 1.0) ends the ramp:
        // it gives its "to" colour; before part 0 the "from" colour.
        t = p >= start ? 1.0 : 0.0;
    else
        t = (p - start) / (end - start);
    return ColorFromPartAt(chosen, t, settings);
}

std::pair<HRESULT, ComPtr<IZKRColorArray>> ZKRContinuousColorRamp::CreateColorsEx(
    int nColors, zoltZKRColorRenderingIntent intent, bool conversionFlag,
    zoltZKRColorConversionRule rule, zoltZKRColorTransformQuality quality) {
    if (nColors < 2) {
        ZOLT_REPORT("nColors >= 2");
        return {E_INVALIDARG, nullptr};
    }
    if (nColors > ZKRColorArray::c_MaxColorCount) {
        ZOLT_REPORT("nColors <= ZKRColorArray::c_MaxColorCount");
        return {E_INVALIDARG, nullptr};
    }
    if (m_nColorsMax == 0 || m_parts.empty()) {
        ZOLT_REPORT("Color Ramp is empty.");
        return {E_FAIL, nullptr};
    }
    ComPtr<IZKRColorArray> colors;
    HRESULT hr = Ramps::NewColorArray(size_t(nColors), &colors);
    if (FAILED(hr))
        return {hr, nullptr};
    // The array is handed out only once the batch has succeeded; after a failure the partly filled
    // one is dropped.
    hr = CreateColorsPrepared(nColors, Settings(intent, conversionFlag, rule, quality),
                              colors.Get());
    if (FAILED(hr))
        return {hr, nullptr};
    return {S_OK, colors};
}

// Does not check nColors itself. For 1 the position is 0 / 0, a NaN that ColorAtImpl refuses with
// E_INVALIDARG; for 0 the result is an empty array.
std::pair<HRESULT, ComPtr<IZKRColorArray>> ZKRContinuousColorRamp::CreateColorsExact(
    int nColors, const Ramps::ConversionSettings& settings) {
    ComPtr<IZKRColorArray> colors;
    HRESULT hr = Ramps::NewColorArray(&colors);
    if (FAILED(hr))
        return {hr, nullptr};
    for (int i = 0; i < nColors; ++i) {
        // Dividing by nColors - 1 puts the first colour at 0 and the last at 1: five colours lie
        // at 0, 0.25, 0.5, 0.75 and 1.
        const double position = double(i) / double(nColors - 1);
        auto [evaluated, color] = ColorAtImpl(position, settings);
        if (FAILED(evaluated))
            return {evaluated, nullptr};
        hr = colors->AppendColor(color.Get());
        if (FAILED(hr))
            return {hr, nullptr};
    }
    return {S_OK, colors};
}

// The order is version, ramp space, part count, then each part's space, two colours, start, polar
// flag in 16 bits, and interpolation space and direction in 32 bits each. LoadPart must read the
// same order and widths. The first failure skips all later writes and is what SaveCompleted
// receives.
HRESULT ZKRContinuousColorRamp::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
    if (SUCCEEDED(hr))
        hr = SaveColorSpace(pStm, m_ipColorSpace.Get());
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(pStm, uint32_t(m_parts.size()));
    for (size_t i = 0; SUCCEEDED(hr) && i < m_parts.size(); ++i) {
        const Part& part = m_parts[i];
        hr = SaveColorSpace(pStm, part.colorSpace.Get());
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, part.from.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, part.to.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, part.start);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, int16_t(part.isPolar));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, uint32_t(part.interpolationSpace));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, uint32_t(part.polarDirection));
    }
    return SaveCompleted(hr, fClearDirty);
}

// Only reads the fields. Whether the part is usable is decided in Load, which can also compare it
// with its predecessor.
HRESULT ZKRContinuousColorRamp::LoadPart(IStream* stream, Part* part) {
    HRESULT hr = LoadColorSpace(stream, part->colorSpace.Put(), true);
    if (SUCCEEDED(hr))
        hr = Qon::LoadObjectAs<IZKRColor>(stream, part->from.Put());
    if (SUCCEEDED(hr))
        hr = Qon::LoadObjectAs<IZKRColor>(stream, part->to.Put());
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &part->start);
    int16_t polar = 0;
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &polar);
    uint32_t space = 0, direction = 0;
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &space);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &direction);
    if (FAILED(hr))
        return hr;
    part->isPolar = polar;
    // Going through int32_t gives back the sign of an enum value that Save wrote as uint32_t.
    part->interpolationSpace = zoltZKRColorSpaceType(int32_t(space));
    part->polarDirection = zoltZKRPolarDirection(int32_t(direction));
    return S_OK;
}

HRESULT ZKRContinuousColorRamp::Load(IStream* pStm) {
    // Comes before even the pointer check, so the earlier parts are gone and the count range is 0
    // to 0 whatever the load's result.
    ClearParts();
    ZOLT_CHECK_POINTER(pStm);
    int16_t version = 0;
    HRESULT hr = Qon::QonStreamReadExact(pStm, &version);
    if (FAILED(hr))
        return hr;
    if (version > c_Version) {
        ZOLT_REPORT("Invalid stream.");
        return ZKR_E_STREAMVERSION;
    }
    m_ipColorSpace = nullptr;
    hr = LoadColorSpace(pStm, m_ipColorSpace.Put(), true);
    if (FAILED(hr))
        return hr;
    // The count is bounded before any part is read, so a damaged stream cannot make the loop run
    // past c_MaxLoadedParts.
    uint32_t count = 0;
    hr = Qon::QonStreamReadExact(pStm, &count);
    if (FAILED(hr))
        return hr;
    // An empty ramp saves a count of 0 and loads back empty.
    if (count > c_MaxLoadedParts) {
        ZOLT_REPORT("Invalid stream.");
        return E_FAIL;
    }
    for (uint32_t i = 0; i < count; ++i) {
        Part part;
        hr = LoadPart(pStm, &part);
        if (FAILED(hr))
            return hr;
        try {
            m_parts.push_back(std::move(part));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    for (size_t i = 0; i < m_parts.size(); ++i) {
        // The first start only has to be a number here, not 0 as in AppendPart; ColorAtImpl gives
        // the "from" colour for positions before it. For later parts a NaN makes the >= comparison
        // false and is refused too.
        const Part& part = m_parts[i];
        // A part without colours, out of order, or with polar fields no
        // blend knows would fail or mislead every evaluation.
        const bool ordered = i == 0 ? !std::isnan(part.start) : part.start >= m_parts[i - 1].start;
        if (!part.from || !part.to || !ordered || !ValidPolarFields(part)) {
            ClearParts();
            ZOLT_REPORT("Invalid stream.");
            return E_FAIL;
        }
    }
    // Set only after the whole list has passed the checks. A stream with no parts keeps the 0 to 0
    // range and so loads as an empty ramp.
    if (!m_parts.empty()) {
        m_nColorsMin = 2;
        m_nColorsMax = ZKRColorArray::c_MaxColorCount;
    }
    SetDirty(false);
    return S_OK;
}

}  // namespace ZKR
