// Real graphics through the snap cache: a graphic snapped directly and the
// same graphic replayed from a cache page give the same candidates.
//
// The graphic: two filled squares, (0, 0)-(20, 20) and (30, 0)-(50, 20);
// the cursor at (20.5, 19.5), 3 map units of tolerance at scale 1, lies
// just off the left square's upper right corner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "com/Instance.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRGraphic.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSnapCache.h"
#include "ostrivel/IZKRSnapResult.h"
#include "ostrivel/IZKRSnapSystem2D.h"
#include "ostrivel/SnapCandidate.h"
#include "ostrivel/ZKRSnapRequest.h"
#include "support/ModuleTest.h"

namespace {

using Trelmar::DRect;

class SnapCacheGraphicTest : public zolt::test::ModuleTest {
protected:
    // The symbol must be complete before the squares are inserted with it, and the snap system
    // gets its canvas and scale before UpdateInternalState is called.
    void SetUp() override {
        ModuleTest::SetUp();
        ComPtr<IZKRSymbol> symbol;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
        ComPtr<IZKRPaintingOpCollection> ops;
        QueryAs<IZKRPaintSymbol>(symbol.Get())->get_PaintingOpCollection(ops.Put());
        // A fill without a pattern paints nothing and so offers nothing.
        ComPtr<IZKRSimpleFillOp> fill;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
        ComPtr<IZKRColor> color;
        ComPtr<IZKRSolidPattern> solid;
        ASSERT_EQ(ZKR::CreateRGBColor8(40, 160, 60, 255, color.Put()), S_OK);
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
        ASSERT_EQ(solid->SetColor(color.Get()), S_OK);
        ASSERT_EQ(fill->putref_Pattern(solid.Get()), S_OK);
        ops->Insert(QueryAs<IZKRPaintingOp>(fill.Get()).Get(), 0);
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRGraphic, graphic.Put()), S_OK);
        for (const DRect& r : {DRect(0, 0, 20, 20), DRect(30, 0, 50, 20)}) {
            ComPtr<IZKRPath> path;
            ASSERT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
            path->Query74(&r);
            ASSERT_EQ(
                graphic->InsertPrimitive(-1, path.Get(), zoltGeometryPolygon, symbol.Get(), -1),
                S_OK);
        }

        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSnapSystem2D, snap.Put()), S_OK);
        snap->putref_ZKRCanvas(canvas.Get());
        snap->put_MapScale(1.0);
        snap->UpdateInternalState();
        // calloc zeroes the fields that are not set below. The fixture keeps no pointer to the
        // request and frees nothing, so it is handed over with AddSnapRequest.
        auto* request = static_cast<ZKRSnapRequest*>(std::calloc(1, sizeof(ZKRSnapRequest)));
        ASSERT_TRUE(request);
        request->CursorPosition = {20.5, 19.5};
        request->Tolerance = 3.0;
        request->RequestKind = 3;
        request->SnapTypes = 0xFF;
        ASSERT_EQ(snap->AddSnapRequest(request), S_OK);
    }
    // These are fixture members, which would otherwise live until the fixture object is destroyed,
    // after TearDown has run. Clearing them here releases the fixture's references while the
    // module is still set up.
    void TearDown() override {
        cache = nullptr;
        snap = nullptr;
        graphic = nullptr;
        ModuleTest::TearDown();
    }

    // A cache holding one page of the graphic under key 1, ids (5, 7).
    void FillCache(LONG typeMask = 0xFF) {
        ComPtr<IZKRSnapCacheCollector> collector;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSnapCacheCollector, collector.Put()), S_OK);
        // The extent holds both squares with a margin of 10. The boxes queried in the tests have
        // to lie inside it, since a page answers only for boxes its extent contains.
        const DRect extent(-10, -10, 60, 30);
        collector->put_Key(1);
        collector->SetExtent(&extent);
        ASSERT_EQ(collector->Add(5, 7, graphic.Get(), typeMask), S_OK);
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSnapCache, cache.Put()), S_OK);
        ASSERT_EQ(cache->Add(collector.Get()), S_OK);
    }

    // Every candidate of the request, best first.
    std::vector<SnapCandidate> Candidates() {
        // Popping empties the result, so the list is read once after each Snap. A missing result
        // fails the expectation and gives an empty list; ASSERT cannot be used in a function that
        // returns a value.
        std::vector<SnapCandidate> all;
        ComPtr<IZKRSnapResult> result;
        EXPECT_EQ(snap->GetSnapResultAt(0, result.Put()), S_OK);
        SnapCandidate c{};
        while (result && result->Pop(&c) == S_OK)
            all.push_back(c);
        return all;
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRGraphic> graphic;
    ComPtr<IZKRSnapSystem2D> snap;
    ComPtr<IZKRSnapCache> cache;
};

