// 65,536 colours from a continuous ramp of 8 polar Lab parts running round
// the hue circle, reported per colour in the default RGB ramp space and in a
// Lab ramp space. "Exact" makes them colour by colour as ColorAt does: both
// RGB ends converted into Lab for every colour, in either space, and in the
// RGB space the blend converted back. "Batch" is CreateColors: each part
// prepared once, and in the RGB space the blends converted sparsely.
#include <benchmark/benchmark.h>

#include <cmath>

#include "com/ComPtr.h"
#include "com/Instance.h"
#include "com/Module.h"
#include "engine/color/ColorCreation.h"
#include "engine/color/ColorManagement.h"
#include "module/ModuleEntry.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/ColorRamps.h"
#include "painting/ramps/ZKRContinuousColorRamp.h"

namespace {

constexpr int kColors = 65536;
constexpr int kParts = 8;

void AttachModule() {
    static const bool attached = [] {
        const void* inModule = reinterpret_cast<const void*>(&zolt::ModuleGetClassObject);
        return zolt::DllMain(zolt::ModuleFromAddress(inModule), DLL_PROCESS_ATTACH, nullptr) != 0;
    }();
    (void)attached;
}

// Part i runs from hue 45 i degrees to 45 (i + 1), saturated sRGB colours.
ComPtr<IZKRContinuousColorRamp> PolarLabRamp(zoltZKRColorSpaceType rampSpace) {
    AttachModule();
    ComPtr<IZKRContinuousColorRamp> ramp;
    if (FAILED(CoCreateInstance(CLSID_ZKRContinuousColorRamp, nullptr, CLSCTX_INPROC_SERVER,
                                iid_of<IZKRContinuousColorRamp>(), ramp.PutVoid())))
        return nullptr;
    ramp->putref_ColorSpace(ZKR::ColorManagement::Engine().Space(rampSpace).Get());
    auto hueColor = [](int part) {
        const double h = std::fmod(part * 360.0 / kParts, 360.0) / 60.0;
        const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
        const int sector = int(h) % 6;
        const double rgb[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
        ComPtr<IZKRColor> c;
        ZKR::CreateRGBColor8(BYTE(255 * rgb[sector][0]), BYTE(255 * rgb[sector][1]),
                             BYTE(255 * rgb[sector][2]), 255, c.Put());
        return c;
    };
    for (int i = 0; i < kParts; ++i)
        if (FAILED(ramp->AppendPart(nullptr, hueColor(i).Get(), hueColor(i + 1).Get(),
                                    double(i) / kParts, 1, zoltZKRColorSpaceLab,
                                    zoltZKRPolarIncreasing)))
            return nullptr;
    return ramp;
}

void Generate(benchmark::State& state, zoltZKRColorSpaceType rampSpace, bool exact) {
    ComPtr<IZKRContinuousColorRamp> ramp = PolarLabRamp(rampSpace);
    if (!ramp) {
        state.SkipWithError("the ramp could not be built");
        return;
    }
    for (auto _ : state) {
        ComPtr<IZKRColorArray> colors;
        HRESULT hr = S_OK;
        if (exact) {
            auto made = static_cast<ZKR::ZKRContinuousColorRamp*>(ramp.Get())
                            ->CreateColorsExact(kColors, ZKR::Ramps::c_DefaultConversion);
            hr = made.first;
            colors = std::move(made.second);
        } else {
            hr = ramp->CreateColors(kColors, colors.Put());
        }
        if (FAILED(hr)) {
            state.SkipWithError("CreateColors failed");
            return;
        }
        benchmark::DoNotOptimize(colors.Get());
    }
    state.SetItemsProcessed(state.iterations() * kColors);
    // Seconds per colour: shown with an SI prefix ("850n" is 850 ns).
    state.counters["per_colour"] = benchmark::Counter(
        kColors, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ExactPolarLabRampInRgbSpace(benchmark::State& state) {
    Generate(state, zoltZKRColorSpaceRGB, true);
}
void BM_ExactPolarLabRampInLabSpace(benchmark::State& state) {
    Generate(state, zoltZKRColorSpaceLab, true);
}
void BM_BatchPolarLabRampInRgbSpace(benchmark::State& state) {
    Generate(state, zoltZKRColorSpaceRGB, false);
}
void BM_BatchPolarLabRampInLabSpace(benchmark::State& state) {
    Generate(state, zoltZKRColorSpaceLab, false);
}

BENCHMARK(BM_ExactPolarLabRampInRgbSpace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactPolarLabRampInLabSpace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchPolarLabRampInRgbSpace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchPolarLabRampInLabSpace)->Unit(benchmark::kMillisecond);

}  // namespace
