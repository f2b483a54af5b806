// The marker symbols of a marker placement op or the layers of a multilayer
// marker symbol: an op collection living inside its owner, whose every
// reference is a reference on the owner, with a cache of one raster image
// per layer through which many identical markers are drawn quickly.
//
// The cache is empty until UpdateCachedImages, replaced wholesale by every
// later one and freed with the collection; changing the elements does not
// touch it (the owner refreshes it). Image i is that of layer i.
#pragma once

#include <cstdint>
#include <vector>

#include "base/EmbeddedUnknown.h"
#include "core/collections/ZKROpCollection.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/raster/IZKRCanvasImage.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "trelmar/DPoint.h"

namespace ZKR {

using ZKRMarkerSymbolList = ZKROpCollection<IZKRMarkerSymbolCollection, IZKRBasicMarkerSymbol,
                                            IZKRSymbol, ZKRTrue, ZKRLongMax>;

class ZKRMarkerSymbolCollection
    : public zolt::EmbeddedImplements<ZKRMarkerSymbolCollection, ZKRMarkerSymbolList> {
public:
    // Inclusive device-pixel coordinates of a cached layer.
    struct PixelRect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = -1;
        int32_t bottom = -1;
    };

    // `outer`: the owner's main interface (not counted).
    explicit ZKRMarkerSymbolCollection(IUnknown* outer) : EmbeddedImplements(outer) {}

    const OLECHAR* GetClassName() override { return u"ZKRMarkerSymbolCollection"; }

    // Renders each layer at the map origin into an off-screen image sized to
    // the layer's device bounds. S_OK when every layer was cached (also for
    // an empty collection); S_FALSE when it stopped at a layer whose pixel
    // box is wider or higher than maxSize (or whose bounds are empty, not
    // finite or beyond the pixel range); else the failure of a canvas,
    // engine or image call. The layers before the stop stay cached. An empty
    // slot keeps its place in the cache with no image.
    HRESULT UpdateCachedImages(IZKRCanvas* canvas, LONG maxSize);

    // Draws layer index's cached image with its pixel box shifted by the
    // difference between `at` (a device position) and the origin recorded
    // when the cache was made, at whole pixels. E_UNEXPECTED for an index
    // outside the cache; S_FALSE for an empty slot's entry.
    HRESULT DrawCachedImage(IZKRCanvas* canvas, const Trelmar::DPoint* at, LONG index);

    // An off-screen canvas of the rectangle's pixel size with the drawing
    // canvas's device settings and marker transformation.
    HRESULT CreateCacheCanvas(IZKRCanvas* canvas, const PixelRect& rect, IZKRCanvas** cacheCanvas);

    const std::vector<PixelRect>& CachedRects() const { return m_pixelRects; }
    size_t CachedImageCount() const { return m_cachedImages.size(); }
    IZKRCanvasImage* CachedImage(size_t index) const {
        return index < m_cachedImages.size() ? m_cachedImages[index].Get() : nullptr;
    }
    // The device position of the map point (0, 0) when the cache was made.
    const Trelmar::DPoint& CacheOrigin() const { return m_origin; }
    // Releases every cached image; the cache count is 0 afterwards.
    void ClearCache() noexcept;

private:
    HRESULT CacheLayers(IZKRCanvas* canvas, LONG maxSize);
    // Caches one layer: S_OK, S_FALSE when it is too large, or a failure.
    HRESULT CacheLayer(IZKRCanvas* canvas, IZKRBasicMarkerSymbol* layer, LONG maxSize);
    // The layer's off-screen pixels as an image of the drawing canvas.
    HRESULT MakeLayerImage(IZKRCanvas* canvas, IZKRCanvas* cacheCanvas, const PixelRect& rect,
                           ComPtr<IZKRCanvasImage>* image);

    std::vector<ComPtr<IZKRCanvasImage>> m_cachedImages;  // null for an empty slot
    std::vector<PixelRect> m_pixelRects;
    Trelmar::DPoint m_origin;
};

}  // namespace ZKR
