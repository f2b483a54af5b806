// The snap cache collector and the snap cache: what a collector stores,
// how pages are taken and limited, coverage, the replay into a snap system
// and the substitute drawing, with cancellation and failures.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AllocationFailure.h"
#include "SnapCacheDoubles.h"
#include "com/Instance.h"
#include "engine/Results.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "graphics/ZKRGraphic.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "snapping/ZKRSnapCache.h"
#include "snapping/ZKRSnapCacheCollector.h"
#include "support/ModuleTest.h"
#include "support/graphics/RecordingSymbol.h"
#include "support/graphics/TestTextPainter.h"

namespace {

using Trelmar::DRect;
using zolt::test::EstimateGraphic;
using zolt::test::ReplaySnapSystem;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The helpers that return a value check with EXPECT, because ASSERT needs a function returning
// void. After a failed creation the next call would go through a null pointer.
ComPtr<IZKRPath> RectPath(const DRect& r) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    path->Query74(&r);
    return path;
}

ComPtr<IZKRMultiPoint> OnePoint(double x, double y) {
    ComPtr<IZKRMultiPoint> multi;
    EXPECT_EQ(zolt::engine::CreateMultiPoint(nullptr, multi.Put()), S_OK);
    const Trelmar::DPoint p{x, y};
    multi->Query26(&p, 1);
    return multi;
}

// A real graphic named by the layer of its one path primitive.
ComPtr<IZKRGraphic> NamedGraphic(LONG layer) {
    // Attach takes over the reference the new object starts with instead of adding one, so the
    // returned pointer is its only owner.
    ComPtr<IZKRGraphic> graphic = ComPtr<ZKR::ZKRGraphic>::Attach(new ZKR::ZKRGraphic());
    auto symbol = ZKRTest::RecordingSymbol::Create("S");
    EXPECT_EQ(graphic->InsertPrimitive(-1, RectPath({0, 0, 1, 1}).Get(), zoltGeometryPath,
                                       symbol.Get(), layer),
              S_OK);
    return graphic;
}

// The bounds and the saved graphic are independent: the collector indexes the scripted bounds,
// while the block it stores is that of a graphic whose path is always (0, 0)-(1, 1). What a replay
// reports is recognised by the layer, not by its geometry.
ComPtr<EstimateGraphic> Estimating(const DRect& bounds, LONG layer = 0) {
    auto graphic = MakeComObject<EstimateGraphic>();
    graphic->estimate = bounds;
    graphic->saved = NamedGraphic(layer);
    return graphic;
}

ComPtr<IZKRSnapCacheCollector> NewCollector() {
    ComPtr<IZKRSnapCacheCollector> collector;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSnapCacheCollector, collector.Put()), S_OK);
    return collector;
}

ComPtr<IZKRSnapCache> NewCache() {
    ComPtr<IZKRSnapCache> cache;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSnapCache, cache.Put()), S_OK);
    return cache;
}

// The queried interface pointer is released at the end of this statement. The raw pointer returned
// owns nothing and is valid only while the caller keeps the collector alive.
ZKR::ZKRSnapCacheCollector* Native(IZKRSnapCacheCollector* collector) {
    return QueryAs<ZKR::ISnapCacheCollectorNative>(collector)->Native();
}

// The numbers come in storage order. They should run 0, 1, ... without gaps, since each one names
// the entry of Graphics() that belongs to its box.
std::vector<uint64_t> Indices(IZKRSnapCacheCollector* collector) {
    std::vector<uint64_t> indices;
    for (const ZKR::SnapCacheBox& box : Native(collector)->Boxes())
        indices.push_back(box.index);
    return indices;
}

// A collector filled with one graphic per box (layers 0, 1, ...), key and extent set.
ComPtr<IZKRSnapCacheCollector> Page(LONG key, const DRect& extent, const std::vector<DRect>& boxes,
                                    LONG typeMask = 0xFF, LONG firstLayer = 0) {
    // The ids follow from the layer, which makes a replayed record predictable: with firstLayer 10
    // the second box has layer 11 and is recorded as "111 1011 255 11", where 255 is the default
    // mask.
    auto collector = NewCollector();
    collector->put_Key(key);
    collector->SetExtent(&extent);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const LONG layer = firstLayer + static_cast<LONG>(i);
        EXPECT_EQ(
            collector->Add(100 + layer, 1000 + layer, Estimating(boxes[i], layer).Get(), typeMask),
            S_OK);
    }
    return collector;
}

// The boxes stand in a row from x = 0 and neighbours share an edge, so a query box ending exactly
// on such an edge meets both.
std::vector<DRect> UnitBoxes(int count) {
    std::vector<DRect> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back({double(i), 0, double(i) + 1, 1});
    return boxes;
}

class SnapCacheTest : public zolt::test::ModuleTest {};

TEST_F(SnapCacheTest, BothClassesAnswerTheirInterfaceAndTheMarshaller) {
    auto collector = NewCollector();
    auto cache = NewCache();
    EXPECT_TRUE(QueryAs<IMarshal>(collector.Get()));
    EXPECT_TRUE(QueryAs<IMarshal>(cache.Get()));
    EXPECT_FALSE(QueryAs<IZKRSnapCache>(collector.Get()));
    EXPECT_FALSE(QueryAs<IZKRSnapCacheCollector>(cache.Get()));
    EXPECT_FALSE(QueryAs<ZKR::ISnapCacheCollectorNative>(cache.Get()));
}

