// The square marker double against hand values: where it draws, what it
// hits and meets, its outline, bounds and estimate, its scripted failures,
// persistence, copies and creation by class identifier.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "com/Instance.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "engine/persist/MemoryStream.h"
#include "qoncore/Stream.h"
#include "support/ModuleTest.h"
#include "support/markers/SquareMarker.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A quarter turn counter-clockwise: (x, y) -> (-y, x).
const Trelmar::Transformation2D c_QuarterTurn(0, -1, 0, 1, 0, 0);

ComPtr<IZKRPath> Rectangle(double x0, double y0, double x1, double y1) {
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    const Trelmar::DRect r(x0, y0, x1, y1);
    path->Query74(&r);
    return path;
}

std::vector<Trelmar::DPoint> Points(IZKRPath* path) {
    LONG count = 0;
    path->get_PointCount(&count);
    std::vector<Trelmar::DPoint> points(static_cast<size_t>(count));
    path->QueryPoints(points.data(), nullptr, count);
    return points;
}

class SquareMarkerTest : public zolt::test::ModuleTest {
protected:
    // Members are destroyed in reverse order, so the canvas, which LogTo makes the square write
    // to, is declared first and released last. The half side of 2 is behind the coordinates
    // expected below.
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<SquareMarker> square = SquareMarker::Create(2.0);
};

// --- drawing -----------------------------------------------------------------

TEST_F(SquareMarkerTest, DrawsTheSquareMovedThenMappedAsOnePath) {
    // LogTo puts the square's own calls into the canvas log and has its path described there by
    // name and box. Without it, as in ACanvasFailureIsReturned, the canvas logs just
    // DrawPath(path, 1).
    square->LogTo(canvas.Get());
    // The point is applied before the transformation: the centre (10, 5) goes to (-5, 10), and
    // corners (8, 3) and (12, 7) to (-3, 8) and (-7, 12). Turning first and moving afterwards
    // would leave the box at 8 3 12 7.
    EXPECT_EQ(square->DrawMarker(canvas.Get(), 10, 5, &c_QuarterTurn, -1), S_OK);
    // (8, 3)..(12, 7) turned a quarter: x from -7 to -3, y from 8 to 12.
    EXPECT_THAT(canvas->Calls(), ElementsAre("Square.DrawMarker((10 5), [0 -1 0; 1 0 0], -1)",
                                             "DrawPath(square {-7 8 -3 12}, 1)"));
    canvas->ClearCalls();
    EXPECT_EQ(square->DrawMarker(canvas.Get(), 10, 5, nullptr, 0), S_OK);
    EXPECT_THAT(canvas->Calls(), ElementsAre("Square.DrawMarker((10 5), null, 0)",
                                             "DrawPath(square {8 3 12 7}, 1)"));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(SquareMarkerTest, DrawsOneSquarePerPointInOrder) {
    square->SetHalfSide(1.0);
    square->LogTo(canvas.Get());
    ComPtr<IZKRMultiPoint> points;
    zolt::engine::CreateMultiPoint(nullptr, points.Put());
    // The points are unsorted and one occurs twice, so sorting or dropping duplicates would change
    // the log.
    const Trelmar::DPoint p[] = {{5, 5}, {0, 0}, {5, 5}};
    points->Query26(p, 3);
    EXPECT_EQ(square->DrawZKRMultiPoint(canvas.Get(), points.Get(), -1), S_OK);
    // One line for the multipoint and none for DrawMarker: the points are drawn without going
    // through the logged single-marker call.
    EXPECT_THAT(canvas->Calls(),
                ElementsAre("Square.DrawZKRMultiPoint(-1)", "DrawPath(square {4 4 6 6}, 1)",
                            "DrawPath(square {-1 -1 1 1}, 1)", "DrawPath(square {4 4 6 6}, 1)"));
}

TEST_F(SquareMarkerTest, ACanvasFailureIsReturned) {
    // The 2 picks the second DrawPath from here on. Three points give the walk a third draw that
    // it must not reach.
    canvas->FailCall("DrawPath", 2, E_ABORT);
    ComPtr<IZKRMultiPoint> points;
    zolt::engine::CreateMultiPoint(nullptr, points.Put());
    const Trelmar::DPoint p[] = {{0, 0}, {1, 1}, {2, 2}};
    points->Query26(p, 3);
    EXPECT_EQ(square->DrawZKRMultiPoint(canvas.Get(), points.Get(), -1), E_ABORT);
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}),
                ElementsAre("DrawPath(path, 1)", "DrawPath(path, 1) -> E_ABORT"))
        << "the walk ends at the failure";
    // Two draws have already gone through, and the next one must fail, so FailCall counts from the
    // moment it is called.
    canvas->FailCall("DrawPath", 1, E_FAIL);
    EXPECT_EQ(square->DrawMarker(canvas.Get(), 0, 0, nullptr, -1), E_FAIL);
}

