/*
 * Draws marker layers on off-screen canvases and keeps their pixels as images, so that a marker
 * can later be drawn by placing images. UpdateCachedImages empties the cache, notes the map offset
 * as origin and has CacheLayers walk the layers. CacheLayer measures one layer, draws it on a
 * canvas from CreateCacheCanvas and gets its image from MakeLayerImage. DrawCachedImage relies on
 * that origin, so an update has to come first. Boxes and images sit in two lists that share the
 * layer's index.
 */
#include "core/collections/ZKRMarkerSymbolCollection.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/canvas/GraphicStateGuard.h"
#include "engine/ClassFactory.h"
#include "engine/canvas/IZKRDeviceSettings.h"
#include "engine/canvas/IZKRTransformationChain.h"
#include "engine/geometry/Geometry.h"
#include "engine/raster/IZKRCanvasPixels.h"
#include "engine/raster/IZKRDeviceSettingsEdit.h"
#include "engine/raster/IZKRImage.h"
#include "engine/raster/IZKRImageDescription.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// The bounds type the cache measures layers with.
constexpr auto c_CacheBoundsType = static_cast<zoltZKRBoundsType>(1);
// The pixel format and option of the cached images.
constexpr LONG c_CacheImageFormat = 24;
constexpr LONG c_CacheImageOption = -1;
// The filter the cached images are drawn with.
constexpr LONG c_CacheDrawFilter = 2;

bool IsFinite(const Trelmar::DRect& r) {
    return std::isfinite(r.xmin) && std::isfinite(r.ymin) && std::isfinite(r.xmax) &&
           std::isfinite(r.ymax);
}

// The pixel box of device bounds: floor of the minima, ceiling of the maxima.
// False when the bounds are empty, not finite, beyond 32-bit pixel
// coordinates, or wider or higher than maxSize pixels: the layer is then too
// large to cache. No value is converted before it is known to fit.
bool PixelBoxOf(const Trelmar::DRect& bounds, LONG maxSize,
                ZKRMarkerSymbolCollection::PixelRect* rect) {
    if (bounds.IsEmpty())
        return false;
    const double box[4] = {std::floor(bounds.xmin), std::floor(bounds.ymin), std::ceil(bounds.xmax),
                           std::ceil(bounds.ymax)};
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    // The negated test also refuses NaN, for which both comparisons are false. Converting such a
    // value to int32_t would be undefined behaviour.
    for (double v : box)
        if (!(v >= low && v <= high))
            return false;
    // Both edge pixels belong to the box: x from 0.2 to 9.5 gives edges 0 and 10 and a width of
    // 11, which a maxSize of 11 admits and 10 refuses.
    const double width = box[2] - box[0] + 1.0;
    const double height = box[3] - box[1] + 1.0;
    if (!(width <= maxSize && height <= maxSize))
        return false;
    rect->left = static_cast<int32_t>(box[0]);
    rect->top = static_cast<int32_t>(box[1]);
    rect->right = static_cast<int32_t>(box[2]);
    rect->bottom = static_cast<int32_t>(box[3]);
    return true;
}

LONG PixelWidth(const ZKRMarkerSymbolCollection::PixelRect& rect) {
    // Counts both edges, as PixelBoxOf does; the 64-bit subtraction keeps edges far apart from
    // overflowing int32_t.
    return static_cast<LONG>(int64_t{rect.right} - rect.left + 1);
}

LONG PixelHeight(const ZKRMarkerSymbolCollection::PixelRect& rect) {
    return static_cast<LONG>(int64_t{rect.bottom} - rect.top + 1);
}