// --- collector ---

TEST_F(SnapCacheTest, CollectorKeepsKeyAndExtent) {
    auto collector = NewCollector();
    LONG key = 0;
    // The outputs start with values other than the expected ones, so a getter that writes nothing
    // is noticed.
    DRect extent{1, 2, 3, 4};
    ASSERT_EQ(collector->get_Key(&key), S_OK);
    EXPECT_EQ(key, -1);
    ASSERT_EQ(collector->GetExtent(&extent), S_OK);
    EXPECT_TRUE(extent.IsEmpty());

    collector->put_Key(7);
    const DRect given{-1, -2, 5, 6};
    collector->SetExtent(&given);
    collector->get_Key(&key);
    collector->GetExtent(&extent);
    EXPECT_EQ(key, 7);
    EXPECT_EQ(extent.xmin, -1);
    EXPECT_EQ(extent.ymax, 6);

    // Reports are announced before the calls that make them, one for each null argument below.
    ExpectReport("key");
    ExpectReport("extent");
    ExpectReport("graphic");
    EXPECT_EQ(collector->get_Key(nullptr), E_POINTER);
    EXPECT_EQ(collector->GetExtent(nullptr), E_POINTER);
    EXPECT_EQ(collector->Add(1, 2, nullptr, 3), E_POINTER);
}

TEST_F(SnapCacheTest, CollectorAsksForThePlainEstimateAndStoresTheBox) {
    auto collector = NewCollector();
    auto graphic = Estimating({1, 2, 3, 4});
    ASSERT_EQ(collector->Add(5, 6, graphic.Get(), 7), S_OK);
    EXPECT_EQ(graphic->estimateKind, 0x80000000u);
    EXPECT_TRUE(graphic->estimateTransformNull);
    // The rectangle goes in as four NaNs. A coordinate that the graphic leaves unset thus comes
    // back as NaN, and the next test shows that such bounds are refused.
    EXPECT_TRUE(std::isnan(graphic->estimateArgs.xmin) && std::isnan(graphic->estimateArgs.ymin) &&
                std::isnan(graphic->estimateArgs.xmax) && std::isnan(graphic->estimateArgs.ymax));
    // Boxes and graphics are parallel lists: the box carries the index of its graphic. These
    // references point into the collector, and a further Add could change what they show.
    const auto& boxes = Native(collector.Get())->Boxes();
    const auto& graphics = Native(collector.Get())->Graphics();
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(graphics.size(), 1u);
    EXPECT_EQ(boxes[0].box.xmin, 1);
    EXPECT_EQ(boxes[0].box.ymax, 4);
    EXPECT_EQ(graphics[0].Id1, 5);
    EXPECT_EQ(graphics[0].Id2, 6);
    EXPECT_EQ(graphics[0].TypeMask, 7);
    EXPECT_TRUE(graphics[0].stream);
}

struct RefusedEstimate {
    const char* name;
    DRect bounds;
    HRESULT estimateResult;
};

TEST_F(SnapCacheTest, GraphicWithoutUsableBoundsIsNotAddedAndTheNextIndexFollows) {
    const RefusedEstimate cases[] = {
        {"estimate fails", {0, 0, 1, 1}, E_FAIL}, {"empty estimate", DRect(), S_OK},
        {"NaN ymin", {0, kNaN, 1, 1}, S_OK},      {"NaN xmax", {0, 0, kNaN, 1}, S_OK},
        {"NaN ymax", {0, 0, 1, kNaN}, S_OK},
    };
    for (const RefusedEstimate& c : cases) {
        SCOPED_TRACE(c.name);
        auto collector = NewCollector();
        ASSERT_EQ(collector->Add(1, 1, Estimating({0, 0, 1, 1}).Get(), 1), S_OK);
        auto refused = Estimating(c.bounds);
        // For the failing case the double leaves the rectangle as it came, so the usable bounds in
        // that row never reach the collector.
        refused->estimateResult = c.estimateResult;
        EXPECT_EQ(collector->Add(2, 2, refused.Get(), 1), S_FALSE);
        ASSERT_EQ(collector->Add(3, 3, Estimating({0, 0, 1, 1}).Get(), 1), S_OK);
        // A refused graphic must leave neither a box nor an entry behind. The third graphic gets
        // index 1 and sits at Graphics()[1]; a leftover on one side would pair later boxes with
        // the wrong graphics.
        EXPECT_EQ(Indices(collector.Get()), (std::vector<uint64_t>{0, 1}));
        EXPECT_EQ(Native(collector.Get())->Graphics()[1].Id1, 3);
    }
}

TEST_F(SnapCacheTest, InfiniteBoundsAreClampedToTheLargestFiniteValues) {
    auto collector = NewCollector();
    // Unlike NaN, an infinite bound still says where the graphic lies, so the graphic is accepted
    // and only the infinite sides change; ymin stays 0.
    ASSERT_EQ(collector->Add(1, 1, Estimating({-kInf, 0, kInf, kInf}).Get(), 1), S_OK);
    const DRect box = Native(collector.Get())->Boxes()[0].box;
    EXPECT_EQ(box.xmin, -DBL_MAX);
    EXPECT_EQ(box.ymin, 0);
    EXPECT_EQ(box.xmax, DBL_MAX);
    EXPECT_EQ(box.ymax, DBL_MAX);
}

