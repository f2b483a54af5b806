// The marker placement callback driven directly (positions handed in by the
// test) and the placement routine driven through the op with the reference
// placement strategy and square markers.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PlacementTestSupport.h"
#include "core/nesting/NestingGuard.h"
#include "core/request/DrawRequestArgs.h"
#include "core/request/GetOutlineRequestArgs.h"
#include "core/request/HitTestRequestArgs.h"
#include "core/request/IntersectTestRequestArgs.h"
#include "core/request/QueryBoundsRequestArgs.h"
#include "engine/color/ColorCreation.h"
#include "markers/ZKRSimpleMarkerSymbol.h"
#include "ostrivel/MarkerTransformation.h"
#include "painting/ops/ZKRMarkerPlacementCallback.h"
#include "support/markers/MarkerSlots.h"
#include "support/markers/RecordingBoundsReceiver2.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {
namespace {

using ZKR::ZKRMarkerPlacementCallback;

// A marker position without turn or scale: a marker's box is simply shifted by (x, y).
Trelmar::Transformation2D At(double x, double y) {
    return Trelmar::Transformation2D::Translation(x, y);
}

// Fixture for driving the callback by hand. AddMarkers fills the op and the per-marker arrays,
// SetUpCallback lends both to a callback on the test's stack, the test then calls PlaceMarkers,
// Skip or IsClippedOut, and Answered reads from the canvas record which markers were asked.
// AddMarkers has to run before SetUpCallback, because the callback keeps raw pointers into the
// vectors and a later assign may move their storage.
class PlacementCallbackTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        canvas = ZKR::ReferenceCanvas::Create();
        ASSERT_TRUE(canvas);
        // Reaches far beyond the positions used in the drawing tests, so no marker is culled
        // unless a test narrows the rectangle itself.
        canvas->SetVisibleBounds(Trelmar::DRect(-100, -100, 100, 100));
        // Attach takes over the reference the new object starts with instead of adding another
        // one, so the op goes away when the fixture lets go of it.
        op = ComPtr<ZKR::ZKRMarkerPlacementOp>::Attach(new ZKR::ZKRMarkerPlacementOp());
        placement = ZKR::ReferenceMarkerPlacement::Create();
        ASSERT_TRUE(placement);
    }
    void TearDown() override {
        // Checked for each test of this fixture and of the one derived from it: what was opened on
        // the canvas must have been closed again, also after a scripted failure.
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        squares.clear();
        op = nullptr;
        placement = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }

    // Adds square markers by name ("" adds an empty entry).
    void AddMarkers(std::vector<std::string> names, double halfSide = 1.0) {
        for (const std::string& name : names) {
            if (name.empty()) {
                // An empty entry counts in Markers().Count() but gets no element in squares.
                // Indexes into squares therefore fall behind the op's indexes after an empty
                // entry.
                ASSERT_EQ(op->Markers().Add(nullptr), S_OK);
                continue;
            }
            ComPtr<SquareMarker> square = SquareMarker::Create(halfSide, name);
            // Sends the marker's own calls to the canvas record, under its name. Answered depends
            // on this, and it keeps marker and canvas calls in one common order.
            square->LogTo(canvas.Get());
            ASSERT_EQ(op->Markers().Add(square->Marker()), S_OK);
            squares.push_back(square);
        }
        // Sized by the op's count and not by names, so that empty entries have their slot too and
        // a marker index fits the three arrays directly. A second call of AddMarkers rewrites the
        // values of the earlier markers with its own halfSide.
        extents.assign(op->Markers().Count(), halfSide);
        boxes.assign(op->Markers().Count(),
                     Trelmar::DRect(-halfSide, -halfSide, halfSide, halfSide));
        // Identity frames: each marker's box stands square to the axes around its position.
        frames.assign(op->Markers().Count(), Trelmar::Transformation2D());
    }
    // Hands the callback what the placement routine would otherwise give it. Except for the
    // visible bounds these are borrowed pointers, so the fixture's arrays and the request must
    // outlive the callback's use. The clip path and clip multipath are not set here; tests that
    // clip assign them afterwards.
    void SetUpCallback(
        ZKRMarkerPlacementCallback& callback, ZKR::PaintOpRequestArgs* args,
        zoltZKRMarkerPlacementClipping clipping = zoltZKRMarkerPlacementClippingNone) {
        callback.m_pParent = op.Get();
        callback.m_pArgs = args;
        callback.m_pCanvas = canvas.Get();
        callback.m_pExtents = extents.data();
        callback.m_pBoxes = boxes.data();
        callback.m_pFrames = frames.data();
        // Lent by address, so the callback reads the fixture's own member. It is the identity
        // unless a test changes it.
        callback.m_pBackTransformation = &back;
        callback.m_PlacementClipping = clipping;
        // Copied at this moment. A test that wants other visible bounds has to set them on the
        // canvas before it calls SetUpCallback.
        canvas->QueryVisibleBounds(&callback.m_VisibleBounds);
    }
    // The markers that answered `operation`, in order, from the record.
    std::vector<std::string> Answered(const std::string& operation) const {
        std::vector<std::string> names;
        for (const std::string& line : canvas->Calls()) {
            const size_t dot = line.find('.');
            if (dot != std::string::npos &&
                line.compare(dot + 1, operation.size(), operation) == 0 &&
                line.compare(0, 7, "Export.") != 0)
                names.push_back(line.substr(0, dot));
        }
        return names;
    }
    // A closed ring of four corners. The first corner is given again as the fifth point, and
    // CloseFigure then marks the figure as closed, which makes it usable as an area for clipping.
    ComPtr<IZKRPath> Square(double x0, double y0, double x1, double y1) {
        ComPtr<IZKRPath> path;
        EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
        const Trelmar::DPoint points[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        EXPECT_EQ(path->Query72(points, 5), S_OK);
        path->CloseFigure();
        return path;
    }

    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<ZKR::ZKRMarkerPlacementOp> op;
    ComPtr<ZKR::ReferenceMarkerPlacement> placement;
    // Only the real markers, in the order they were added; tests use it to disable a marker or
    // make it fail.
    std::vector<ComPtr<SquareMarker>> squares;
    // The next three run parallel to the op's marker list, one element per entry, empty ones
    // included.
    std::vector<double> extents;
    std::vector<Trelmar::DRect> boxes;
    std::vector<Trelmar::Transformation2D> frames;
    Trelmar::Transformation2D back;
};

// Seven positions one unit apart on the x axis. With the default half side of 1 neighbouring
// squares overlap, which does not matter where only the order of the markers is tested.
const std::vector<Trelmar::Transformation2D> c_Seven = {At(0, 0), At(1, 0), At(2, 0), At(3, 0),
                                                        At(4, 0), At(5, 0), At(6, 0)};

