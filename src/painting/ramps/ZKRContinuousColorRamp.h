// The continuous colour ramp: an ordered list of parts, each blending from a
// "from" colour at its start position to a "to" colour at the start of the
// next part (the last part to 1.0), component by component in a colour space
// or around the hue circle of a polar model.
#pragma once

#include <utility>
#include <vector>

#include "ostrivel/ClassIds.h"
#include "painting/ramps/LabPolarBlend.h"
#include "painting/ramps/ZKRColorRamp.h"

namespace ZKR {

class ZKRContinuousColorRamp
    : public ZKRColorRamp<ZKRContinuousColorRamp, IZKRContinuousColorRamp> {
public:
    ZOLT_CLASS_IDENTITY(ZKRContinuousColorRamp)

    using ColorResult = std::pair<HRESULT, ComPtr<IZKRColor>>;

    // The most parts a stream may hold.
    static constexpr uint32_t c_MaxLoadedParts = 65536;

    explicit ZKRContinuousColorRamp(IUnknown* outer = nullptr);

    // IZKRContinuousColorRamp
    HRESULT ColorAt(double position, IZKRColor** ppColor) override;
    HRESULT RemoveAll() override;
    HRESULT get_Count(int* pCount) override;
    HRESULT AppendPart(IZKRColorSpace* colorSpace, IZKRColor* pColorFrom, IZKRColor* pColorTo,
                       double startPosition, short isPolar,
                       zoltZKRColorSpaceType interpolationSpace,
                       zoltZKRPolarDirection polarDirection) override;
    HRESULT GetPartAt(int index, IZKRColorSpace** ppColorSpace, IZKRColor** ppColorFrom,
                      IZKRColor** ppColorTo, double* pStartPosition, short* pIsPolar,
                      zoltZKRColorSpaceType* pInterpolationSpace,
                      zoltZKRPolarDirection* pPolarDirection) override;

    // Ostrivel::ICPPZKRColorRamp
    std::pair<HRESULT, ComPtr<IZKRColorArray>> CreateColorsEx(
        int nColors, zoltZKRColorRenderingIntent intent, bool conversionFlag,
        zoltZKRColorConversionRule rule, zoltZKRColorTransformQuality quality) override;

    // IPersistStream
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

    // The ramp of CreateColorsEx colour by colour, each through ColorAtImpl
    // and AppendColor: the reference the prepared batch is held to.
    std::pair<HRESULT, ComPtr<IZKRColorArray>> CreateColorsExact(
        int nColors, const Ramps::ConversionSettings& settings);

    // The colour at a position: the part whose start is the last one at or
    // before the clamped position, at its fraction t.
    ColorResult ColorAtImpl(double position, const Ramps::ConversionSettings& settings);
    // The colour of part `index` at fraction t (ContinuousRampBlend.cpp).
    ColorResult ColorFromPartAt(size_t index, double t, const Ramps::ConversionSettings& settings);

private:
    struct Part {
        ComPtr<IZKRColorSpace> colorSpace;  // null: the ramp's own
        ComPtr<IZKRColor> from;
        ComPtr<IZKRColor> to;
        double start = 0.0;
        short isPolar = 0;
        zoltZKRColorSpaceType interpolationSpace = zoltZKRColorSpaceType(0);
        zoltZKRPolarDirection polarDirection = zoltZKRPolarShorter;
    };

    static bool ValidPolarFields(const Part& part);
    void ClearParts();
    HRESULT LoadPart(IStream* stream, Part* part);

    // Both ends of a part as the component blend reads them: in `space`, a
    // remade RGB colour in an RGB space, B in A's model.
    HRESULT PrepareComponentEnds(const Part& part, IZKRColorSpace* space,
                                 const Ramps::ConversionSettings& settings, ComPtr<IZKRColor>* endA,
                                 ComPtr<IZKRColor>* endB);
    // Both ends of a polar Lab part in a Lab space: the Lab colour of the
    // from end (the blend's template) and the polar form of the two.
    HRESULT PrepareLabEnds(const Part& part, IZKRColorSpace* space,
                           const Ramps::ConversionSettings& settings, ComPtr<IZKRColor>* colorA,
                           Ramps::LabPolarEnds* ends);
    // The batch of CreateColorsEx with every part prepared once
    // (ContinuousRampBatch.cpp).
    HRESULT CreateColorsPrepared(int nColors, const Ramps::ConversionSettings& settings,
                                 IZKRColorArray* colors);

    ColorResult BlendComponents(const Part& part, IZKRColorSpace* space, double t,
                                const Ramps::ConversionSettings& settings);
    ColorResult BlendHueModel(const Part& part, IZKRColorSpace* space, double t,
                              const Ramps::ConversionSettings& settings);
    ColorResult BlendLabPolar(const Part& part, IZKRColorSpace* space, double t,
                              const Ramps::ConversionSettings& settings);

    std::vector<Part> m_parts;
};

}  // namespace ZKR