// Copies what the drawing canvas's settings tell into the new settings,
// value by value; a value the drawing canvas cannot tell is left as it is.
void CopyDeviceSettings(IZKRDeviceSettings* from, IZKRDeviceSettingsEdit* to) {
    double resolution = 0.0;
    if (SUCCEEDED(from->QueryResolution(&resolution)))
        to->put_Resolution(resolution);
    const auto copy = [](auto get, auto put) {
        LONG value = 0;
        if (SUCCEEDED(get(&value)))
            put(value);
    };
    copy([&](LONG* v) { return from->get_Setting6(v); }, [&](LONG v) { to->put_Setting6(v); });
    copy([&](LONG* v) { return from->get_Setting7(v); }, [&](LONG v) { to->put_Setting7(v); });
    copy([&](LONG* v) { return from->get_ColorConversionRule(v); },
         [&](LONG v) { to->put_ColorConversionRule(v); });
    copy([&](LONG* v) { return from->get_Setting19(v); }, [&](LONG v) { to->put_Setting19(v); });
    copy([&](LONG* v) { return from->get_Setting10(v); }, [&](LONG v) { to->put_Setting10(v); });
    copy([&](LONG* v) { return from->get_Setting9(v); }, [&](LONG v) { to->put_Setting9(v); });
    ComPtr<IUnknown> object;
    if (SUCCEEDED(from->get_Setting11(object.Put())))
        to->putref_Setting11(object.Get());
    copy([&](LONG* v) { return from->get_Setting12(v); }, [&](LONG v) { to->put_Setting12(v); });
    copy([&](LONG* v) { return from->get_Setting13(v); }, [&](LONG v) { to->put_Setting13(v); });
    copy([&](LONG* v) { return from->get_Setting14(v); }, [&](LONG v) { to->put_Setting14(v); });
    LONG transform[4] = {0, 0, 0, 0};
    if (SUCCEEDED(
            from->QueryColorTransform(&transform[0], &transform[1], &transform[2], &transform[3])))
        to->SetColorTransform(transform[0], transform[1], transform[2], transform[3]);
    copy([&](LONG* v) { return from->get_Setting20(v); }, [&](LONG v) { to->put_Setting20(v); });
}

HRESULT DeviceSettingsOf(IZKRCanvas* canvas, ComPtr<IZKRDeviceSettings>* settings) {
    const HRESULT hr = canvas->get_DeviceSettings(settings->Put());
    if (FAILED(hr))
        return hr;
    // A success that brings no object becomes an error, so callers may use the pointer after
    // checking the result alone.
    return *settings ? S_OK : E_UNEXPECTED;
}

HRESULT EngineOf(IZKRCanvas* canvas, ComPtr<IZKREngine>* engine) {
    const HRESULT hr = canvas->get_Engine(engine->Put());
    if (FAILED(hr))
        return hr;
    return *engine ? S_OK : E_UNEXPECTED;
}

}  // namespace

// The images are swapped into a local and released when it goes out of scope. By then both members
// are empty, so a release that calls back into this object sees no half-cleared list.
void ZKRMarkerSymbolCollection::ClearCache() noexcept {
    m_pixelRects.clear();
    std::vector<ComPtr<IZKRCanvasImage>> images;
    images.swap(m_cachedImages);
}

// The old cache is dropped before anything can fail on the canvas, so a failed push leaves an
// empty cache, not a stale one.
HRESULT ZKRMarkerSymbolCollection::UpdateCachedImages(IZKRCanvas* canvas, LONG maxSize) {
    ZOLT_CHECK_POINTER(canvas);
    ClearCache();
    // Declared before the guard, so this reference is let go only after the guard has popped the
    // state.
    const ComPtr<IZKRCanvas> held(canvas);
    GraphicStateGuard pushed(canvas, canvas->PushGraphicState(zoltZKRGraphicStateLocal));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();

    Trelmar::Transformation2D map;
    canvas->get_MapTransformation(&map);
    canvas->ResetTransformation();
    // Layers are measured and drawn at (0, 0); DrawCachedImage subtracts this offset from its
    // target point to find how far to shift their boxes.
    m_origin = Trelmar::DPoint(map.dx, map.dy);

    return detail::CollectionGuarded([&] { return CacheLayers(canvas, maxSize); });
}