// --- the marker sequence ---------------------------------------------------------------

TEST_F(PlacementCallbackTest, MarkersFollowOneAnotherAcrossBatches) {
    // Seven positions over three markers use the indexes 0, 1, 2, 0, 1, 2, 0 and leave the index
    // at 1. The callback keeps it between calls, so the next batch goes on with B instead of
    // starting again at A.
    AddMarkers({"A", "B", "C"});
    ZKR::DrawRequestArgs draw;
    ZKRMarkerPlacementCallback callback;
    SetUpCallback(callback, &draw);
    // Starts as TRUE so that the check below proves the callback wrote FALSE, and did not just
    // leave the variable alone.
    SHORT stop = VARIANT_TRUE;
    ASSERT_EQ(callback.PlaceMarkers(c_Seven.data(), 7, &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    EXPECT_THAT(Answered("DrawMarker"), ElementsAre("A", "B", "C", "A", "B", "C", "A"));
    // Without this the second Answered would list the first batch as well.
    canvas->ClearCalls();
    ASSERT_EQ(callback.PlaceMarkers(c_Seven.data(), 1, &stop), S_OK);
    EXPECT_THAT(Answered("DrawMarker"), ElementsAre("B"));
}

TEST_F(PlacementCallbackTest, EmptyAndDisabledEntriesConsumeTheirPosition) {
    // The op's entries are A, empty, B, C. Seven positions visit the indexes 0, 1, 2, 3, 0, 1, 2;
    // the empty entry and the disabled C draw nothing but still use up their position, which
    // leaves A, B, A, B. Were they passed over without using a position, the sequence would be A,
    // B, A, B, A, B, A.
    AddMarkers({"A", "", "B", "C"});
    // Index 2 here but index 3 in the op, since the empty entry has no square.
    squares[2]->SetEnabled(false);  // C
    ZKR::DrawRequestArgs draw;
    ZKRMarkerPlacementCallback callback;
    SetUpCallback(callback, &draw);
    SHORT stop = VARIANT_FALSE;
    ASSERT_EQ(callback.PlaceMarkers(c_Seven.data(), 7, &stop), S_OK);
    EXPECT_THAT(Answered("DrawMarker"), ElementsAre("A", "B", "A", "B"));
    EXPECT_EQ(Answered("DrawMarker").size(), 4u);
}

TEST_F(PlacementCallbackTest, SkipMovesTheIndexModuloTheMarkerCount) {
    AddMarkers({"A", "B", "C"});
    ZKR::DrawRequestArgs draw;
    ZKRMarkerPlacementCallback callback;
    SetUpCallback(callback, &draw);
    SHORT stop = VARIANT_TRUE;
    // Skipping moves the index as placing five markers would: (0 + 5) mod 3 = 2, so the next
    // marker placed is C.
    EXPECT_EQ(callback.Skip(5, &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    EXPECT_EQ(callback.m_nMarkerIndex, 2u);
    ASSERT_EQ(callback.PlaceMarkers(c_Seven.data(), 1, &stop), S_OK);
    EXPECT_THAT(Answered("DrawMarker"), ElementsAre("C"));
}

// An empty marker list leaves nothing to count modulo. Both calls answer S_FALSE, still write
// FALSE to stop so that the strategy does not break off, and leave the index at 0.
TEST_F(PlacementCallbackTest, WithoutMarkersNothingMoves) {
    ZKR::DrawRequestArgs draw;
    ZKRMarkerPlacementCallback callback;
    SetUpCallback(callback, &draw);
    SHORT stop = VARIANT_TRUE;
    EXPECT_EQ(callback.PlaceMarkers(c_Seven.data(), 7, &stop), S_FALSE);
    EXPECT_EQ(stop, VARIANT_FALSE);
    EXPECT_EQ(callback.Skip(3, &stop), S_FALSE);
    EXPECT_EQ(callback.m_nMarkerIndex, 0u);
}

TEST_F(PlacementCallbackTest, ArgumentsFromTheStrategyAreChecked) {
    AddMarkers({"A", "B"});
    ZKR::DrawRequestArgs draw;
    ZKRMarkerPlacementCallback callback;
    SetUpCallback(callback, &draw);
    SHORT stop = VARIANT_FALSE;
    // Reports have to be announced before the calls that raise them. The five stand in the order
    // of the calls below: two for a missing stop pointer, two for a negative count, one for
    // missing positions.
    ExpectReport("pbStop");
    ExpectReport("pbStop");
    ExpectReport("count >= 0");
    ExpectReport("count >= 0");
    ExpectReport("transformations != nullptr || count == 0");
    EXPECT_EQ(callback.PlaceMarkers(c_Seven.data(), 1, nullptr), E_POINTER);
    EXPECT_EQ(callback.Skip(1, nullptr), E_POINTER);
    EXPECT_EQ(callback.PlaceMarkers(c_Seven.data(), -1, &stop), E_INVALIDARG);
    EXPECT_EQ(callback.Skip(-1, &stop), E_INVALIDARG);
    EXPECT_EQ(callback.PlaceMarkers(nullptr, 2, &stop), E_POINTER);
    // No positions with a count of 0 is a valid empty batch: it succeeds and raises no report.
    EXPECT_EQ(callback.PlaceMarkers(nullptr, 0, &stop), S_OK);
    EXPECT_THAT(Answered("DrawMarker"), IsEmpty());
}

TEST_F(PlacementCallbackTest, TheCallbackAnswersItsInterfacesAndNeverFreesItself) {
    AddMarkers({"A"});
    ZKR::DrawRequestArgs draw;
    // Taken before the callback exists, so that both the rise by one and the return to this value
    // can be checked.
    const LONG before = zolt::ModuleObjectCount();
    {
        ZKRMarkerPlacementCallback callback;
        SetUpCallback(callback, &draw);
        EXPECT_EQ(zolt::ModuleObjectCount(), before + 1);
        IZKRMarkerPlacementCallback* itf = &callback;
        ComPtr<IMarshal> marshal;
        // The callback offers IMarshal but not ISupportErrorInfo, and it lives on the stack, so
        // its lifetime is bound to the scope and not to its reference count.
        EXPECT_EQ(itf->QueryInterface(iid_of<IMarshal>(), reinterpret_cast<void**>(marshal.Put())),
                  S_OK);
        // Drops the reference taken through the query before the count is tested with Release
        // below.
        marshal = nullptr;
        ComPtr<ISupportErrorInfo> info;
        EXPECT_EQ(
            itf->QueryInterface(iid_of<ISupportErrorInfo>(), reinterpret_cast<void**>(info.Put())),
            E_NOINTERFACE);
        // A strategy's unbalanced Release does not free the stack object.
        EXPECT_EQ(itf->Release(), 0u);
        // Gives back the reference just released, so that the count is balanced again when the
        // scope ends.
        itf->AddRef();
        ComPtr<IZKRMarkerPlacementOp> parent;
        EXPECT_EQ(callback.get_ParentMarkerPlacementOp(parent.Put()), S_OK);
        EXPECT_EQ(parent.Get(), static_cast<IZKRMarkerPlacementOp*>(op.Get()));
    }
    // The callback counted as one module object while it lived; leaving the scope must take it off
    // again.
    EXPECT_EQ(zolt::ModuleObjectCount(), before);
}

// --- queries per position --------------------------------------------------------------

TEST_F(PlacementCallbackTest, AHitTestEndsAtTheFirstMarkerHit) {
    AddMarkers({"A", "B", "C"});
    VARIANT_BOOL hit = VARIANT_FALSE;
    // The point (4, 0.5) with no tolerance: B at x = 2 covers 1 to 3 and misses it, C at x = 4
    // covers 3 to 5 and holds it.
    ZKR::HitTestRequestArgs request(Trelmar::DPoint{4, 0.5}, 0.0, &hit);
    ZKRMarkerPlacementCallback callback;
    SetUpCallback(callback, &request);
    // Squares of half side 1 at x = 0, 2, 4, 6: the third holds the point.
    const Trelmar::Transformation2D spaced[] = {At(0, 0), At(2, 0), At(4, 0), At(6, 0)};
    SHORT stop = VARIANT_FALSE;
    EXPECT_EQ(callback.PlaceMarkers(spaced, 4, &stop), S_OK);
    // A hit settles the request, so the callback asks the strategy to stop. The fourth position is
    // never tried, which the list of markers asked shows: A would otherwise appear a second time.
    EXPECT_EQ(stop, VARIANT_TRUE);
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_THAT(Answered("HitTestMarker"), ElementsAre("A", "B", "C"));
}

TEST_F(PlacementCallbackTest, AnIntersectionTestEndsWhenTheAnswerFlips) {
    AddMarkers({"A", "B"});
    // The test area covers x in [-2, 3]: squares at 0 and 2 meet it, 8 does not.
    const ComPtr<IFiguronWrapper> test =
        ZKR::ConvertToFiguronWrapper(Square(-2, -2, 3, 2).Get(), VARIANT_TRUE, 0.0);
    ASSERT_TRUE(test);
    const Trelmar::Transformation2D spaced[] = {At(0, 0), At(2, 0), At(8, 0), At(10, 0)};
    {
        // Option TRUE asks "does it contain every marker": the square at 2
        // reaches past 3 and ends the test with S_FALSE.
        VARIANT_BOOL result = VARIANT_TRUE;
        ZKR::IntersectTestRequestArgs request(test.Get(), 0.0, VARIANT_TRUE, &result);
        ZKRMarkerPlacementCallback callback;
        SetUpCallback(callback, &request);
        SHORT stop = VARIANT_FALSE;
        EXPECT_EQ(callback.PlaceMarkers(spaced, 4, &stop), S_FALSE);
        EXPECT_EQ(stop, VARIANT_TRUE);
        EXPECT_EQ(result, VARIANT_FALSE);
    }
    // The first request has also left its marker calls in the record; they must not count for the
    // second.
    canvas->ClearCalls();
    const ComPtr<IFiguronWrapper> far =
        ZKR::ConvertToFiguronWrapper(Square(7, -2, 9, 2).Get(), VARIANT_TRUE, 0.0);
    ASSERT_TRUE(far);
    {
        // Option FALSE ends at the first marker that meets it: the third.
        VARIANT_BOOL result = VARIANT_FALSE;
        ZKR::IntersectTestRequestArgs request(far.Get(), 0.0, VARIANT_FALSE, &result);
        ZKRMarkerPlacementCallback callback;
        SetUpCallback(callback, &request);
        SHORT stop = VARIANT_FALSE;
        EXPECT_EQ(callback.PlaceMarkers(spaced, 4, &stop), S_OK);
        EXPECT_EQ(stop, VARIANT_TRUE);
        // Compared against FALSE only, so that any nonzero value passes as a yes.
        EXPECT_NE(result, VARIANT_FALSE);
        EXPECT_THAT(Answered("IntersectTestMarker"), ElementsAre("A", "B", "A"));
    }
}

// Only the marker's centre counts here, not its extent. The centre at 5 lies between the rings and
// is dropped; the one at 10 lies in the second ring alone, so a single ring is enough to keep a
// marker.
TEST_F(PlacementCallbackTest, CentreClippingKeepsMarkersInsideAnyRing) {
    AddMarkers({"A"});
    ComPtr<IZKRMultiPath> rings;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, rings.Put()), S_OK);
    rings->AddPath(-1, Square(-1, -1, 1, 1).Get());
    rings->AddPath(-1, Square(9, -1, 11, 1).Get());
    ZKR::DrawRequestArgs draw;
    ZKRMarkerPlacementCallback callback;
    SetUpCallback(callback, &draw, zoltZKRMarkerPlacementClippingCentre);
    callback.m_pClipMultiPath = rings.Get();
    const Trelmar::Transformation2D p0 = At(0, 0), p5 = At(5, 0), p10 = At(10, 0);
    EXPECT_FALSE(callback.IsClippedOut(&p0, 0));
    EXPECT_TRUE(callback.IsClippedOut(&p5, 0));
    EXPECT_FALSE(callback.IsClippedOut(&p10, 0));
}

TEST_F(PlacementCallbackTest, CornerClippingByMode) {
    AddMarkers({"A"});
    // The clip square [0, 4]²; markers (half side 1) at x = 2 (inside), 4
    // (half out), 6 (out); and two rings side by side for the multipath.
    ComPtr<IZKRPath> clip = Square(0, 0, 4, 4);
    ComPtr<IZKRMultiPath> split;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, split.Put()), S_OK);
    split->AddPath(-1, Square(0, 0, 2, 4).Get());
    split->AddPath(-1, Square(2, 0, 4, 4).Get());
    ComPtr<IZKRMultiPath> none;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, none.Put()), S_OK);
    // Each row fills either path or multi and leaves the other null, so one kind of clip geometry
    // is tested at a time.
    const struct {
        zoltZKRMarkerPlacementClipping mode;
        IZKRPath* path;
        IZKRMultiPath* multi;
        double x;
        bool out;
    } cases[] = {
        {zoltZKRMarkerPlacementClippingEveryCorner, clip.Get(), nullptr, 2, false},
        {zoltZKRMarkerPlacementClippingEveryCorner, clip.Get(), nullptr, 4, true},
        {zoltZKRMarkerPlacementClippingSomeCorner, clip.Get(), nullptr, 4, false},
        {zoltZKRMarkerPlacementClippingSomeCorner, clip.Get(), nullptr, 6, true},
        // Corners spread over two paths do not keep the marker.
        {zoltZKRMarkerPlacementClippingEveryCorner, nullptr, split.Get(), 2, true},
        {zoltZKRMarkerPlacementClippingEveryCorner, nullptr, split.Get(), 1.0, false},
        {zoltZKRMarkerPlacementClippingEveryCorner, nullptr, none.Get(), 2, true},
        {zoltZKRMarkerPlacementClippingSomeCorner, nullptr, none.Get(), 2, true},
        {zoltZKRMarkerPlacementClippingNone, nullptr, none.Get(), 60, false},
    };
    // The markers stand at y = 2 and cover y from 1 to 3, within the clip's 0 to 4, so x alone
    // decides. At x = 4 the box runs from 3 to 5: two corners in and two out, kept by some-corner
    // and dropped by every-corner. At x = 2 the box from 1 to 3 has two corners in each half of
    // the split clip, and no single ring holds all four. At x = 1 it runs from 0 to 2 and lies on
    // the first ring's edges, which count as inside.
    for (const auto& c : cases) {
        ZKR::DrawRequestArgs draw;
        ZKRMarkerPlacementCallback callback;
        SetUpCallback(callback, &draw, c.mode);
        // A multipath without rings clips everything away in both corner modes, while the mode
        // without clipping ignores the clip geometry altogether, even at x = 60.
        callback.m_pClipPath = c.path;
        callback.m_pClipMultiPath = c.multi;
        const Trelmar::Transformation2D p = At(c.x, 2);
        EXPECT_EQ(callback.IsClippedOut(&p, 0), c.out) << c.mode << " at " << c.x;
    }
}