TEST_F(SnapCacheTest, GraphicThatCannotBeSavedIsKeptPairedButAnswersSFalse) {
    auto collector = NewCollector();
    auto unsaved = Estimating({0, 0, 1, 1}, 1);
    unsaved->saveResult = STG_E_MEDIUMFULL;
    // S_FALSE is also the answer for a graphic without usable bounds, but here the box and an
    // entry with a null stream are kept. The caller cannot tell the two cases apart by the code.
    EXPECT_EQ(collector->Add(1, 1, unsaved.Get(), 1), S_FALSE);
    EXPECT_EQ(collector->Add(2, 2, Estimating({0, 0, 1, 1}, 2).Get(), 1), S_OK);
    const auto& graphics = Native(collector.Get())->Graphics();
    ASSERT_EQ(graphics.size(), 2u);
    EXPECT_FALSE(graphics[0].stream);
    EXPECT_EQ(Indices(collector.Get()), (std::vector<uint64_t>{0, 1}));

    // The replay skips the unsaved one.
    const DRect extent{0, 0, 1, 1};
    // The extent is needed because a page without one covers nothing and the query would find no
    // page. The key was never set, so the page is filed under the default -1.
    collector->SetExtent(&extent);
    auto cache = NewCache();
    ASSERT_EQ(cache->Add(collector.Get()), S_OK);
    auto snap = MakeComObject<ReplaySnapSystem>();
    EXPECT_EQ(cache->Query(-1, &extent, snap.Get()), S_OK);
    // The record reads id1 2, id2 2, mask 1 and layer 2, so index 1 still leads to the second
    // graphic although the first has no stream.
    EXPECT_EQ(snap->snapped, (std::vector<std::string>{"2 2 1 2"}));
}

TEST_F(SnapCacheTest, CollectorLimitEmptiesItAndStartsAgainAtIndexZero) {
    auto collector = NewCollector();
    auto graphic = Estimating({0, 0, 1, 1});
    graphic->saveResult = E_FAIL;  // keeps the 100,000 entries small
    // ASSERT ends the test at the first wrong answer instead of reporting up to 100,000 of them.
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(collector->Add(i, i, graphic.Get(), 1), S_FALSE);
    EXPECT_EQ(Native(collector.Get())->BoxCount(), 100000u);
    EXPECT_EQ(Native(collector.Get())->Boxes().back().index, 99999u);
    // The call after the 100,000th entry drops the stored entries and does not keep its own
    // graphic either. The collector remains usable: the next graphic is numbered 0 again.
    EXPECT_EQ(collector->Add(0, 0, graphic.Get(), 1), E_FAIL);
    EXPECT_EQ(Native(collector.Get())->BoxCount(), 0u);
    EXPECT_TRUE(Native(collector.Get())->Graphics().empty());
    EXPECT_EQ(collector->Add(7, 7, Estimating({0, 0, 1, 1}).Get(), 1), S_OK);
    EXPECT_EQ(Indices(collector.Get()), (std::vector<uint64_t>{0}));
    EXPECT_EQ(Native(collector.Get())->Graphics()[0].Id1, 7);
}

TEST_F(SnapCacheTest, CollectorAllocationFailureEmptiesIt) {
    auto collector = NewCollector();
    ASSERT_EQ(collector->Add(1, 1, Estimating({0, 0, 1, 1}).Get(), 1), S_OK);
    auto graphic = Estimating({0, 0, 1, 1});
    // Armed only after the graphic is built, because building it allocates too and would use up
    // the failure. DisarmAllocationFailure answering false then proves that an allocation inside
    // Add failed.
    zolt::test::FailAllocation();
    EXPECT_EQ(collector->Add(2, 2, graphic.Get(), 1), E_OUTOFMEMORY);
    EXPECT_FALSE(zolt::test::DisarmAllocationFailure());
    // The entry added before the failure is gone as well. Clearing both lists keeps them paired,
    // whichever of them was growing.
    EXPECT_EQ(Native(collector.Get())->BoxCount(), 0u);
    EXPECT_TRUE(Native(collector.Get())->Graphics().empty());
}

// --- cache: pages and limits ---

TEST_F(SnapCacheTest, CacheAccessorsKeepWhatTheHostGives) {
    auto cache = NewCache();
    double value = 0;
    LONG count = 0;
    SHORT flag = 0;
    DRect extent{1, 1, 1, 1};
    cache->get_CacheValue(&value);
    cache->get_MaxCount(&count);
    cache->get_CacheFlag(&flag);
    cache->GetExtent(&extent);
    EXPECT_EQ(value, 10.0);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(flag, -1);
    EXPECT_TRUE(extent.IsEmpty());
    cache->put_CacheValue(2.5);
    cache->put_MaxCount(12);
    cache->put_CacheFlag(0);
    const DRect given{0, 1, 2, 3};
    cache->SetExtent(&given);
    cache->get_CacheValue(&value);
    cache->get_MaxCount(&count);
    cache->get_CacheFlag(&flag);
    cache->GetExtent(&extent);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(extent.ymax, 3);

    ExpectReport("value");
    ExpectReport("count");
    // The second "value" belongs to get_CacheFlag, which reports its argument under the same name
    // as get_CacheValue.
    ExpectReport("value");
    ExpectReport("extent");
    ExpectReport("collector");
    EXPECT_EQ(cache->get_CacheValue(nullptr), E_POINTER);
    EXPECT_EQ(cache->get_MaxCount(nullptr), E_POINTER);
    EXPECT_EQ(cache->get_CacheFlag(nullptr), E_POINTER);
    EXPECT_EQ(cache->GetExtent(nullptr), E_POINTER);
    EXPECT_EQ(cache->Add(nullptr), E_POINTER);
}

