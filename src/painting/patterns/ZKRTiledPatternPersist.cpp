// The tiled pattern's stream block.
//
//   i16 version (4)
//   u32 wrap mode x, u32 wrap mode y, u32 texture filter
//   image, colour map and tint as objects (none for null)
//   f64 width, f64 height
//   f64 shear x, f64 shear y (from version 4; older blocks leave them as they are)
//   f64 rotation, f64 offset x, f64 offset y
#include "engine/Results.h"
#include "engine/persist/BlockVersion.h"
#include "painting/patterns/ZKRTiledPattern.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 4;

}  // namespace

HRESULT ZKRTiledPattern::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRTiledPattern;
    return S_OK;
}

HRESULT ZKRTiledPattern::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
        for (const uint32_t value : {m_WrapModeX, m_WrapModeY, m_TextureFilter}) {
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamWrite(pStm, value);
        }
        // The nested objects are always saved clean: the block now holds them.
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipImage.Get(), TRUE);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipColorMap.Get(), TRUE);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipColorTint.Get(), TRUE);
        for (const double value :
             {m_Width, m_Height, m_ShearX, m_ShearY, m_Rotation, m_OffsetX, m_OffsetY}) {
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamWrite(pStm, value);
        }
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRTiledPattern::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        m_BrushDirty = true;
        ReleaseBrush();
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(pStm, c_Version, &version);
        if (FAILED(hr))
            return hr;
        for (uint32_t* field : {&m_WrapModeX, &m_WrapModeY, &m_TextureFilter}) {
            hr = Qon::QonStreamReadExact(pStm, field);
            if (FAILED(hr))
                return hr;
        }
        m_ipImage = nullptr;
        hr = Qon::LoadObjectAs<IZKRImage>(pStm, m_ipImage.Put());
        if (FAILED(hr))
            return hr;
        m_ipColorMap = nullptr;
        hr = Qon::LoadObjectAs<IZKRColorMap>(pStm, m_ipColorMap.Put());
        if (FAILED(hr))
            return hr;
        m_ipColorTint = nullptr;
        hr = Qon::LoadObjectAs<IZKRColor>(pStm, m_ipColorTint.Put());
        if (FAILED(hr))
            return hr;
        double* fields[] = {&m_Width,    &m_Height,  &m_ShearX, &m_ShearY,
                            &m_Rotation, &m_OffsetX, &m_OffsetY};
        for (double* field : fields) {
            if (version <= 3 && (field == &m_ShearX || field == &m_ShearY))
                continue;
            hr = Qon::QonStreamReadExact(pStm, field);
            if (FAILED(hr))
                return hr;
        }
        SetDirty(false);
        return S_OK;
    });
}

}  // namespace ZKR