// With a second receiver on the op an outline request takes another course: each position goes to
// the receiver together with a visibility flag, no marker is asked for its outline and the outline
// stays empty. Clipping is reported through the flag, and a position that is clipped out is still
// handed over.
TEST_F(PlacementCallbackTest, AnOutlineWithASecondReceiverOnlyReportsPositions) {
    AddMarkers({"A", "", "B"});
    auto receiver = RecordingBoundsReceiver2::Create();
    ASSERT_EQ(op->putref_MarkerBoundsReceiver2(receiver.Get()), S_OK);
    ComPtr<IZKRMultiPath> outline;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, outline.Put()), S_OK);
    ZKR::GetOutlineRequestArgs request(outline.Get());
    // Ends at x = 2.5: A's box at position 1 reaches 2 and fits, the one at position 2 reaches 3
    // and does not.
    ComPtr<IZKRPath> clip = Square(-2, -2, 2.5, 2);
    ZKRMarkerPlacementCallback callback;
    SetUpCallback(callback, &request, zoltZKRMarkerPlacementClippingEveryCorner);
    callback.m_pClipPath = clip.Get();
    SHORT stop = VARIANT_FALSE;
    ASSERT_EQ(callback.PlaceMarkers(c_Seven.data(), 3, &stop), S_OK);
    // Reported positions do not move on: marker A takes all three, and the
    // one at x = 2 reaches past the clip.
    ASSERT_EQ(receiver->Positions().size(), 3u);
    EXPECT_EQ(receiver->Positions()[0].visible, VARIANT_TRUE);
    EXPECT_EQ(receiver->Positions()[1].visible, VARIANT_TRUE);
    EXPECT_EQ(receiver->Positions()[2].position.dx, 2.0);
    EXPECT_EQ(receiver->Positions()[2].visible, VARIANT_FALSE);
    EXPECT_EQ(callback.m_nMarkerIndex, 0u);
    EXPECT_THAT(Answered("QueryMarkerOutline"), IsEmpty());
    // The start value of -1 tells a count that was never written from a true count of 0.
    LONG paths = -1;
    outline->get_PathCount(&paths);
    EXPECT_EQ(paths, 0);
    // An error from the receiver is not swallowed; PlaceMarkers returns it unchanged, which lets a
    // strategy end the placement.
    receiver->FailAddMarkerPosition(E_FAIL);
    EXPECT_EQ(callback.PlaceMarkers(c_Seven.data(), 1, &stop), E_FAIL);
}