struct LimitCase {
    LONG maxCount;
    std::vector<HRESULT> answers;  // for pages of 6, 4 and 1 boxes
    bool disabled;
};

// The limit applies to the boxes of all pages together, and a sum equal to it still passes. With
// 10, the pages of 6 and 4 fit and the next box would make 11, so it fails; with 11 the three
// pages fit. 0 and -1 set no limit.
TEST_F(SnapCacheTest, BoxLimitDropsEveryPageAndRefusesLaterOnes) {
    const LimitCase cases[] = {
        {10, {S_OK, S_OK, E_FAIL}, true},
        {11, {S_OK, S_OK, S_OK}, false},
        {0, {S_OK, S_OK, S_OK}, false},
        {-1, {S_OK, S_OK, S_OK}, false},
    };
    const DRect extent{0, 0, 10, 1};
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.maxCount);
        auto cache = NewCache();
        cache->put_MaxCount(c.maxCount);
        const int sizes[] = {6, 4, 1};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(cache->Add(Page(i, extent, UnitBoxes(sizes[i])).Get()), c.answers[i]);
        SHORT covered = 5;
        // Page 0 was accepted earlier in each case, so its coverage shows whether the pages were
        // dropped. The flag starts at 5, which is neither of its two answers, to prove that it is
        // written.
        EXPECT_EQ(cache->IsCovered(0, &extent, &covered), c.disabled ? S_FALSE : S_OK);
        EXPECT_EQ(covered, c.disabled ? 0 : -1);
        // This page has no boxes and so cannot exceed the limit itself. Its refusal shows that the
        // cache stays disabled after the limit was passed, even though it has become empty.
        EXPECT_EQ(cache->Add(Page(3, extent, {}).Get()), c.disabled ? E_FAIL : S_OK);
    }
}

TEST_F(SnapCacheTest, CollectorOfAnotherClassIsRefused) {
    struct Foreign final : ComObject<Foreign, IZKRSnapCacheCollector> {
        HRESULT put_Key(LONG) override { return S_OK; }
        HRESULT get_Key(LONG*) override { return S_OK; }
        HRESULT SetExtent(const DRect*) override { return S_OK; }
        HRESULT GetExtent(DRect*) override { return S_OK; }
        HRESULT Add(LONG, int64_t, IZKRGraphic*, LONG) override { return S_OK; }
        // The object answers with its own address, which is not that of a
        // ZKR::ZKRSnapCacheCollector. A cache that cast this pointer without checking the class
        // would read foreign memory as boxes and graphics.
        HRESULT GetImplementation(void** object) override {
            *object = this;
            return S_OK;
        }
    };
    auto cache = NewCache();
    EXPECT_EQ(cache->Add(MakeComObject<Foreign>().Get()), E_INVALIDARG);
    const DRect extent{0, 0, 1, 1};
    EXPECT_EQ(cache->IsCovered(-1, &extent, nullptr), S_FALSE);
}

TEST_F(SnapCacheTest, CacheTakesBoxesAndGraphicsSoARefilledCollectorReplaysItsOwnGraphics) {
    const DRect extent{0, 0, 10, 10};
    auto collector = Page(1, extent, {{0, 0, 1, 1}, {2, 2, 3, 3}}, 0xFF, 10);
    auto cache = NewCache();
    ASSERT_EQ(cache->Add(collector.Get()), S_OK);
    // The contents move to the cache and the collector is left empty, but its key and extent stay.
    // The refill below therefore sets only a new key and keeps the extent.
    EXPECT_EQ(Native(collector.Get())->BoxCount(), 0u);
    EXPECT_TRUE(Native(collector.Get())->Graphics().empty());
    LONG key = 0;
    DRect kept;
    collector->get_Key(&key);
    collector->GetExtent(&kept);
    EXPECT_EQ(key, 1);
    EXPECT_EQ(kept.xmax, 10);

    // Refilled under another key: its first graphic starts at index 0 again.
    collector->put_Key(2);
    ASSERT_EQ(collector->Add(7, 8, Estimating({2, 2, 3, 3}, 30).Get(), 9), S_OK);
    EXPECT_EQ(Indices(collector.Get()), (std::vector<uint64_t>{0}));
    ASSERT_EQ(cache->Add(collector.Get()), S_OK);

    auto snap = MakeComObject<ReplaySnapSystem>();
    const DRect query{2, 2, 3, 3};
    EXPECT_EQ(cache->Query(2, &query, snap.Get()), S_OK);
    // Both pages now have a box with index 0, so an index has meaning only together with its own
    // page's graphics. Key 2 must find the refilled graphic.
    EXPECT_EQ(snap->snapped, (std::vector<std::string>{"7 8 9 30"}));
    snap->snapped.clear();
    EXPECT_EQ(cache->Query(1, &query, snap.Get()), S_OK);
    // The first page still resolves its index 1 to the graphic of layer 11, unaffected by the
    // refill. Its other box ends at (1, 1) and does not meet the query box.
    EXPECT_EQ(snap->snapped, (std::vector<std::string>{"111 1011 255 11"}));
}

