// Doubles of the gradient pattern tests: a colour ramp that records the
// colour settings it is asked with and hands out colours of scripted
// alphas, the colour array it hands out (which records the colours fetched
// and can fail a fetch), and a ramp whose copies fail.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "com/ComObject.h"
#include "engine/color/ColorCreation.h"
#include "ostrivel/ColorRamps.h"
#include "painting/patterns/ZKRGradientPattern.h"

namespace zolt::test {

class AlphaArray : public ComObject<AlphaArray, IZKRColorArray> {
public:
    HRESULT RemoveAll() override {
        m_colors.clear();
        return S_OK;
    }
    HRESULT get_Count(int* count) override {
        *count = int(m_colors.size());
        return S_OK;
    }
    // The index is logged before any check, so failed fetches are recorded too. The scripted
    // failure comes ahead of the range check: with failAt 5, index 5 of three colours gives
    // E_UNEXPECTED, not E_INVALIDARG. On failure the out pointer is left unwritten.
    HRESULT GetColorAt(int index, IZKRColor** color) override {
        fetched.push_back(index);
        if (index == failAt)
            return E_UNEXPECTED;
        if (index < 0 || index >= int(m_colors.size()))
            return E_INVALIDARG;
        return m_colors[size_t(index)].CopyTo(color);
    }
    HRESULT AppendColor(IZKRColor* color) override {
        m_colors.push_back(color);
        return S_OK;
    }

    // RemoveAll empties the colours but keeps this log.
    std::vector<int> fetched;
    int failAt = -1;

private:
    std::vector<ComPtr<IZKRColor>> m_colors;
};

// Holds the arguments of one CreateColorsEx call in their order, so a test can compare a whole
// request at once.
struct AskedSettings {
    int count;
    zoltZKRColorRenderingIntent intent;
    bool conversionFlag;
    zoltZKRColorConversionRule rule;
    zoltZKRColorTransformQuality quality;
    bool operator==(const AskedSettings&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AskedSettings.
inline void PrintTo(const AskedSettings& s, std::ostream* os) {
    *os << "{n " << s.count << ", intent " << s.intent << ", flag " << s.conversionFlag << ", rule "
        << s.rule << ", quality " << s.quality << "}";
}

// IClone is left out of the bases, and the duplicate test relies on that. Colours come only from
// CreateColorsEx; the plain CreateColors is not implemented.
class RecordingRamp : public ComObject<RecordingRamp, IZKRColorRamp, Ostrivel::ICPPZKRColorRamp> {
public:
    HRESULT get_Type(zoltZKRColorRampType* type) override {
        *type = zoltZKRColorRampFixed;
        return S_OK;
    }
    HRESULT get_IsEmpty(VARIANT_BOOL*) override { return S_FALSE; }
    HRESULT ColorCountRange(int*, int*) override { return E_NOTIMPL; }
    HRESULT putref_ColorSpace(IZKRColorSpace*) override { return E_NOTIMPL; }
    HRESULT get_ColorSpace(IZKRColorSpace**) override { return E_NOTIMPL; }
    HRESULT CreateColors(int, IZKRColorArray**) override { return E_NOTIMPL; }
    std::pair<HRESULT, ComPtr<IZKRColorArray>> CreateColorsEx(
        int n, zoltZKRColorRenderingIntent intent, bool flag, zoltZKRColorConversionRule rule,
        zoltZKRColorTransformQuality quality) override {
        // Recorded before the scripted failure is looked at, so refused requests count as well.
        // The number asked for is only noted: the array always gets one colour for each entry of
        // alphas.
        asked.push_back({n, intent, flag, rule, quality});
        // A scripted failure returns early and leaves lastArray pointing to the array of the
        // previous call.
        if (FAILED(failure))
            return {failure, nullptr};
        lastArray = MakeComObject<AlphaArray>();
        lastArray->failAt = failAt;
        for (const BYTE alpha : alphas) {
            ComPtr<IZKRColor> color;
            EXPECT_EQ(ZKR::CreateRGBColor8(10, 20, 30, alpha, color.Put()), S_OK);
            lastArray->AppendColor(color.Get());
        }
        // The caller and lastArray share one object, so a test can read afterwards which indices
        // were fetched.
        return {S_OK, ComPtr<IZKRColorArray>(lastArray.Get())};
    }

    std::vector<AskedSettings> asked;
    std::vector<BYTE> alphas = {255, 255, 255};
    HRESULT failure = S_OK;
    int failAt = -1;  // the index the next array fails to fetch
    ComPtr<AlphaArray> lastArray;
};

// A ramp that offers IClone, whose Clone fails.
class CloneFailingRamp : public ComObject<CloneFailingRamp, IZKRColorRamp, IClone> {
public:
    HRESULT get_Type(zoltZKRColorRampType* type) override {
        *type = zoltZKRColorRampFixed;
        return S_OK;
    }
    HRESULT get_IsEmpty(VARIANT_BOOL*) override { return S_FALSE; }
    HRESULT ColorCountRange(int*, int*) override { return E_NOTIMPL; }
    HRESULT putref_ColorSpace(IZKRColorSpace*) override { return E_NOTIMPL; }
    HRESULT get_ColorSpace(IZKRColorSpace**) override { return E_NOTIMPL; }
    HRESULT CreateColors(int, IZKRColorArray**) override { return E_NOTIMPL; }
    HRESULT Assign(IClone*) override { return E_NOTIMPL; }
    // The out pointer is cleared before the error is returned, as COM expects, so the caller has
    // nothing to release.
    HRESULT Clone(IClone** clone) override {
        *clone = nullptr;
        return E_OUTOFMEMORY;
    }
    HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

// A gradient pattern made directly, so that tests reach its caches.
inline ComPtr<ZKR::ZKRGradientPattern> NewGradient() {
    // Attach takes over the reference the new object starts with; adding another one would keep
    // the pattern from ever being freed.
    return ComPtr<ZKR::ZKRGradientPattern>::Attach(new ZKR::ZKRGradientPattern());
}

}  // namespace zolt::test
