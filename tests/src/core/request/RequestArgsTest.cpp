// The request protocol: what each kind answers, how a walk over several
// geometries uses it, and clones that answer into the caller's storage.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/FiguronWrapper.h"
#include "core/request/DrawRequestArgs.h"
#include "core/request/GetOutlineRequestArgs.h"
#include "core/request/HitTestRequestArgs.h"
#include "core/request/IntersectTestRequestArgs.h"
#include "core/request/QueryBoundsRequestArgs.h"
#include "engine/geometry/Engine.h"
#include "support/ModuleTest.h"

namespace {

using namespace ZKR;

// What one geometry of a walk contributes: whether it hits (hit test),
// whether it meets and is contained (intersection), its bounds.
struct Part {
    bool hits = false;
    bool meets = false;
    bool contained = false;
    // A part without bounds keeps the default rectangle, which adds nothing when it is joined to
    // others.
    Trelmar::DRect bounds;
};
Part Hits() {
    return {true, false, false, {}};
}
Part Meets() {
    return {false, true, false, {}};
}
// A contained part also meets, so it answers yes under either intersection option.
Part Inside() {
    return {false, true, true, {}};
}
Part Bounded(const Trelmar::DRect& r) {
    return {false, false, false, r};
}

// A shared routine reduced to the protocol every user follows; it counts
// the parts it looked at.
HRESULT Walk(PaintOpRequestArgs& request, const std::vector<Part>& parts, size_t* visited) {
    // Reset writes the starting answer into the caller's storage, so a request can be walked again
    // without carrying over the last result. With no parts this starting answer is also the final
    // one.
    request.Reset();
    *visited = 0;
    for (const Part& part : parts) {
        ++*visited;
        // The kind has to be checked before the cast, since static_cast does not verify which
        // request it was given.
        switch (request.m_kind) {
            case kHitTestRequest:
                // A miss writes nothing: the false set by Reset stands until some part hits.
                if (part.hits)
                    *static_cast<HitTestRequestArgs&>(request).m_pResult = VARIANT_TRUE;
                break;
            case kIntersectTestRequest: {
                auto& r = static_cast<IntersectTestRequestArgs&>(request);
                // Option 0 looks for one part that meets, and another option needs each part
                // contained. The answer is overwritten per part, which works because IsDone stops
                // the walk at the part that decides it.
                const bool yes = r.m_option == 0 ? part.meets : part.contained;
                *r.m_pResult = yes ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            }
            case kQueryBoundsRequest:
                static_cast<QueryBoundsRequestArgs&>(request).m_pBounds->Union(part.bounds);
                break;
            default:
                break;
        }
        // Asked after the part has been handled, so the deciding part is included in the visited
        // count.
        if (request.IsDone())
            break;
    }
    // The return code repeats the answer held by the request. Kinds without a yes or no answer,
    // such as bounds, are not false and give S_OK.
    return request.IsResultFalse() ? S_FALSE : S_OK;
}

// Release returns the count that remains, so the pair reads the current count and leaves it
// unchanged.
ULONG RefCount(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

class RequestArgs : public zolt::test::ModuleTest {};

TEST_F(RequestArgs, EachKindAnswersItsOwnWay) {
    // 7 is no valid VARIANT_BOOL and the bounds are non-empty, so the checks at the end prove that
    // Reset wrote to each of them.
    VARIANT_BOOL hit = 7, meets = 7, contains = 7;
    Trelmar::DRect bounds(1, 2, 3, 4);
    DrawRequestArgs draw;
    HitTestRequestArgs hitTest({1, 2}, 5.0, &hit);
    GetOutlineRequestArgs outline(nullptr);
    IntersectTestRequestArgs meetsTest(nullptr, 2.5, 0, &meets);
    // Same class as the test before it, but the option -1 makes it a containment test, which
    // starts from true and has to be disproved.
    IntersectTestRequestArgs containsTest(nullptr, 2.5, -1, &contains);
    QueryBoundsRequestArgs boundsTest(&bounds, 1);

    // The expected state straight after Reset, before any geometry has been looked at. No kind is
    // done at that moment, otherwise a walk would end after its first part whatever that part
    // said.
    struct {
        PaintOpRequestArgs* request;
        uint32_t kind;
        bool doneAfterReset, falseAfterReset, wantsBounds;
        double tolerance;
    } cases[] = {
        {&draw, kDrawRequest, false, false, false, 0.0},
        {&hitTest, kHitTestRequest, false, true, false, 0.0},  // its tolerance is no margin
        {&outline, kGetOutlineRequest, false, false, true, 0.0},
        {&meetsTest, kIntersectTestRequest, false, true, false, 2.5},
        {&containsTest, kIntersectTestRequest, false, false, false, 2.5},
        {&boundsTest, kQueryBoundsRequest, false, false, true, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.request->Reset();
        EXPECT_EQ(c.request->m_kind, c.kind);
        EXPECT_EQ(c.request->IsDone(), c.doneAfterReset);
        EXPECT_EQ(c.request->IsResultFalse(), c.falseAfterReset);
        EXPECT_EQ(c.request->WantsGeometryBounds(), c.wantsBounds);
        EXPECT_EQ(c.request->GetTolerance(), c.tolerance);
    }
    EXPECT_EQ(hit, VARIANT_FALSE);
    EXPECT_EQ(meets, VARIANT_FALSE);
    // Containment starts true, the opposite of the two tests above, because it holds until a part
    // lies outside.
    EXPECT_EQ(contains, VARIANT_TRUE);
    EXPECT_TRUE(bounds.IsEmpty());
    // The emptied rectangle is marked by NaN in its maximum corner, so comparing it with == would
    // fail even against another empty one.
    EXPECT_TRUE(std::isnan(bounds.xmax) && std::isnan(bounds.ymax));
}

TEST_F(RequestArgs, HitTestWalk) {
    VARIANT_BOOL result = 7;
    HitTestRequestArgs request({0, 0}, 1.0, &result);
    size_t visited = 0;
    EXPECT_EQ(Walk(request, {Part{}, Part{}}, &visited), S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(visited, 2u);
    // The same request is used again after a walk that ended false; the third part also hits but
    // is not reached.
    EXPECT_EQ(Walk(request, {Part{}, Hits(), Hits()}, &visited), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(visited, 2u);  // the first hit ends the walk
}

TEST_F(RequestArgs, IntersectionWalks) {
    const Part meets = Meets();
    const Part inside = Inside();
    const Part apart{};
    // Each case gives the parts in walk order and how many of them are looked at before the answer
    // is settled.
    struct {
        short option;
        std::vector<Part> parts;
        HRESULT hr;
        VARIANT_BOOL result;
        size_t visited;
    } cases[] = {
        {0, {apart, meets, apart}, S_OK, VARIANT_TRUE, 2},  // ends at the first that meets
        {0, {apart, apart}, S_FALSE, VARIANT_FALSE, 2},
        {-1, {inside, meets, inside}, S_FALSE, VARIANT_FALSE, 2},  // ends at the first outside
        {-1, {inside, inside}, S_OK, VARIANT_TRUE, 2},
        {-1, {}, S_OK, VARIANT_TRUE, 0},  // nothing to test: the answer stays the option
    };
    for (const auto& c : cases) {
        VARIANT_BOOL result = 7;
        // A null test geometry is enough, as Walk takes the answers from the parts and does not
        // touch it.
        IntersectTestRequestArgs request(nullptr, 0.0, c.option, &result);
        size_t visited = 0;
        EXPECT_EQ(Walk(request, c.parts, &visited), c.hr) << c.option;
        EXPECT_EQ(result, c.result) << c.option;
        EXPECT_EQ(visited, c.visited) << c.option;
    }
}

TEST_F(RequestArgs, BoundsWalk) {
    Trelmar::DRect bounds(1, 1, 2, 2);
    QueryBoundsRequestArgs request(&bounds, 0);
    size_t visited = 0;
    // Even a walk over nothing has to clear the caller's (1,1)-(2,2), or a stale rectangle would
    // pass for a result.
    EXPECT_EQ(Walk(request, {}, &visited), S_OK);
    EXPECT_TRUE(bounds.IsEmpty());
    const Part a = Bounded({0, 0, 1, 1});
    const Part empty{};
    const Part b = Bounded({5, 6, 7, 8});
    // The empty part in the middle is visited but leaves the union alone: (0,0,1,1) joined with
    // (5,6,7,8) gives (0,0,7,8). A bounds request is not done early, so the three parts are all
    // counted.
    EXPECT_EQ(Walk(request, {a, empty, b}, &visited), S_OK);
    EXPECT_EQ(visited, 3u);
    EXPECT_EQ(bounds, Trelmar::DRect(0, 0, 7, 8));
}

TEST_F(RequestArgs, ClonesAnswerIntoTheCallersStorage) {
    VARIANT_BOOL hit = VARIANT_FALSE;
    HitTestRequestArgs hitTest({3, 4}, 2.0, &hit);
    std::unique_ptr<PaintOpRequestArgs> hitCopy = hitTest.Clone();
    ASSERT_TRUE(hitCopy);
    // The cast is valid because Clone keeps the kind, which is checked on the next line.
    auto& hc = static_cast<HitTestRequestArgs&>(*hitCopy);
    EXPECT_EQ(hc.m_kind, kHitTestRequest);
    EXPECT_EQ(hc.m_point, Trelmar::DPoint(3, 4));
    EXPECT_EQ(hc.m_tolerance, 2.0);
    hc.m_point = {9, 9};  // a sub-step may move the clone's point ...
    *hc.m_pResult = VARIANT_TRUE;
    EXPECT_EQ(hit, VARIANT_TRUE);  // ... and its answer still reaches the caller
    // The original sees the hit too, since both requests point to the same result variable; a hit
    // found by a clone therefore ends the outer walk.
    EXPECT_TRUE(hitTest.IsDone());
    EXPECT_EQ(hitTest.m_point, Trelmar::DPoint(3, 4));

    Trelmar::DRect bounds;
    QueryBoundsRequestArgs boundsTest(&bounds, 2);
    std::unique_ptr<PaintOpRequestArgs> boundsCopy = boundsTest.Clone();
    ASSERT_TRUE(boundsCopy);
    // The clone holds the address of the caller's rectangle, not a rectangle of its own, so bounds
    // gathered through it are not lost.
    EXPECT_EQ(static_cast<QueryBoundsRequestArgs&>(*boundsCopy).m_pBounds, &bounds);
    EXPECT_EQ(static_cast<QueryBoundsRequestArgs&>(*boundsCopy).m_boundsType, 2u);
    // A draw request has no storage to share, but it still has to give a non-null clone.
    ASSERT_TRUE(DrawRequestArgs().Clone());
}

TEST_F(RequestArgs, CountedMembersAreSharedAndReleased) {
    ComPtr<IZKRMultiPath> outline;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, outline.Put()), S_OK);
    ComPtr<IFiguronWrapper> test = ComPtr<IFiguronWrapper>::Attach(new FiguronWrapper());
    // Counts are taken as a base line before any request exists, so the checks below depend on
    // differences and not on the absolute numbers.
    const ULONG outlineRefs = RefCount(outline.Get());
    const ULONG testRefs = RefCount(test.Get());
    {
        GetOutlineRequestArgs outlineRequest(outline.Get());
        VARIANT_BOOL result = 0;
        IntersectTestRequestArgs intersect(test.Get(), 1.0, 0, &result);
        // A request takes its own reference, so its geometry stays alive even if the caller lets
        // go first.
        EXPECT_EQ(RefCount(outline.Get()), outlineRefs + 1);
        EXPECT_EQ(RefCount(test.Get()), testRefs + 1);
        {
            std::unique_ptr<PaintOpRequestArgs> outlineCopy = outlineRequest.Clone();
            std::unique_ptr<PaintOpRequestArgs> intersectCopy = intersect.Clone();
            ASSERT_TRUE(outlineCopy && intersectCopy);
            // The clone refers to the same object: an outline gathered through a copy lands where
            // the caller looks for it.
            EXPECT_EQ(static_cast<GetOutlineRequestArgs&>(*outlineCopy).m_ipOutline.Get(),
                      outline.Get());
            auto& ic = static_cast<IntersectTestRequestArgs&>(*intersectCopy);
            EXPECT_EQ(ic.m_ipTest.Get(), test.Get());
            EXPECT_EQ(ic.m_option, 0);
            EXPECT_EQ(ic.m_pResult, &result);
            // One reference for the request and one for its clone. A clone that copied the pointer
            // without counting would release the request's reference on destruction.
            EXPECT_EQ(RefCount(outline.Get()), outlineRefs + 2);
            EXPECT_EQ(RefCount(test.Get()), testRefs + 2);
        }
        // Destroying the clones leaves the requests' own references.
        EXPECT_EQ(RefCount(outline.Get()), outlineRefs + 1);
        EXPECT_EQ(RefCount(test.Get()), testRefs + 1);
        EXPECT_EQ(outlineRequest.m_ipOutline.Get(), outline.Get());
    }
    // With the requests gone as well the counts are back at the start, so nothing was leaked or
    // released twice.
    EXPECT_EQ(RefCount(outline.Get()), outlineRefs);
    EXPECT_EQ(RefCount(test.Get()), testRefs);
}

}  // namespace