TEST_F(SnapCacheTest, CacheAllocationFailureDropsEveryPage) {
    const DRect extent{0, 0, 10, 1};
    auto cache = NewCache();
    ASSERT_EQ(cache->Add(Page(1, extent, UnitBoxes(2)).Get()), S_OK);
    auto second = Page(2, extent, UnitBoxes(3));
    // The second page is built beforehand so that the failure falls into the cache's Add and not
    // into the filling of the collector.
    zolt::test::FailAllocation();
    EXPECT_EQ(cache->Add(second.Get()), E_OUTOFMEMORY);
    EXPECT_FALSE(zolt::test::DisarmAllocationFailure());
    // Page 1 was stored before the failure and is dropped too. That is the difference from the box
    // limit: the pages are lost in both cases, but after a failed allocation new ones are
    // accepted.
    EXPECT_EQ(cache->IsCovered(1, &extent, nullptr), S_FALSE);
    // Not disabled: a later page is taken.
    EXPECT_EQ(cache->Add(Page(3, extent, UnitBoxes(1)).Get()), S_OK);
    EXPECT_EQ(cache->IsCovered(3, &extent, nullptr), S_OK);
}

// --- coverage ---

struct CoverCase {
    const char* name;
    LONG key;
    DRect box;
    bool covered;
};

TEST_F(SnapCacheTest, IsCoveredByAPageOfTheKeyHoldingTheBox) {
    const DRect extent{0, 0, 10, 10};
    auto cache = NewCache();
    ASSERT_EQ(cache->Add(Page(1, extent, {}).Get()), S_OK);  // empty pages cover too
    // The comparison has no tolerance: equal edges are covered and 1e-9 beyond any one side is
    // not. A NaN side fails because comparisons with NaN are false.
    const CoverCase cases[] = {
        {"equal to the extent", 1, extent, true},
        {"inside", 1, {2, 3, 4, 5}, true},
        {"1e-9 beyond xmin", 1, {-1e-9, 0, 10, 10}, false},
        {"1e-9 beyond ymin", 1, {0, -1e-9, 10, 10}, false},
        {"1e-9 beyond xmax", 1, {0, 0, 10 + 1e-9, 10}, false},
        {"1e-9 beyond ymax", 1, {0, 0, 10, 10 + 1e-9}, false},
        {"another key", 2, {2, 3, 4, 5}, false},
        {"NaN xmin", 1, {kNaN, 0, 1, 1}, false},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        SHORT covered = 5;
        EXPECT_EQ(cache->IsCovered(c.key, &c.box, &covered), c.covered ? S_OK : S_FALSE);
        EXPECT_EQ(covered, c.covered ? -1 : 0);
        // The flag is optional: with a null pointer the return code alone carries the answer and
        // no report is expected.
        EXPECT_EQ(cache->IsCovered(c.key, &c.box, nullptr), c.covered ? S_OK : S_FALSE);
    }
}

TEST_F(SnapCacheTest, PageWithoutExtentCoversNothing) {
    auto cache = NewCache();
    // The page does hold a box, and the box asked for equals it. Coverage is decided by the extent
    // alone, not by what the page contains.
    ASSERT_EQ(cache->Add(Page(1, DRect(), UnitBoxes(1)).Get()), S_OK);
    const DRect box{0, 0, 1, 1};
    EXPECT_EQ(cache->IsCovered(1, &box, nullptr), S_FALSE);
}

// --- replay into a snap system ---

TEST_F(SnapCacheTest, QueryReplaysTheGraphicsMeetingTheBoxEdgesIncluded) {
    const DRect extent{0, 0, 10, 10};
    auto cache = NewCache();
    ASSERT_EQ(cache->Add(Page(1, extent, {{0, 0, 1, 1}, {3, 3, 4, 4}, {6, 6, 7, 7}}).Get()), S_OK);
    struct QueryCase {
        const char* name;
        DRect box;
        std::vector<std::string> snapped;
    };
    // Touching counts as meeting. The box (4, 0)-(5, 3.5) shares only part of the edge x = 4 with
    // the second graphic, and (1, 1)-(2, 2) shares only the corner (1, 1) with the first. Meeting
    // nothing is still S_OK, because a page was found.
    const QueryCase cases[] = {
        {"meets nothing", {1.5, 1.5, 2.5, 2.5}, {}},
        {"touches an edge", {4, 0, 5, 3.5}, {"101 1001 255 1"}},
        {"touches a corner", {1, 1, 2, 2}, {"100 1000 255 0"}},
        {"holds one", {5, 5, 8, 8}, {"102 1002 255 2"}},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto snap = MakeComObject<ReplaySnapSystem>();
        EXPECT_EQ(cache->Query(1, &c.box, snap.Get()), S_OK);
        EXPECT_EQ(snap->snapped, c.snapped);
    }
}

