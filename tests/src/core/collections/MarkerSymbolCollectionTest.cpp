// The marker-symbol collection: its row of interfaces, its typed getters,
// and the image cache (pixel boxes, off-screen drawing, destination
// rectangles, failures).
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "CollectionTestSupport.h"
#include "TestMarker.h"
#include "core/collections/ZKRMarkerSymbolCollection.h"
#include "engine/ClassFactory.h"
#include "engine/raster/CanvasImage.h"
#include "engine/raster/EngineImage.h"
#include "engine/raster/RasterCanvas.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Tests the marker-symbol collection, above all the images it caches of its markers.
// UpdateCachedImages measures each marker, draws it on an off-screen canvas of its pixel size and
// turns the result into an image; DrawCachedImage then puts one of these on the drawing canvas.
// The tests watch this from three sides: the test marker records how it was measured and drawn,
// the raster canvases log their calls and can be told to fail one, and a replacement class factory
// keeps or spoils the image loaders. An update has to come before any drawing from the cache.
class MarkerOwner : public ComObject<MarkerOwner, IUnknown> {
public:
    MarkerOwner() : markers(GetUnknown()) {}
    ZKR::ZKRMarkerSymbolCollection markers;
};

// An image loader whose pixel buffer is one byte, whatever it is asked for.
class ShortBufferLoader : public ComObject<ShortBufferLoader, IZKRImage> {
public:
    HRESULT get_IsEmpty(VARIANT_BOOL*) override { return S_OK; }
    HRESULT QuerySize(double*, double*) override { return E_NOTIMPL; }
    HRESULT QueryResolution(double*, double*) override { return E_NOTIMPL; }
    HRESULT PrepareBuffers(IUnknown*, IZKRImageBuffer** first, IZKRImageBuffer** second) override {
        // Kept as a member as well as handed out, so Written can show the buffer's content after
        // the update has ended. Each Detach passes one reference to the caller.
        m_pixels = ZKR::ImageBuffer::Create(1);
        *first = ComPtr<IZKRImageBuffer>(m_pixels.Get()).Detach();
        *second = ZKR::ImageBuffer::Create(1).Detach();
        return S_OK;
    }
    HRESULT GetBuffer(LONG, IZKRImageBuffer**) override { return E_NOTIMPL; }
    HRESULT Clone(IZKRImage**) override { return E_NOTIMPL; }
    HRESULT CreateTextureBrush(IZKRColorMap*, IZKRColor*, IZKRTextureBrush**) override {
        return E_NOTIMPL;
    }
    HRESULT LoadFromStream(LPCOLESTR, IStream*, ULONGLONG, VARIANT_BOOL) override {
        return E_NOTIMPL;
    }

    // What was written into the pixel buffer.
    const std::vector<BYTE>& Written() const { return m_pixels->Bytes(); }

private:
    ComPtr<ZKR::ImageBuffer> m_pixels;
};

// The engine class factory for one test: the engine's own, except that the
// image loaders it makes are kept (or fail).
class LoaderRecordingFactory : public ComObject<LoaderRecordingFactory, IZKRClassFactory> {
public:
    // Installs itself on construction and keeps the factory it replaced, to which the other Create
    // methods forward. Uninstall puts that one back; the tests call it right after the update,
    // before any ASSERT that could end the test early.
    LoaderRecordingFactory() { ZKR::ReplaceZKRClassFactory(this, m_engine.Put()); }
    ~LoaderRecordingFactory() override = default;
    void Uninstall() { ZKR::ReplaceZKRClassFactory(m_engine.Get()); }

