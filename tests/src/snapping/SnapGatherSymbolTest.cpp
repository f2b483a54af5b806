// Graphics handed to the snap system, and end to end: a paint symbol
// gathers a curved path for two requests through SnapGraphic, and the
// stored objects read back as the rules say.
#include "SnapGatherSupport.h"
#include "SnapGraphicDouble.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"

namespace zolt::test {
namespace {

class SnapGatherSymbolTest : public SnapGatherTest {
protected:
    void SetUp() override {
        SnapGatherTest::SetUp();
        ASSERT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
        // One stroke of width 2: the drawing reaches 1 beyond the path.
        ComPtr<IZKRColor> color;
        ASSERT_EQ(ZKR::CreateRGBColor8(0, 0, 200, 255, color.Put()), S_OK);
        ComPtr<IZKRSolidPattern> solid;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
        ASSERT_EQ(solid->SetColor(color.Get()), S_OK);
        ComPtr<IZKRSimpleStrokeOp> stroke;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
        ASSERT_EQ(stroke->putref_Pattern(solid.Get()), S_OK);
        ASSERT_EQ(stroke->put_Width(2.0), S_OK);
        ComPtr<IZKRPaintingOpCollection> ops;
        ASSERT_EQ(symbol->get_PaintingOpCollection(ops.Put()), S_OK);
        ASSERT_EQ(ops->Add(stroke.Get()), S_OK);
    }
    void TearDown() override {
        EXPECT_THAT(canvas->BracketProblems(), ::testing::IsEmpty());
        symbol = nullptr;
        Snap()->putref_ZKRCanvas(nullptr);
        SnapGatherTest::TearDown();
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRPaintSymbol> symbol;
};

TEST_F(SnapGatherSymbolTest, ACurvedPathGivesCrossingAndCurveObjectsPerRequest) {
    const ComPtr<IZKRPath> arch = Arch(0, 0);  // bounds (0, 0)-(10, 7.5)
    // Request 0 asks for everything, request 1 only for crossings.
    Current({5, 5}, 1.0, 3, 0x3F);
    Current({5, 5}, 1.0, 3, 0x20);
    const ComPtr<SnapGraphicDouble> graphic = MakeComObject<SnapGraphicDouble>();
    graphic->Set(QueryAs<IZKRSymbol>(symbol.Get()).Get(), arch.Get());
    EXPECT_EQ(Snap()->SnapGraphic(7, 9, graphic.Get(), 0x3B), S_OK);
    EXPECT_THAT(graphic->Indices(), ::testing::ElementsAre(0, 1));
    graphic->Set(nullptr, nullptr);
    const ZKR::SnapObjectVector& stored = Bucket();
    ASSERT_EQ(stored.size(), 3u);
    struct Expected {
        LONG request;
        ULONG types;
        bool inMapUnits;
        bool isTheMapPath;
    };
    // The mask 0x3B takes 0x04 from the curve object.
    const Expected expected[] = {
        {0, 0x20, false, false}, {0, 0x1B, true, true}, {1, 0x20, false, false}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ZKR::ZKRSnapObject& object = stored[i];
        EXPECT_EQ(object.Kind, ZKR::ZKRSnapObjectPath);
        EXPECT_EQ(object.RequestIndex, expected[i].request);
        EXPECT_EQ(object.SnapTypes, expected[i].types);
        EXPECT_EQ(object.PathInMapUnits, expected[i].inMapUnits);
        EXPECT_EQ(object.Id1, 7);
        EXPECT_EQ(object.Id2, 9);
        // The stroke adds nothing of its own, so the plain geometry is stored: the first band.
        EXPECT_TRUE(object.AddedForGeometry);
        EXPECT_EQ(object.Path.Get() == Geo(arch).Get(), expected[i].isTheMapPath);
        EXPECT_EQ(DescribeBounds(object.Path.Get()), DescribeBounds(Geo(arch).Get()));
    }
}

TEST_F(SnapGatherSymbolTest, ACursorBeyondTheStrokeGathersNothing) {
    // The arch grown by the tolerance 1 and the stroke's 1 ends at x 12.
    Current({12.5, 3}, 1.0);
    EXPECT_EQ(symbol->VisualSnap(Snap(), Arch(0, 0).Get(), -1), S_FALSE);
    EXPECT_EQ(Count(), 0);
}

TEST_F(SnapGatherTest, SnapGraphicMakesEachRequestCurrentAndIgnoresTheAnswer) {
    Current({0, 0}, 1.0);
    Current({0, 0}, 1.0);
    Current({0, 0}, 1.0);
    const ComPtr<SnapGraphicDouble> graphic = MakeComObject<SnapGraphicDouble>();
    graphic->Answer(E_FAIL);
    EXPECT_EQ(Snap()->SnapGraphic(1, 2, graphic.Get(), -1), S_OK);
    EXPECT_THAT(graphic->Indices(), ::testing::ElementsAre(0, 1, 2));
    LONG index = -1;
    Snap()->get_CurrentSnapRequestIndex(&index);
    EXPECT_EQ(index, 2);
}

TEST_F(SnapGatherTest, LaterObjectsInheritTheIdsAndMaskOfTheLastSnapGraphic) {
    const ComPtr<SnapGraphicDouble> graphic = MakeComObject<SnapGraphicDouble>();
    // Without requests only the ids and the mask are taken.
    EXPECT_EQ(Snap()->SnapGraphic(3, int64_t(1) << 40, graphic.Get(), 0x06), S_OK);
    EXPECT_THAT(graphic->Indices(), ::testing::IsEmpty());
    ExpectReport("graphic");
    EXPECT_EQ(Snap()->SnapGraphic(8, 8, nullptr, 0x01), S_FALSE);

    Current({0, 0}, 1.0, 3, 0x0F);
    Trelmar::DPoint at{1, 1};
    EXPECT_EQ(Internal2()->AddPoint(&at, 0, 0), S_OK);
    ASSERT_EQ(Bucket().size(), 1u);
    EXPECT_EQ(Bucket()[0].Id1, 3);
    EXPECT_EQ(Bucket()[0].Id2, int64_t(1) << 40);
    EXPECT_EQ(Bucket()[0].SnapTypes, 0x06u);
}

}  // namespace
}  // namespace zolt::test