TEST_F(SnapCacheTest, QueryAnswersSFalseWithoutAMatchingPageThatHoldsBoxes) {
    const DRect extent{0, 0, 10, 10};
    auto cache = NewCache();
    ASSERT_EQ(cache->Add(Page(1, extent, {}).Get()), S_OK);
    ASSERT_EQ(cache->Add(Page(2, extent, UnitBoxes(1)).Get()), S_OK);
    auto snap = MakeComObject<ReplaySnapSystem>();
    const DRect box{0, 0, 1, 1};
    // The empty page covers the box, yet the query on it answers S_FALSE. A caller must not take
    // S_OK from IsCovered as a promise that Query will answer the same.
    EXPECT_EQ(cache->IsCovered(1, &box, nullptr), S_OK);
    EXPECT_EQ(cache->Query(1, &box, snap.Get()), S_FALSE);  // only the empty page matches
    EXPECT_EQ(cache->Query(3, &box, snap.Get()), S_FALSE);
    // This box overlaps the extent but reaches to 11, beyond its edge at 10. The page is used only
    // if it contains the whole box.
    const DRect outside{9, 9, 11, 11};
    EXPECT_EQ(cache->Query(2, &outside, snap.Get()), S_FALSE);
    EXPECT_TRUE(snap->snapped.empty());
    // The snap system was not asked for its tracker, so the choice of page comes before the walk
    // is prepared.
    EXPECT_EQ(snap->trackerRequests, 0);

    const DRect nanBox{kNaN, 0, 1, 1};
    // A box with NaN answers E_POINTER like a null argument, but without a report; only the null
    // snap system below makes one.
    EXPECT_EQ(cache->Query(2, &nanBox, snap.Get()), E_POINTER);
    ExpectReport("snapSystem");
    EXPECT_EQ(cache->Query(2, &box, nullptr), E_POINTER);
}

TEST_F(SnapCacheTest, SameGraphicReplaysInTwoQueriesInARow) {
    const DRect extent{0, 0, 10, 10};
    auto cache = NewCache();
    ASSERT_EQ(cache->Add(Page(1, extent, {{0, 0, 1, 1}}).Get()), S_OK);
    auto snap = MakeComObject<ReplaySnapSystem>();
    const DRect box{0, 0, 2, 2};
    EXPECT_EQ(cache->Query(1, &box, snap.Get()), S_OK);
    // The second replay has to load the stored graphic from the start again. If the first load
    // left the stream at its end, nothing would be read here.
    EXPECT_EQ(cache->Query(1, &box, snap.Get()), S_OK);
    EXPECT_EQ(snap->snapped, (std::vector<std::string>{"100 1000 255 0", "100 1000 255 0"}));
}

TEST_F(SnapCacheTest, QueryStopsAtTheNthValueWhenCancelledOrWhenSnappingFails) {
    const DRect extent{0, 0, 10, 10};
    auto cache = NewCache();
    ASSERT_EQ(cache->Add(Page(1, extent, UnitBoxes(5)).Get()), S_OK);
    const DRect box{0, 0, 10, 1};
    auto canvas = ZKR::ReferenceCanvas::Create();
    for (long goOn : {0L, 2L, 4L}) {
        SCOPED_TRACE(goOn);
        auto snap = MakeComObject<ReplaySnapSystem>();
        canvas->get_CancelTracker(snap->tracker.Put());
        // The budget is the number of times the tracker lets the walk go on. It is asked before
        // each graphic, so budgets of 0, 2 and 4 end with exactly that many graphics snapped out
        // of five.
        canvas->TrackerBudget().Set(goOn);
        EXPECT_EQ(cache->Query(1, &box, snap.Get()), ZKR_E_CANCELED);
        EXPECT_EQ(snap->snapped.size(), static_cast<size_t>(goOn));
    }
    auto snap = MakeComObject<ReplaySnapSystem>();
    // The double records a call before failing it, so a failure at call 2 leaves three records.
    // Its E_UNEXPECTED comes back from Query as E_FAIL.
    snap->failAt = 2;
    EXPECT_EQ(cache->Query(1, &box, snap.Get()), E_FAIL);
    EXPECT_EQ(snap->snapped.size(), 3u);
    snap->failAt = -1;
    // The double counts its calls by the size of this list, so clearing it also starts the
    // numbering again at 0.
    snap->snapped.clear();
    EXPECT_EQ(cache->Query(1, &box, snap.Get()), S_OK);
    EXPECT_EQ(snap->snapped.size(), 5u);
}

TEST_F(SnapCacheTest, FailedAllocationDuringAWalkEndsItWithEFail) {
    const DRect extent{0, 0, 10, 10};
    auto cache = NewCache();
    ASSERT_EQ(cache->Add(Page(1, extent, UnitBoxes(3)).Get()), S_OK);
    const DRect box{0, 0, 10, 1};
    auto snap = MakeComObject<ReplaySnapSystem>();
    auto canvas = ZKR::ReferenceCanvas::Create();
    canvas->OfferCancelTracker(false);  // the tracker's own record line would take the failure
    ComPtr<IZKRSymbol> point = ZKRTest::RecordingSymbol::Create("P");
    // Everything the query needs already exists, so the next request to fail is one made during
    // the walk. The failure happens once and has to be armed again for QueryEx.
    zolt::test::FailAllocation();
    EXPECT_EQ(cache->Query(1, &box, snap.Get()), E_FAIL);
    EXPECT_FALSE(zolt::test::DisarmAllocationFailure());
    EXPECT_TRUE(snap->snapped.empty());
    zolt::test::FailAllocation();
    EXPECT_EQ(cache->QueryEx(1, &box, 0x08, canvas.Get(), point.Get(), point.Get()), E_FAIL);
    EXPECT_FALSE(zolt::test::DisarmAllocationFailure());
    // Nothing was lost: the next query replays all three.
    EXPECT_EQ(cache->Query(1, &box, snap.Get()), S_OK);
    EXPECT_EQ(snap->snapped.size(), 3u);
}

// --- substitute drawing ---