// --- tests and queries ---------------------------------------------------------

TEST_F(SquareMarkerTest, HitsWithinTheToleranceOfTheMappedSquare) {
    // The tolerance is a true distance, so the hit area has rounded corners. (12.75, 7.75) lies
    // within 1 of the square in x and in y, but 0.75 * 1.41 = 1.06 from its corner, and must miss.
    struct Case {
        const char* name;
        const Trelmar::Transformation2D* transform;
        Trelmar::DPoint point;
        HRESULT code;
        SHORT hit;
    };
    // The square at (10, 5): corner (12, 7), or (-7, 12) after the quarter
    // turn; tolerance 1. At (0.6, 0.6) from the corner the distance is 0.85,
    // at (0.75, 0.75) 1.06.
    const Case cases[] = {
        {"centre", nullptr, {10, 5}, S_OK, VARIANT_TRUE},
        {"near the corner", nullptr, {12.6, 7.6}, S_OK, VARIANT_TRUE},
        {"just beyond the corner", nullptr, {12.75, 7.75}, S_FALSE, VARIANT_FALSE},
        {"within the tolerance of an edge", nullptr, {12.9, 5}, S_OK, VARIANT_TRUE},
        {"turned corner", &c_QuarterTurn, {-7.6, 12.6}, S_OK, VARIANT_TRUE},
        {"just beyond the turned corner", &c_QuarterTurn, {-7.75, 12.75}, S_FALSE, VARIANT_FALSE},
        {"where the unturned square was", &c_QuarterTurn, {10, 5}, S_FALSE, VARIANT_FALSE},
    };
    Trelmar::DPoint at{10, 5};
    for (const Case& c : cases) {
        Trelmar::DPoint point = c.point;
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a result left unwritten would
        // fail the check.
        SHORT hit = 7;
        // HitTestMarker takes a non-const pointer while the table points at constants; the cast
        // bridges that, and the call must not write through it.
        Trelmar::Transformation2D* transform = const_cast<Trelmar::Transformation2D*>(c.transform);
        EXPECT_EQ(square->HitTestMarker(&point, 1.0, canvas.Get(), &at, transform, -1, &hit),
                  c.code)
            << c.name;
        EXPECT_EQ(hit, c.hit) << c.name;
    }
}

