// The tiled pattern as an object: its class record, defaults, properties,
// the picture, the cached brush and its lock, copies and visiting.
#include <numbers>
#include <thread>
#include <vector>

#include "TiledTestSupport.h"
#include "base/ModuleObjectCount.h"
#include "module/ModuleEntry.h"
#include "painting/patterns/ZKRTiledPattern.h"
#include "support/painting/RecordingVisitor.h"

namespace ZKRTest {
namespace {

using TiledObjectTest = TiledTest;

TEST_F(TiledObjectTest, ClassRecordEightMakesTiledPatternsWithTheirInterfaces) {
    // Goes through the module's own class object entry and the factory, not the creation helper,
    // so the class registration itself is tested.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRTiledPattern, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRPattern> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRPattern>(), made.PutVoid()), S_OK);
    zoltZKRPatternType type = zoltZKRPatternType(0);
    EXPECT_EQ(made->get_Type(&type), S_OK);
    EXPECT_EQ(type, 0x2300001);

    IZKRTiledPattern* main = tiled.Get();
    // The queried pointer must equal the plain upcast: each interface has to come from this very
    // object and not from a separate one that answers for it.
    EXPECT_EQ(QueryAs<IZKRBrushPattern>(main).Get(), static_cast<IZKRBrushPattern*>(main));
    EXPECT_EQ(QueryAs<IZKRPattern>(main).Get(), static_cast<IZKRPattern*>(main));
    EXPECT_TRUE(QueryAs<IZKRVisitable>(main));
    EXPECT_TRUE(QueryAs<IMarshal>(main));
    EXPECT_TRUE(QueryAs<IClone>(main));
    CLSID clsid{};
    EXPECT_EQ(QueryAs<IPersistStream>(main)->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRTiledPattern);
}

TEST_F(TiledObjectTest, ANewPatternIsTenByTenWithFilterTwoAndNoImage) {
    // Starts at a value no getter should return, so a getter that reports S_OK without writing its
    // result fails.
    double value = -1.0;
    EXPECT_EQ(tiled->get_Width(&value), S_OK);
    EXPECT_EQ(value, 10.0);
    EXPECT_EQ(tiled->get_Height(&value), S_OK);
    EXPECT_EQ(value, 10.0);
    // These five share one signature, so member pointers can run them through the same check;
    // value is spoilt again before each call.
    for (auto getter : {&IZKRTiledPattern::get_Rotation, &IZKRTiledPattern::get_ShearX,
                        &IZKRTiledPattern::get_ShearY, &IZKRTiledPattern::get_OffsetX,
                        &IZKRTiledPattern::get_OffsetY}) {
        value = -1.0;
        EXPECT_EQ((tiled.Get()->*getter)(&value), S_OK);
        EXPECT_EQ(value, 0.0);
    }
    zoltZKRTextureFilter filter{};
    EXPECT_EQ(tiled->get_TextureFilter(&filter), S_OK);
    EXPECT_EQ(uint32_t(filter), 2u);
    // 7 is not the expected mode, and it is put back before the second getter so that the x result
    // can't pass for the y result.
    zoltZKRWrapMode wrap = zoltZKRWrapMode(7);
    EXPECT_EQ(tiled->get_WrapModeX(&wrap), S_OK);
    EXPECT_EQ(uint32_t(wrap), 0u);
    wrap = zoltZKRWrapMode(7);
    EXPECT_EQ(tiled->get_WrapModeY(&wrap), S_OK);
    EXPECT_EQ(uint32_t(wrap), 0u);

    short visible = VARIANT_TRUE;
    // Without an image the pattern is invisible, which is an answer and not an error: S_FALSE
    // together with a written VARIANT_FALSE.
    EXPECT_EQ(tiled->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
    ComPtr<IZKRBrush> brush;
    // No image also means no brush, still with S_OK. Callers have to test the pointer, as the
    // result code alone doesn't tell them whether there is a brush.
    EXPECT_EQ(tiled->QueryBrush(brush.Put()), S_OK);
    EXPECT_FALSE(brush);
    ComPtr<IZKRImage> image;
    EXPECT_EQ(tiled->get_Image(image.Put()), S_OK);
    EXPECT_FALSE(image);
}

TEST_F(TiledObjectTest, NullOutPointersAreReportedByName) {
    // The expectations stand in the order of the calls below, one name for each call. The names
    // are the parameters' own, which is why get_Height reports pY and get_ShearY reports pTangent.
    ExpectReport("pType");
    ExpectReport("ppiBrush");
    ExpectReport("ppiImage");
    ExpectReport("pY");
    ExpectReport("pTangent");
    ExpectReport("mode");
    ExpectReport("piBrush");
    ExpectReport("ppiCopy");
    ExpectReport("pbStop");
    EXPECT_EQ(tiled->get_Type(nullptr), E_POINTER);
    EXPECT_EQ(tiled->QueryBrush(nullptr), E_POINTER);
    EXPECT_EQ(tiled->get_Image(nullptr), E_POINTER);
    EXPECT_EQ(tiled->get_Height(nullptr), E_POINTER);
    EXPECT_EQ(tiled->get_ShearY(nullptr), E_POINTER);
    EXPECT_EQ(tiled->get_WrapModeY(nullptr), E_POINTER);
    EXPECT_EQ(tiled->SetupBrushParameters(nullptr, 0.0), E_POINTER);
    EXPECT_EQ(tiled->Duplicate(nullptr), E_POINTER);
    const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    // The visitor is valid here, so the report can only be about the missing stop flag.
    EXPECT_EQ(QueryAs<IZKRVisitable>(tiled.Get())->Accept(visitor.Get(), nullptr), E_POINTER);
}

TEST_F(TiledObjectTest, ResizeKeepsTheAspect) {
    struct Case {
        double height, width, newHeight, expectedWidth;
    };
    // The width becomes the size of newHeight * width / height, without its sign: 5 * 20 / 10 =
    // 10, and also 10 when either height is negative. A held height of 0 gives no ratio, so the
    // new height of 5 is used: as 5 when the width was 3, as -5 when the width was 0 too.
    const Case cases[] = {
        {10.0, 20.0, 5.0, 10.0},  {0.0, 0.0, 5.0, -5.0},    {0.0, 3.0, 5.0, 5.0},
        {-10.0, 20.0, 5.0, 10.0}, {10.0, 20.0, -5.0, 10.0},
    };
    for (const Case& c : cases) {
        // One pattern serves all the cases, so both sizes are set again before each Resize;
        // otherwise a case would start from the previous result.
        tiled->put_Height(c.height);
        tiled->put_Width(c.width);
        EXPECT_EQ(tiled->Resize(c.newHeight), S_OK);
        double width = 0.0;
        double height = 0.0;
        tiled->get_Width(&width);
        tiled->get_Height(&height);
        EXPECT_EQ(width, c.expectedWidth) << c.height << " " << c.width << " " << c.newHeight;
        // Unlike the width, the height is stored as given, so -5 stays -5.
        EXPECT_EQ(height, c.newHeight);
    }
}

TEST_F(TiledObjectTest, AdaptMakesTheWidthFollowTheImagesAspect) {
    tiled->put_Height(10.0);
    const ComPtr<IZKRImage> image = ImageOfSize(100, 50);
    // The last argument asks for the adaption. The height is kept and the width follows: 100 by 50
    // pixels is 2 : 1, so height 10 gives width 20.
    EXPECT_EQ(tiled->SetupPicture(image.Get(), nullptr, nullptr, 1), S_OK);
    double width = 0.0;
    double height = 0.0;
    tiled->get_Width(&width);
    tiled->get_Height(&height);
    EXPECT_EQ(width, 20.0);
    EXPECT_EQ(height, 10.0);

    // Resolutions count: 100 px at 48 across, 50 px at 96 down is 4 : 1.
    EXPECT_EQ(tiled->SetupPicture(ImageOfSize(100, 50, 48.0, 96.0).Get(), nullptr, nullptr, 1),
              S_OK);
    tiled->get_Width(&width);
    // In real size the image is 100 / 48 across and 50 / 96 down, about 2.083 by 0.521. Four times
    // the height of 10 gives 40.
    EXPECT_EQ(width, 40.0);

    // Without adapt the width stays.
    EXPECT_EQ(tiled->SetupPicture(ImageOfSize(10, 50).Get(), nullptr, nullptr, 0), S_OK);
    tiled->get_Width(&width);
    EXPECT_EQ(width, 40.0);
    short visible = VARIANT_FALSE;
    EXPECT_EQ(tiled->IsVisible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
}

TEST_F(TiledObjectTest, AdaptOnAnImageOfNoResolutionLeavesTheWidth) {
    // A zero resolution would mean a division by zero. The condition is reported, yet SetupPicture
    // still returns S_OK and only the adaption is left out.
    ExpectReport("dpix && dpiy");
    // 7 differs from the default of 10, so a width reset to its default would show up as well as a
    // recalculated one.
    tiled->put_Width(7.0);
    EXPECT_EQ(tiled->SetupPicture(ImageOfSize(100, 50, 0.0, 96.0).Get(), nullptr, nullptr, 1),
              S_OK);
    double width = 0.0;
    tiled->get_Width(&width);
    EXPECT_EQ(width, 7.0);
}

TEST_F(TiledObjectTest, TheTileTransformationTranslatesRotatesShearsAndScales) {
    // An empty brush is enough: SetupBrushParameters is called directly, without the cache or a
    // picture, and the test reads back only the transformation, filter and wrap modes it writes.
    const ComPtr<ZKR::TextureBrush> brush = ZKR::TextureBrush::Create(nullptr, nullptr, nullptr);
    tiled->put_Width(2.0);
    tiled->put_Height(3.0);
    tiled->put_OffsetX(5.0);
    tiled->put_OffsetY(7.0);
    tiled->put_TextureFilter(zoltZKRTextureFilter(4));
    tiled->put_WrapModeX(zoltZKRWrapMode(1));
    tiled->put_WrapModeY(zoltZKRWrapMode(3));
    ASSERT_EQ(tiled->SetupBrushParameters(brush.Get(), 0.0), S_OK);
    ASSERT_TRUE(brush->Transformation());
    // The matrix is written row by row with the offset closing each row: (2 0 5) and (0 3 7), that
    // is width and height on the diagonal and the offsets in the third column.
    EXPECT_EQ(*brush->Transformation(), Trelmar::Transformation2D(2, 0, 5, 0, 3, 7));
    EXPECT_EQ(brush->Filter(), 4);
    EXPECT_EQ(brush->WrapModeX(), 1);
    EXPECT_EQ(brush->WrapModeY(), 3);

    // A quarter turn less the display's zero angle is exact; the shear acts
    // after the scale: (1 0.5; 0 1) * (2 0; 0 3) = (2 1.5; 0 3), turned by
    // (0 -1; 1 0) gives (0 -3; 2 1.5).
    tiled->put_Rotation(std::numbers::pi);
    tiled->put_ShearX(0.5);
    // The second argument is taken off the pattern's rotation: pi - pi / 2 leaves a quarter turn.
    // The offsets stay 5 and 7 in the result, so they are applied after the turn and are not
    // rotated with the tile.
    ASSERT_EQ(tiled->SetupBrushParameters(brush.Get(), std::numbers::pi / 2), S_OK);
    EXPECT_EQ(*brush->Transformation(), Trelmar::Transformation2D(0, -3, 5, 2, 1.5, 7));
}

TEST_F(TiledObjectTest, TheBrushIsCachedUntilAValueChanges) {
    const ComPtr<IZKRColorMap> map(ZKR::ColorMap::Create());
    const ComPtr<IZKRColor> tint = Rgb(10, 20, 30);
    const ComPtr<IZKRImage> image = ImageOfSize(4, 4);
    tiled->put_Width(2.0);
    tiled->put_Height(3.0);
    tiled->put_OffsetX(5.0);
    tiled->put_OffsetY(7.0);
    tiled->put_WrapModeX(zoltZKRWrapMode(2));
    // Adapt is 0, so the square image doesn't replace the width of 2 set above. The filter was
    // never set and must reach the brush as the default 2.
    ASSERT_EQ(tiled->SetupPicture(image.Get(), map.Get(), tint.Get(), 0), S_OK);

    const ComPtr<IZKRBrush> first = Query(tiled.Get());
    ASSERT_TRUE(first);
    ZKR::TextureBrush* engine = EngineBrush(first.Get());
    // Compared by pointer: the brush uses the pattern's own image, map and tint, not copies of
    // them.
    EXPECT_EQ(engine->Image(), image.Get());
    EXPECT_EQ(engine->ColorMap(), map.Get());
    EXPECT_EQ(engine->Tint(), tint.Get());
    ASSERT_TRUE(engine->Transformation());
    EXPECT_EQ(*engine->Transformation(), Trelmar::Transformation2D(2, 0, 5, 0, 3, 7));
    EXPECT_EQ(engine->Filter(), 2);
    EXPECT_EQ(engine->WrapModeX(), 2);
    EXPECT_EQ(engine->WrapModeY(), 0);

    EXPECT_EQ(Query(tiled.Get()).Get(), first.Get());
    // Both calls store the value already held, 0 and 2, and so must not drop the cached brush.
    tiled->put_Rotation(0.0);
    tiled->put_WrapModeX(zoltZKRWrapMode(2));
    EXPECT_EQ(Query(tiled.Get()).Get(), first.Get());

    tiled->put_Rotation(0.25);
    const ComPtr<IZKRBrush> turned = Query(tiled.Get());
    // The old brush is still held by first, so its address can't be reused for the new one.
    // Without that reference the pointers could be equal by chance.
    EXPECT_NE(turned.Get(), first.Get());
    EXPECT_EQ(Query(tiled.Get()).Get(), turned.Get());

    // No value changes here; clearing alone must force a new brush on the next query.
    EXPECT_EQ(tiled->ClearBrushCache(), S_OK);
    const ComPtr<IZKRBrush> rebuilt = Query(tiled.Get());
    EXPECT_NE(rebuilt.Get(), turned.Get());
    EXPECT_EQ(Query(tiled.Get()).Get(), rebuilt.Get());

    // The height is 3 already and the width works out as 3 * 2 / 3 = 2, so nothing changes and the
    // brush stays. Resizing to 6 doubles both and must replace it.
    tiled->Resize(3.0);
    EXPECT_EQ(Query(tiled.Get()).Get(), rebuilt.Get());
    tiled->Resize(6.0);
    EXPECT_NE(Query(tiled.Get()).Get(), rebuilt.Get());
}

TEST_F(TiledObjectTest, EightThreadsQueryingADirtyPatternEachGetTheOneCachedBrush) {
    // Taken before any picture or brush exists, and compared at the end to show that no object
    // leaked from the concurrent queries.
    const LONG images = zolt::ModuleObjectCount();
    tiled->SetupPicture(ImageOfSize(8, 8).Get(), nullptr, nullptr, 0);
    for (int round = 0; round < 20; ++round) {
        // Each round sets an angle not held before, 1 to 20 against the default 0, so the threads
        // always start on an outdated brush and compete to build it.
        tiled->put_Rotation(round + 1.0);
        // Sized once and not resized after that, so the references the threads keep to their slots
        // stay valid. Each thread writes only its own slot, so the slots need no lock.
        std::vector<ComPtr<IZKRBrush>> brushes(8);
        std::vector<std::thread> threads;
        for (ComPtr<IZKRBrush>& brush : brushes)
            threads.emplace_back([&] { tiled->QueryBrush(brush.Put()); });
        // All threads are joined before the first ASSERT: leaving the test with a joinable thread
        // would end the process, and the slots may be read only once their writers are done.
        for (std::thread& thread : threads)
            thread.join();
        const ComPtr<IZKRBrush> cached = Query(tiled.Get());
        ASSERT_TRUE(cached);
        for (const ComPtr<IZKRBrush>& brush : brushes) {
            // The first brush stored stays and every thread is handed it.
            ASSERT_EQ(brush.Get(), cached.Get());
        }
        ASSERT_TRUE(EngineBrush(cached.Get())->Transformation());
        // With no shear the first element is width * cos(angle), here 10 * cos(round + 1). It
        // shows that the brush was built from this round's angle and isn't one left over from the
        // round before.
        EXPECT_EQ(EngineBrush(cached.Get())->Transformation()->m11, 10.0 * std::cos(round + 1.0));
    }
    // The pattern outlives this check, so its picture and its cached brush have to be let go
    // first; both would otherwise still be counted.
    tiled->SetupPicture(nullptr, nullptr, nullptr, 0);
    tiled->ClearBrushCache();
    EXPECT_EQ(zolt::ModuleObjectCount(), images);
}

TEST_F(TiledObjectTest, ADuplicateHasClonesAndItsOwnBrush) {
    const ComPtr<IZKRImage> image = ImageOfSize(4, 2);
    const ComPtr<IZKRColorMap> map(ZKR::ColorMap::Create());
    const ComPtr<IZKRColor> tint = Rgb(1, 2, 3);
    tiled->SetupPicture(image.Get(), map.Get(), tint.Get(), 0);
    // Width, shear and wrap mode are set away from their defaults, so a duplicate that was merely
    // created anew would fail below.
    tiled->put_Width(3.0);
    tiled->put_ShearY(0.25);
    tiled->put_WrapModeY(zoltZKRWrapMode(5));
    // Builds the original's brush before the copy is made, so that a duplicate sharing the cache
    // would be noticed.
    const ComPtr<IZKRBrush> original = Query(tiled.Get());

    ComPtr<IZKRPattern> copied;
    ASSERT_EQ(tiled->Duplicate(copied.Put()), S_OK);
    const ComPtr<IZKRTiledPattern> copy = QueryAs<IZKRTiledPattern>(copied.Get());
    ASSERT_TRUE(copy);
    ComPtr<IZKRImage> copyImage;
    ComPtr<IZKRColorMap> copyMap;
    ComPtr<IZKRColor> copyTint;
    copy->get_Image(copyImage.Put());
    copy->get_ColorMap(copyMap.Put());
    copy->get_ColorTint(copyTint.Put());
    ASSERT_TRUE(copyImage && copyMap && copyTint);
    // The picture's three objects must be clones. If they were shared, a change to one through the
    // original would also alter the copy.
    EXPECT_NE(copyImage.Get(), image.Get());
    EXPECT_NE(copyMap.Get(), map.Get());
    EXPECT_NE(copyTint.Get(), tint.Get());
    double value = 0.0;
    copy->get_Width(&value);
    EXPECT_EQ(value, 3.0);
    copy->get_ShearY(&value);
    EXPECT_EQ(value, 0.25);
    zoltZKRWrapMode wrap{};
    copy->get_WrapModeY(&wrap);
    EXPECT_EQ(uint32_t(wrap), 5u);

    // Gives the original another picture; the copy must still hold the clone it received.
    tiled->SetupPicture(ImageOfSize(2, 2).Get(), nullptr, nullptr, 0);
    ComPtr<IZKRImage> kept;
    copy->get_Image(kept.Put());
    EXPECT_EQ(kept.Get(), copyImage.Get());
    const ComPtr<IZKRBrush> own = Query(copy.Get());
    ASSERT_TRUE(own);
    EXPECT_NE(own.Get(), original.Get());
    // The copy's brush is built on the copy's image, so neither the brush nor the picture leads
    // back to the original.
    EXPECT_EQ(EngineBrush(own.Get())->Image(), copyImage.Get());
}

TEST_F(TiledObjectTest, AcceptVisitsThePatternOnce) {
    const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    // Starts true so that Accept has to write the flag itself.
    short stop = VARIANT_TRUE;
    EXPECT_EQ(QueryAs<IZKRVisitable>(tiled.Get())->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    // The whole list has to match, so a second visit or a missing leave call would fail.
    EXPECT_THAT(visitor->seen, ::testing::ElementsAre("pattern", "leave"));
}

}  // namespace
}  // namespace ZKRTest
