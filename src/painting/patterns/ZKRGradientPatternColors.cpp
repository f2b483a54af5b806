// The gradient pattern's interval colour array and what it asks of a canvas.
#include "engine/canvas/IZKRDeviceSettings.h"
#include "painting/patterns/ZKRGradientPattern.h"
#include "symbols/CreateColorArray.h"

namespace ZKR {

// Collects colour settings from a canvas and its device settings, has the ramp generate the
// interval colours with them, and judges which type-3 routes the canvas can take.
// QueryCanvasCapabilities runs EnsureColorArray before it reads m_bAllOpaque, because that flag is
// written together with the array and describes the colours held at that moment. The painting
// routes call EnsureColorArray again for the array itself.
ZKRGradientPattern::ColorSettings ZKRGradientPattern::CollectColorSettings(
    IZKRCanvas* canvas, IZKRDeviceSettings* settings) {
    ColorSettings collected;
    LONG intent = collected.intent;
    if (canvas && SUCCEEDED(canvas->get_ColorRenderingIntent(&intent)))
        collected.intent = static_cast<zoltZKRColorRenderingIntent>(intent);
    // A separate variable receives the answer, so a failed call cannot disturb the preset. Exactly
    // VARIANT_TRUE counts as true; a plain 1 would be read as false.
    VARIANT_BOOL flag = VARIANT_TRUE;
    if (canvas && SUCCEEDED(canvas->get_ColorConversionFlag(&flag)))
        collected.conversionFlag = flag == VARIANT_TRUE;
    if (settings) {
        LONG rule = collected.rule;
        if (SUCCEEDED(settings->QueryColorTransform(nullptr, nullptr, nullptr, &rule)))
            collected.rule = static_cast<zoltZKRColorConversionRule>(rule);
        // The device calls its transform quality a conversion rule.
        LONG quality = collected.quality;
        if (SUCCEEDED(settings->get_ColorConversionRule(&quality)))
            collected.quality = static_cast<zoltZKRColorTransformQuality>(quality);
    }
    return collected;
}

HRESULT ZKRGradientPattern::EnsureColorArray(IZKRCanvas* canvas) {
    if (m_ipColorArray)
        return S_OK;
    ComPtr<IZKRDeviceSettings> settings;
    if (!canvas || FAILED(canvas->get_DeviceSettings(settings.Put())) || !settings)
        return S_OK;
    const ColorSettings colorSettings = CollectColorSettings(canvas, settings.Get());
    ComPtr<IZKRColorArray> colors;
    HRESULT hr = CreateColorArray(m_ipColorRamp.Get(), m_IntervalCount, colorSettings.intent,
                                  colorSettings.conversionFlag, colorSettings.rule,
                                  colorSettings.quality, colors.Put(), nullptr, 0);
    if (FAILED(hr))
        return hr;
    if (!colors)
        return E_FAIL;
    int count = 0;
    hr = colors->get_Count(&count);
    if (FAILED(hr))
        return hr;
    // The scan stops at the first colour whose alpha, the leading byte of Query8's answer, is
    // below 255; one such colour settles the answer. An empty array counts as opaque.
    bool allOpaque = true;
    for (int i = 0; i < count && allOpaque; ++i) {
        ComPtr<IZKRColor> color;
        hr = colors->GetColorAt(i, color.Put());
        if (SUCCEEDED(hr) && !color)
            hr = E_FAIL;
        BYTE argb[4] = {};
        if (SUCCEEDED(hr))
            hr = color->Query8(argb);
        if (FAILED(hr))
            return hr;
        allOpaque = argb[0] == 255;
    }
    // The flag and the array are stored together after the last step that can fail, so an error
    // leaves the previous flag in place.
    m_bAllOpaque = allOpaque;
    m_ipColorArray = std::move(colors);
    return S_OK;
}

ZKRGradientPattern::CanvasCapabilities ZKRGradientPattern::QueryCanvasCapabilities(
    IZKRCanvas* canvas) {
    CanvasCapabilities capabilities;
    if (!canvas || static_cast<uint32_t>(m_GradientType) > zoltZKRGradientBuffered)
        return capabilities;
    // Only the all-opaque flag is wanted; a missing array leaves it as it was.
    (void)EnsureColorArray(canvas);
    // A canvas that cannot tell how it paints is not trusted with overpainting.
    LONG paintMode = -1;
    if (FAILED(canvas->Query117(&paintMode)))
        paintMode = -1;
    capabilities.fwmOffered = bool(QueryAs<IZKRCanvasFWM>(canvas));
    // In mode 1 a single translucent colour rules overpainting out, as the wider band would show
    // through the narrower one.
    capabilities.overpaintSafe = paintMode == 0 || (paintMode == 1 && m_bAllOpaque);
    return capabilities;
}

}  // namespace ZKR