// The result word is both input and output. Option 0 joins by OR: true if the caller's word was
// set or the square meets the shape. Option 1 joins by AND: true if the word was set and the
// square lies within the shape. The return code repeats it, S_OK for true and S_FALSE for false.
// So a square apart from the shape stays true with -1 under option 0, and one within it stays
// false with 0 under option 1.
TEST_F(SquareMarkerTest, IntersectionFollowsTheResultWordRule) {
    struct Case {
        const char* name;
        Trelmar::DRect test;
        SHORT option;
        SHORT preset;
        HRESULT code;
        SHORT result;
    };
    // The square at (10, 5) is (8, 3)..(12, 7).
    const Case cases[] = {
        {"meets, option 0", {11, 6, 20, 20}, 0, 0, S_OK, VARIANT_TRUE},
        {"meets, option 1: not within", {11, 6, 20, 20}, 1, -1, S_FALSE, VARIANT_FALSE},
        {"within, option 0", {0, 0, 20, 20}, 0, 0, S_OK, VARIANT_TRUE},
        {"within, option 1", {0, 0, 20, 20}, 1, -1, S_OK, VARIANT_TRUE},
        {"apart, option 0", {30, 30, 40, 40}, 0, 0, S_FALSE, VARIANT_FALSE},
        {"apart, option 1", {30, 30, 40, 40}, 1, -1, S_FALSE, VARIANT_FALSE},
        {"apart, option 0 keeps the caller's word", {30, 30, 40, 40}, 0, -1, S_OK, VARIANT_TRUE},
        {"within, option 1 keeps the caller's word", {0, 0, 20, 20}, 1, 0, S_FALSE, VARIANT_FALSE},
    };
    Trelmar::DPoint at{10, 5};
    for (const Case& c : cases) {
        const ComPtr<IFiguronWrapper> test = ZKR::ConvertToFiguronWrapper(
            Rectangle(c.test.xmin, c.test.ymin, c.test.xmax, c.test.ymax).Get(), VARIANT_TRUE, 0.0);
        ASSERT_TRUE(test) << c.name;
        SHORT result = c.preset;
        EXPECT_EQ(square->IntersectTestMarker(test.Get(), 0.0, canvas.Get(), &at, nullptr, -1,
                                              c.option, &result),
                  c.code)
            << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
    // Under the quarter turn the square lies at x -7..-3, clear of the rectangle.
    const ComPtr<IFiguronWrapper> test =
        ZKR::ConvertToFiguronWrapper(Rectangle(0, 0, 20, 20).Get(), VARIANT_TRUE, 0.0);
    Trelmar::Transformation2D turn = c_QuarterTurn;
    // Option 0 keeps a word that is already set, so it must start at 0 for a miss to show.
    SHORT result = 0;
    EXPECT_EQ(
        square->IntersectTestMarker(test.Get(), 0.0, canvas.Get(), &at, &turn, -1, 0, &result),
        S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
}

TEST_F(SquareMarkerTest, OutlineBoundsAndEstimate) {
    ComPtr<IZKRMultiPath> outline;
    zolt::engine::CreateMultiPath(nullptr, outline.Put());
    Trelmar::Transformation2D move = Trelmar::Transformation2D::Translation(10, 5);
    ASSERT_EQ(square->QueryMarkerOutline(outline.Get(), canvas.Get(), &move), S_OK);
    Trelmar::Transformation2D turn = c_QuarterTurn;
    ASSERT_EQ(square->QueryMarkerOutline(outline.Get(), canvas.Get(), &turn), S_OK);
    LONG count = 0;
    outline->get_PathCount(&count);
    ASSERT_EQ(count, 2) << "each call appends one square";
    ComPtr<IZKRPath> first;
    outline->get_Path(0, first.Put());
    EXPECT_THAT(Points(first.Get()), ElementsAre(Trelmar::DPoint{8, 3}, Trelmar::DPoint{12, 3},
                                                 Trelmar::DPoint{12, 7}, Trelmar::DPoint{8, 7}));
    ComPtr<IZKRPath> second;
    outline->get_Path(1, second.Put());
    // The corners keep their order through the turn: (-2, -2), (2, -2), (2, 2), (-2, 2) become (2,
    // -2), (2, 2), (-2, 2), (-2, -2). The list therefore no longer starts at the lower left.
    EXPECT_THAT(Points(second.Get()), ElementsAre(Trelmar::DPoint{2, -2}, Trelmar::DPoint{2, 2},
                                                  Trelmar::DPoint{-2, 2}, Trelmar::DPoint{-2, -2}));

    Trelmar::DPoint at{10, 5};
    Trelmar::DRect bounds;
    ASSERT_EQ(
        square->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0), &turn, -1, &bounds),
        S_OK);
    EXPECT_EQ(bounds, Trelmar::DRect(-7, 8, -3, 12));
    // bounds still holds the turned box, so the unturned result shows that it is overwritten and
    // not merged.
    ASSERT_EQ(
        square->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(1), nullptr, -1, &bounds),
        S_OK);
    EXPECT_EQ(bounds, Trelmar::DRect(8, 3, 12, 7));

    for (ULONG estimate : {0u, 1u}) {
        Trelmar::DRect box;
        // Filled with nines so that a frame left unwritten differs from both expected ones.
        Trelmar::Transformation2D frame(9, 9, 9, 9, 9, 9);
        ASSERT_EQ(
            square->QueryBoundsEstimateEx(zoltZKRBoundEstimate(estimate), &move, &box, &frame),
            S_OK);
        // The box stays in the square's own coordinates, 2 to each side of the origin, and the
        // move is handed back in frame. With no transformation, frame is the default one.
        EXPECT_EQ(box, Trelmar::DRect(-2, -2, 2, 2));
        EXPECT_EQ(frame, move);
        ASSERT_EQ(
            square->QueryBoundsEstimateEx(zoltZKRBoundEstimate(estimate), nullptr, &box, &frame),
            S_OK);
        EXPECT_EQ(frame, Trelmar::Transformation2D());
    }
    Trelmar::DRect box;
    Trelmar::Transformation2D frame;
    EXPECT_EQ(square->QueryBoundsEstimateEx(zoltZKRBoundEstimate(2), nullptr, &box, &frame),
              E_INVALIDARG);
}