    HRESULT CreateColorOfKind(zoltZKRColorSpaceType kind, IZKRColor** color) override {
        return m_engine->CreateColorOfKind(kind, color);
    }
    HRESULT CreateColor6(IZKRColor** color) override { return m_engine->CreateColor6(color); }
    HRESULT CreateColor7(IZKRColor** color) override { return m_engine->CreateColor7(color); }
    // A set loaderFailure wins over shortBuffers; with neither set, the engine makes the loader
    // and a reference to it is kept for the test.
    HRESULT CreateImageLoader(IZKRImage** image) override {
        if (FAILED(loaderFailure))
            return loaderFailure;
        if (shortBuffers) {
            shortLoader = MakeComObject<ShortBufferLoader>();
            return ComPtr<IZKRImage>(shortLoader.Get()).CopyTo(image);
        }
        const HRESULT hr = m_engine->CreateImageLoader(image);
        if (SUCCEEDED(hr))
            loaders.push_back(dynamic_cast<ZKR::EngineImage*>(*image));
        return hr;
    }
    HRESULT CreateFont(IZKRFont** font) override { return m_engine->CreateFont(font); }
    HRESULT CreateParagraphFormat(IZKRParagraphFormat** format) override {
        return m_engine->CreateParagraphFormat(format);
    }
    HRESULT CreateTextFormatting(IZKRTextFormatting** formatting) override {
        return m_engine->CreateTextFormatting(formatting);
    }
    HRESULT CreateObject17(IZKREngine** engine) override {
        return m_engine->CreateObject17(engine);
    }

    // Switches set by a test before it calls UpdateCachedImages; the defaults give the engine's
    // normal behaviour.
    HRESULT loaderFailure = S_OK;
    bool shortBuffers = false;
    ComPtr<ShortBufferLoader> shortLoader;
    std::vector<ComPtr<ZKR::EngineImage>> loaders;

private:
    ComPtr<IZKRClassFactory> m_engine;
};

// Gives each test an empty marker collection and a 64 x 64 drawing canvas with prepared device
// settings.
class MarkerSymbolCollectionTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        owner = MakeComObject<MarkerOwner>();
        canvas = ZKR::RasterCanvas::Create(64, 64);
        ASSERT_TRUE(owner && canvas);
        ZKR::DeviceSettingsValues& settings = canvas->DeviceSettings();
        // The settings get values that differ from one another, so a field that is dropped or
        // copied into its neighbour shows up when the cache canvas is compared.
        settings.resolution = 144.0;
        settings.setting6 = 6;
        settings.setting7 = 7;
        settings.colorConversionRule = 3;
        settings.setting9 = 9;
        settings.setting10 = 10;
        // Makes the canvas refer to itself, which gives the test a known pointer to look for in
        // the copied settings.
        settings.setting11 = canvas->GetUnknown();
        settings.setting12 = 12;
        settings.setting13 = 13;
        settings.setting14 = 14;
        settings.colorTransform[0] = 21;
        settings.colorTransform[3] = 24;
        settings.setting19 = 19;
        settings.setting20 = 20;
    }
    void TearDown() override {
        // Breaks the canvas's reference to itself before the fixture lets go of it; otherwise the
        // canvas would stay alive and fail the leak check.
        canvas->DeviceSettings().setting11 = nullptr;
        owner = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }

    ZKR::ZKRMarkerSymbolCollection& Markers() { return owner->markers; }
    ComPtr<TestMarker> AddMarker(const Trelmar::DRect& bounds,
                                 std::array<BYTE, 4> color = {1, 2, 3, 4}) {
        ComPtr<TestMarker> marker = TestMarker::Make(bounds, color);
        EXPECT_EQ(Markers().Add(marker->Unk()), S_OK);
        return marker;
    }
    // The canvas of the marker's nth drawing, counted from 0. With one drawing per update, nth is
    // also the number of the update. Null if there was no such drawing or the canvas is of another
    // class.
    static ZKR::RasterCanvas* CacheCanvasOf(TestMarker* marker, size_t nth = 0) {
        return nth < marker->drawnOn.size()
                   ? dynamic_cast<ZKR::RasterCanvas*>(marker->drawnOn[nth].Get())
                   : nullptr;
    }
    // Null for an empty slot too, since a dynamic_cast of null gives null.
    ZKR::CanvasImage* Image(size_t index) {
        return dynamic_cast<ZKR::CanvasImage*>(Markers().CachedImage(index));
    }
    static std::vector<int32_t> Box(const ZKR::ZKRMarkerSymbolCollection::PixelRect& r) {
        return {r.left, r.top, r.right, r.bottom};
    }

    ComPtr<MarkerOwner> owner;
    ComPtr<ZKR::RasterCanvas> canvas;
};