// Stops at the first layer that does not give S_OK and returns its result; entries made before it
// stay in the lists.
HRESULT ZKRMarkerSymbolCollection::CacheLayers(IZKRCanvas* canvas, LONG maxSize) {
    for (LONG i = 0; i < Count(); ++i) {
        IZKRBasicMarkerSymbol* layer = At(i);
        if (layer == nullptr) {
            // An empty slot draws nothing; it keeps its place so that every
            // later image stays at its layer's index.
            m_pixelRects.emplace_back();
            m_cachedImages.emplace_back();
            continue;
        }
        // At gives a plain pointer, so a reference is held while the layer is measured and drawn.
        const ComPtr<IZKRBasicMarkerSymbol> keep(layer);
        const HRESULT hr = CacheLayer(canvas, layer, maxSize);
        // Compared with S_OK because S_FALSE, a layer that cannot be cached, would pass a FAILED
        // test.
        if (hr != S_OK)
            return hr;
    }
    return S_OK;
}

// Adds one box and one image for the layer. S_FALSE means that its bounds give no usable pixel
// box; neither list has grown then.
HRESULT ZKRMarkerSymbolCollection::CacheLayer(IZKRCanvas* canvas, IZKRBasicMarkerSymbol* layer,
                                              LONG maxSize) {
    Trelmar::Transformation2D map;
    canvas->get_MapTransformation(&map);
    Trelmar::DPoint origin(0.0, 0.0);
    Trelmar::DRect bounds;
    layer->QueryMarkerBounds(canvas, &origin, c_CacheBoundsType, nullptr, -1, &bounds);
    // An infinite corner would map to NaN and drop out of the mapped box.
    if (!IsFinite(bounds))
        return S_FALSE;
    bounds = map.ApplyToRect(bounds);

    PixelRect rect;
    if (!PixelBoxOf(bounds, maxSize, &rect))
        return S_FALSE;
    // Added before the image exists, so a failure further down leaves one box more than there are
    // images.
    m_pixelRects.push_back(rect);

    ComPtr<IZKRCanvas> cacheCanvas;
    HRESULT hr = CreateCacheCanvas(canvas, rect, cacheCanvas.Put());
    if (FAILED(hr))
        return hr;

    // The layer's box starts one pixel inside the image.
    cacheCanvas->Call62(0);
    // The bounds are already in device pixels, so the shift has to act after the map. With xmin
    // 100.3 and xmax 109.8 the shift is -99.3 and the layer spans 1 to 10.5, inside the 11 pixels
    // of the box 100 to 110.
    const Trelmar::Transformation2D placed =
        Trelmar::Transformation2D::Translation(1.0 - bounds.xmin, 1.0 - bounds.ymin) * map;
    VARIANT_BOOL flipY = VARIANT_FALSE;
    canvas->get_FlipY(&flipY);
    cacheCanvas->put_FlipY(flipY);
    cacheCanvas->ResetTransformation();
    cacheCanvas->put_MapTransformation(&placed);
    ComPtr<IZKRTransformationChain> chain;
    cacheCanvas->get_TransformationChain(chain.Put());

    layer->DrawMarker(cacheCanvas.Get(), 0.0, 0.0, nullptr, -1);
    cacheCanvas->Call31(0, -1);

    ComPtr<IZKRCanvasImage> image;
    hr = MakeLayerImage(canvas, cacheCanvas.Get(), rect, &image);
    if (FAILED(hr))
        return hr;
    m_cachedImages.push_back(std::move(image));
    return S_OK;
}