struct PathSymbol {
    ComPtr<IZKRPaintSymbol> symbol;
    std::vector<ComPtr<IZKRPaintingOp>> ops;

    explicit PathSymbol(int opCount) {
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
        ComPtr<IZKRPaintingOpCollection> collection;
        symbol->get_PaintingOpCollection(collection.Put());
        for (int i = 0; i < opCount; ++i) {
            ComPtr<IZKRPaintingOp> op;
            EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, op.Put()), S_OK);
            EXPECT_EQ(collection->Insert(op.Get(), i), S_OK);
            ops.push_back(op);
        }
    }
    // Gives one character for each operation, the first on the left: "10001" means that operations
    // 0 and 4 are on.
    std::string Enabled() const {
        std::string on;
        for (const auto& op : ops) {
            VARIANT_BOOL enabled = 0;
            op->get_Enabled(&enabled);
            on += enabled ? '1' : '0';
        }
        return on;
    }
    // The pointer returned holds no reference, since the queried one is released in this
    // statement. The symbol member keeps the object alive, so it must not be used after the
    // PathSymbol is gone.
    IZKRSymbol* Symbol() const { return QueryAs<IZKRSymbol>(symbol.Get()).Get(); }
};

TEST_F(SnapCacheTest, QueryExSwitchesThePathSymbolsOpsByTheSharedBits) {
    struct SwitchCase {
        LONG queryMask;
        LONG entryMask;
        const char* enabled;  // ops 0..4 after the call; all start on
    };
    // Of the bits in both masks, 0x08 turns on operation 0, 0x04 operation 1, 0x10 operation 2 and
    // 0x02 operation 3; those without their bit go off and operation 4 is left alone. For 0x1E and
    // 0x0A the shared bits are 0x08 and 0x02, which gives "10011".
    const SwitchCase cases[] = {
        {0x08, 0xFF, "10001"}, {0x04, 0xFF, "01001"}, {0x10, 0xFF, "00101"}, {0x02, 0xFF, "00011"},
        {0x1E, 0x0A, "10011"}, {0x08, 0x01, "11111"},  // skipped: no shared bit
        {0x01, 0xFF, "11111"},  // points only: the path symbol is not touched
    };
    const DRect extent{0, 0, 10, 10};
    auto canvas = ZKR::ReferenceCanvas::Create();
    auto point = ZKRTest::RecordingSymbol::Create("P");
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.queryMask);
        SCOPED_TRACE(c.entryMask);
        auto cache = NewCache();
        ASSERT_EQ(cache->Add(Page(1, extent, {{0, 0, 1, 1}}, c.entryMask).Get()), S_OK);
        // Each case needs a new symbol, because the switched states stay in the operations after
        // the call.
        PathSymbol path(5);
        EXPECT_EQ(cache->QueryEx(1, &extent, c.queryMask, canvas.Get(), path.Symbol(), point.Get()),
                  S_OK);
        EXPECT_EQ(path.Enabled(), c.enabled);
    }
}

TEST_F(SnapCacheTest, QueryExCancelledAtTheNthValueThroughTheCanvas) {
    const DRect extent{0, 0, 10, 10};
    auto cache = NewCache();
    ASSERT_EQ(cache->Add(Page(1, extent, UnitBoxes(3)).Get()), S_OK);
    auto canvas = ZKR::ReferenceCanvas::Create();
    auto point = ZKRTest::RecordingSymbol::Create("P");
    PathSymbol path(4);
    // The states of the operations show how far the drawing got, since they are switched only when
    // a graphic is drawn. One symbol serves the whole test, so each expected string builds on the
    // call before it.
    canvas->TrackerBudget().Set(0);
    EXPECT_EQ(cache->QueryEx(1, &extent, 0x08, canvas.Get(), path.Symbol(), point.Get()),
              ZKR_E_CANCELED);
    EXPECT_EQ(path.Enabled(), "1111");  // nothing was drawn before the stop
    canvas->TrackerBudget().Set(1);
    EXPECT_EQ(cache->QueryEx(1, &extent, 0x08, canvas.Get(), path.Symbol(), point.Get()),
              ZKR_E_CANCELED);
    EXPECT_EQ(path.Enabled(), "1000");  // the first value was drawn
    // With -1 the tracker does not stop the walk. The string goes from "1000" to "0100": operation
    // 0 is turned off and operation 1 on again, so bits decide both ways.
    canvas->TrackerBudget().Set(-1);
    EXPECT_EQ(cache->QueryEx(1, &extent, 0x04, canvas.Get(), path.Symbol(), point.Get()), S_OK);
    EXPECT_EQ(path.Enabled(), "0100");

    canvas->OfferCancelTracker(false);  // without a tracker nothing stops
    EXPECT_EQ(cache->QueryEx(1, &extent, 0x10, canvas.Get(), path.Symbol(), point.Get()), S_OK);
    EXPECT_EQ(path.Enabled(), "0010");
    EXPECT_EQ(cache->QueryEx(2, &extent, 0x10, canvas.Get(), path.Symbol(), point.Get()), S_FALSE);

    const DRect nanBox{kNaN, 0, 1, 1};
    EXPECT_EQ(cache->QueryEx(1, &nanBox, 0x08, canvas.Get(), path.Symbol(), point.Get()),
              E_POINTER);
    ExpectReport("canvas");
    EXPECT_EQ(cache->QueryEx(1, &extent, 0x08, nullptr, path.Symbol(), point.Get()), E_POINTER);
}