TEST_F(PlacementCallbackTest, BoundsUniteOnlyKeptMarkersMappedBack) {
    AddMarkers({"A"});
    ComPtr<IZKRPath> clip = Square(-1, -1, 3.5, 1);
    // The boxes cover -1 to 1, 1 to 3 and 3 to 5 in x. Unclipped, their union ends at 5. Under
    // every-corner clipping the third reaches past the clip's 3.5 and is left out as a whole, so
    // the union ends at 3 and not at 3.5.
    const Trelmar::Transformation2D positions[] = {At(0, 0), At(2, 0), At(4, 0)};
    const struct {
        zoltZKRMarkerPlacementClipping mode;
        Trelmar::DRect expected;
    } cases[] = {
        {zoltZKRMarkerPlacementClippingNone, Trelmar::DRect(-1, -1, 5, 1)},
        {zoltZKRMarkerPlacementClippingEveryCorner, Trelmar::DRect(-1, -1, 3, 1)},
    };
    for (const auto& c : cases) {
        // Made anew for each case, because the callback unites the markers' boxes into it and an
        // earlier result would stay in the union.
        Trelmar::DRect bounds;
        ZKR::QueryBoundsRequestArgs request(&bounds, 0);
        ZKRMarkerPlacementCallback callback;
        SetUpCallback(callback, &request, c.mode);
        callback.m_pClipPath = clip.Get();
        SHORT stop = VARIANT_FALSE;
        ASSERT_EQ(callback.PlaceMarkers(positions, 3, &stop), S_OK);
        EXPECT_EQ(bounds, c.expected) << c.mode;
    }
    // W maps the boxes back: a scale of 2.
    Trelmar::DRect bounds;
    ZKR::QueryBoundsRequestArgs request(&bounds, 0);
    // The box (-1, -1, 1, 1) at the origin becomes (-2, -2, 2, 2). The change reaches the callback
    // through the pointer that SetUpCallback lends it.
    back = Trelmar::Transformation2D{2, 0, 0, 0, 2, 0};
    ZKRMarkerPlacementCallback callback;
    SetUpCallback(callback, &request);
    SHORT stop = VARIANT_FALSE;
    ASSERT_EQ(callback.PlaceMarkers(positions, 1, &stop), S_OK);
    EXPECT_EQ(bounds, Trelmar::DRect(-2, -2, 2, 2));
}