TEST_F(SnapCacheGraphicTest, APageReplaysTheGraphicAsSnappingItDirectlyDoes) {
    ASSERT_EQ(snap->SnapGraphic(5, 7, graphic.Get(), 0xFF), S_OK);
    ASSERT_EQ(snap->Snap(), S_OK);
    const std::vector<SnapCandidate> direct = Candidates();
    // The corner, then the nearest point of the outline: the foot on the
    // right edge, 0.5 away; the vertex ranks in band 1, the edge in band 3.
    ASSERT_EQ(direct.size(), 2u);
    // Rank beats distance: the corner is about 0.71 from the cursor and the edge point only 0.5,
    // yet the corner comes first. The right square's nearest edge, at x = 30, is 9.5 away and out
    // of tolerance.
    EXPECT_EQ(direct[0].SnapType, zoltZKRSnapTypeVertex);
    EXPECT_EQ(direct[0].Point, Trelmar::DPoint(20, 20));
    EXPECT_EQ(direct[0].Priority, 1u);
    EXPECT_EQ(direct[1].SnapType, zoltZKRSnapTypeEdge);
    EXPECT_EQ(direct[1].Point, Trelmar::DPoint(20, 19.5));
    EXPECT_EQ(direct[1].Priority, 3u);

    FillCache();
    // Drops what the direct call added, so that the second round's candidates can come only from
    // the cache.
    snap->ClearSnapObjects();
    // The cursor plus and minus the tolerance of 3: 20.5 gives 17.5 to 23.5 and 19.5 gives 16.5 to
    // 22.5.
    const DRect nearCursor(17.5, 16.5, 23.5, 22.5);
    ASSERT_EQ(cache->Query(1, &nearCursor, snap.Get()), S_OK);
    ASSERT_EQ(snap->Snap(), S_OK);
    const std::vector<SnapCandidate> replayed = Candidates();
    // The sizes must match before the loop indexes both lists with one counter.
    ASSERT_EQ(replayed.size(), direct.size());
    for (size_t i = 0; i < direct.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(replayed[i].SnapType, direct[i].SnapType);
        EXPECT_EQ(replayed[i].Point, direct[i].Point);
        EXPECT_EQ(replayed[i].Priority, direct[i].Priority);
        EXPECT_EQ(replayed[i].Id1, 5);
        EXPECT_EQ(replayed[i].Id2, 7);
    }
}

TEST_F(SnapCacheGraphicTest, AQueryAwayFromTheGraphicReplaysNothing) {
    FillCache();
    // The box lies inside the page's extent but above the squares, whose top is y = 20. The query
    // therefore answers S_OK, with the page found and nothing to replay, rather than S_FALSE.
    const DRect empty(-9, 25, -5, 29);
    ASSERT_EQ(cache->Query(1, &empty, snap.Get()), S_OK);
    ASSERT_EQ(snap->Snap(), S_OK);
    EXPECT_TRUE(Candidates().empty());
}

TEST_F(SnapCacheGraphicTest, TheEntrysTypeMaskGoesWithTheReplay) {
    // The request still accepts 0xFF, so the corner, which the direct snap ranks first, can be
    // missing only because the entry's own mask travelled with the replay.
    FillCache(zoltZKRSnapTypeEdge);
    const DRect nearCursor(17.5, 16.5, 23.5, 22.5);
    ASSERT_EQ(cache->Query(1, &nearCursor, snap.Get()), S_OK);
    ASSERT_EQ(snap->Snap(), S_OK);
    const std::vector<SnapCandidate> edges = Candidates();
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].SnapType, zoltZKRSnapTypeEdge);
    EXPECT_EQ(edges[0].Point, Trelmar::DPoint(20, 19.5));
}

}  // namespace
