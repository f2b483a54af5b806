// The text properties block's stream block, written inside its owner's:
//
//   i16    version (2)
//   object formatted text, object glyph-shadow colour
//   f64    glyph-shadow offset x, f64 glyph-shadow offset y
//   u8     DrawGlyphsAsGeometry, u8 Wrap, u8 ExtrapolateCurveBaselines (1 or 0)
//   f64    halo size, object halo colour                   (from version 2)
#include "engine/persist/BlockVersion.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"
#include "text/ZKRTextPropertiesImpl.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 2;

}  // namespace

HRESULT ZKRTextPropertiesImpl::Save(IStream* stream, BOOL clearDirty) {
    ZOLT_CHECK_POINTER(stream);
    HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(stream, m_ipFormattedText.Get(), clearDirty);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(stream, m_ipGlyphShadowColor.Get(), clearDirty);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_GlyphShadowOffsetX);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_GlyphShadowOffsetY);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, uint8_t(m_bDrawGlyphsAsGeometry ? 1 : 0));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, uint8_t(m_bWrap ? 1 : 0));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, uint8_t(m_bExtrapolateCurveBaselines ? 1 : 0));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_HaloSize);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(stream, m_ipHaloColor.Get(), clearDirty);
    return hr;
}

HRESULT ZKRTextPropertiesImpl::Load(IStream* stream) {
    ZOLT_CHECK_POINTER(stream);
    // Whatever loads, the cached metrics no longer describe the text.
    m_bMetricsDirty = 1;
    int16_t version = 0;
    HRESULT hr = ReadBlockVersion(stream, c_Version, &version);
    if (FAILED(hr))
        return hr;
    m_ipFormattedText = nullptr;
    hr = Qon::LoadObjectAs<IZKRFormattedText>(stream, m_ipFormattedText.Put());
    if (FAILED(hr))
        return hr;
    m_ipGlyphShadowColor = nullptr;
    hr = Qon::LoadObjectAs<IZKRColor>(stream, m_ipGlyphShadowColor.Put());
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &m_GlyphShadowOffsetX);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &m_GlyphShadowOffsetY);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadFlag(stream, &m_bDrawGlyphsAsGeometry);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadFlag(stream, &m_bWrap);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadFlag(stream, &m_bExtrapolateCurveBaselines);
    // Blocks before version 2 hold no halo: the current one stays.
    if (FAILED(hr) || version < 2)
        return hr;
    hr = Qon::QonStreamReadExact(stream, &m_HaloSize);
    if (FAILED(hr))
        return hr;
    m_ipHaloColor = nullptr;
    return Qon::LoadObjectAs<IZKRColor>(stream, m_ipHaloColor.Put());
}

}  // namespace ZKR