// --- single-marker drawing -------------------------------------------------------------

TEST_F(PlacementCallbackTest, OneMarkerIsSetUpOnceAndCulledByTheVisibleRectangle) {
    AddMarkers({"A"});
    // Must precede SetUpCallback, which copies the rectangle. Its right edge at 3.5 is the cut:
    // the square at 4 begins at 3 and still meets it, the one at 5 begins at 4 and is culled.
    canvas->SetVisibleBounds(Trelmar::DRect(-10, -10, 3.5, 10));
    ZKR::DrawRequestArgs draw;
    ZKRMarkerPlacementCallback callback;
    SetUpCallback(callback, &draw);
    SHORT stop = VARIANT_FALSE;
    ASSERT_EQ(callback.PlaceMarkers(c_Seven.data(), 7, &stop), S_OK);
    // Squares reach 1 from x: those at 0..4 meet the rectangle.
    EXPECT_EQ(Answered("SetupCanvas").size(), 1u);
    EXPECT_EQ(Answered("DrawMarker").size(), 5u);
    // With one marker the index has nowhere to go: 7 mod 1 = 0.
    EXPECT_EQ(callback.m_nMarkerIndex, 0u);
}

// The canvas is asked before the first marker is drawn, so a refusal leaves no DrawMarker in the
// record. Breaking off is not an error: the result is S_OK, and the stop flag alone tells the
// strategy to end.
TEST_F(PlacementCallbackTest, OneMarkerStopsWhenTheCanvasSaysSo) {
    AddMarkers({"A"});
    canvas->SetContinueAnswers(0);
    ZKR::DrawRequestArgs draw;
    ZKRMarkerPlacementCallback callback;
    SetUpCallback(callback, &draw);
    SHORT stop = VARIANT_FALSE;
    EXPECT_EQ(callback.PlaceMarkers(c_Seven.data(), 7, &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_TRUE);
    EXPECT_THAT(Answered("DrawMarker"), IsEmpty());
}

// --- the placement routine through the op ----------------------------------------------

class PlacementRoutineTest : public PlacementCallbackTest {
protected:
    // Adds the placement strategy to the op. From here on tests go through the op, which builds
    // its own callback, and no longer need SetUpCallback.
    void SetUp() override {
        PlacementCallbackTest::SetUp();
        ASSERT_EQ(op->putref_MarkerPlacement(placement.Get()), S_OK);
    }
    IZKRPaintingOp* Op() { return static_cast<IZKRPaintingOp*>(op.Get()); }
    // Stays open, unlike Square: it has a length for markers to go along but encloses no area,
    // which matters as soon as clipping is on.
    ComPtr<IZKRPath> Line(std::vector<Trelmar::DPoint> points) {
        ComPtr<IZKRPath> path;
        EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
        EXPECT_EQ(path->Query72(points.data(), LONG(points.size())), S_OK);
        return path;
    }
};

// One arrangement of three markers has to come out the same in each kind of request. The squares
// around 0, 10 and 20 give bounds from -1 to 21 in x, and the outline's bounds must agree with the
// bounds request.
TEST_F(PlacementRoutineTest, MarkersGoAlongAPolylineForEveryRequest) {
    AddMarkers({"A", "B", "C"});
    // Step 10 along 25 units: positions at x = 0, 10, 20.
    ComPtr<IZKRPath> line = Line({{0, 0}, {25, 0}});
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    EXPECT_THAT(Answered("DrawMarker"), ElementsAre("A", "B", "C"));

    Trelmar::DRect bounds;
    EXPECT_EQ(Op()->QueryPathBounds(canvas.Get(), line.Get(), zoltZKRBoundsType(0), &bounds), S_OK);
    EXPECT_EQ(bounds, Trelmar::DRect(-1, -1, 21, 1));

    // Lies in B's square, which covers 9 to 11; the point at 5 lies in the gap between A's end at
    // 1 and B's start at 9.
    Trelmar::DPoint onB{10.5, 0.5};
    Trelmar::DPoint between{5, 0};
    VARIANT_BOOL hit = VARIANT_FALSE;
    EXPECT_EQ(Op()->HitTestPath(&onB, 0.0, canvas.Get(), line.Get(), &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // The flag is still TRUE from the hit before, so the check after this call also proves that a
    // miss writes FALSE.
    EXPECT_EQ(Op()->HitTestPath(&between, 0.0, canvas.Get(), line.Get(), &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);

    ComPtr<IZKRMultiPath> outline;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, outline.Put()), S_OK);
    EXPECT_EQ(Op()->QueryOutline(outline.Get(), canvas.Get(), line.Get(), nullptr), S_OK);
    Trelmar::DRect outlineBounds;
    outline->QueryBounds(&outlineBounds);
    EXPECT_EQ(outlineBounds, Trelmar::DRect(-1, -1, 21, 1));
}

TEST_F(PlacementRoutineTest, TheRectangleOfInterestIsTheExtentCutToTheVisibleArea) {
    AddMarkers({"A"});
    placement->SetInflateCoefs(2.0, 0.5);
    ComPtr<IZKRPath> line = Line({{0, 0}, {25, 0}});
    Trelmar::DRect inside(0, 0, 10, 10);
    // Lies beyond the visible area, and growing it by 2.5 does not help: it then starts at 197.5,
    // while the grown visible area ends at 102.5. The strategy is still called, with an empty
    // rectangle. Without a clip rectangle, as in the third draw, the visible area alone is grown.
    Trelmar::DRect off(200, 200, 300, 300);
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), &inside, 0.0), S_OK);
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), &off, 0.0), S_OK);
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    const auto& calls = placement->PlacementCalls();
    ASSERT_EQ(calls.size(), 3u);
    // Grown by s * largest extent + t = 2 * 1 + 0.5.
    EXPECT_EQ(calls[0].rectOfInterest, Trelmar::DRect(-2.5, -2.5, 12.5, 12.5));
    EXPECT_TRUE(calls[1].rectOfInterest->IsEmpty());
    EXPECT_EQ(calls[2].rectOfInterest, Trelmar::DRect(-102.5, -102.5, 102.5, 102.5));
}

