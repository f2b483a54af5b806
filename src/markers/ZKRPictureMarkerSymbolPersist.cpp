// The picture marker's stream block (version 2; version 1 lacks the last field):
//   i16 version; symbol base block; marker transformation block; image,
//   colour map and tint (objects); u32 texture filter; u8 colour lock;
//   u8 SaveCanvasState.
#include "engine/persist/BlockVersion.h"
#include "markers/ZKRPictureMarkerSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 2;
// The first version that stores SaveCanvasState.
constexpr int16_t c_SaveCanvasStateVersion = 2;

}  // namespace

HRESULT ZKRPictureMarkerSymbol::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRPictureMarkerSymbol;
    return S_OK;
}

HRESULT ZKRPictureMarkerSymbol::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
        if (SUCCEEDED(hr))
            hr = SaveSymbolBase(pStm, fClearDirty);
        if (SUCCEEDED(hr))
            hr = SaveTransformation(pStm);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipImage.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipColorMap.Get());
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipColorTint.Get());
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_textureFilter);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_bColorLock);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_bSaveCanvasState);
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRPictureMarkerSymbol::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        // Blocks before version 2 do not save the canvas state; whatever
        // loads, the texture of the former picture is gone.
        m_bSaveCanvasState = 0;
        ClearTextureCache();
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(pStm, c_Version, &version);
        if (SUCCEEDED(hr))
            hr = LoadSymbolBase(pStm);
        if (SUCCEEDED(hr))
            hr = LoadTransformation(pStm);
        // Put() releases each former object just before its replacement is read.
        if (SUCCEEDED(hr))
            hr = Qon::LoadObjectAs<IZKRImage>(pStm, m_ipImage.Put());
        if (SUCCEEDED(hr))
            hr = Qon::LoadObjectAs<IZKRColorMap>(pStm, m_ipColorMap.Put());
        if (SUCCEEDED(hr))
            hr = Qon::LoadObjectAs<IZKRColor>(pStm, m_ipColorTint.Put());
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &m_textureFilter);
        uint8_t flag = 0;
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &flag);
        if (SUCCEEDED(hr))
            put_ColorLock(flag);
        if (SUCCEEDED(hr) && version >= c_SaveCanvasStateVersion) {
            hr = Qon::QonStreamReadExact(pStm, &flag);
            if (SUCCEEDED(hr))
                put_SaveCanvasState(flag);
        }
        return FAILED(hr) ? hr : S_OK;
    });
}

}  // namespace ZKR