// The symbol is compared by address and holds no reference. It shows that the very symbol passed
// in was used, and is meaningful only while its owner lives.
struct Primitive {
    std::string kind;  // "points" or "path"
    IZKRSymbol* symbol;
    LONG layer;
    bool operator==(const Primitive&) const = default;
};

std::vector<Primitive> PrimitivesOf(IZKRGraphic* graphic) {
    std::vector<Primitive> primitives;
    LONG count = 0;
    graphic->GetPrimitiveCount(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRGeometry> geometry;
        ComPtr<IZKRSymbol> symbol;
        LONG layer = 0;
        graphic->GetPrimitive(i, geometry.Put(), nullptr, symbol.Put(), nullptr, nullptr, nullptr,
                              &layer);
        // Whatever does not answer IZKRMultiPoint is called a path, so polygons and lines would be
        // named alike.
        primitives.push_back(
            {QueryAs<IZKRMultiPoint>(geometry.Get()) ? "points" : "path", symbol.Get(), layer});
    }
    return primitives;
}

TEST_F(SnapCacheTest, SubstituteGraphicKeepsGeometriesWithTheSymbolsTheMaskChooses) {
    // The source has a path on layer 3, a multipoint on layer 4 and a text on layer 5, the first
    // two with a symbol of their own. The layers tell afterwards which primitives were taken over.
    ComPtr<IZKRGraphic> loaded = ComPtr<ZKR::ZKRGraphic>::Attach(new ZKR::ZKRGraphic());
    auto own = ZKRTest::RecordingSymbol::Create("own");
    ASSERT_EQ(
        loaded->InsertPrimitive(-1, RectPath({0, 0, 1, 1}).Get(), zoltGeometryPath, own.Get(), 3),
        S_OK);
    ASSERT_EQ(
        loaded->InsertPrimitive(-1, OnePoint(2, 2).Get(), zoltGeometryMultipoint, own.Get(), 4),
        S_OK);
    auto painter = ZKRTest::TestTextPainter::Create("T");
    ASSERT_EQ(loaded->InsertTextPrimitive(-1, RectPath({0, 0, 1, 1}).Get(), zoltGeometryPath,
                                          painter.Get(), nullptr, zoltGeometryPath, 5),
              S_OK);
    PathSymbol path(2);
    auto point = ZKRTest::RecordingSymbol::Create("P");
    IZKRSymbol* pathSymbol = path.Symbol();
    struct BuildCase {
        ULONG mask;
        bool withPath;
        bool withPoint;
        std::vector<Primitive> expected;
        const char* enabled;
    };
    // Bit 0x01 takes the points and the path bits take the path, each only if its symbol is given.
    // 0x0D is 0x08, 0x04 and 0x01, so both come and both operations stay on. In the row without a
    // path symbol the operations are untouched. The text on layer 5 appears in no row, and 0x20
    // gives a graphic without primitives.
    const BuildCase cases[] = {
        {0x01, true, true, {{"points", point.Get(), 4}}, "11"},
        {0x08, true, true, {{"path", pathSymbol, 3}}, "10"},
        {0x0D, true, true, {{"path", pathSymbol, 3}, {"points", point.Get(), 4}}, "11"},
        {0x09, false, true, {{"points", point.Get(), 4}}, "11"},
        {0x09, true, false, {{"path", pathSymbol, 3}}, "10"},
        {0x20, true, true, {}, "11"},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.mask);
        // The previous row may have switched the operations off; both start on, so "11" can mean
        // that nothing was touched.
        path.ops[0]->put_Enabled(VARIANT_TRUE);
        path.ops[1]->put_Enabled(VARIANT_TRUE);
        ComPtr<IZKRGraphic> rebuilt;
        ASSERT_EQ(
            ZKR::BuildSnapCacheSubstitute(loaded.Get(), c.mask, c.withPath ? pathSymbol : nullptr,
                                          c.withPoint ? point.Get() : nullptr, rebuilt.Put()),
            S_OK);
        ASSERT_TRUE(rebuilt);
        EXPECT_NE(rebuilt.Get(), loaded.Get());
        EXPECT_EQ(PrimitivesOf(rebuilt.Get()), c.expected);
        EXPECT_EQ(path.Enabled(), c.enabled);
    }

    // A symbol that is no paint symbol serves for paths as it is.
    ComPtr<IZKRGraphic> rebuilt;
    // The recording symbol has no operations to switch, so it is used directly; the path keeps its
    // layer 3.
    ASSERT_EQ(
        ZKR::BuildSnapCacheSubstitute(loaded.Get(), 0x08, point.Get(), nullptr, rebuilt.Put()),
        S_OK);
    EXPECT_EQ(PrimitivesOf(rebuilt.Get()), (std::vector<Primitive>{{"path", point.Get(), 3}}));

    // Without primitives the loaded graphic is drawn as it is.
    ComPtr<IZKRGraphic> empty = ComPtr<ZKR::ZKRGraphic>::Attach(new ZKR::ZKRGraphic());
    ComPtr<IZKRGraphic> same;
    ASSERT_EQ(ZKR::BuildSnapCacheSubstitute(empty.Get(), 0x08, pathSymbol, point.Get(), same.Put()),
              S_OK);
    // The same object comes back, not a copy. A caller that changes the result would in this case
    // change the loaded graphic.
    EXPECT_EQ(same.Get(), empty.Get());
}

}  // namespace