// Describes an image of the box's size, lets the loader prepare a buffer for it, copies the cache
// canvas's pixels in and has the drawing canvas make the image from that loader. The buffer must
// be filled before CreateImage is called.
HRESULT ZKRMarkerSymbolCollection::MakeLayerImage(IZKRCanvas* canvas, IZKRCanvas* cacheCanvas,
                                                  const PixelRect& rect,
                                                  ComPtr<IZKRCanvasImage>* image) {
    ComPtr<IZKREngine> engine;
    HRESULT hr = EngineOf(canvas, &engine);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRClassFactory> factory;
    hr = engine->get_ClassFactory(factory.Put());
    if (FAILED(hr))
        return hr;
    if (!factory)
        return E_UNEXPECTED;
    ComPtr<IZKRImage> loader;
    hr = factory->CreateImageLoader(loader.Put());
    if (FAILED(hr))
        return hr;
    if (!loader)
        return E_UNEXPECTED;

    ComPtr<IZKRImageDescription> description;
    hr = QonCreateInstance(CLSID_ZKRImageDescription, nullptr, 0x17, iid_of<IZKRImageDescription>(),
                           description.PutVoid());
    if (FAILED(hr))
        return hr;
    if (!description)
        return E_UNEXPECTED;
    ComPtr<IZKRDeviceSettings> settings;
    hr = DeviceSettingsOf(canvas, &settings);
    if (FAILED(hr))
        return hr;
    double resolution = 0.0;
    settings->QueryResolution(&resolution);
    description->put_Resolution(resolution);
    // The same size as the cache canvas, because the pixels are copied below as one block, without
    // adjusting rows.
    description->SetPixelSize(PixelWidth(rect), PixelHeight(rect));
    ComPtr<IZKRImageFormat> format;
    hr = description.As(&format);
    if (FAILED(hr))
        return hr;
    LONG setting9 = 0;
    LONG setting10 = 0;
    settings->get_Setting9(&setting9);
    settings->get_Setting10(&setting10);
    format->SetFormat(c_CacheImageFormat, setting9, setting10, c_CacheImageOption);

    ComPtr<IZKRImageBuffer> pixels;
    ComPtr<IZKRImageBuffer> mask;
    hr = loader->PrepareBuffers(description.Get(), pixels.Put(), mask.Put());
    if (FAILED(hr))
        return hr;
    if (!pixels)
        return E_UNEXPECTED;

    const ComPtr<IZKRCanvasPixels> source = QueryAs<IZKRCanvasPixels>(cacheCanvas);
    if (!source)
        return E_NOINTERFACE;
    ZKRPixelBlock block;
    hr = source->QueryPixels(&block);
    if (FAILED(hr))
        return hr;
    // The canvas tells its byte count; the buffer must hold all of it.
    if (block.height < 0 || block.rowBytes < 0 ||
        (block.height > 0 && block.rowBytes > std::numeric_limits<LONGLONG>::max() / block.height))
        return E_FAIL;
    // Negative values were refused above, so the cast keeps the value: 44 bytes by 20 rows give
    // 880, and a buffer of 879 is refused below.
    const auto bytes = static_cast<ULONGLONG>(block.rowBytes * block.height);
    BYTE* data = nullptr;
    ULONGLONG size = 0;
    hr = pixels->QueryData(&data, &size);
    if (FAILED(hr))
        return hr;
    if (bytes > size || (bytes > 0 && (data == nullptr || block.bits == nullptr)))
        return E_FAIL;
    // With nothing to copy, null pointers pass the test above, and memcpy must not be given them.
    if (bytes > 0)
        std::memcpy(data, block.bits, static_cast<size_t>(bytes));

    hr = canvas->CreateImage(loader.Get(), nullptr, nullptr, VARIANT_TRUE, image->Put());
    if (FAILED(hr)) {
        // Cancellation is an expected outcome and goes back silently; any other failure is
        // reported first, with the condition that did not hold as its text.
        if (hr != ZKR_E_CANCELED)
            ZOLT_REPORT("hr == ZKR_E_CANCELED");
        return hr;
    }
    return *image ? S_OK : E_UNEXPECTED;
}