// With geometry clipping nothing can be hit outside the area, so a point farther from it than the
// tolerance is answered before the strategy is even called. The point (25, 5) is 5 from the ring
// with a tolerance of 1.
TEST_F(PlacementRoutineTest, AClippedHitTestOutsideTheGeometryAsksNoMarker) {
    AddMarkers({"A", "B"});
    placement->SetClipping(zoltZKRMarkerPlacementClippingGeometry);
    ComPtr<IZKRPath> area = Square(0, 0, 20, 20);
    Trelmar::DPoint outside{25, 5};
    VARIANT_BOOL hit = VARIANT_TRUE;
    EXPECT_EQ(Op()->HitTestPath(&outside, 1.0, canvas.Get(), area.Get(), &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);
    EXPECT_THAT(Answered("HitTestMarker"), IsEmpty());
    EXPECT_TRUE(placement->PlacementCalls().empty());
    // Within the tolerance of the ring the markers are asked (none holds it).
    Trelmar::DPoint nearEdge{20.5, 5};
    EXPECT_EQ(Op()->HitTestPath(&nearEdge, 1.0, canvas.Get(), area.Get(), &hit), S_FALSE);
    EXPECT_EQ(placement->PlacementCalls().size(), 1u);
    EXPECT_FALSE(Answered("HitTestMarker").empty());
}

TEST_F(PlacementRoutineTest, AClippedDrawClipsTheCanvasByTheGeometry) {
    AddMarkers({"A", "B"});
    placement->SetClipping(zoltZKRMarkerPlacementClippingGeometry);
    ComPtr<IZKRPath> area = Square(0, 0, 20, 20);
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), area.Get(), nullptr, 0.0), S_OK);
    // Calls of the markers are filtered out, which leaves the frame around them: the clip opens, a
    // group within it receives the geometry as the clip shape, the group closes, and the last
    // RestoreState ends the clip after the markers.
    const std::vector<std::string> brackets =
        canvas->CallsOf({"BeginClip", "BeginGroup", "DrawPath", "RestoreState"});
    // Guards the four indexed checks below.
    ASSERT_GE(brackets.size(), 4u);
    EXPECT_THAT(brackets[0], ::testing::StartsWith("BeginClip(16"));
    EXPECT_THAT(brackets[1], ::testing::StartsWith("BeginGroup(256"));
    EXPECT_THAT(brackets[2], ::testing::StartsWith("DrawPath("));
    EXPECT_THAT(brackets[3], ::testing::StartsWith("RestoreState("));
    EXPECT_THAT(brackets.back(), ::testing::StartsWith("RestoreState("));
    EXPECT_FALSE(Answered("DrawMarker").empty());
}

TEST_F(PlacementRoutineTest, SmallMarkersOnKind17DevicesAreClippedAsAWhole) {
    // A fill placement with every-corner clipping; markers of side 2 under a
    // map scale m11: 2 * m11 below 1.5 switches to clipping by the geometry.
    const struct {
        double m11;
        // The second row sits exactly on the limit: 2 * 0.75 is 1.5, which is not below it, so
        // clipping stays with the single markers. The first row gives 2 * 0.5 = 1 and clips by the
        // geometry, seen as one BeginClip.
        bool wholeClip;
    } cases[] = {{0.5, true}, {0.75, false}};
    AddMarkers({"A"});
    placement->SetPaintOp(zoltZKRPaintOpFill);
    placement->SetClipping(zoltZKRMarkerPlacementClippingEveryCorner);
    canvas->DeviceSettings().deviceKind = 0x11;
    ComPtr<IZKRPath> area = Square(0, 0, 20, 20);
    for (const auto& c : cases) {
        canvas->Transformations().map = Trelmar::Transformation2D{c.m11, 0, 0, 0, c.m11, 0};
        // Page and map are kept equal, so that geometry and markers stay in one scale and only the
        // size on the map varies between the rows.
        canvas->Transformations().page = canvas->Transformations().map;
        canvas->ClearCalls();
        EXPECT_EQ(Op()->PaintPath(canvas.Get(), area.Get(), nullptr, 0.0), S_OK);
        EXPECT_EQ(canvas->CallsOf({"BeginClip"}).size(), c.wholeClip ? 1u : 0u) << c.m11;
    }
}

TEST_F(PlacementRoutineTest, AFillPlacementWorksInPageSpaceAndMapsTheOutlineBack) {
    AddMarkers({"A", "B"});
    // The paint kind decides the space. The strategy gets the geometry already converted, so its
    // step of 10 counts in page units, which is 5 in the path's own units here.
    placement->SetPaintOp(zoltZKRPaintOpFill);
    // Map scales by 2, page by 1: X = P^-1 M doubles the geometry.
    canvas->Transformations().map = Trelmar::Transformation2D{2, 0, 0, 0, 2, 0};
    ComPtr<IZKRPath> area = Square(0, 0, 10, 10);
    ComPtr<IZKRMultiPath> outline;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, outline.Put()), S_OK);
    EXPECT_EQ(Op()->QueryOutline(outline.Get(), canvas.Get(), area.Get(), nullptr), S_OK);
    ASSERT_EQ(placement->PlacementCalls().size(), 1u);
    EXPECT_EQ(placement->PlacementCalls()[0].geometryBounds, Trelmar::DRect(0, 0, 20, 20));
    // Grid points 0, 10, 20 in page space; squares of half side 1 there,
    // mapped back by a half: (-0.5, -0.5) .. (10.5, 10.5).
    Trelmar::DRect bounds;
    outline->QueryBounds(&bounds);
    EXPECT_EQ(bounds, Trelmar::DRect(-0.5, -0.5, 10.5, 10.5));
    // The map transformation is back.
    EXPECT_EQ(canvas->Transformations().map.m11, 2.0);
}

TEST_F(PlacementRoutineTest, AClippedOutlineKeepsOnlyWhatLiesInsideTheGeometry) {
    AddMarkers({"A"}, 0.5);
    placement->SetClipping(zoltZKRMarkerPlacementClippingGeometry);
    // Long enough to put just three markers on the ring, so that each one's share of the result
    // can be followed.
    ASSERT_EQ(placement->SetStep(100.0), S_OK);
    // Around the band's 220 units: positions at (-50, 10), (50, 10) and
    // (-40, 20); the first two keep a quarter of their square, the last a half.
    ComPtr<IZKRPath> band = Square(-50, 10, 50, 20);
    ComPtr<IZKRMultiPath> outline;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, outline.Put()), S_OK);
    EXPECT_EQ(Op()->QueryOutline(outline.Get(), canvas.Get(), band.Get(), nullptr), S_OK);
    Trelmar::DRect bounds;
    outline->QueryBounds(&bounds);
    EXPECT_EQ(bounds, Trelmar::DRect(-50, 10, 50, 20));

    // A line has no area: every marker lies outside it and nothing is added.
    ComPtr<IZKRPath> line = Line({{0, 0}, {25, 0}});
    ComPtr<IZKRMultiPath> none;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, none.Put()), S_OK);
    EXPECT_EQ(Op()->QueryOutline(none.Get(), canvas.Get(), line.Get(), nullptr), S_OK);
    // The marker outlines are fetched first and cut afterwards, so the markers are asked even
    // where nothing is left of them.
    EXPECT_FALSE(Answered("QueryMarkerOutline").empty());
    LONG paths = -1;
    none->get_PathCount(&paths);
    EXPECT_EQ(paths, 0);
}

