// The symbol base block, written right after each symbol's own version:
// i16 version (2), u8 enabled (1 or 0), the geometric effect as an object.
#include "core/symbol/ZKRSymbol.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {
constexpr int16_t c_SymbolBaseVersion = 2;
}  // namespace

HRESULT ZKRSymbol::SaveSymbolBase(IStream* stream, int clearDirty) {
    HRESULT hr = Qon::QonStreamWrite(stream, c_SymbolBaseVersion);
    if (FAILED(hr))
        return hr;
    const uint8_t enabled = m_enabled ? 1 : 0;
    hr = Qon::QonStreamWrite(stream, enabled);
    if (FAILED(hr))
        return hr;
    // The caller decides whether the effect it owns stops being dirty.
    return Qon::SaveObject(stream, m_ipEffect.Get(), clearDirty);
}

HRESULT ZKRSymbol::LoadSymbolBase(IStream* stream) {
    // A block cut short is refused rather than read as zeros.
    int16_t version = 0;
    HRESULT hr = ZKR::ReadBlockVersion(stream, c_SymbolBaseVersion, &version);
    if (FAILED(hr))
        return hr;
    uint8_t enabled = 0;
    hr = Qon::QonStreamReadExact(stream, &enabled);
    if (FAILED(hr))
        return hr;
    m_enabled = enabled ? VARIANT_TRUE : VARIANT_FALSE;
    m_ipEffect = nullptr;
    return Qon::LoadObjectAs<IZKRGeometricEffect>(stream, m_ipEffect.Put());
}

}  // namespace ZKR
