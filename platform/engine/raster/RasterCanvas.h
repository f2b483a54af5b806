// The reference canvas with a pixel block: the off-screen canvas the engine
// makes from a canvas description (IZKREngine::CreateCanvas). It rasterises nothing:
// its pixels (RGBA, rows from the top, all zero when made) are what drawing
// code and tests write into them.
#pragma once

#include <vector>

#include "engine/canvas/ReferenceCanvas.h"
#include "engine/raster/IZKRCanvasPixels.h"

namespace ZKR {

class RasterCanvas : public ReferenceCanvas, public IZKRCanvasPixels {
public:
    // Null for a size IsRasterSize refuses, or when memory runs out.
    static ComPtr<RasterCanvas> Create(LONG width, LONG height) noexcept;
    RasterCanvas(LONG width, LONG height);

    HRESULT QueryInterface(REFIID iid, void** ppv) override;
    ULONG AddRef() override { return ReferenceCanvas::AddRef(); }
    ULONG Release() override { return ReferenceCanvas::Release(); }

    // IZKRCanvasPixels
    HRESULT QueryPixels(ZKRPixelBlock* block) override;

    LONG Width() const { return m_width; }
    LONG Height() const { return m_height; }
    std::vector<BYTE>& Pixels() { return m_pixels; }

private:
    LONG m_width;
    LONG m_height;
    std::vector<BYTE> m_pixels;
};

// How the engine makes off-screen canvases: a RasterCanvas of the
// description's (IZKRCanvasDescription) size with its device settings,
// answering `engine` from get_Engine. Installed at load.
HRESULT MakeRasterCanvas(IZKREngine* engine, IUnknown* description, IZKRCanvas** canvas);

}  // namespace ZKR
