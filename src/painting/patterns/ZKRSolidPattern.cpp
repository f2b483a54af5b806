#include "painting/patterns/ZKRSolidPattern.h"

#include <new>

#include "engine/Results.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {
constexpr int16_t c_Version = 1;
}

HRESULT ZKRSolidPattern::get_Type(zoltZKRPatternType* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = zoltZKRPatternSolid;
    return S_OK;
}

HRESULT ZKRSolidPattern::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    return S_OK;
}

HRESULT ZKRSolidPattern::IsVisible(short* pbVisible) {
    if (pbVisible != nullptr)
        *pbVisible = VARIANT_TRUE;
    return S_OK;
}

HRESULT ZKRSolidPattern::Scale(double) {
    return S_OK;
}

HRESULT ZKRSolidPattern::Duplicate(IZKRPattern** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    ComPtr<ZKRSolidPattern> copy =
        ComPtr<ZKRSolidPattern>::Attach(new (std::nothrow) ZKRSolidPattern());
    if (!copy)
        return E_OUTOFMEMORY;
    if (m_ipColor) {
        const HRESULT hr = m_ipColor->Clone(copy->m_ipColor.Put());
        if (FAILED(hr))
            return hr;
    }
    *ppiCopy = static_cast<IZKRSolidPattern*>(copy.Detach());
    return S_OK;
}

HRESULT ZKRSolidPattern::SetColor(IZKRColor* color) {
    m_ipColor = nullptr;
    if (color == nullptr)
        return S_OK;
    const HRESULT hr = color->Clone(m_ipColor.Put());
    if (FAILED(hr)) {
        m_ipColor = nullptr;
        return hr;
    }
    SetDirty();
    return S_OK;
}

HRESULT ZKRSolidPattern::GetColor(IZKRColor** ppiColor) {
    ZOLT_CHECK_POINTER(ppiColor);
    return m_ipColor.CopyTo(ppiColor);
}

HRESULT ZKRSolidPattern::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    // Without a visitor there is nothing to call.
    ZOLT_CHECK_POINTER(piVisitor);
    *pbStop = VARIANT_FALSE;
    short descend = VARIANT_FALSE;
    piVisitor->VisitPattern(static_cast<IZKRSolidPattern*>(this), &descend, pbStop);
    piVisitor->Leave();
    return S_OK;
}

HRESULT ZKRSolidPattern::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRSolidPattern;
    return S_OK;
}

HRESULT ZKRSolidPattern::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(pStm, m_ipColor.Get());
    // The flag is cleared only when the whole block was written: a failed
    // save must not make the host believe the pattern is stored.
    return SaveCompleted(hr, fClearDirty);
}

HRESULT ZKRSolidPattern::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    int16_t version = 0;
    HRESULT hr = ZKR::ReadBlockVersion(pStm, c_Version, &version);
    if (FAILED(hr))
        return hr;
    // Version 0 has the same layout. The held colour is replaced only by a
    // complete load, so a broken stream leaves the pattern as it was.
    ComPtr<IZKRColor> color;
    hr = Qon::LoadObjectAs<IZKRColor>(pStm, color.Put());
    if (FAILED(hr))
        return hr;
    m_ipColor = std::move(color);
    SetDirty(false);
    return S_OK;
}

}  // namespace ZKR