// Makes a canvas of the box's size with the drawing canvas's engine and device settings. The
// output is null on failure; on success the caller owns the reference that Detach hands over.
HRESULT ZKRMarkerSymbolCollection::CreateCacheCanvas(IZKRCanvas* canvas, const PixelRect& rect,
                                                     IZKRCanvas** cacheCanvas) {
    ZOLT_CHECK_POINTER(cacheCanvas);
    *cacheCanvas = nullptr;
    ZOLT_CHECK_POINTER(canvas);
    ComPtr<IZKRDeviceSettingsEdit> edit;
    HRESULT hr = QonCreateInstance(CLSID_ZKRDeviceSettingsEdit, nullptr, 0x17,
                                   iid_of<IZKRDeviceSettingsEdit>(), edit.PutVoid());
    if (FAILED(hr))
        return hr;
    if (!edit)
        return E_UNEXPECTED;
    edit->SetSize(PixelWidth(rect), PixelHeight(rect));
    ComPtr<IZKRDeviceSettings> settings;
    hr = DeviceSettingsOf(canvas, &settings);
    if (FAILED(hr))
        return hr;
    CopyDeviceSettings(settings.Get(), edit.Get());

    ComPtr<IUnknown> description;
    // Asked for once the size and the copied settings are in place, since the engine builds the
    // canvas from this object.
    hr = edit->Query20(description.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IZKREngine> engine;
    hr = EngineOf(canvas, &engine);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRCanvas> made;
    hr = engine->CreateCanvas(description.Get(), made.Put());
    if (FAILED(hr))
        return hr;
    if (!made)
        return E_UNEXPECTED;

    Trelmar::Transformation2D marker;
    canvas->QueryTransformation132(&marker);
    made->put_Transformation133(&marker);
    // The chain's option decides how a marker's matrix reaches the canvas;
    // the image must be drawn the way the marker would be.
    ComPtr<IZKRTransformationChain> drawingChain, cacheChain;
    canvas->get_TransformationChain(drawingChain.Put());
    made->get_TransformationChain(cacheChain.Put());
    // A missing chain or an unreadable option is no failure; the new canvas then keeps its own
    // option.
    if (drawingChain && cacheChain) {
        SHORT option = 0;
        if (SUCCEEDED(drawingChain->get_Option26(&option)))
            cacheChain->put_Option27(option);
    }
    *cacheCanvas = made.Detach();
    return S_OK;
}

// Places one layer's image for a marker at the given device point. An index without a cache entry
// gives E_UNEXPECTED; an empty slot, stored as a null image, draws nothing and gives S_FALSE.
HRESULT ZKRMarkerSymbolCollection::DrawCachedImage(IZKRCanvas* canvas, const Trelmar::DPoint* at,
                                                   LONG index) {
    ZOLT_CHECK_POINTER(canvas);
    ZOLT_CHECK_POINTER(at);
    // Both lists are tested because a failed update can leave a box without its image.
    if (index < 0 || static_cast<size_t>(index) >= m_pixelRects.size() ||
        static_cast<size_t>(index) >= m_cachedImages.size())
        return E_UNEXPECTED;
    IZKRCanvasImage* image = m_cachedImages[index].Get();
    if (image == nullptr)
        return S_FALSE;
    double width = 0.0;
    double height = 0.0;
    HRESULT hr = image->QuerySize(&width, &height);
    if (FAILED(hr))
        return hr;
    width = std::nearbyint(width);
    height = std::nearbyint(height);
    constexpr double high = std::numeric_limits<LONG>::max();
    // Tested before the casts to LONG, which are undefined for values out of range; the negated
    // form also catches NaN.
    if (!(width >= 0.0 && width <= high && height >= 0.0 && height <= high))
        return E_FAIL;

    // Whole pixels, ties to even: the marker lands where the cached layer
    // was drawn, shifted by how far `at` is from the cache's origin.
    const PixelRect& rect = m_pixelRects[index];
    // With a box starting at 95, an origin of 100 and a target of 130.4, the sum is 125.4 and the
    // image goes to 125.
    const double x = std::nearbyint(rect.left + at->x - m_origin.x);
    const double y = std::nearbyint(rect.top + at->y - m_origin.y);
    // The rectangle is as large as the box: left 95 and right 105 give 11 pixels across.
    // Vertically the extra pixel lies on the low side: top 40 and bottom 59 run from y - 1 to y +
    // 19, which is 20. The casts to double avoid 32-bit overflow in the differences.
    const Trelmar::DRect destination(x, y - 1.0,
                                     x + (static_cast<double>(rect.right) - rect.left) + 1.0,
                                     y + (static_cast<double>(rect.bottom) - rect.top));
    return canvas->DrawImage(image, 0, 0, static_cast<LONG>(width), static_cast<LONG>(height),
                             &destination, c_CacheDrawFilter);
}

}  // namespace ZKR
