// The simple marker's queries: hit and intersection tests against what the
// transformation chain carries, outline, bounds, the bounds estimate, the
// inflate pair, visual snap and scaling, and the marker base's path
// defaults.
#include <cmath>
#include <limits>

#include "MarkerTestSupport.h"
#include "support/SnapSystemDouble.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {
namespace {

// Drives one simple marker through its query methods and checks both the returned code and the
// written result. Test positions and test shapes travel on the canvas's transformation chain, so
// the fixture helpers place them there before calling the marker, and the point handed to the call
// does not decide a hit. Most tests walk a table of cases on the same marker, so a setting made in
// one row stays until a later row or statement replaces it. The second fixture adds a snap system
// double that records the stored points.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Wraps the marker calls so that a case needs only the values it varies. The helpers change the
// shared marker and canvas and restore nothing, so a loop must set each property it depends on in
// every pass.
class SimpleMarkerQueryTest : public MarkerTest {
protected:
    // Fill, a stroke of the given width and size 10.
    void Stroked(double width) {
        // Only the stroke changes here. Fill and size stay as the marker has them, so a height set
        // by a test survives this call.
        Marker()->putref_StrokeColor(stroke.Get());
        Marker()->put_StrokeWidth(width);
    }
    void Offset(double x, double y) {
        Transformation()->put_OffsetX(x);
        Transformation()->put_OffsetY(y);
    }
    // The hit answer for a test position placed on the chain.
    HRESULT HitAt(Trelmar::DPoint position, double tolerance, SHORT* hit) {
        // The chain must carry the position before the marker is asked. The point argument below
        // stays at (0, 0), so a hit at (9.5, -2) can only come from the chain's position.
        PlaceHitTest(position, 0.0);
        Trelmar::DPoint point{0, 0};
        Trelmar::DPoint at{0, 0};
        return marker->HitTestMarker(&point, tolerance, canvas.Get(), &at, nullptr, 0, hit);
    }
    // Takes any rectangle, not just one with equal sides; one test passes {-1, -1, 11, 1} to cover
    // a long path.
    static ComPtr<IFiguronWrapper> Square(const Trelmar::DRect& r) {
        return ZKR::ConvertToFiguronWrapper(MakeRectPath(r).Get(), VARIANT_TRUE, 0.0);
    }
    // Asks with the marker at the origin, no transformation and layer 0. The caller's tolerance is
    // fixed at 0.0, so any widening of the radius comes from the chain's tolerance.
    HRESULT IntersectWith(IFiguronWrapper* test, double chainTolerance, SHORT option,
                          SHORT* result) {
        // The same wrapper goes on the chain and into the call, and it has to be on the chain
        // first.
        PlaceIntersectionTest(test, chainTolerance);
        Trelmar::DPoint at{0, 0};
        return marker->IntersectTestMarker(test, 0.0, canvas.Get(), &at, nullptr, 0, option,
                                           result);
    }
    static Trelmar::DRect BoundsOf(IZKRGeometry* geometry) {
        Trelmar::DRect r;
        geometry->QueryBounds(&r);
        return r;
    }
};

// Compares each edge by itself with an absolute slack of 1e-9, since expected values that pass
// through a rotation are not exact. The checks do not abort, so one failure still shows the other
// edges.
void ExpectRectNear(const Trelmar::DRect& actual, const Trelmar::DRect& expected) {
    EXPECT_NEAR(actual.xmin, expected.xmin, 1e-9);
    EXPECT_NEAR(actual.ymin, expected.ymin, 1e-9);
    EXPECT_NEAR(actual.xmax, expected.xmax, 1e-9);
    EXPECT_NEAR(actual.ymax, expected.ymax, 1e-9);
}

// The reach is (size + stroke width) / 2 plus the tolerance, and the limit itself counts as a hit:
// (10 + 2) / 2 + 0.5 = 6.5 hits and 6.6 misses. The point (4, 4.9) lies about 6.33 away. With the
// offset (3, -2), the position (-4, -2) is 7 from the centre, although a disc left at the origin
// would contain it.
TEST_F(SimpleMarkerQueryTest, AHitIsWithinHalfTheStrokedSizePlusTheToleranceOfTheCentre) {
    struct Case {
        double strokeWidth;
        Trelmar::DPoint offset;
        Trelmar::DPoint position;  // what the chain carries
        bool hit;
    } cases[] = {
        // Size 10 and stroke 2 reach 6, the tolerance 0.5 more.
        {2, {0, 0}, {6.5, 0}, true},
        {2, {0, 0}, {6.6, 0}, false},
        {2, {0, 0}, {4, 4.9}, true},
        // The disc sits at the centre offset.
        {2, {3, -2}, {9.5, -2}, true},
        {2, {3, -2}, {-4, -2}, false},
        // A negative stroke width shrinks the reach as it is.
        {-2, {0, 0}, {4.5, 0}, true},
        {-2, {0, 0}, {4.6, 0}, false},
        // A NaN width reaches nothing.
        {kNaN, {0, 0}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        // Weighting the width by 100 keeps rows with different widths apart in the trace: width 2
        // at x 6.5 prints 206.5, width -2 at x 4.5 prints -195.5.
        SCOPED_TRACE(c.position.x + 100 * c.strokeWidth);
        Stroked(c.strokeWidth);
        Offset(c.offset.x, c.offset.y);
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that forgets to write
        // the flag fails the check below.
        SHORT hit = 7;
        // A miss is S_FALSE, which is still a success code, so SUCCEEDED() cannot tell a hit from
        // a miss; callers must compare with S_OK or read the flag.
        EXPECT_EQ(HitAt(c.position, 0.5, &hit), c.hit ? S_OK : S_FALSE);
        EXPECT_EQ(hit, c.hit ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

// Covers two ways of being invisible: no fill colour, then a fill but disabled. The positions used
// would succeed on a visible marker, so the untouched flags show that the test was skipped.
TEST_F(SimpleMarkerQueryTest, AnInvisibleMarkerIsNotTestedAndTheFlagIsLeftAlone) {
    Marker()->putref_Color(nullptr);
    SHORT hit = 7;
    // S_OK here does not mean a hit. The flag keeps its old value, so a caller has to initialise
    // it before asking.
    EXPECT_EQ(HitAt({0, 0}, 1.0, &hit), S_OK);
    EXPECT_EQ(hit, 7);
    marker->put_Enabled(VARIANT_FALSE);
    Marker()->putref_Color(fill.Get());
    // For intersections the incoming flag also chooses the return code: a preset VARIANT_TRUE
    // gives S_OK and VARIANT_FALSE gives S_FALSE. The square covers the centre, so a real test
    // could not answer false.
    for (const SHORT preset : {VARIANT_TRUE, VARIANT_FALSE}) {
        SHORT result = preset;
        EXPECT_EQ(IntersectWith(Square({-1, -1, 1, 1}).Get(), 0.0, 0, &result),
                  preset ? S_OK : S_FALSE);
        EXPECT_EQ(result, preset);
    }
    // The chain is not even asked for its transformation, which shows that visibility is decided
    // before any geometry work.
    EXPECT_THAT(canvas->CallsOf({"Chain.QueryTransformation8"}), IsEmpty());
}

// Null pointers and a layer index above 0 are rejected with a report before the canvas is touched.
// Were the checks to run after a push, an early return would leave that push without its pop.
TEST_F(SimpleMarkerQueryTest, TestsAreRefusedBeforeAnythingIsPushed) {
    Trelmar::DPoint point{0, 0};
    Trelmar::DPoint at{0, 0};
    SHORT flag = 0;
    ComPtr<IFiguronWrapper> test = Square({-1, -1, 1, 1});
    // A report has to be announced before the call that raises it, and its text is the condition
    // or argument named by the failing check.
    ExpectReport("piCanvas");
    EXPECT_EQ(marker->HitTestMarker(&point, 1, nullptr, &at, nullptr, 0, &flag), E_POINTER);
    ExpectReport("pbHit");
    EXPECT_EQ(marker->HitTestMarker(&point, 1, canvas.Get(), &at, nullptr, 0, nullptr), E_POINTER);
    ExpectReport("piTestPath && piCanvas");
    EXPECT_EQ(marker->IntersectTestMarker(nullptr, 1, canvas.Get(), &at, nullptr, 0, 0, &flag),
              E_POINTER);
    ExpectReport("pbResult");
    EXPECT_EQ(marker->IntersectTestMarker(test.Get(), 1, canvas.Get(), &at, nullptr, 0, 0, nullptr),
              E_POINTER);
    // Announced twice because the hit test and the intersection test below each raise it once.
    ExpectReport("Layer <= 0");
    ExpectReport("Layer <= 0");
    EXPECT_EQ(marker->HitTestMarker(&point, 1, canvas.Get(), &at, nullptr, 1, &flag),
              ZKR_E_OUTOFRANGE);
    EXPECT_EQ(marker->IntersectTestMarker(test.Get(), 1, canvas.Get(), &at, nullptr, 1, 0, &flag),
              ZKR_E_OUTOFRANGE);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

// A failing graphic state push is reported but does not stop the test: (1, 1) is about 1.41 from
// the centre, within the radius 5, and is still a hit. The local transformation that was begun
// must also be ended, or later drawing on the canvas would inherit it.
TEST_F(SimpleMarkerQueryTest, ATestPlacesTheMarkerAndLeavesTheCanvasTidyWhenAPushFails) {
    ExpectReport("hr == ((HRESULT)0L)");
    canvas->FailCall("PushGraphicState", 1, E_FAIL);
    SHORT hit = 0;
    EXPECT_EQ(HitAt({1, 1}, 0.0, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // The filter keeps only these three calls, so the expectation fixes their order and number
    // without depending on other canvas traffic.
    EXPECT_THAT(canvas->CallsOf({"Chain.BeginLocalTransformation", "Chain.QueryTransformation8",
                                 "Chain.EndLocalTransformation"}),
                ElementsAre("Chain.BeginLocalTransformation", "Chain.QueryTransformation8",
                            "Chain.EndLocalTransformation"));
}

// With size 10 and chain tolerance 1 the radius is 5 + 1 = 6 around (100, 50). A square starting
// at x 105.5 is 5.5 away and meets it; one starting at 107 is 7 away and does so only once the
// tolerance 2.5 raises the radius to 7.5.
TEST_F(SimpleMarkerQueryTest, OptionZeroAsksWhetherTheTestComesWithinTheRadiusOfTheCentre) {
    // The centre is where the canvas puts the origin; the radius is half the
    // size plus the chain's tolerance, the caller's tolerance is not used.
    const Trelmar::Transformation2D moved = Trelmar::Transformation2D::Translation(100, 50);
    // No transformation is passed to the marker in this test, so the canvas's own one is what
    // moves the centre from (0, 0) to (100, 50).
    canvas->put_Transformation(&moved);
    struct Case {
        Trelmar::DRect square;
        double chainTolerance;
        bool meets;
    } cases[] = {
        {{105.5, 50, 110, 55}, 1.0, true},
        {{107, 50, 110, 55}, 1.0, false},
        {{107, 50, 110, 55}, 2.5, true},
        {{10, 10, 20, 20}, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square.xmin + c.chainTolerance);
        SHORT result = 7;
        EXPECT_EQ(IntersectWith(Square(c.square).Get(), c.chainTolerance, 0, &result),
                  c.meets ? S_OK : S_FALSE);
        EXPECT_EQ(result, c.meets ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

// Containment runs from the test shape to the marker, not the other way round. The octagon has
// corners on the circle, at x 94 and 106 for radius 5 + 1, so a square from 90 to 110 holds it
// while one from 95 to 105 is too narrow.
TEST_F(SimpleMarkerQueryTest, ANonZeroOptionAsksWhetherTheTestContainsTheOctagon) {
    const Trelmar::Transformation2D moved = Trelmar::Transformation2D::Translation(100, 50);
    canvas->put_Transformation(&moved);
    struct Case {
        Trelmar::DRect square;
        bool contains;
    } cases[] = {
        {{90, 40, 110, 60}, true},    // around the octagon of radius 6
        {{106, 40, 120, 60}, false},  // touching its rightmost corner only
        {{95, 45, 105, 55}, false},   // inside it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square.xmin);
        SHORT result = 7;
        EXPECT_EQ(IntersectWith(Square(c.square).Get(), 1.0, 1, &result),
                  c.contains ? S_OK : S_FALSE);
        EXPECT_EQ(result, c.contains ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

// Pairs squares around the marker point with squares around the displaced centre, so leaving out
// either the point or the offset turns some row wrong. For the marker at (100, 0) the centre is
// (120, 0); the square from x 24 to 26 lies only 4 from (20, 0) and would be met if the point were
// ignored.
TEST_F(SimpleMarkerQueryTest, TheTestedShapeSitsAtTheMarkerPointMovedByTheCentreOffset) {
    // Size 10, no stroke, chain tolerance 0: a radius of 5 around at + (20, 0),
    // whether the chain places markers at their location or not.
    Offset(20, 0);
    struct Case {
        SHORT locationWord;
        Trelmar::DPoint at;
        Trelmar::DRect square;
        SHORT option;
        bool yes;
    } cases[] = {
        {-1, {0, 0}, {-6, -6, 6, 6}, 0, false},  // around the marker point
        {-1, {0, 0}, {14, -6, 26, 6}, 0, true},  // around the centre
        {-1, {0, 0}, {14, -6, 26, 6}, 1, true},  // and holding the octagon
        {-1, {0, 0}, {-6, -6, 6, 6}, 1, false},
        {-1, {100, 0}, {94, -6, 106, 6}, 0, false},
        {-1, {100, 0}, {114, -6, 126, 6}, 0, true},
        {-1, {100, 0}, {24, -6, 26, 6}, 0, false},  // near (20, 0), where the point is not
        {0, {100, 0}, {94, -6, 106, 6}, 0, false},
        {0, {100, 0}, {114, -6, 126, 6}, 0, true},
        {0, {100, 0}, {114, -6, 126, 6}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locationWord << " at " << c.at.x << " square from "
                                        << c.square.xmin << " option " << c.option);
        // The chain belongs to the shared canvas, so the word is set in each pass before the query
        // rather than once.
        canvas->Chain().SetLocationWord(c.locationWord);
        ComPtr<IFiguronWrapper> test = Square(c.square);
        PlaceIntersectionTest(test.Get(), 0.0);
        // The cases are const while the call takes a pointer to a modifiable point, hence the
        // copy.
        Trelmar::DPoint at = c.at;
        SHORT result = 7;
        EXPECT_EQ(marker->IntersectTestMarker(test.Get(), 0.0, canvas.Get(), &at, nullptr, 0,
                                              c.option, &result),
                  c.yes ? S_OK : S_FALSE);
        EXPECT_EQ(result, c.yes ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

// Holds the four queries to one rule, so a change in how one of them places the shape cannot drift
// from the others. Traced for the last row: (30, 40) + (-10, 15) = (20, 55), and the shift by (0,
// -50) gives the centre (20, 5).
TEST_F(SimpleMarkerQueryTest, EveryQueryFindsTheShapeAtTheMarkerPointMovedByTheCentreOffset) {
    // Size 10, no stroke: a disc of radius 5 around transform(at + offset) for
    // the hit test, the intersection test, the outline and the bounds alike,
    // whether the chain places markers at their location (word 0) or not (-1).
    // Hit tests use no tolerance and the chain none either.
    const Trelmar::Transformation2D down = Trelmar::Transformation2D::Translation(0, -50);
    struct Case {
        SHORT locationWord;
        Trelmar::DPoint at;
        Trelmar::DPoint offset;
        const Trelmar::Transformation2D* transform;
        Trelmar::DPoint centre;
    } cases[] = {
        {-1, {0, 0}, {20, 0}, nullptr, {20, 0}},      {-1, {100, 0}, {20, 0}, nullptr, {120, 0}},
        {-1, {30, 40}, {-10, 15}, nullptr, {20, 55}}, {-1, {30, 40}, {-10, 15}, &down, {20, 5}},
        {0, {0, 0}, {20, 0}, nullptr, {20, 0}},       {0, {100, 0}, {20, 0}, nullptr, {120, 0}},
        {0, {30, 40}, {-10, 15}, nullptr, {20, 55}},  {0, {30, 40}, {-10, 15}, &down, {20, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "word " << c.locationWord << " at (" << c.at.x << ", "
                                        << c.at.y << ") transform " << (c.transform != nullptr));
        canvas->Chain().SetLocationWord(c.locationWord);
        Offset(c.offset.x, c.offset.y);
        const Trelmar::DPoint m = c.centre;
        const Trelmar::DRect disc(m.x - 5, m.y - 5, m.x + 5, m.y + 5);
        // Builds a fresh value at each use, with the default transformation standing for a null
        // pointer, so the expected points below need no separate branch for that case.
        auto transform = [&] { return c.transform ? *c.transform : Trelmar::Transformation2D(); };

        Trelmar::DPoint at = c.at;
        Trelmar::Transformation2D copy = transform();
        Trelmar::DRect rect;
        EXPECT_EQ(marker->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0),
                                            c.transform ? &copy : nullptr, 0, &rect),
                  S_OK);
        ExpectRectNear(rect, disc);

        ComPtr<IZKRMultiPath> outline;
        // The marker adds to a multipath that the caller supplies, so an empty one is created for
        // each case; a reused one would still hold the previous shape.
        zolt::engine::CreateMultiPath(nullptr, outline.Put());
        EXPECT_EQ(marker->QueryOutlineAtPoint(outline.Get(), canvas.Get(), &at,
                                              c.transform ? &copy : nullptr),
                  S_OK);
        ExpectRectNear(BoundsOf(outline.Get()), disc);

        // Where the marker point itself and a second offset land.
        const Trelmar::DPoint point = transform().Apply(c.at);
        // Catches an offset that is applied twice, as the plain point catches one that is dropped.
        // Both lie an offset's length from the centre, 20 or about 18.03 here, well outside the
        // radius 5, so they must miss.
        const Trelmar::DPoint twice = transform().Apply(c.at + c.offset + c.offset);
        // The values 4.9 and 5.1 bracket the radius of 5 from both sides, and (-3, 3) from the
        // centre is about 4.24 away, off the axes.
        const struct {
            Trelmar::DPoint position;
            bool hit;
        } hits[] = {
            {{m.x + 4.9, m.y}, true},  {{m.x, m.y - 4.9}, true}, {{m.x - 3, m.y + 3}, true},
            {{m.x + 5.1, m.y}, false}, {point, false},           {twice, false},
        };
        for (const auto& h : hits) {
            SCOPED_TRACE(testing::Message()
                         << "hit at (" << h.position.x << ", " << h.position.y << ")");
            PlaceHitTest(h.position, 0.0);
            Trelmar::DPoint ignored{0, 0};
            // Point and transformation are renewed before each call, so a call that altered its
            // arguments could not spoil the next one.
            at = c.at;
            copy = transform();
            SHORT hit = 7;
            EXPECT_EQ(marker->HitTestMarker(&ignored, 0.0, canvas.Get(), &at,
                                            c.transform ? &copy : nullptr, 0, &hit),
                      h.hit ? S_OK : S_FALSE);
            EXPECT_EQ(hit, h.hit ? VARIANT_TRUE : VARIANT_FALSE);
        }

        // Option 0 uses small squares that touch the disc only if it sits in the right place.
        // Option 1 uses squares around the centre with half sides 6 and 4.5, one above and one
        // below the octagon's radius of 5.
        const struct {
            Trelmar::DRect square;
            SHORT option;
            bool yes;
        } intersections[] = {
            {{m.x - 1, m.y - 1, m.x + 1, m.y + 1}, 0, true},  // meets the disc
            {{point.x - 1, point.y - 1, point.x + 1, point.y + 1}, 0, false},
            {{twice.x - 1, twice.y - 1, twice.x + 1, twice.y + 1}, 0, false},
            {{m.x - 6, m.y - 6, m.x + 6, m.y + 6}, 1, true},  // holds the octagon
            {{m.x - 4.5, m.y - 4.5, m.x + 4.5, m.y + 4.5}, 1, false},
        };
        for (const auto& i : intersections) {
            SCOPED_TRACE(testing::Message() << "square from (" << i.square.xmin << ", "
                                            << i.square.ymin << ") option " << i.option);
            ComPtr<IFiguronWrapper> test = Square(i.square);
            PlaceIntersectionTest(test.Get(), 0.0);
            at = c.at;
            copy = transform();
            SHORT result = 7;
            EXPECT_EQ(
                marker->IntersectTestMarker(test.Get(), 0.0, canvas.Get(), &at,
                                            c.transform ? &copy : nullptr, 0, i.option, &result),
                i.yes ? S_OK : S_FALSE);
            EXPECT_EQ(result, i.yes ? VARIANT_TRUE : VARIANT_FALSE);
        }
    }
}

// The radius is (10 + 2) / 2 + 1 = 7. A square reaching 7.01 on each side holds the octagon, and
// pulling only the left edge in to 6.9 cuts its leftmost corner, so the shape may be neither
// larger nor noticeably smaller than the circle asks.
TEST_F(SimpleMarkerQueryTest, TheOctagonIsJustWideEnough) {
    // Size 10 and stroke 2 with the chain's tolerance 1: radius 7.
    Stroked(2);
    SHORT result = 0;
    EXPECT_EQ(IntersectWith(Square({-7.01, -7.01, 7.01, 7.01}).Get(), 1.0, 1, &result), S_OK);
    EXPECT_EQ(IntersectWith(Square({-6.9, -7.01, 7.01, 7.01}).Get(), 1.0, 1, &result), S_FALSE);
}

// The point lies on the path and the rectangle covers it completely, so a refusal cannot come from
// distance. The two defaults differ: the hit test writes VARIANT_FALSE, while the intersection
// test leaves the flag and derives its return code from it.
TEST_F(SimpleMarkerQueryTest, PathsAreNeitherHitNorIntersectedByTheMarkerBase) {
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 0}});
    Trelmar::DPoint point{5, 0};
    SHORT hit = 7;
    EXPECT_EQ(marker->HitTestPathImpl(&point, 1.0, canvas.Get(), path.Get(), -1, &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);
    ComPtr<IFiguronWrapper> test = Square({-1, -1, 11, 1});
    for (const SHORT preset : {VARIANT_TRUE, VARIANT_FALSE}) {
        SHORT result = preset;
        EXPECT_EQ(marker->IntersectTestPathImpl(test.Get(), 1.0, canvas.Get(), path.Get(), -1, 0,
                                                &result),
                  preset ? S_OK : S_FALSE);
        EXPECT_EQ(result, preset);
    }
}

// Goes in through the general symbol calls with whole geometries, which hand each point on to the
// marker queries. The radius is 5 and the tolerance 1: (13, 10) is 3 from the first point, and
// (40, 45.5) is 5.5 from the second and needs that tolerance.
TEST_F(SimpleMarkerQueryTest, TheSymbolEntriesReachTheMarkerHooks) {
    // A multipoint is hit through each marker near the point, each at its own point.
    ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{10, 10}, {40, 40}});
    for (const Trelmar::DPoint position : {Trelmar::DPoint(13, 10), Trelmar::DPoint(40, 45.5)}) {
        SCOPED_TRACE(position.y);
        PlaceHitTest(position, 0.0);
        Trelmar::DPoint point = position;
        SHORT hit = 0;
        EXPECT_EQ(marker->HitTest(&point, 1.0, canvas.Get(), points.Get(), -1, &hit), S_OK);
        EXPECT_EQ(hit, VARIANT_TRUE);
    }
    // The chain's position decides, not the point argument: nothing is near (3, 0).
    PlaceHitTest({3, 0}, 0.0);
    // This argument sits exactly on the first marker, while the chain's (3, 0) is about 12.2 from
    // it, so using the argument would give a hit.
    Trelmar::DPoint point{10, 10};
    SHORT hit = 0;
    EXPECT_EQ(marker->HitTest(&point, 1.0, canvas.Get(), points.Get(), -1, &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);
    // A path is never hit by the marker base.
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 0}});
    // The chain still carries (3, 0), which lies on this path too, so the miss below holds
    // whichever position is looked at.
    point = {5, 0};
    EXPECT_EQ(marker->HitTest(&point, 1.0, canvas.Get(), path.Get(), -1, &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);
    // The outline of a multipoint has one shape per point.
    ComPtr<IZKRMultiPath> outline;
    zolt::engine::CreateMultiPath(nullptr, outline.Put());
    EXPECT_EQ(marker->QueryOutline(outline.Get(), canvas.Get(), points.Get(), nullptr), S_OK);
    LONG count = 0;
    outline->get_PathCount(&count);
    EXPECT_EQ(count, 2);
    ExpectRectNear(BoundsOf(outline.Get()), {5, 5, 45, 45});
}

// The half extent is (size + width) / 2 with the width not below 0, around the offset. Unlike the
// bounds, the outline scales with the transformation: width 0.5 gives 5.25, doubled to 10.5 around
// (6, -4), hence x from -4.5 to 16.5.
TEST_F(SimpleMarkerQueryTest, TheOutlineIsTheStrokedShapeAtTheCentreOffset) {
    struct Case {
        double strokeWidth;
        const Trelmar::Transformation2D* transform;
        Trelmar::DRect bounds;
    };
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    Offset(3, -2);
    const Case cases[] = {
        {2, nullptr, {-3, -8, 9, 4}},
        {-2, nullptr, {-2, -7, 8, 3}},  // a negative width counts as 0
        {0.5, &twice, {-4.5, -14.5, 16.5, 6.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strokeWidth);
        Stroked(c.strokeWidth);
        ComPtr<IZKRMultiPath> outline;
        zolt::engine::CreateMultiPath(nullptr, outline.Put());
        Trelmar::Transformation2D copy = c.transform ? *c.transform : Trelmar::Transformation2D();
        EXPECT_EQ(
            marker->QueryMarkerOutline(outline.Get(), canvas.Get(), c.transform ? &copy : nullptr),
            S_OK);
        LONG count = 0;
        outline->get_PathCount(&count);
        // Fill and stroke together yield a single path, the outer edge, rather than one path each.
        EXPECT_EQ(count, 1);
        ExpectRectNear(BoundsOf(outline.Get()), c.bounds);
    }
}

// Having nothing to draw is a success that adds no path. A null target is still refused for the
// invisible marker, so the argument check comes before the visibility check.
TEST_F(SimpleMarkerQueryTest, AnInvisibleMarkerHasNoOutline) {
    Marker()->putref_Color(nullptr);
    ComPtr<IZKRMultiPath> outline;
    zolt::engine::CreateMultiPath(nullptr, outline.Put());
    EXPECT_EQ(marker->QueryMarkerOutline(outline.Get(), canvas.Get(), nullptr), S_OK);
    LONG count = -1;
    outline->get_PathCount(&count);
    EXPECT_EQ(count, 0);
    ExpectReport("piOutlinePath");
    EXPECT_EQ(marker->QueryMarkerOutline(nullptr, canvas.Get(), nullptr), E_POINTER);
}

// The half extent comes from the magnitude of the height plus a stroke width not below 0: height
// -4 without stroke gives 2, so 8 to 12 around (10, 10). The transformation moves the centre but
// the extent keeps its 6, although the matrix scales by 3.
TEST_F(SimpleMarkerQueryTest, MarkerBoundsAreTheStrokedExtentAroundTheMappedCentre) {
    const Trelmar::Transformation2D turned = Trelmar::Transformation2D::Translation(100, 0) *
                                             Trelmar::Transformation2D::Rotation(1.0) *
                                             Trelmar::Transformation2D::Scaling(3, 3);
    struct Case {
        double strokeWidth;
        double height;
        const Trelmar::Transformation2D* transform;
        Trelmar::DRect bounds;
    } cases[] = {
        {2, 10, nullptr, {4, 4, 16, 16}},
        {-2, 10, nullptr, {5, 5, 15, 15}},
        {0, -4, nullptr, {8, 8, 12, 12}},
        // Rotation and scale move the centre only.
        {2, 10, &turned, {0, 0, 0, 0}},
    };
    const Trelmar::DPoint centre = turned.Apply({10, 10});
    // The last row is filled in here because its centre depends on the rotated matrix; the zeros
    // in the table are never compared.
    cases[3].bounds = {centre.x - 6, centre.y - 6, centre.x + 6, centre.y + 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strokeWidth + c.height);
        Stroked(c.strokeWidth);
        Transformation()->put_Height(c.height);
        Trelmar::DPoint at{10, 10};
        Trelmar::DRect rect(1e9, -1e9, 3, 4);  // garbage: only the marker's bounds remain
        Trelmar::Transformation2D copy = c.transform ? *c.transform : Trelmar::Transformation2D();
        EXPECT_EQ(marker->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0),
                                            c.transform ? &copy : nullptr, 0, &rect),
                  S_OK);
        ExpectRectNear(rect, c.bounds);
    }
}

// The second point widens the first box instead of replacing it: -5 to 5 and 15 to 25 unite to -5
// to 25.
TEST_F(SimpleMarkerQueryTest, BoundsOfAMultiPointUniteTheMarkers) {
    ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{0, 0}, {20, 0}});
    Trelmar::DRect rect;
    EXPECT_EQ(marker->QueryBounds(canvas.Get(), points.Get(), zoltZKRBoundsType(0), -1, &rect),
              S_OK);
    ExpectRectNear(rect, {-5, -5, 25, 5});
}

// A negative bounds type skips the visibility check and yields the extent the marker would have.
// For other types the result is an empty rectangle with S_OK, so callers have to test for
// emptiness, not for failure.
TEST_F(SimpleMarkerQueryTest, AnInvisibleMarkerHasBoundsOnlyForANegativeBoundsType) {
    Marker()->putref_Color(nullptr);
    Trelmar::DPoint at{0, 0};
    Trelmar::DRect rect;
    EXPECT_EQ(marker->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0), nullptr, 0, &rect),
              S_OK);
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_EQ(
        marker->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(-1), nullptr, 0, &rect),
        S_OK);
    ExpectRectNear(rect, {-5, -5, 5, 5});
    ExpectReport("piCanvas");
    EXPECT_EQ(marker->QueryMarkerBounds(nullptr, &at, zoltZKRBoundsType(0), nullptr, 0, &rect),
              E_POINTER);
    ExpectReport("Layer <= 0");
    EXPECT_EQ(marker->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0), nullptr, 1, &rect),
              ZKR_E_OUTOFRANGE);
}

// The estimate comes in two parts, a frame centred on the origin and a transformation that carries
// it to its place; using the rectangle alone would lose the offset.
TEST_F(SimpleMarkerQueryTest, TheEstimateIsTheStrokedFrameMovedByTheCentreOffset) {
    Stroked(2);
    Offset(3, -2);
    Trelmar::DRect rect;
    // Starts as a scaling so that the check below can tell that the old content is replaced, not
    // multiplied into.
    Trelmar::Transformation2D toParent = Trelmar::Transformation2D::Scaling(9, 9);
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, &toParent), S_OK);
    EXPECT_EQ(rect, Trelmar::DRect(-6, -6, 6, 6));
    EXPECT_TRUE(toParent == Trelmar::Transformation2D::Translation(3, -2));
    // The caller's transformation follows the offset.
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    EXPECT_EQ(
        marker->QueryBoundsEstimateEx(zoltZKRBoundEstimatePlainGeometry, &twice, &rect, &toParent),
        S_OK);
    // The order matters: (1, 1) is first offset to (4, -1) and then doubled to (8, -2). Doubling
    // first would give (5, 0).
    EXPECT_TRUE(toParent.Apply({1, 1}) == Trelmar::DPoint(8, -2));
    // A negative width adds nothing.
    Marker()->put_StrokeWidth(-3);
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, &toParent), S_OK);
    EXPECT_EQ(rect, Trelmar::DRect(-5, -5, 5, 5));
}