// --- the symbol's answers --------------------------------------------------------

TEST_F(SquareMarkerTest, AnswersAsSetAndScalesItsHalfSide) {
    double factor = 0;
    double value = 0;
    // Until coefficients are set, the value follows the half side: 2, then 2 * 1.5 = 3 after
    // Scale. SetInflateCoefs replaces both numbers.
    ASSERT_EQ(square->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 2.0);
    EXPECT_EQ(square->Scale(1.5), S_OK);
    square->QueryInflateCoefs(&factor, &value);
    EXPECT_EQ(value, 3.0) << "Scale multiplies h";
    square->SetInflateCoefs(1.25, 0.5);
    square->QueryInflateCoefs(&factor, &value);
    EXPECT_EQ(factor, 1.25);
    EXPECT_EQ(value, 0.5);

    SHORT flag = 7;
    LONG flags = 7;
    EXPECT_EQ(square->get_Enabled(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(square->IsVisible(&flag), S_OK);
    EXPECT_EQ(square->HasClipping(&flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(square->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0);

    square->put_Enabled(0);
    square->SetVisible(false);
    square->SetHasClipping(true);
    square->SetModifiedGSFlags(0x22);
    // Null is accepted here, as the return code carries the answer too: S_OK for enabled and
    // S_FALSE for not.
    EXPECT_EQ(square->get_Enabled(nullptr), S_FALSE);
    EXPECT_EQ(square->IsVisible(&flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(square->HasClipping(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    square->QueryModifiedGSFlags(&flags);
    EXPECT_EQ(flags, 0x22);
}

TEST_F(SquareMarkerTest, LogsCallsAndFailsOnDemand) {
    square->LogTo(canvas.Get());
    // A scripted failure stays until ClearFailures. The call is logged before it fails, so the
    // canvas sees the square's line but no DrawPath.
    square->Fail("DrawMarker", E_UNEXPECTED);
    square->Fail("get_Enabled", E_ACCESSDENIED);
    EXPECT_EQ(square->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(square->put_MarkerAsFill(VARIANT_TRUE), S_OK);
    EXPECT_EQ(square->DrawMarker(canvas.Get(), 1, 2, nullptr, -1), E_UNEXPECTED);
    EXPECT_EQ(square->get_Enabled(nullptr), E_ACCESSDENIED);
    EXPECT_THAT(canvas->Calls(),
                ElementsAre("Square.SetupCanvas", "Square.put_MarkerAsFill(-1)",
                            "Square.DrawMarker((1 2), null, -1)", "Square.get_Enabled"))
        << "a scripted failure draws nothing";
    EXPECT_EQ(square->MarkerAsFill(), VARIANT_TRUE);
    square->ClearFailures();
    EXPECT_EQ(square->get_Enabled(nullptr), S_OK);
    // Four calls before ClearFailures and one after it; reading MarkerAsFill adds no line.
    EXPECT_EQ(square->Lines().size(), 5u);
}

TEST_F(SquareMarkerTest, NullPointersAreReported) {
    ExpectReport("canvas");
    ExpectReport("pbHit");
    ExpectReport("rect");
    ExpectReport("outline");
    Trelmar::DPoint at{0, 0};
    EXPECT_EQ(square->DrawMarker(nullptr, 0, 0, nullptr, -1), E_POINTER);
    EXPECT_EQ(square->HitTestMarker(&at, 1, canvas.Get(), &at, nullptr, -1, nullptr), E_POINTER);
    EXPECT_EQ(
        square->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0), nullptr, -1, nullptr),
        E_POINTER);
    EXPECT_EQ(square->QueryMarkerOutline(nullptr, canvas.Get(), nullptr), E_POINTER);
    EXPECT_THAT(square->Lines(), IsEmpty()) << "checks come before anything else";
}

// --- copies, persistence and creation -------------------------------------------

ComPtr<SquareMarker> Configured() {
    // The settings differ from a new square's, so one lost in copying or loading would show. The
    // inflate value 4 also differs from the half side 2.5, which proves the two are kept apart.
    ComPtr<SquareMarker> marker = SquareMarker::Create(2.5, "A");
    marker->SetEnabled(false);
    marker->SetHasClipping(true);
    marker->SetModifiedGSFlags(0x20);
    marker->SetInflateCoefs(1.5, 4.0);
    return marker;
}

void ExpectConfigured(IZKRBasicMarkerSymbol* marker) {
    SHORT flag = 7;
    LONG flags = 0;
    double factor = 0;
    double value = 0;
    EXPECT_EQ(marker->get_Enabled(&flag), S_FALSE);
    EXPECT_EQ(marker->HasClipping(&flag), S_OK);
    marker->QueryModifiedGSFlags(&flags);
    EXPECT_EQ(flags, 0x20);
    marker->QueryInflateCoefs(&factor, &value);
    EXPECT_EQ(factor, 1.5);
    EXPECT_EQ(value, 4.0);
    Trelmar::DRect box;
    Trelmar::Transformation2D frame;
    // The half side is read by way of the estimate: a box from -2.5 to 2.5 means half side 2.5.
    // Working through the interface and not SquareMarker lets this check serve copies and loaded
    // objects.
    marker->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), nullptr, &box, &frame);
    EXPECT_EQ(box, Trelmar::DRect(-2.5, -2.5, 2.5, 2.5));
}

TEST_F(SquareMarkerTest, DuplicateGivesAnEqualSquare) {
    ComPtr<SquareMarker> marker = Configured();
    ComPtr<IZKRSymbol> copy;
    ASSERT_EQ(marker->Duplicate(copy.Put()), S_OK);
    ComPtr<IZKRBasicMarkerSymbol> basic = QueryAs<IZKRBasicMarkerSymbol>(copy.Get());
    ASSERT_TRUE(basic);
    ExpectConfigured(basic.Get());
    ComPtr<IClone> clone = QueryAs<IClone>(copy.Get());
    VARIANT_BOOL equal = VARIANT_FALSE;
    ASSERT_EQ(marker->IsEqual(clone.Get(), &equal), S_OK);
    EXPECT_TRUE(equal);
    // A change to the original must make them unequal; a copy sharing its state would still
    // compare equal.
    marker->SetHalfSide(3);
    marker->IsEqual(clone.Get(), &equal);
    EXPECT_FALSE(equal) << "the half side is content";

    // copy still holds the first duplicate when this call starts, and must be null after the
    // failure.
    marker->Fail("Duplicate", E_OUTOFMEMORY);
    EXPECT_EQ(marker->Duplicate(copy.Put()), E_OUTOFMEMORY);
    EXPECT_EQ(copy.Get(), nullptr);
}

TEST_F(SquareMarkerTest, RoundTripsThroughObjectSaveAndLoad) {
    ComPtr<SquareMarker> marker = Configured();
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(Qon::SaveObject(stream.Get(), marker->Marker()), S_OK);
    LARGE_INTEGER zero{};
    // Saving leaves the position at the end, so loading needs the stream taken back to its start.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ComPtr<IZKRBasicMarkerSymbol> loaded;
    ASSERT_EQ(Qon::LoadObjectAs(stream.Get(), loaded.Put()), S_OK);
    ASSERT_TRUE(loaded);
    ExpectConfigured(loaded.Get());
    EXPECT_TRUE(QueryAs<IZKRCollectionItemInternal>(loaded.Get())) << "a collection item";

    // A stream of nothing but the version word separates two refusals: 2 is turned down for the
    // version itself, while 1 passes that test and fails when the fields run out.
    const int16_t newer = 2;
    ComPtr<IStream> bytes;
    ZKR::CreateMemoryStreamOnBytes(&newer, sizeof(newer), bytes.Put());
    EXPECT_EQ(marker->Load(bytes.Get()), ZKR_E_STREAMVERSION);
    const int16_t version = 1;
    ZKR::CreateMemoryStreamOnBytes(&version, sizeof(version), bytes.Put());
    EXPECT_EQ(marker->Load(bytes.Get()), E_FAIL) << "a block cut short";
    // Both failed loads must leave the marker's old settings in place.
    ExpectConfigured(marker->Marker());
}

TEST_F(SquareMarkerTest, IsMadeByItsTestClassIdentifier) {
    // CoCreateInstance can find CLSID_SquareMarker once this has registered it, so the
    // registration comes first.
    RegisterTestMarkerClasses();
    ComPtr<IZKRBasicMarkerSymbol> made;
    ASSERT_EQ(CoCreateInstance(CLSID_SquareMarker, nullptr, CLSCTX_ALL,
                               iid_of<IZKRBasicMarkerSymbol>(), made.PutVoid()),
              S_OK);
    ASSERT_TRUE(made);
    double factor = 0;
    double value = 0;
    made->QueryInflateCoefs(&factor, &value);
    EXPECT_EQ(value, 1.0) << "a made square has half side 1";
}

}  // namespace
}  // namespace ZKRTest
