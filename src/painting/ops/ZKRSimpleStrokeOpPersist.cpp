// The simple stroke op's stream block (version 3):
//   i16 version; pattern (object); geometric effect (object); u8 enabled,
//   save canvas state, colour lock, brush option; f64 width, template
//   offset, template offset 2, miter limit; u32 caps, joins; u32 dash count
//   n (0 when the dash template is not in use); n x f64 dashes; u8 dash
//   option; u32 reset option.
// Versions 0 to 2 have the same layout.
#include <limits>

#include "engine/Results.h"
#include "engine/geometry/GeometryStream.h"
#include "painting/ops/ZKRSimpleStrokeOp.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 3;
// The most dash values a stream that cannot tell its size may announce.
constexpr uint32_t c_MaxDashesUnsized = 1u << 16;
// Above this count the block would not fit one read.
constexpr uint32_t c_MaxDashesRead = std::numeric_limits<ULONG>::max() / sizeof(double);

// A complete fixed-size read: a short one is E_FAIL, so a truncated block
// never loads as if it held zeros.
template <class T>
HRESULT Read(IStream* stream, T* value) {
    return Qon::QonStreamReadExact(stream, value);
}

// Whether `count` dash values can be in the rest of the stream.
bool DashCountFits(IStream* stream, uint32_t count) {
    if (count > c_MaxDashesRead)
        return false;
    uint64_t remaining = 0;
    if (zolt::engine::BytesRemaining(stream, &remaining))
        return count <= remaining / sizeof(double);
    return count <= c_MaxDashesUnsized;
}

}  // namespace

HRESULT ZKRSimpleStrokeOp::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRSimpleStrokeOp;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::IsDirty() {
    // The op's own setters mark nothing: only a changed pattern needs saving.
    ComPtr<IPersistStream> persist = m_ipPattern.As<IPersistStream>();
    return persist && persist->IsDirty() == S_OK ? S_OK : S_FALSE;
}

HRESULT ZKRSimpleStrokeOp::GetSizeMax(ULARGE_INTEGER* pcbSize) {
    if (pcbSize != nullptr)
        pcbSize->QuadPart = 0;
    return E_NOTIMPL;
}

HRESULT ZKRSimpleStrokeOp::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    const uint32_t dashCount =
        m_bUseDashTemplate ? static_cast<uint32_t>(m_DashTemplate.size()) : 0u;
    HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
    // The pattern keeps its dirty state when the caller keeps the op's.
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(pStm, m_ipPattern.Get(), fClearDirty);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(pStm, m_ipEffect.Get(), fClearDirty);
    for (const uint8_t flag : {m_bEnabled, m_bSaveCanvasState, m_bColorLock, m_bBrushOption}) {
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, flag);
    }
    for (const double value : {m_Width, m_TemplateOffset, m_TemplateOffset2, m_MiterLimit}) {
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, value);
    }
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(pStm, static_cast<uint32_t>(m_Caps));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(pStm, static_cast<uint32_t>(m_Joins));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(pStm, dashCount);
    if (SUCCEEDED(hr) && dashCount > 0)
        hr = Qon::StreamWriteBytes(pStm, m_DashTemplate.data(),
                                   static_cast<ULONG>(dashCount * sizeof(double)));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(pStm, m_bDashOption);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(pStm, m_ResetOption);
    return hr;
}

HRESULT ZKRSimpleStrokeOp::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    int16_t version = 0;
    HRESULT hr = Read(pStm, &version);
    if (FAILED(hr))
        return hr;
    if (version < 0 || version > c_Version)
        return ZKR_E_STREAMVERSION;

    m_DashTemplate.clear();
    m_ipPattern = nullptr;
    m_ipEffect = nullptr;
    m_ipEffectTemplate = nullptr;
    hr = Qon::LoadObjectAs<IZKRPattern>(pStm, m_ipPattern.Put());
    if (FAILED(hr))
        return hr;
    hr = Qon::LoadObjectAs<IZKRGeometricEffect>(pStm, m_ipEffect.Put());
    RefreshEffectTemplate();
    if (FAILED(hr))
        return hr;

    for (uint8_t* flag : {&m_bEnabled, &m_bSaveCanvasState, &m_bColorLock, &m_bBrushOption}) {
        hr = Qon::QonStreamReadFlag(pStm, flag);
        if (FAILED(hr))
            return hr;
    }
    for (double* value : {&m_Width, &m_TemplateOffset, &m_TemplateOffset2, &m_MiterLimit}) {
        hr = Read(pStm, value);
        if (FAILED(hr))
            return hr;
    }
    uint32_t caps = 0;
    hr = Read(pStm, &caps);
    if (FAILED(hr))
        return hr;
    m_Caps = static_cast<zoltZKRCaps>(caps);
    uint32_t joins = 0;
    hr = Read(pStm, &joins);
    if (FAILED(hr))
        return hr;
    m_Joins = static_cast<zoltZKRJoins>(joins);

    uint32_t dashCount = 0;
    hr = Read(pStm, &dashCount);
    if (FAILED(hr))
        return hr;
    // The count is checked against what the stream can still hold before
    // anything is allocated for it.
    if (!DashCountFits(pStm, dashCount))
        return E_FAIL;
    m_bUseDashTemplate = dashCount != 0 ? 1 : 0;
    if (dashCount > 0) {
        hr = Qon::CallAtBoundary([&] {
            m_DashTemplate.resize(dashCount, 0.0);
            return S_OK;
        });
        if (SUCCEEDED(hr)) {
            ULONG read = 0;
            const ULONG bytes = static_cast<ULONG>(dashCount * sizeof(double));
            hr = Qon::StreamReadBytes(pStm, m_DashTemplate.data(), bytes, &read);
            if (SUCCEEDED(hr) && read != bytes)
                hr = E_FAIL;
        }
        if (FAILED(hr)) {
            m_DashTemplate.clear();
            return hr;
        }
    }
    hr = Qon::QonStreamReadFlag(pStm, &m_bDashOption);
    if (FAILED(hr))
        return hr;
    return Read(pStm, &m_ResetOption);
}

}  // namespace ZKR