// For an invisible marker only the rectangle is written. The transformation keeps its previous
// value, so it must not be used when the rectangle is empty.
TEST_F(SimpleMarkerQueryTest, AnEstimateOfNothingIsEmptyAndNullResultsAreRefused) {
    Marker()->putref_Color(nullptr);
    Trelmar::DRect rect(1, 1, 2, 2);
    Trelmar::Transformation2D toParent = Trelmar::Transformation2D::Scaling(9, 9);
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, &toParent), S_OK);
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_TRUE(toParent == Trelmar::Transformation2D::Scaling(9, 9));
    ExpectReport("pRect");
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), nullptr, &toParent), E_POINTER);
    ExpectReport("rectToParent");
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, nullptr), E_POINTER);
}

// The offset (3, -4) has length 5, and half the stroked size is (10 + 2) / 2 = 6, which makes 11.
// A negative width is subtracted here, giving 5 + 4 = 9, whereas the estimate and the outline
// treat it as 0.
TEST_F(SimpleMarkerQueryTest, TheInflateValueIsTheOffsetLengthPlusHalfTheStrokedSize) {
    struct Case {
        bool visible;
        double strokeWidth;
        double value;
    } cases[] = {
        {true, 2, 5 + 6},
        {true, -2, 5 + 4},  // the negative width as it is
        {false, 2, 0},
    };
    Offset(3, -4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strokeWidth);
        Stroked(c.strokeWidth);
        Marker()->putref_Color(c.visible ? fill.Get() : nullptr);
        // The stroke colour has to go as well, since Stroked() has just set it and the marker
        // would otherwise still have a visible part.
        if (!c.visible)
            Marker()->putref_StrokeColor(nullptr);
        double factor = 0;
        // Starts at -1 so that the 0 expected for an invisible marker must have been written by
        // the call.
        double value = -1;
        EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
        EXPECT_EQ(factor, 1.0);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

// After scaling by 2 the offsets go from (3, -2) to (6, -4) and a width of 2 becomes 4, but a
// width of -1 and the height of 10 stay as they are.
TEST_F(SimpleMarkerQueryTest, ScalingScalesTheOffsetsAndAPositiveStrokeOnly) {
    Offset(3, -2);
    for (const double width : {2.0, -1.0}) {
        Marker()->put_StrokeWidth(width);
        // Scaling changes the marker itself, so the second pass has to start from the original
        // offsets again and not from (6, -4).
        Transformation()->put_OffsetX(3);
        Transformation()->put_OffsetY(-2);
        EXPECT_EQ(marker->Scale(2.0), S_OK);
        double x = 0, y = 0, w = 0, h = 0;
        Transformation()->get_OffsetX(&x);
        Transformation()->get_OffsetY(&y);
        Marker()->get_StrokeWidth(&w);
        Transformation()->get_Height(&h);
        EXPECT_EQ(x, 6.0);
        EXPECT_EQ(y, -4.0);
        EXPECT_EQ(w, width > 0 ? 4.0 : -1.0);
        EXPECT_EQ(h, 10.0);
    }
}

// Adds a recording snap system to the marker fixture. It is created after the base set-up and
// released before the base tear-down, so it exists only while the marker does.
class SimpleMarkerSnapTest : public SimpleMarkerQueryTest {
protected:
    void SetUp() override {
        SimpleMarkerQueryTest::SetUp();
        snap = zolt::test::SnapSystemDouble::Create();
    }
    void TearDown() override {
        snap = nullptr;
        SimpleMarkerQueryTest::TearDown();
    }
    // The point is taken by value, which gives the marker a copy it may change. The layer defaults
    // to 0, the one index that is accepted, and only the range check passes another.
    HRESULT SnapAt(Trelmar::DPoint at, Trelmar::Transformation2D* transform, SHORT* snapped,
                   LONG layer = 0) {
        return marker->VisualSnapMarker(snap.Get(), &at, 2.0, 1, transform, layer, snapped);
    }
    ComPtr<zolt::test::SnapSystemDouble> snap;
};

// The stored point is the marker point plus the offset, then transformed: (10, 10) becomes (13,
// 11), and doubling gives (26, 22). The objects accumulate over both calls, in call order.
TEST_F(SimpleMarkerSnapTest, ADisplacedMarkerStoresItsPointWithoutZ) {
    Offset(3, 1);
    SHORT snapped = 0;
    EXPECT_EQ(SnapAt({10, 10}, nullptr, &snapped), S_OK);
    EXPECT_EQ(snapped, VARIANT_TRUE);
    Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    EXPECT_EQ(SnapAt({10, 10}, &twice, &snapped), S_OK);
    // Stops the test if the count is wrong, because the indexing below would read past the end.
    ASSERT_EQ(snap->Objects().size(), 2u);
    EXPECT_TRUE(snap->Objects()[0].point == Trelmar::DPoint(13, 11));
    EXPECT_TRUE(snap->Objects()[1].point == Trelmar::DPoint(26, 22));
    for (const zolt::test::StoredSnapObject& object : snap->Objects()) {
        EXPECT_EQ(object.z, 0.0);
        EXPECT_EQ(object.hasZ, VARIANT_FALSE);
    }
}

// Being displaced is not the same as having an offset. With a shear and no offset the marker still
// stores an object, and it lies at its own point.
TEST_F(SimpleMarkerSnapTest, AShearAloneDisplacesTheMarker) {
    Transformation()->put_ShearX(0.5);
    SHORT snapped = 0;
    EXPECT_EQ(SnapAt({4, 5}, nullptr, &snapped), S_OK);
    ASSERT_EQ(snap->Objects().size(), 1u);
    EXPECT_TRUE(snap->Objects()[0].point == Trelmar::DPoint(4, 5));
}

// Three reasons for storing nothing, told apart by the return code: S_FALSE when undisplaced, S_OK
// when invisible, an error for a wrong layer. The flag is shared by the three calls, so the final
// 7 shows that none of them wrote it.
TEST_F(SimpleMarkerSnapTest, MarkersThatAddNothingStoreNothing) {
    SHORT snapped = 7;
    // On its point.
    EXPECT_EQ(SnapAt({1, 1}, nullptr, &snapped), S_FALSE);
    // Invisible, displaced or not.
    Offset(3, 1);
    Marker()->putref_Color(nullptr);
    EXPECT_EQ(SnapAt({1, 1}, nullptr, &snapped), S_OK);
    // A layer it does not have, without a report.
    Marker()->putref_Color(fill.Get());
    // No report is announced here, unlike for the hit, intersection and bounds queries, which do
    // report a layer above 0.
    EXPECT_EQ(SnapAt({1, 1}, nullptr, &snapped, 1), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(snapped, 7);
    EXPECT_THAT(snap->Objects(), IsEmpty());
}

TEST_F(SimpleMarkerSnapTest, NullArgumentsAreRefusedBeforeAnythingIsStored) {
    // The displacement makes this a marker that would store a point, so the empty list at the end
    // is due to the refused arguments.
    Offset(3, 1);
    Trelmar::DPoint at{1, 1};
    SHORT snapped = 0;
    ExpectReport("snapSystem");
    EXPECT_EQ(marker->VisualSnapMarker(nullptr, &at, 1, 0, nullptr, 0, &snapped), E_POINTER);
    ExpectReport("at");
    EXPECT_EQ(marker->VisualSnapMarker(snap.Get(), nullptr, 1, 0, nullptr, 0, &snapped), E_POINTER);
    ExpectReport("pbSnapped");
    EXPECT_EQ(marker->VisualSnapMarker(snap.Get(), &at, 1, 0, nullptr, 0, nullptr), E_POINTER);
    EXPECT_THAT(snap->Objects(), IsEmpty());
}

}  // namespace
}  // namespace ZKRTest