TEST_F(PlacementRoutineTest, AClippedBoundsRequestIsCutToTheGeometry) {
    AddMarkers({"A"});
    // The second half of the test repeats the request without clipping and shows the extra unit on
    // each side, so the first result is due to the clip and not to the markers' positions.
    placement->SetClipping(zoltZKRMarkerPlacementClippingGeometry);
    ComPtr<IZKRPath> area = Square(0, 0, 20, 20);
    Trelmar::DRect bounds;
    EXPECT_EQ(Op()->QueryPathBounds(canvas.Get(), area.Get(), zoltZKRBoundsType(0), &bounds), S_OK);
    // Markers reach 1 past the ring; the clip keeps them within it.
    EXPECT_EQ(bounds, Trelmar::DRect(0, 0, 20, 20));
    placement->SetClipping(zoltZKRMarkerPlacementClippingNone);
    EXPECT_EQ(Op()->QueryPathBounds(canvas.Get(), area.Get(), zoltZKRBoundsType(0), &bounds), S_OK);
    EXPECT_EQ(bounds, Trelmar::DRect(-1, -1, 21, 21));
}

// Three conditions stand together here: the strategy allows it, the device is of a kind that takes
// it, and the canvas's marker transformation is a real rotation. The third is varied. The shear
// row shows that an off-diagonal term alone is not enough.
TEST_F(PlacementRoutineTest, MarkerAsFillNeedsATurnedMarkerTransformation) {
    const double pi = std::acos(-1.0);
    const struct {
        const char* name;
        Trelmar::Transformation2D marker;
        bool asFill;
    } cases[] = {
        {"30 degrees", Trelmar::Transformation2D::Rotation(pi / 6), true},
        {"0 degrees", Trelmar::Transformation2D(), false},
        {"shear", Trelmar::Transformation2D{1, 0.5, 0, 0, 1, 0}, false},
    };
    AddMarkers({"A"});
    placement->SetAllowMarkerAsFill(true);
    canvas->DeviceSettings().deviceKind = 0x500;
    ComPtr<IZKRPath> line = Line({{0, 0}, {25, 0}});
    for (const auto& c : cases) {
        canvas->Transformations().marker = c.marker;
        // The draw writes the flag into the marker itself, so the TRUE of the first row would
        // otherwise carry over into the next ones.
        squares[0]->put_MarkerAsFill(0);
        canvas->ClearCalls();
        EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK) << c.name;
        EXPECT_EQ(squares[0]->MarkerAsFill(), c.asFill ? VARIANT_TRUE : 0) << c.name;
        EXPECT_EQ(canvas->CallsOf({"Export.LastMarkerAsFill"}).size(), c.asFill ? 1u : 0u)
            << c.name;
    }
}

// A marker that paints its op again along a line: the op meets itself.
ZOLT_DEFINE_GUID(CLSID_RecursingMarker, "2D6E51A4-94C8-4B0E-8F3A-6B1D7C9E0A42");

// Its DrawMarker paints the very op that holds it, along the same line, so each draw leads to one
// more until something refuses. It fills only the slots that such a draw needs and answers
// E_NOTIMPL in the others.
class RecursingMarker final
    : public zolt::Implements<RecursingMarker, ZKRClone, ZKR::ZKRFTMarshaller, MarkerSlots,
                              ZKR::ZKRCollectionItem> {
public:
    ZOLT_CLASS_IDENTITY(RecursingMarker)
    HRESULT GetClassID(CLSID* clsid) override {
        *clsid = CLSID_RecursingMarker;
        return S_OK;
    }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT Duplicate(IZKRSymbol** copy) override {
        *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT QueryMarkerBounds(IZKRCanvas*, Trelmar::DPoint*, zoltZKRBoundsType,
                              Trelmar::Transformation2D*, LONG, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    IZKRPaintingOp* op = nullptr;  // not counted: the op holds the marker
    IZKRPath* line = nullptr;
    // Filled as the nested draws return, so the first element belongs to the innermost one.
    std::vector<HRESULT> results;
    // Visible and enabled on purpose: the op passes over disabled markers, and the recursion would
    // never start.
    HRESULT IsVisible(SHORT* visible) override {
        *visible = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT get_Enabled(SHORT* enabled) override {
        *enabled = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        *factor = 1.0;
        *value = 1.0;
        return S_OK;
    }
    HRESULT DrawMarker(IZKRCanvas* canvas, double, double, const Trelmar::Transformation2D*,
                       LONG) override {
        // Runs the whole nested draw before its result is stored. The returned error goes to the
        // op that asked for this marker.
        const HRESULT hr = op->PaintPath(canvas, line, nullptr, 0.0);
        results.push_back(hr);
        return hr;
    }
};

TEST_F(PlacementRoutineTest, AMarkerThatDrawsItsOwnOpEndsAtTheNestingBound) {
    // Shorter than the step of 10, so each level has one position at x = 0 and calls itself once.
    // A longer line would multiply the draws at each level.
    ComPtr<IZKRPath> line = Line({{0, 0}, {5, 0}});
    auto recursing = ComPtr<RecursingMarker>::Attach(new RecursingMarker());
    recursing->op = Op();
    recursing->line = line.Get();
    ASSERT_EQ(op->Markers().Add(static_cast<MarkerSlots*>(recursing.Get())), S_OK);
    ExpectReport("nesting depth");
    // The outermost draw succeeds although a DrawMarker deep inside returned E_FAIL: a failed
    // marker does not fail the draw that contains it.
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    ASSERT_FALSE(recursing->results.empty());
    // The innermost draw is refused; every level above it ends normally.
    EXPECT_EQ(recursing->results.front(), E_FAIL);
    // Back at zero, so each level has left the guard it entered, the refused one included.
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
    // The op outlives this test body, whereas the marker's pointer to the line is not counted.
    // Taking the marker out keeps the op from holding one whose line is gone.
    op->Markers().RemoveAll();
}

TEST_F(PlacementRoutineTest, FailuresCloseWhatWasOpenedAndLeakNothing) {
    const struct {
        const char* name;
        // Arms the failure just before the draw, after the scripts of the previous case have been
        // cleared. Geometry clipping is chosen in each row because only then are BeginClip and
        // BeginGroup called.
        std::function<void()> arm;
        zoltZKRMarkerPlacementClipping clipping;
    } cases[] = {
        {"BeginClip", [this] { canvas->FailCall("BeginClip", 1, E_FAIL); },
         zoltZKRMarkerPlacementClippingGeometry},
        {"BeginGroup", [this] { canvas->FailCall("BeginGroup", 1, E_FAIL); },
         zoltZKRMarkerPlacementClippingGeometry},
        {"PlaceOnPath", [this] { placement->ScriptFailure("PlaceOnPath", E_FAIL); },
         zoltZKRMarkerPlacementClippingGeometry},
    };
    AddMarkers({"A", "B"});
    ComPtr<IZKRPath> area = Square(0, 0, 20, 20);
    for (const auto& c : cases) {
        // Clears a failure scripted on the strategy by the case before, so that each row meets
        // only its own.
        placement->ClearScripts();
        placement->SetClipping(c.clipping);
        c.arm();
        const LONG before = zolt::ModuleObjectCount();
        // The error comes back unchanged. The object count shows that the failed request released
        // what it had created, and the bracket check that a clip already open was closed even when
        // the group or the strategy failed.
        EXPECT_EQ(Op()->PaintPath(canvas.Get(), area.Get(), nullptr, 0.0), E_FAIL) << c.name;
        EXPECT_EQ(zolt::ModuleObjectCount(), before) << c.name;
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty()) << c.name;
    }
    // A failing marker query and a failing position report end the request.
    placement->ClearScripts();
    placement->SetClipping(zoltZKRMarkerPlacementClippingNone);
    // Queries differ from drawing here: an error from a marker's hit test ends the request and is
    // returned, where a failed DrawMarker is passed over.
    squares[0]->Fail("HitTestMarker", E_UNEXPECTED);
    Trelmar::DPoint point{0, 0};
    VARIANT_BOOL hit = VARIANT_FALSE;
    EXPECT_EQ(Op()->HitTestPath(&point, 0.0, canvas.Get(), area.Get(), &hit), E_UNEXPECTED);
    auto receiver = RecordingBoundsReceiver2::Create();
    ASSERT_EQ(op->putref_MarkerBoundsReceiver2(receiver.Get()), S_OK);
    receiver->FailAddMarkerPosition(E_ACCESSDENIED);
    ComPtr<IZKRMultiPath> outline;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, outline.Put()), S_OK);
    // Read after the receiver and the outline were made, so that only objects left behind by the
    // request itself would show as a difference.
    const LONG before = zolt::ModuleObjectCount();
    EXPECT_EQ(Op()->QueryOutline(outline.Get(), canvas.Get(), area.Get(), nullptr), E_ACCESSDENIED);
    EXPECT_EQ(zolt::ModuleObjectCount(), before);
}

