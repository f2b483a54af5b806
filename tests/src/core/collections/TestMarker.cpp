/*
 * Gives preset answers as a marker symbol and records the calls it receives in public fields. A
 * test creates one with Make, lets other code call it, then reads those fields. Drawing ignores
 * the bounds and the position.
 */
#include "TestMarker.h"

#include <new>

#include "engine/raster/IZKRCanvasPixels.h"

namespace ZKRTest {

ComPtr<TestMarker> TestMarker::Make(const Trelmar::DRect& bounds, std::array<BYTE, 4> color) {
    // If memory runs out this holds null, which Duplicate turns into E_OUTOFMEMORY.
    return ComPtr<TestMarker>::Attach(new (std::nothrow) TestMarker(bounds, color));
}

HRESULT TestMarker::QueryMarkerBounds(IZKRCanvas*, Trelmar::DPoint* at, zoltZKRBoundsType type,
                                      Trelmar::Transformation2D* transform, LONG layer,
                                      Trelmar::DRect* rect) {
    if (!rect || !at)
        return E_POINTER;
    boundsType = type;
    boundsLayer = layer;
    boundsTransformGiven = transform != nullptr;
    *rect = m_bounds;
    return S_OK;
}

HRESULT TestMarker::DrawMarker(IZKRCanvas* canvas, double, double,
                               const Trelmar::Transformation2D* transform, LONG layer) {
    if (!canvas)
        return E_POINTER;
    drawnOn.push_back(canvas);
    drawLayer = layer;
    drawTransformGiven = transform != nullptr;
    const ComPtr<IZKRCanvasPixels> pixels = QueryAs<IZKRCanvasPixels>(canvas);
    ZKRPixelBlock block;
    // A canvas without pixels is no failure: the call was already recorded above.
    if (!pixels || FAILED(pixels->QueryPixels(&block)))
        return S_OK;
    for (LONG row = 0; row < block.height; ++row) {
        // Rows are rowBytes apart, which may exceed width * 4; bytes beyond the width stay
        // untouched.
        BYTE* p = block.bits + row * block.rowBytes;
        for (LONG column = 0; column < block.width; ++column, p += 4)
            for (int i = 0; i < 4; ++i)
                p[i] = m_color[i];
    }
    return S_OK;
}

HRESULT TestMarker::Duplicate(IZKRSymbol** copy) {
    if (!copy)
        return E_POINTER;
    // The copy takes bounds and colour but starts with no recorded calls.
    ComPtr<TestMarker> made = Make(m_bounds, m_color);
    *copy = made ? static_cast<IZKRBasicMarkerSymbol*>(made.Detach()) : nullptr;
    return *copy ? S_OK : E_OUTOFMEMORY;
}

}  // namespace ZKRTest