TEST_F(MarkerSymbolCollectionTest, CachesEachLayerAtItsPixelBox) {
    // Has to be installed before the update, or the loader is not recorded.
    ComPtr<LoaderRecordingFactory> factory = MakeComObject<LoaderRecordingFactory>();
    ComPtr<TestMarker> marker = AddMarker({10.0, 5.0, 20.0, 7.5});
    canvas->SetFlipY(VARIANT_TRUE);
    canvas->Transformations().marker = Trelmar::Transformation2D(1, 0, 3, 0, 1, 4);
    // Forgets the calls made by the setup above, so the log holds only those of the update.
    canvas->ClearCalls();

    // The limit is inclusive: the box is exactly 11 pixels wide and is still cached.
    EXPECT_EQ(Markers().UpdateCachedImages(canvas.Get(), 11), S_OK);
    factory->Uninstall();

    // [10, 20] x [5, 7.5] -> pixels (10, 5, 20, 8): an 11 x 4 image.
    ASSERT_EQ(Markers().CachedRects().size(), 1u);
    // Right and bottom are the last pixels inside the box, not one past it: 20 - 10 + 1 = 11 wide
    // and, with 7.5 taken up to 8, 8 - 5 + 1 = 4 high.
    EXPECT_THAT(Box(Markers().CachedRects()[0]), ElementsAre(10, 5, 20, 8));
    ASSERT_NE(Image(0), nullptr);
    EXPECT_EQ(Image(0)->Width(), 11);
    EXPECT_EQ(Image(0)->Height(), 4);
    // The image holds what the layer painted off-screen.
    const std::vector<BYTE>& pixels = Image(0)->Pixels();
    ASSERT_EQ(pixels.size(), 11u * 4u * 4u);
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_THAT(std::vector<BYTE>(pixels.begin() + i, pixels.begin() + i + 4),
                    ElementsAre(1, 2, 3, 4))
            << "pixel " << i / 4;

    // The layer was measured and drawn at the origin, all layers, no transformation.
    EXPECT_EQ(marker->boundsType, 1u);
    EXPECT_EQ(marker->boundsLayer, -1);
    EXPECT_FALSE(marker->boundsTransformGiven);
    EXPECT_EQ(marker->drawLayer, -1);
    EXPECT_FALSE(marker->drawTransformGiven);

    // The off-screen canvas: the layer's box moved one pixel inside.
    ZKR::RasterCanvas* cache = CacheCanvasOf(marker.Get());
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->Width(), 11);
    EXPECT_EQ(cache->Height(), 4);
    // The offsets bring the box's corner (10, 5) to pixel (1, 1): 1 - 10 = -9 and 1 - 5 = -4. The
    // -1 after put_FlipY is VARIANT_TRUE, taken over from the drawing canvas.
    EXPECT_THAT(cache->CallsOf({"Call62", "put_FlipY", "ResetTransformation",
                                "put_MapTransformation", "Call31"}),
                ElementsAre("Call62(0)", "put_FlipY(-1)", "ResetTransformation",
                            "put_MapTransformation([1 0 -9; 0 1 -4])", "Call31(0, -1)"));
    // The marker transformation set on the drawing canvas arrives with its offsets unchanged.
    const Trelmar::Transformation2D& marked = cache->Transformations().marker;
    EXPECT_EQ(marked.dx, 3.0);
    EXPECT_EQ(marked.dy, 4.0);
    const ZKR::DeviceSettingsValues& copied = cache->DeviceSettings();
    EXPECT_EQ(copied.resolution, 144.0);
    EXPECT_EQ(copied.setting6, 6);
    EXPECT_EQ(copied.setting7, 7);
    EXPECT_EQ(copied.colorConversionRule, 3);
    EXPECT_EQ(copied.setting9, 9);
    EXPECT_EQ(copied.setting10, 10);
    EXPECT_EQ(copied.setting11.Get(), canvas->GetUnknown());
    EXPECT_EQ(copied.setting12, 12);
    EXPECT_EQ(copied.setting13, 13);
    EXPECT_EQ(copied.setting14, 14);
    // Only elements 0 and 3 were set in SetUp; the two between them stay 0.
    EXPECT_THAT(copied.colorTransform, ElementsAre(21, 0, 0, 24));
    EXPECT_EQ(copied.setting19, 19);
    EXPECT_EQ(copied.setting20, 20);

    // The image was described with the drawing canvas's resolution and the
    // pixel size, in format 24 with the two device settings and option -1.
    ASSERT_EQ(factory->loaders.size(), 1u);
    ZKR::EngineImage* loader = factory->loaders[0].Get();
    double w = 0, h = 0, rx = 0, ry = 0;
    loader->QuerySize(&w, &h);
    loader->QueryResolution(&rx, &ry);
    EXPECT_EQ(w, 11.0);
    EXPECT_EQ(h, 4.0);
    EXPECT_EQ(rx, 144.0);
    // 9 and 10 are the drawing canvas's setting9 and setting10.
    EXPECT_THAT(std::vector<LONG>(loader->Format(), loader->Format() + 4),
                ElementsAre(24, 9, 10, -1));

    // On the drawing canvas: one pushed state, closed again.
    EXPECT_THAT(canvas->CallsOf(
                    {"PushGraphicState", "PopGraphicState", "ResetTransformation", "CreateImage"}),
                ElementsAre("PushGraphicState(32)", "ResetTransformation",
                            "CreateImage(image, null, null, -1)", "PopGraphicState"));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(MarkerSymbolCollectionTest, TheCacheCanvasTakesTheChainOption) {
    ComPtr<TestMarker> marker = AddMarker({10.0, 5.0, 20.0, 7.5});
    const SHORT options[] = {-1, 0};
    // Each update draws the marker once more on a new cache canvas, so pass i looks at the
    // marker's drawing number i.
    for (size_t i = 0; i < std::size(options); ++i) {
        SCOPED_TRACE(options[i]);
        canvas->Chain().put_Option27(options[i]);
        ASSERT_EQ(Markers().UpdateCachedImages(canvas.Get(), 100), S_OK);
        ZKR::RasterCanvas* cache = CacheCanvasOf(marker.Get(), i);
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->Chain().Option(), options[i]);
        EXPECT_THAT(cache->CallsOf({"Chain.put_Option27"}),
                    ElementsAre("Chain.put_Option27(" + std::to_string(options[i]) + ")"));
    }
}

