// The tiled pattern's texture brush: the tile transformation, the cached
// brush and the lock that guards it.
#include <utility>

#include "painting/patterns/ZKRTiledPattern.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Lock.h"

namespace ZKR {

namespace {

// One lock for every tiled pattern's cache: it is held only to read, store
// or drop a cached brush, never while one is built.
QonCriticalSection& TiledBrushLock() {
    static QonCriticalSection lock;
    return lock;
}

// Hands a caller its own reference to the cached brush.
HRESULT HandOut(IZKRTextureBrush* brush, IZKRBrush** out) {
    *out = brush;
    if (brush != nullptr)
        brush->AddRef();
    return S_OK;
}

}  // namespace

Trelmar::Transformation2D ZKRTiledPattern::TileTransformation(double angle) const {
    Trelmar::Transformation2D tile = Trelmar::Transformation2D::Translation(m_OffsetX, m_OffsetY);
    tile.Multiply(Trelmar::Transformation2D::Rotation(m_Rotation - angle));
    tile.Multiply(Trelmar::Transformation2D(1.0, m_ShearX, 0.0, m_ShearY, 1.0, 0.0));
    tile.Multiply(Trelmar::Transformation2D::Scaling(m_Width, m_Height));
    return tile;
}

HRESULT ZKRTiledPattern::ApplyBrushParameters(IZKRTextureBrush* brush, double angle) const {
    const Trelmar::Transformation2D tile = TileTransformation(angle);
    HRESULT hr = brush->put_Transformation(&tile);
    if (SUCCEEDED(hr))
        hr = brush->put_TextureFilter(LONG(m_TextureFilter));
    if (SUCCEEDED(hr))
        hr = brush->SetWrapMode(LONG(m_WrapModeX), LONG(m_WrapModeY));
    return hr;
}

void ZKRTiledPattern::ReleaseBrush() {
    ComPtr<IZKRTextureBrush> old;
    {
        const QonAutoLock lock(TiledBrushLock());
        old = std::move(m_ipBrush);
    }
    // The last reference may go here, outside the lock.
}

HRESULT ZKRTiledPattern::QueryBrush(IZKRBrush** ppiBrush) {
    ZOLT_CHECK_POINTER(ppiBrush);
    *ppiBrush = nullptr;
    return Qon::CallAtBoundary([&] {
        ComPtr<IZKRTextureBrush> stale;
        {
            const QonAutoLock lock(TiledBrushLock());
            if (m_ipBrush && !m_BrushDirty)
                return HandOut(m_ipBrush.Get(), ppiBrush);
            stale = std::move(m_ipBrush);
        }
        stale = nullptr;
        if (!m_ipImage)
            return S_OK;

        ComPtr<IZKRTextureBrush> made;
        HRESULT hr =
            m_ipImage->CreateTextureBrush(m_ipColorMap.Get(), m_ipColorTint.Get(), made.Put());
        if (FAILED(hr))
            return hr;
        if (!made) {
            ZOLT_REPORT("piBrush");
            return S_OK;
        }
        hr = ApplyBrushParameters(made.Get(), 0.0);
        if (FAILED(hr))
            return hr;

        const QonAutoLock lock(TiledBrushLock());
        if (!m_ipBrush) {
            m_ipBrush = made;
            m_BrushDirty = false;
        }
        return HandOut(m_ipBrush.Get(), ppiBrush);
    });
}

HRESULT ZKRTiledPattern::SetupBrushParameters(IZKRTextureBrush* piBrush, double angle) {
    ZOLT_CHECK_POINTER(piBrush);
    return ApplyBrushParameters(piBrush, angle);
}

HRESULT ZKRTiledPattern::ClearBrushCache() {
    ReleaseBrush();
    return S_OK;
}

}  // namespace ZKR
