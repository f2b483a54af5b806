// The raster stand-ins: image loaders and their buffers, canvas images, the
// writable device settings and the off-screen canvases the engine makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "com/Instance.h"
#include "engine/ClassFactory.h"
#include "engine/geometry/Engine.h"
#include "engine/raster/CanvasImage.h"
#include "engine/raster/EngineImage.h"
#include "engine/raster/IZKRDeviceSettingsEdit.h"
#include "engine/raster/IZKRImageDescription.h"
#include "engine/raster/RasterCanvas.h"
#include "qoncore/Stream.h"

namespace {

using ::testing::ElementsAre;

// A failed creation is recorded by EXPECT_EQ but does not stop the test, so the caller must check
// the pointer before using it.
template <class T>
ComPtr<T> Create(const CLSID& clsid) {
    ComPtr<T> object;
    EXPECT_EQ(QonCreateInstance(clsid, nullptr, CLSCTX_ALL, iid_of<T>(), object.PutVoid()), S_OK);
    return object;
}

// The result of SetPixelSize is ignored on purpose of the callers: sizes such as NaN or -1 must
// get through here so that PrepareBuffers is what refuses them.
ComPtr<IZKRImageDescription> Description(double width, double height) {
    ComPtr<IZKRImageDescription> description =
        Create<IZKRImageDescription>(CLSID_ZKRImageDescription);
    if (description)
        description->SetPixelSize(width, height);
    return description;
}

// Makes a new loader through the class factory on each call, so a test starts with an image that
// holds no buffers yet.
ComPtr<IZKRImage> NewLoader() {
    ComPtr<IZKRClassFactory> factory;
    EXPECT_EQ(ZKR::GetZKRClassFactory(factory.Put()), S_OK);
    ComPtr<IZKRImage> image;
    EXPECT_EQ(factory->CreateImageLoader(image.Put()), S_OK);
    return image;
}

TEST(ImageLoaderTest, PreparesAPixelAndAMaskBufferOfTheDescribedSize) {
    ComPtr<IZKRImage> image = NewLoader();
    ASSERT_TRUE(image);
    // The answer is in the HRESULT, S_OK for empty and S_FALSE for not empty, and the out pointer
    // may be null. SUCCEEDED() would be true for both, so compare with the exact code.
    EXPECT_EQ(image->get_IsEmpty(nullptr), S_OK);
    ComPtr<IZKRImageBuffer> none;
    // Asking for a buffer before PrepareBuffers is a matter of state, hence E_UNEXPECTED; a bad
    // index on a prepared image gives E_INVALIDARG further down.
    EXPECT_EQ(image->GetBuffer(0, none.Put()), E_UNEXPECTED);

    ComPtr<IZKRImageDescription> description = Description(3, 2);
    description->put_Resolution(144.0);
    // The format is written through a second interface of the same description object. It has to
    // be set before PrepareBuffers, which is where the loader takes it over.
    QueryAs<IZKRImageFormat>(description.Get())->SetFormat(24, 9, 10, -1);
    ComPtr<IZKRImageBuffer> pixels;
    ComPtr<IZKRImageBuffer> mask;
    ASSERT_EQ(image->PrepareBuffers(description.Get(), pixels.Put(), mask.Put()), S_OK);
    BYTE* data = nullptr;
    ULONGLONG size = 0;
    EXPECT_EQ(pixels->QueryData(&data, &size), S_OK);
    // Four bytes a pixel without row padding: 3 * 2 * 4 = 24. The mask below has one byte a pixel,
    // so 6.
    EXPECT_EQ(size, 3u * 2u * 4u);
    EXPECT_EQ(mask->QueryData(&data, &size), S_OK);
    EXPECT_EQ(size, 3u * 2u);

    EXPECT_EQ(image->get_IsEmpty(nullptr), S_FALSE);
    double w = 0, h = 0, rx = 0, ry = 0;
    image->QuerySize(&w, &h);
    // The description has a single resolution, which the image reports for both axes.
    image->QueryResolution(&rx, &ry);
    EXPECT_EQ(w, 3.0);
    EXPECT_EQ(h, 2.0);
    EXPECT_EQ(rx, 144.0);
    auto* loader = dynamic_cast<ZKR::EngineImage*>(image.Get());
    ASSERT_NE(loader, nullptr);
    EXPECT_THAT(std::vector<LONG>(loader->Format(), loader->Format() + 4),
                ElementsAre(24, 9, 10, -1));
    ComPtr<IZKRImageBuffer> first;
    EXPECT_EQ(image->GetBuffer(0, first.Put()), S_OK);
    // The same object, not an equal copy: writes through the buffer from PrepareBuffers are seen
    // by whoever calls GetBuffer(0).
    EXPECT_EQ(first.Get(), pixels.Get());
    // Index 0 is the pixel buffer; with a pixel and a mask buffer prepared, 2 is out of range.
    EXPECT_EQ(image->GetBuffer(2, first.Put()), E_INVALIDARG);
}

TEST(ImageLoaderTest, RefusesSizesThatAreNoWholePixelCount) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // One reason each: zero, negative, fractional, not a number and infinite. 16385 x 1 would take
    // just 65540 bytes, so the long side alone is enough to be refused. The product of 1e300 and
    // 1e300 overflows a double to infinity, so a check must not rely on the multiplied size.
    const std::pair<double, double> sizes[] = {
        {0, 2}, {-1, 2}, {2.5, 2}, {nan, 2}, {2, inf}, {16385, 1}, {1e300, 1e300},
    };
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        // A new loader for each size, so that the emptiness checked at the end belongs to this
        // refusal alone.
        ComPtr<IZKRImage> image = NewLoader();
        ComPtr<IZKRImageBuffer> pixels;
        ComPtr<IZKRImageBuffer> mask;
        EXPECT_EQ(image->PrepareBuffers(Description(width, height).Get(), pixels.Put(), mask.Put()),
                  E_INVALIDARG);
        EXPECT_FALSE(pixels);
        // A refused size leaves the image empty, not half prepared.
        EXPECT_EQ(image->get_IsEmpty(nullptr), S_OK);
    }
    ComPtr<IZKRImage> image = NewLoader();
    ComPtr<IZKRImageBuffer> pixels;
    ComPtr<IZKRImageBuffer> mask;
    // The image is a valid COM object but no description, which counts as a bad argument.
    EXPECT_EQ(image->PrepareBuffers(image.Get(), pixels.Put(), mask.Put()), E_INVALIDARG);
}