TEST_F(MarkerSymbolCollectionTest, TheMapTransformationPlacesTheBoxAndTheOrigin) {
    ComPtr<TestMarker> marker = AddMarker({10.0, 5.0, 20.0, 7.5});
    // Maps x to 2x + 100 and y to 2y + 50.
    canvas->Transformations().map = Trelmar::Transformation2D(2, 0, 100, 0, 2, 50);
    ASSERT_EQ(Markers().UpdateCachedImages(canvas.Get(), 100), S_OK);

    // Mapped to [120, 140] x [60, 65].
    EXPECT_THAT(Box(Markers().CachedRects()[0]), ElementsAre(120, 60, 140, 65));
    // The origin is where the map transformation puts (0, 0); drawing later shifts the image by
    // its distance from this point.
    EXPECT_EQ(Markers().CacheOrigin(), Trelmar::DPoint(100.0, 50.0));
    ZKR::RasterCanvas* cache = CacheCanvasOf(marker.Get());
    ASSERT_NE(cache, nullptr);
    // The scale stays, and the offsets again bring the box's corner to pixel (1, 1): 100 - 120 + 1
    // = -19 and 50 - 60 + 1 = -9.
    EXPECT_THAT(cache->CallsOf({"put_MapTransformation"}),
                ElementsAre("put_MapTransformation([2 0 -19; 0 2 -9])"));

    // Drawn at whole pixels, ties to even, shifted by the distance from the origin.
    struct Case {
        Trelmar::DPoint at;
        const char* call;
    };
    // First case: 130.5 rounds to 130, 30 from the origin, so left is 120 + 30 = 150. 70.5 rounds
    // to 70, 20 from the origin, and top is 60 + 20 - 1 = 79, one pixel above the shifted box.
    // Adding the size 21 x 6 gives 171 and 85. In the second case the ties go up instead, to 132
    // and 72.
    const Case cases[] = {
        {{130.5, 70.5}, "DrawImage(image, 0, 0, 21, 6, {150 79 171 85}, 2)"},
        {{131.5, 71.5}, "DrawImage(image, 0, 0, 21, 6, {152 81 173 87}, 2)"},
        {{130.4, 70.6}, "DrawImage(image, 0, 0, 21, 6, {150 80 171 86}, 2)"},
        {{100.0, 50.0}, "DrawImage(image, 0, 0, 21, 6, {120 59 141 65}, 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        canvas->ClearCalls();
        EXPECT_EQ(Markers().DrawCachedImage(canvas.Get(), &c.at, 0), S_OK);
        EXPECT_THAT(canvas->CallsOf({"DrawImage"}), ElementsAre(c.call));
    }
}

TEST_F(MarkerSymbolCollectionTest, LayersTooLargeOrWithoutFiniteBoundsStopTheWalk) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Trelmar::DRect second;
        LONG maxSize;
    };
    // With the last pixel counted in, 0 to 11 is 12 pixels wide, and 10.5 goes up to 11 and makes
    // 12 pixels high. The 1e12 box is only about 4 pixels wide, so it is its position that rules
    // it out, not its size.
    const Case cases[] = {
        {"wider than the limit", {0.0, 0.0, 11.0, 1.0}, 11},
        {"higher than the limit", {0.0, 0.0, 1.0, 10.5}, 11},
        {"empty bounds", {nan, nan, nan, nan}, 11},
        {"infinite bounds", {0.0, 0.0, inf, 1.0}, 11},
        {"beyond 32-bit pixels", {1e12, 0.0, 1e12 + 3.0, 1.0}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Markers().RemoveAll();
        AddMarker({0.0, 0.0, 10.0, 10.0});  // 11 x 11: fits
        AddMarker(c.second);
        // Small enough to be cached, yet the counts below stay at 1: the walk ends at the
        // unsuitable marker and does not skip it.
        AddMarker({0.0, 0.0, 1.0, 1.0});
        EXPECT_EQ(Markers().UpdateCachedImages(canvas.Get(), c.maxSize), S_FALSE);
        EXPECT_EQ(Markers().CachedImageCount(), 1u);
        EXPECT_EQ(Markers().CachedRects().size(), 1u);
        const Trelmar::DPoint at(0.0, 0.0);
        // Index 1 is a valid element but has no cached image, which is an error here and not
        // S_FALSE as for an empty slot.
        EXPECT_EQ(Markers().DrawCachedImage(canvas.Get(), &at, 1), E_UNEXPECTED);
    }

    // A limit below the first layer caches nothing.
    EXPECT_EQ(Markers().UpdateCachedImages(canvas.Get(), 10), S_FALSE);
    EXPECT_EQ(Markers().CachedImageCount(), 0u);
    const Trelmar::DPoint at(0.0, 0.0);
    EXPECT_EQ(Markers().DrawCachedImage(canvas.Get(), &at, 0), E_UNEXPECTED);
    EXPECT_EQ(Markers().DrawCachedImage(canvas.Get(), &at, -1), E_UNEXPECTED);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(MarkerSymbolCollectionTest, AnEmptySlotKeepsItsPlaceInTheCache) {
    AddMarker({0.0, 0.0, 2.0, 2.0});
    ASSERT_EQ(Markers().Add(nullptr), S_OK);
    AddMarker({0.0, 0.0, 4.0, 1.0});
    EXPECT_EQ(Markers().UpdateCachedImages(canvas.Get(), 100), S_OK);
    // The empty slot gets an entry with a null image and a rectangle of its own. Without it the
    // third marker's image would move to index 1, and cache and collection indices would no longer
    // match.
    ASSERT_EQ(Markers().CachedImageCount(), 3u);
    EXPECT_EQ(Markers().CachedRects().size(), 3u);
    EXPECT_EQ(Markers().CachedImage(1), nullptr);
    ASSERT_NE(Image(2), nullptr);
    EXPECT_EQ(Image(2)->Width(), 5);

    const Trelmar::DPoint at(0.0, 0.0);
    canvas->ClearCalls();
    // Nothing to draw is not a failure; the log below holds only the DrawImage call for index 2.
    EXPECT_EQ(Markers().DrawCachedImage(canvas.Get(), &at, 1), S_FALSE);
    EXPECT_EQ(Markers().DrawCachedImage(canvas.Get(), &at, 2), S_OK);
    // The box is 0 to 4 by 0 to 1, so 5 x 2 pixels, and its top again lands one pixel higher, at
    // -1.
    EXPECT_THAT(canvas->CallsOf({"DrawImage"}),
                ElementsAre("DrawImage(image, 0, 0, 5, 2, {0 -1 5 1}, 2)"));
}

TEST_F(MarkerSymbolCollectionTest, AFailureEndsTheWalkKeepingWhatWasCached) {
    struct Case {
        const char* name;
        const char* call;
        int nth;
        HRESULT code;
        size_t images;
        size_t rects;
        std::vector<std::string> reports;
    };
    // A marker's rectangle is stored before its image is made, so a failure leaves one rectangle
    // more than images: when the second image fails, 1 image and 2 rectangles remain. A failing
    // CreateImage is also reported, unless its code is ZKR_E_CANCELED.
    const Case cases[] = {
        {"second image", "CreateImage", 2, E_FAIL, 1, 2, {"hr == ZKR_E_CANCELED"}},
        {"cancelled image", "CreateImage", 1, ZKR_E_CANCELED, 0, 1, {}},
        {"device settings", "get_DeviceSettings", 1, E_ACCESSDENIED, 0, 1, {}},
        {"engine", "get_Engine", 2, E_ACCESSDENIED, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Markers().RemoveAll();
        AddMarker({0.0, 0.0, 2.0, 2.0});
        AddMarker({0.0, 0.0, 3.0, 3.0});
        canvas->ClearCalls();
        canvas->FailCall(c.call, c.nth, c.code);
        // Collects the reports of this case so that they can be compared; ExpectReport below then
        // declares them to the fixture, which fails a test on undeclared ones.
        zolt::AssertCapture capture;
        EXPECT_EQ(Markers().UpdateCachedImages(canvas.Get(), 100), c.code);
        EXPECT_EQ(capture.Expressions(), c.reports);
        for (const std::string& report : c.reports)
            ExpectReport(report);
        EXPECT_EQ(Markers().CachedImageCount(), c.images);
        EXPECT_EQ(Markers().CachedRects().size(), c.rects);
        // The pushed state is popped exactly once, although the update ended early.
        EXPECT_THAT(canvas->CallsOf({"PopGraphicState"}), ElementsAre("PopGraphicState"));
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        // Removes the planned failure so that it can't act on the next case or on the updates
        // after the loop.
        canvas->Record().ClearFaults();
    }

    // A failing engine image loader.
    ComPtr<LoaderRecordingFactory> factory = MakeComObject<LoaderRecordingFactory>();
    // The two markers of the last case are still in the collection, so the walk fails at the
    // first: one rectangle and no image.
    factory->loaderFailure = E_OUTOFMEMORY;
    EXPECT_EQ(Markers().UpdateCachedImages(canvas.Get(), 100), E_OUTOFMEMORY);
    factory->Uninstall();
    EXPECT_EQ(Markers().CachedImageCount(), 0u);
    EXPECT_EQ(Markers().CachedRects().size(), 1u);

    // A loader buffer too small for the off-screen pixels: nothing is copied.
    factory = MakeComObject<LoaderRecordingFactory>();
    factory->shortBuffers = true;
    // The first marker is 3 x 3 pixels of 4 bytes, 36 bytes in all, against a buffer of 1.
    EXPECT_EQ(Markers().UpdateCachedImages(canvas.Get(), 100), E_FAIL);
    factory->Uninstall();
    EXPECT_EQ(Markers().CachedImageCount(), 0u);
    ASSERT_TRUE(factory->shortLoader);
    EXPECT_THAT(factory->shortLoader->Written(), ElementsAre(0));

    // A failing push returns at once: nothing to pop, nothing measured.
    canvas->ClearCalls();
    canvas->FailCall("PushGraphicState", 1, E_ABORT);
    EXPECT_EQ(Markers().UpdateCachedImages(canvas.Get(), 100), E_ABORT);
    EXPECT_THAT(canvas->CallsOf({"PopGraphicState", "get_MapTransformation"}), IsEmpty());
    // No rectangles of an earlier update are left, even though this one failed at its first step.
    EXPECT_EQ(Markers().CachedRects().size(), 0u);
}

TEST_F(MarkerSymbolCollectionTest, EachUpdateReplacesTheCacheAndTheOwnerFreesIt) {
    ComPtr<TestMarker> marker = AddMarker({0.0, 0.0, 2.0, 2.0});
    ASSERT_EQ(Markers().UpdateCachedImages(canvas.Get(), 100), S_OK);
    ComPtr<IZKRCanvasImage> first(Markers().CachedImage(0));
    marker->SetBounds({0.0, 0.0, 5.0, 5.0});
    ASSERT_EQ(Markers().UpdateCachedImages(canvas.Get(), 100), S_OK);
    // Only the test's own pointer is left, so the second update released the image it replaced.
    EXPECT_EQ(RefCount(first.Get()), 1u);
    ASSERT_EQ(Markers().CachedImageCount(), 1u);
    EXPECT_EQ(Image(0)->Width(), 6);

    // Changing the elements leaves the cache as it is.
    Markers().RemoveAll();
    // The cache follows the elements only at the next update; until then it can hold images for
    // markers that are gone.
    EXPECT_EQ(Markers().CachedImageCount(), 1u);

    ComPtr<IZKRCanvasImage> second(Markers().CachedImage(0));
    // Destroys the collection along with its owner, which must release the cached image and leave
    // just the test's reference.
    owner = nullptr;
    EXPECT_EQ(RefCount(second.Get()), 1u);
}

TEST_F(MarkerSymbolCollectionTest, TheCollectionTakesAndCopiesMarkerSymbols) {
    // Its row of interfaces, its own identity.
    IZKRCollection* collection = &Markers();
    for (const IID& iid : {iid_of<IZKRMarkerSymbolCollection>(), iid_of<IZKRSymbolCollection>(),
                           iid_of<IZKRCollection>(), iid_of<IMarshal>()}) {
        ComPtr<IUnknown> itf;
        EXPECT_EQ(collection->QueryInterface(iid, itf.PutVoid()), S_OK) << zolt::FormatGuid(iid);
    }
    ComPtr<IUnknown> other;
    EXPECT_EQ(collection->QueryInterface(iid_of<IZKRPaintingOpCollection>(), other.PutVoid()),
              E_NOINTERFACE);
    EXPECT_EQ(std::u16string(Markers().GetClassName()), u"ZKRMarkerSymbolCollection");

    ComPtr<TestPaintingOp> op = TestPaintingOp::Make(1);
    // The op lacks an interface the collection demands of its elements. It takes no slot, as the
    // marker added next is found at index 0.
    EXPECT_EQ(Markers().Add(op->Unk()), ZKR_E_MISSINGINTERFACE);

    ComPtr<TestMarker> marker = AddMarker({0.0, 0.0, 1.0, 1.0});
    ComPtr<IZKRSymbol> symbol;
    ComPtr<IZKRBasicMarkerSymbol> basic;
    EXPECT_EQ(Markers().get_Symbol(0, symbol.Put()), S_OK);
    EXPECT_EQ(Markers().get_MarkerSymbol(0, basic.Put()), S_OK);
    // Both getters return the same address; the cast to void* is needed to compare pointers of two
    // interface types.
    EXPECT_EQ(static_cast<void*>(symbol.Get()), static_cast<void*>(basic.Get()));
    EXPECT_EQ(basic.Get(), static_cast<IZKRBasicMarkerSymbol*>(marker.Get()));

    // Copies are made through IZKRSymbol::Duplicate.
    ComPtr<MarkerOwner> target = MakeComObject<MarkerOwner>();
    EXPECT_EQ(Markers().CopyTo(&target->markers), S_OK);
    ComPtr<IZKRBasicMarkerSymbol> copy;
    EXPECT_EQ(target->markers.get_MarkerSymbol(0, copy.Put()), S_OK);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), basic.Get());
    // A null out pointer is enough here: S_OK by itself says that the copy is marked as being in a
    // collection.
    EXPECT_EQ(QueryAs<IZKRCollectionItemInternal>(copy.Get())->get_IsInCollection(nullptr), S_OK);

    // Each null argument is reported under its parameter name and answered with E_POINTER. Nothing
    // has been cached in this test, so the arguments are checked before the index, which would
    // give E_UNEXPECTED.
    ExpectReport("canvas");
    ExpectReport("at");
    const Trelmar::DPoint at(0.0, 0.0);
    EXPECT_EQ(Markers().DrawCachedImage(nullptr, &at, 0), E_POINTER);
    EXPECT_EQ(Markers().DrawCachedImage(canvas.Get(), nullptr, 0), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
