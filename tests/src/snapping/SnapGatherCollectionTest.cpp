// A graphic collection handed to SnapGraphic: every member snaps through
// its symbol, in list order, for every request.
#include "SnapGatherSupport.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "graphics/ZKRGraphicCollection.h"
#include "support/graphics/ScriptedGraphic.h"

namespace zolt::test {
namespace {

TEST_F(SnapGatherTest, CollectionHandedToSnapGraphicGathersTheObjectsOfEveryMember) {
    // Two arches under the cursor, the second shifted by 1; crossings only.
    const ComPtr<IZKRPath> arches[] = {Arch(0, 0), Arch(1, 0)};
    const ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ASSERT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    Current({5, 5}, 1.0, 3, 0x20);
    Current({5, 5}, 1.0, 3, 0x20);
    const ComPtr<IZKRSymbol> symbol = StrokeSymbol();
    ComPtr<ZKR::ZKRGraphicCollection> collection =
        ComPtr<ZKR::ZKRGraphicCollection>::Attach(new ZKR::ZKRGraphicCollection());
    for (int i = 0; i < 2; ++i) {
        ComPtr<ZKRTest::ScriptedGraphic> member = ZKRTest::ScriptedGraphic::Create("M", nullptr);
        member->snapSymbol = symbol;
        member->snapGeometry = arches[i];
        ASSERT_EQ(collection->Add(static_cast<IZKRGraphic*>(member.Get())), S_OK);
        if (i == 0) {
            ASSERT_EQ(collection->Add(nullptr), S_OK);
        }
    }

    EXPECT_EQ(Snap()->SnapGraphic(7, 9, collection.Get(), 0x3B), S_OK);

    // Per request, each member's crossing object in list order.
    const ZKR::SnapObjectVector& stored = Bucket();
    ASSERT_EQ(stored.size(), 4u);
    const struct {
        LONG request;
        int arch;
    } expected[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i].Kind, ZKR::ZKRSnapObjectPath);
        EXPECT_EQ(stored[i].RequestIndex, expected[i].request);
        EXPECT_EQ(stored[i].Id1, 7);
        EXPECT_EQ(stored[i].Id2, 9);
        EXPECT_EQ(DescribeBounds(stored[i].Path.Get()),
                  DescribeBounds(Geo(arches[expected[i].arch]).Get()));
    }
    EXPECT_THAT(canvas->BracketProblems(), ::testing::IsEmpty());
    Snap()->putref_ZKRCanvas(nullptr);
}

}  // namespace
}  // namespace zolt::test
