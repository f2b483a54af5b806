// Canvas images on the reference canvas: CreateImage, their size and
// validity, DrawImage in the record, and texture brushes on the canvas's
// brush and pen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "engine/canvas/NullCanvas.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/color/ColorMap.h"
#include "engine/raster/CanvasImage.h"
#include "engine/raster/TextureBrush.h"

namespace {

using namespace zolt::test;
using ::testing::ElementsAre;

// Each test gets its own canvas and image, because GoogleTest builds a new fixture object per
// test; names, recorded calls and injected failures therefore don't carry over from one test to
// the next.
class CanvasImages : public ::testing::Test {
protected:
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    // Three by two pixels of four bytes make the 24 bytes, all 7.
    ComPtr<ZKR::EngineImage> image = ImageOf(3, 2, std::vector<BYTE>(24, 7));
};

TEST_F(CanvasImages, CreateImageMakesACanvasImageOfThePixelSize) {
    ComPtr<IZKRColor> tint;
    ZKR::CreateRGBColor8(1, 2, 3, 255, tint.Put());
    ComPtr<ZKR::ColorMap> map = ZKR::ColorMap::Create();
    // Names have to be given before the call, since the record is worded when the call is made.
    // The colour map gets no name, so it appears below as plain "colormap".
    canvas->Name(static_cast<IZKRImage*>(image.Get()), "picture");
    canvas->Name(tint.Get(), "tint");
    ComPtr<IZKRCanvasImage> made;
    ASSERT_EQ(canvas->CreateImage(static_cast<IZKRImage*>(image.Get()),
                                  static_cast<IZKRColorMap*>(map.Get()), tint.Get(), VARIANT_FALSE,
                                  made.Put()),
              S_OK);
    ASSERT_TRUE(made);
    double w = 0, h = 0;
    EXPECT_EQ(made->QuerySize(&w, &h), S_OK);
    EXPECT_EQ(w, 3.0);
    EXPECT_EQ(h, 2.0);
    auto* pixels = dynamic_cast<ZKR::CanvasImage*>(made.Get());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->Pixels(), std::vector<BYTE>(24, 7));

    // An empty image makes none; a failure injected makes none either.
    ComPtr<IZKRCanvasImage> none;
    // A null colour map and a null tint are accepted in the next call but one as well, so the
    // refusal here comes from the empty image.
    EXPECT_EQ(canvas->CreateImage(static_cast<IZKRImage*>(ZKR::EngineImage::Create().Get()),
                                  nullptr, nullptr, VARIANT_TRUE, none.Put()),
              E_INVALIDARG);
    EXPECT_FALSE(none);
    // The next CreateImage is the one that fails although two were made before, so the count of 1
    // starts here and not at the canvas's first call.
    canvas->FailCall("CreateImage", 1, E_ABORT);
    EXPECT_EQ(canvas->CreateImage(static_cast<IZKRImage*>(image.Get()), nullptr, nullptr,
                                  VARIANT_TRUE, none.Put()),
              E_ABORT);
    EXPECT_FALSE(none);
    // VARIANT_FALSE is 0 and VARIANT_TRUE is -1, which is how the last argument is printed.
    // Refused calls are recorded too, with their result after an arrow.
    EXPECT_THAT(canvas->CallsOf({"CreateImage"}),
                ElementsAre("CreateImage(picture, colormap, tint, 0)",
                            "CreateImage(image, null, null, -1) -> E_INVALIDARG",
                            "CreateImage(picture, null, null, -1) -> E_ABORT"));
}