TEST(CanvasImageTest, CopiesTheImagesPixels) {
    ComPtr<IZKRImage> image = NewLoader();
    ComPtr<IZKRImageBuffer> pixels;
    ComPtr<IZKRImageBuffer> mask;
    ASSERT_EQ(image->PrepareBuffers(Description(2, 1).Get(), pixels.Put(), mask.Put()), S_OK);
    BYTE* data = nullptr;
    ULONGLONG size = 0;
    // QueryData hands out the address of the buffer's own storage, so the memcpy below sets the
    // image's pixels. The pointer is good only while the buffer lives.
    pixels->QueryData(&data, &size);
    // 2 x 1 pixels of four bytes fill the buffer exactly.
    const BYTE written[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(data, written, sizeof(written));

    ComPtr<IZKRCanvasImage> canvasImage;
    ASSERT_EQ(ZKR::CreateCanvasImage(image.Get(), 96.0, canvasImage.Put()), S_OK);
    data[0] = 99;  // a copy: later writes do not reach it
    auto* made = dynamic_cast<ZKR::CanvasImage*>(canvasImage.Get());
    ASSERT_NE(made, nullptr);
    EXPECT_THAT(made->Pixels(), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
    double w = 0, h = 0;
    EXPECT_EQ(canvasImage->QuerySize(&w, &h), S_OK);
    EXPECT_EQ(w, 2.0);
    EXPECT_EQ(h, 1.0);
    // Starts as true so that the false read afterwards proves that the call writes its answer even
    // when it returns E_POINTER.
    VARIANT_BOOL valid = VARIANT_TRUE;
    EXPECT_EQ(canvasImage->IsValidFor(nullptr, &valid), E_POINTER);
    EXPECT_EQ(valid, VARIANT_FALSE);

    // An empty image, or something that is no image, makes none.
    ComPtr<IZKRCanvasImage> none;
    EXPECT_EQ(ZKR::CreateCanvasImage(NewLoader().Get(), 96.0, none.Put()), E_INVALIDARG);
    EXPECT_EQ(ZKR::CreateCanvasImage(pixels.Get(), 96.0, none.Put()), E_INVALIDARG);
    EXPECT_FALSE(none);
}

// An image whose pixel buffer is smaller than its size says.
class ShortImage : public ComObject<ShortImage, IZKRImage> {
public:
    // QuerySize says 2 x 1, which needs 2 * 1 * 4 = 8 bytes. Seven is one byte short, the closest
    // size that must be refused.
    ShortImage() { m_buffer = ZKR::ImageBuffer::Create(7); }
    // S_FALSE means not empty. An empty image is refused with the same E_INVALIDARG, so with S_OK
    // the test could pass without the buffer size being looked at.
    HRESULT get_IsEmpty(VARIANT_BOOL*) override { return S_FALSE; }
    HRESULT QuerySize(double* w, double* h) override {
        *w = 2;
        *h = 1;
        return S_OK;
    }
    // E_NOTIMPL differs from the E_INVALIDARG the test expects, so a failure passed on from one of
    // these members would show up.
    HRESULT QueryResolution(double*, double*) override { return E_NOTIMPL; }
    HRESULT PrepareBuffers(IUnknown*, IZKRImageBuffer**, IZKRImageBuffer**) override {
        return E_NOTIMPL;
    }
    HRESULT GetBuffer(LONG, IZKRImageBuffer** buffer) override {
        // The temporary converts the concrete buffer to its interface type for CopyTo. The index
        // is ignored: each one gets the seven-byte buffer.
        return ComPtr<IZKRImageBuffer>(m_buffer.Get()).CopyTo(buffer);
    }
    HRESULT Clone(IZKRImage**) override { return E_NOTIMPL; }
    HRESULT CreateTextureBrush(IZKRColorMap*, IZKRColor*, IZKRTextureBrush**) override {
        return E_NOTIMPL;
    }
    HRESULT LoadFromStream(LPCOLESTR, IStream*, ULONGLONG, VARIANT_BOOL) override {
        return E_NOTIMPL;
    }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    HRESULT Reserved22() override { return E_NOTIMPL; }
    HRESULT Reserved23() override { return E_NOTIMPL; }
    HRESULT QueryBounds24(Trelmar::DRect*) override { return E_NOTIMPL; }

private:
    ComPtr<ZKR::ImageBuffer> m_buffer;
};

TEST(CanvasImageTest, RefusesAPixelBufferSmallerThanTheImage) {
    ComPtr<ShortImage> image = MakeComObject<ShortImage>();
    ComPtr<IZKRCanvasImage> none;
    EXPECT_EQ(ZKR::CreateCanvasImage(image.Get(), 96.0, none.Put()), E_INVALIDARG);
    EXPECT_FALSE(none);
}

TEST(RasterCanvasTest, TheEngineMakesOffscreenCanvasesFromWrittenSettings) {
    ComPtr<IZKRDeviceSettingsEdit> edit =
        Create<IZKRDeviceSettingsEdit>(CLSID_ZKRDeviceSettingsEdit);
    ASSERT_TRUE(edit);
    edit->SetSize(5, 3);
    edit->put_Resolution(300.0);
    edit->put_Setting9(9);
    edit->put_Setting20(20);
    edit->SetColorTransform(1, 2, 3, 4);
    // The values written through the edit interface are read back through the reading interface of
    // the same object.
    const ComPtr<IZKRDeviceSettings> written = QueryAs<IZKRDeviceSettings>(edit.Get());
    ASSERT_TRUE(written);
    LONG value = 0;
    written->get_Setting9(&value);
    EXPECT_EQ(value, 9);

    ComPtr<IUnknown> description;
    // Fetched once and used again in the loop below after further SetSize calls, so it has to
    // follow the edit object and not keep the 5 x 3 it has here.
    ASSERT_EQ(edit->Query20(description.Put()), S_OK);
    ComPtr<IZKREngine> engine;
    ASSERT_EQ(zolt::engine::CreateEngine(engine.Put()), S_OK);
    ComPtr<IZKRCanvas> canvas;
    ASSERT_EQ(engine->CreateCanvas(description.Get(), canvas.Put()), S_OK);

    auto* raster = dynamic_cast<ZKR::RasterCanvas*>(canvas.Get());
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->Width(), 5);
    EXPECT_EQ(raster->Height(), 3);
    EXPECT_EQ(raster->DeviceSettings().resolution, 300.0);
    EXPECT_EQ(raster->DeviceSettings().setting9, 9);
    EXPECT_EQ(raster->DeviceSettings().setting20, 20);
    EXPECT_THAT(raster->DeviceSettings().colorTransform, ElementsAre(1, 2, 3, 4));
    ComPtr<IZKREngine> answered;
    canvas->get_Engine(answered.Put());
    // The canvas answers with the very engine that made it, so pointers are compared.
    EXPECT_EQ(answered.Get(), engine.Get());

    // Its pixel block: 3 rows of 5 RGBA pixels, all zero.
    const ComPtr<IZKRCanvasPixels> pixels = QueryAs<IZKRCanvasPixels>(canvas.Get());
    ASSERT_TRUE(pixels);
    ZKRPixelBlock block;
    ASSERT_EQ(pixels->QueryPixels(&block), S_OK);
    // 5 pixels * 4 bytes = 20 with no padding, and 3 rows make the 60 bytes compared below.
    EXPECT_EQ(block.rowBytes, 20);
    EXPECT_EQ(block.height, 3);
    EXPECT_EQ(block.width, 5);
    // The block points into the canvas's own pixels, so it must not be used after the canvas is
    // gone.
    EXPECT_EQ(block.bits, raster->Pixels().data());
    EXPECT_EQ(raster->Pixels(), std::vector<BYTE>(60, 0));

    // Sizes no buffer can be made for are refused.
    for (const auto& [w, h] : {std::pair<LONG, LONG>{0, 3}, {5, -1}, {20000, 1}}) {
        // Changes the settings behind the description fetched above. Each pair has one bad side: a
        // zero width, a negative height and a width that is too large.
        edit->SetSize(w, h);
        ComPtr<IZKRCanvas> refused;
        EXPECT_EQ(engine->CreateCanvas(description.Get(), refused.Put()), E_INVALIDARG);
        EXPECT_FALSE(refused);
    }
    ComPtr<IZKRCanvas> refused;
    // The engine stands for an object that is no canvas description.
    EXPECT_EQ(engine->CreateCanvas(engine.Get(), refused.Put()), E_INVALIDARG);
}

TEST(RasterCanvasTest, CreateImageIsRecordedAndMakesACanvasImage) {
    ComPtr<ZKR::RasterCanvas> canvas = ZKR::RasterCanvas::Create(4, 4);
    ASSERT_TRUE(canvas);
    ComPtr<IZKRImage> image = NewLoader();
    ComPtr<IZKRImageBuffer> pixels;
    ComPtr<IZKRImageBuffer> mask;
    ASSERT_EQ(image->PrepareBuffers(Description(1, 1).Get(), pixels.Put(), mask.Put()), S_OK);
    ComPtr<IZKRCanvasImage> made;
    EXPECT_EQ(canvas->CreateImage(image.Get(), nullptr, nullptr, VARIANT_TRUE, made.Put()), S_OK);
    EXPECT_TRUE(made);
    // Set after the first call has succeeded, so that it is the second CreateImage that returns
    // E_ABORT.
    canvas->FailCall("CreateImage", 1, E_ABORT);
    EXPECT_EQ(canvas->CreateImage(image.Get(), nullptr, nullptr, VARIANT_TRUE, made.Put()),
              E_ABORT);
    // A failed call is recorded too, with its result appended. VARIANT_TRUE is written as its
    // number, -1.
    EXPECT_THAT(canvas->CallsOf({"CreateImage"}),
                ElementsAre("CreateImage(image, null, null, -1)",
                            "CreateImage(image, null, null, -1) -> E_ABORT"));
    // Called directly, Create has no HRESULT to report a bad size with and returns a null pointer.
    EXPECT_FALSE(ZKR::RasterCanvas::Create(0, 4));
}

}  // namespace