TEST_F(PlacementRoutineTest, ASimpleMarkerIsClippedByItsEstimatedBox) {
    // A simple marker of height 4 (box (-2, -2, 2, 2)) placed every 10 along
    // the 80 units of the ring of [0, 20]² (0 .. 70: the end is the start
    // again): unclipped all 8 draw; with every-corner clipping none lies
    // wholly inside, since each sits across the ring.
    auto marker = ComPtr<ZKR::ZKRSimpleMarkerSymbol>::Attach(new ZKR::ZKRSimpleMarkerSymbol());
    ComPtr<IZKRColor> red;
    ASSERT_EQ(ZKR::CreateRGBColor8(255, 0, 0, 255, red.Put()), S_OK);
    marker->putref_Color(red.Get());
    static_cast<IZKRMarkerTransformation*>(marker.Get())->put_Height(4.0);
    ASSERT_EQ(op->Markers().Add(static_cast<IZKRSimpleMarkerSymbol*>(marker.Get())), S_OK);
    ComPtr<IZKRPath> area = Square(0, 0, 20, 20);
    const struct {
        zoltZKRMarkerPlacementClipping mode;
        size_t drawn;
    } cases[] = {
        {zoltZKRMarkerPlacementClippingNone, 8},
        {zoltZKRMarkerPlacementClippingEveryCorner, 0},
    };
    for (const auto& c : cases) {
        placement->SetClipping(c.mode);
        canvas->ClearCalls();
        EXPECT_EQ(Op()->PaintPath(canvas.Get(), area.Get(), nullptr, 0.0), S_OK);
        // This marker does not write its name to the record as the square ones do, so the draws
        // are counted by the canvas call it makes.
        EXPECT_EQ(canvas->CallsOf({"DrawSimpleMarker"}).size(), c.drawn) << c.mode;
    }
}

// Intersection has no canvas clip to rely on, so the clipping is worked into the test geometry
// before the markers are asked. How that is done depends on the option, and the rows cover both.
TEST_F(PlacementRoutineTest, AClippedIntersectionTestCombinesTheTestGeometryWithTheArea) {
    AddMarkers({"A", "B"});
    // The op reaches 1 + 1 past the ring, clear of the markers' own reach.
    placement->SetInflateCoefs(1.0, 1.0);
    ComPtr<IZKRPath> area = Square(0, 0, 20, 20);
    const ComPtr<IFiguronWrapper> corner =
        ZKR::ConvertToFiguronWrapper(Square(-5, -5, 5, 5).Get(), VARIANT_TRUE, 0.0);
    const ComPtr<IFiguronWrapper> far =
        ZKR::ConvertToFiguronWrapper(Square(50, 50, 60, 60).Get(), VARIANT_TRUE, 0.0);
    ASSERT_TRUE(corner && far);
    const struct {
        const char* name;
        zoltZKRMarkerPlacementClipping mode;
        IFiguronWrapper* test;
        VARIANT_BOOL option;
        HRESULT expected;
    } cases[] = {
        // Option FALSE: the test geometry is cut to the area first; the
        // marker at (0, 0) meets the corner left of it.
        {"meets, clipped", zoltZKRMarkerPlacementClippingGeometry, corner.Get(), VARIANT_FALSE,
         S_OK},
        {"far, clipped", zoltZKRMarkerPlacementClippingGeometry, far.Get(), VARIANT_FALSE, S_FALSE},
        // Option TRUE: united with the area's grown outline, the test
        // geometry holds every marker; unclipped it holds only the first.
        {"contains, clipped", zoltZKRMarkerPlacementClippingGeometry, corner.Get(), VARIANT_TRUE,
         S_OK},
        {"contains, unclipped", zoltZKRMarkerPlacementClippingNone, corner.Get(), VARIANT_TRUE,
         S_FALSE},
    };
    for (const auto& c : cases) {
        placement->SetClipping(c.mode);
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(Op()->IntersectTestPath(c.test, 0.0, canvas.Get(), area.Get(), c.option, &result),
                  c.expected)
            << c.name;
        // The flag must agree with the return code: nonzero with S_OK, zero with S_FALSE.
        EXPECT_EQ(result != 0, c.expected == S_OK) << c.name;
    }
}

}  // namespace
}  // namespace ZKRTest