TEST_F(CanvasImages, AreValidOnCanvasesOfTheSameResolutionThatAcceptImages) {
    ComPtr<IZKRCanvasImage> made;
    ASSERT_EQ(canvas->CreateImage(static_cast<IZKRImage*>(image.Get()), nullptr, nullptr,
                                  VARIANT_FALSE, made.Put()),
              S_OK);
    // Asks the image about a canvas and checks that the return value and the flag agree: S_OK goes
    // with VARIANT_TRUE, S_FALSE with anything else.
    const auto validOn = [&](IZKRCanvas* other) {
        // 1 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that returns S_OK
        // without writing the flag fails the check below.
        VARIANT_BOOL valid = 1;
        const HRESULT hr = made->IsValidFor(other, &valid);
        EXPECT_EQ(hr, valid == VARIANT_TRUE ? S_OK : S_FALSE);
        return valid == VARIANT_TRUE;
    };
    EXPECT_TRUE(validOn(canvas.Get()));
    ComPtr<ZKR::ReferenceCanvas> second = ZKR::ReferenceCanvas::Create();
    EXPECT_TRUE(validOn(second.Get()));
    second->DeviceSettings().resolution = 300.0;
    EXPECT_FALSE(validOn(second.Get()));
    // The resolution goes back to the matching value first, so that the refusal of images is the
    // one reason left for the next answer.
    second->DeviceSettings().resolution = 96.0;
    second->RefuseImages(true);
    EXPECT_FALSE(validOn(second.Get()));
    second->RefuseImages(false);
    EXPECT_TRUE(validOn(second.Get()));
    // The question is the image's: nothing is recorded on the canvas.
    EXPECT_THAT(second->Calls(), ::testing::IsEmpty());
    // A canvas without device settings cannot be served.
    ComPtr<ZKR::NullCanvas> bare = MakeComObject<ZKR::NullCanvas>();
    EXPECT_FALSE(validOn(bare.Get()));
    // Both pointers are null here, so this doesn't tell which of them is checked first.
    EXPECT_EQ(made->IsValidFor(nullptr, nullptr), E_POINTER);
}

TEST_F(CanvasImages, DrawImageIsRecordedWithTextureRectanglesAndFilter) {
    ComPtr<IZKRCanvasImage> made;
    ASSERT_EQ(canvas->CreateImage(static_cast<IZKRImage*>(image.Get()), nullptr, nullptr,
                                  VARIANT_FALSE, made.Put()),
              S_OK);
    const Trelmar::DRect frame{-5, -5, 5, 5};
    EXPECT_EQ(canvas->DrawImage(made.Get(), 0, 0, 3, 2, &frame, 2), S_OK);
    // Naming the image between two draws shows that the record keeps the wording of the moment:
    // the first line still says "image", the second says "texture".
    canvas->Name(made.Get(), "texture");
    EXPECT_EQ(canvas->DrawImage(made.Get(), 1, 0, 2, 2, &frame, 1), S_OK);
    // A null image is no error for this canvas; the call succeeds and is recorded as "null".
    EXPECT_EQ(canvas->DrawImage(nullptr, 0, 0, 0, 0, &frame, 1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawImage"}),
                ElementsAre("DrawImage(image, 0, 0, 3, 2, {-5 -5 5 5}, 2)",
                            "DrawImage(texture, 1, 0, 2, 2, {-5 -5 5 5}, 1)",
                            "DrawImage(null, 0, 0, 0, 0, {-5 -5 5 5}, 1)"));
}

TEST_F(CanvasImages, TextureBrushesGoOnTheBrushAndPenAndAreNamedInTheRecord) {
    ComPtr<IZKRTextureBrush> texture;
    ASSERT_EQ(image->CreateTextureBrush(nullptr, nullptr, texture.Put()), S_OK);
    ComPtr<IZKRBrush> brush;
    ComPtr<IZKRPen> pen;
    canvas->get_Brush(brush.Put());
    canvas->get_Pen(pen.Put());
    // Drops whatever fetching the brush and pen recorded, since the list below has to match the
    // whole record.
    canvas->ClearCalls();
    // An unnamed texture brush is recorded through its image, first as texture(image) and, once
    // the image is named, as texture(tile). A name of its own replaces that form.
    EXPECT_EQ(brush->putref_Texture(texture.Get()), S_OK);
    canvas->Name(static_cast<IZKRImage*>(image.Get()), "tile");
    EXPECT_EQ(pen->putref_Texture(texture.Get()), S_OK);
    canvas->Name(texture.Get(), "gradient");
    EXPECT_EQ(brush->putref_Texture(texture.Get()), S_OK);
    EXPECT_EQ(pen->putref_Texture(nullptr), S_OK);
    EXPECT_THAT(
        canvas->Calls(),
        ElementsAre("Brush.putref_Texture(texture(image))", "Pen.putref_Texture(texture(tile))",
                    "Brush.putref_Texture(gradient)", "Pen.putref_Texture(null)"));
    // The state holds what was set last: the brush still has the texture, while the pen's was
    // cleared by the null call.
    EXPECT_EQ(canvas->Brush().State().texture.Get(), static_cast<IUnknown*>(texture.Get()));
    EXPECT_FALSE(canvas->Pen().State().texture);
}

}  // namespace
