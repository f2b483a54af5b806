// End to end: a paint symbol gathers a curved path into the snap system
// for two requests, and the stored objects read back as the rules say.
#include "SnapGatherSupport.h"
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
    const ULONG types[] = {0x3F, 0x20};
    for (LONG i = 0; i < 2; ++i) {
        Current({5, 5}, 1.0, 3, types[i]);
        EXPECT_EQ(symbol->VisualSnap(Snap(), arch.Get(), -1), S_OK);
    }
    const ZKR::SnapObjectVector& stored = Bucket();
    ASSERT_EQ(stored.size(), 3u);
    struct Expected {
        LONG request;
        ULONG types;
        bool inMapUnits;
        bool isTheMapPath;
    };
    const Expected expected[] = {
        {0, 0x20, false, false}, {0, 0x1F, true, true}, {1, 0x20, false, false}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ZKR::ZKRSnapObject& object = stored[i];
        EXPECT_EQ(object.Kind, ZKR::ZKRSnapObjectPath);
        EXPECT_EQ(object.RequestIndex, expected[i].request);
        EXPECT_EQ(object.SnapTypes, expected[i].types);
        EXPECT_EQ(object.PathInMapUnits, expected[i].inMapUnits);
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

}  // namespace
}  // namespace zolt::test
