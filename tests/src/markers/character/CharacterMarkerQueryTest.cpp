// The character marker's queries: hit and intersection tests on the glyph
// paths the canvas lays out, the outline, the bounds, the snap, their
// agreement with the drawing, and tidy canvases on every failure.
#include <cmath>

#include "CharacterMarkerTestSupport.h"
#include "core/geometry/FiguronWrapper.h"
#include "core/nesting/NestingGuard.h"
#include "engine/color/ColorCreation.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "support/SnapSystemDouble.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {
namespace {

using ::testing::Contains;
using ::testing::Not;

// A reference canvas that notes the bounds of the current text's glyph
// outlines each time the current text is drawn.
class InkCanvas : public ZKR::ReferenceCanvas {
public:
    // One rectangle for each time the current text was drawn, in drawing order.
    std::vector<Trelmar::DRect> inks;
    // Measures the outlines before passing the call on, while the current text and its
    // transformation are as the marker has set them.
    HRESULT DrawCurrentText(VARIANT_BOOL asPolygons) override {
        Trelmar::DRect ink;
        ComPtr<IZKRPathEnum> paths;
        // Mode 0 gives the glyph outlines. The hit test below also uses mode 2, which gives the
        // coarse cells.
        if (SUCCEEDED(GetTextPaths(0, paths.Put())) && paths) {
            ComPtr<IZKRPath> path;
            VARIANT_BOOL fetched = VARIANT_FALSE;
            // The end of the enumeration shows in the return code or in a null path; either one
            // ends the loop.
            while (paths->Next(path.Put(), &fetched) == S_OK && path) {
                Trelmar::DRect b;
                path->QueryBounds(&b);
                ink.Union(b);
            }
        }
        // Added even if no path was found, so the number of entries is the number of draws.
        inks.push_back(ink);
        return ReferenceCanvas::DrawCurrentText(asPolygons);
    }
};

// A new path holding the given rectangle.
ComPtr<IZKRPath> RectPath(const Trelmar::DRect& r) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    path->Query74(&r);
    return path;
}

// Wraps a rectangle as the test geometry that the intersection calls take.
ComPtr<IFiguronWrapper> WrapperOf(const Trelmar::DRect& r) {
    ComPtr<IFiguronWrapper> wrapper;
    EXPECT_EQ(CreateInstanceAs(CLSID_FiguronWrapper, wrapper.Put()), S_OK);
    EXPECT_EQ(wrapper->CreateFrom(RectPath(r).Get(), VARIANT_TRUE, 0.0), S_OK);
    return wrapper;
}

ComPtr<IZKRMultiPath> NewMultiPath() {
    ComPtr<IZKRMultiPath> multiPath;
    EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, multiPath.Put()), S_OK);
    return multiPath;
}

// The bounds of a path or multipath, returned by value so that they can be compared in one
// expression.
Trelmar::DRect BoundsOf(IZKRGeometry* geometry) {
    Trelmar::DRect r;
    geometry->QueryBounds(&r);
    return r;
}

class CharacterQueryTest : public CharacterMarkerTest {
protected:
    // The tests start from a visible marker with the glyph A.
    void SetUp() override {
        CharacterMarkerTest::SetUp();
        MakeA();
    }
    // A paint symbol that only fills: its bounds of a path are the path's.
    void UseSolidFill() {
        // Takes the place of the fixture's paint symbol, so painted bounds can be worked out from
        // the glyph's own size.
        ComPtr<IZKRPaintSymbol> symbol;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
        ComPtr<IZKRColor> color;
        ASSERT_EQ(ZKR::CreateRGBColor8(0, 128, 255, 255, color.Put()), S_OK);
        ComPtr<IZKRSolidPattern> solid;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
        ASSERT_EQ(solid->SetColor(color.Get()), S_OK);
        ComPtr<IZKRSimpleFillOp> fill;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
        ASSERT_EQ(fill->putref_Pattern(solid.Get()), S_OK);
        ComPtr<IZKRPaintingOpCollection> ops;
        ASSERT_EQ(symbol->get_PaintingOpCollection(ops.Put()), S_OK);
        ASSERT_EQ(ops->Add(fill.Get()), S_OK);
        ASSERT_EQ(marker->putref_Symbol(symbol.Get()), S_OK);
    }
    // Puts a hit query of kind 1 on the canvas's chain. The query goes to the marker as arguments
    // too, so both must carry the same point and tolerance.
    void PlaceHitTest(Trelmar::DPoint point, double tolerance) {
        ZKRChainQueryRecord record;
        record.kind = 1;
        record.point = point;
        record.tolerance = tolerance;
        canvas->Chain().Query7(&record);
    }
    void PlaceIntersectionTest(IFiguronWrapper* test, double tolerance) {
        ZKRChainQueryRecord record;
        record.kind = 2;
        // An intersection has no point. NaN makes a mistaken use of it visible, since comparisons
        // with NaN fail.
        record.point = {std::nan(""), std::nan("")};
        record.test = test;
        record.tolerance = tolerance;
        canvas->Chain().Query7(&record);
    }
    // Places the query and then asks the marker, so the record on the chain and the arguments
    // cannot differ. The marker stands at the origin unless a test says otherwise.
    HRESULT HitAt(Trelmar::DPoint point, SHORT* hit, Trelmar::DPoint at = {0, 0}) {
        PlaceHitTest(point, 0.0);
        return marker->HitTestMarker(&point, 0.0, canvas.Get(), &at, nullptr, 0, hit);
    }
    // The same pairing for intersections: the test geometry goes both onto the chain and into the
    // call.
    HRESULT Intersect(IFiguronWrapper* test, SHORT option, SHORT* result,
                      Trelmar::DPoint at = {0, 0}) {
        PlaceIntersectionTest(test, 0.0);
        return marker->IntersectTestMarker(test, 0.0, canvas.Get(), &at, nullptr, 0, option,
                                           result);
    }
    HRESULT Bounds(zoltZKRBoundsType type, Trelmar::DRect* rect, Trelmar::DPoint at = {0, 0}) {
        return marker->QueryMarkerBounds(canvas.Get(), &at, type, nullptr, 0, rect);
    }
    Trelmar::DRect Outline(Trelmar::DPoint at = {0, 0}) {
        // A new multipath for each call, because the marker adds to what a multipath already
        // holds.
        ComPtr<IZKRMultiPath> outline = NewMultiPath();
        EXPECT_EQ(impl->QueryOutlineAtPoint(outline.Get(), canvas.Get(), &at, nullptr), S_OK);
        return BoundsOf(outline.Get());
    }
    Trelmar::DRect Estimate() {
        Trelmar::DRect rect;
        Trelmar::Transformation2D result;
        EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, &result), S_OK);
        // The estimate is already in final coordinates, so there must be no transformation left
        // for the caller to apply.
        EXPECT_TRUE(result.IsIdentity());
        return rect;
    }
    // Draws on a canvas of its own, which leaves the call log and the transformations of the
    // shared one untouched. One marker must give exactly one text draw; if there was none, an
    // empty rectangle avoids an access outside the vector.
    Trelmar::DRect Drawn() {
        ComPtr<InkCanvas> ink = MakeComObject<InkCanvas>();
        ink->SetFlipY(VARIANT_TRUE);
        EXPECT_EQ(marker->DrawMarker(ink.Get(), 0, 0, nullptr, 0), S_OK);
        EXPECT_EQ(ink->inks.size(), 1u);
        return ink->inks.empty() ? Trelmar::DRect() : ink->inks[0];
    }
};

TEST_F(CharacterQueryTest, AHitNeedsTheCoarseCellAndThenTheInk) {
    // The cell of "A" is (-3, -5)-(3, 5), its ink (-2, -5)-(1, 5).
    SHORT hit = VARIANT_FALSE;
    EXPECT_EQ(HitAt({0, 0}, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    canvas->ClearCalls();
    // (2, 0) lies in the cell, which reaches to x = 3, but right of the ink, which ends at x = 1.
    // The coarse test passes and the exact one decides.
    EXPECT_EQ(HitAt({2, 0}, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_FALSE);
    // The cells are asked for first, then the outlines, and the current text is cleared at the
    // end. BeginTextScope is in the filter to show that a hit test opens no such scope.
    EXPECT_THAT(CallsOf({"GetTextPaths", "BeginTextScope", "ClearCurrentText"}),
                ElementsAre("GetTextPaths(2)", "GetTextPaths(0)", "ClearCurrentText"));
    // Outside every cell: no outline asked for.
    canvas->ClearCalls();
    // x = 4 is beyond the cell's right edge at 3, so the coarse answer is enough.
    EXPECT_EQ(HitAt({4, 0}, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_FALSE);
    EXPECT_THAT(CallsOf({"GetTextPaths"}), ElementsAre("GetTextPaths(2)"));
    // Invisible: S_FALSE, the flag untouched.
    marker->put_Enabled(VARIANT_FALSE);
    // 7 is neither true nor false, so an untouched flag can be told from a written one.
    hit = 7;
    EXPECT_EQ(HitAt({0, 0}, &hit), S_FALSE);
    EXPECT_EQ(hit, 7);
    marker->put_Enabled(VARIANT_TRUE);
    ExpectReport("pbHit");
    EXPECT_EQ(HitAt({0, 0}, nullptr), E_POINTER);
    ExpectReport("pMarkerPosition");
    // The canvas is given and the position is null, so the report has to name the position.
    EXPECT_EQ(marker->HitTestMarker(nullptr, 0, canvas.Get(), nullptr, nullptr, 0, &hit),
              E_POINTER);
}

TEST_F(CharacterQueryTest, OnlyCurvedOutlinesAreFlattenedForTheHitTest) {
    // "O" is drawn as an ellipse; "A" as its box.
    for (const char16_t c : {u'A', u'O'}) {
        // The point (-0.5, 0) lies inside both glyphs, so both hit tests go as far as the
        // outlines.
        ASSERT_EQ(marker->put_CharacterCode(short(c)), S_OK);
        canvas->ClearCalls();
        SHORT hit = VARIANT_FALSE;
        EXPECT_EQ(HitAt({-0.5, 0}, &hit), S_OK);
        EXPECT_EQ(hit, VARIANT_TRUE);
        // The canvas's own flattening call is not used, not even for the curved O.
        EXPECT_EQ(canvas->CallsOf({"FlattenPath"}).size(), 0u);
    }
    // The flattening is the path's own: a curved glyph path set on the
    // canvas is flattened, a straight one is not.
    ComPtr<IZKRPath> curved;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, curved.Put()), S_OK);
    const Trelmar::DPoint centre{0, 0};
    curved->Query70(&centre, 2.0);
    ComPtr<IZKRPath> straight = RectPath({-1, -1, 1, 1});
    // The canvas now hands out these two paths instead of the glyph's, so the test can look at the
    // very objects the marker worked on.
    canvas->SetTextPaths({curved, straight});
    SHORT hit = VARIANT_FALSE;
    // Both paths end well short of (5, 5), so the coarse step ends the test.
    EXPECT_EQ(HitAt({5, 5}, &hit), S_OK);
    EXPECT_EQ(curved->HasCurves(nullptr), S_OK);  // outside every cell: not flattened
    EXPECT_EQ(HitAt({0, 0}, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // The path was flattened in place: the object held here has lost its curves. Code that hands
    // out a shared path must expect this.
    EXPECT_EQ(curved->HasCurves(nullptr), S_FALSE);
}

TEST_F(CharacterQueryTest, IntersectionInMeetAndContainsModes) {
    SHORT result = VARIANT_FALSE;
    // Meet: a box over the ink.
    EXPECT_EQ(Intersect(WrapperOf({0, 0, 5, 5}).Get(), 0, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // Meet: far away; the outlines are never asked for.
    canvas->ClearCalls();
    result = VARIANT_TRUE;
    EXPECT_EQ(Intersect(WrapperOf({50, 50, 60, 60}).Get(), 0, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    // As in the hit test, cells that miss the geometry make the outlines needless.
    EXPECT_THAT(CallsOf({"GetTextPaths"}), ElementsAre("GetTextPaths(2)"));
    // Contains: all of the ink inside, then not.
    EXPECT_EQ(Intersect(WrapperOf({-10, -10, 10, 10}).Get(), 1, &result), S_OK);
    EXPECT_EQ(result, 1);
    // The box now begins at x = -1 while the ink begins at -2, so part of the ink sticks out.
    EXPECT_EQ(Intersect(WrapperOf({-1, -10, 10, 10}).Get(), 1, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    // Invisible: the flag as it is.
    marker->put_Enabled(VARIANT_FALSE);
    // An invisible marker leaves the flag alone but still derives its return code from it: S_OK
    // for a flag that was true on entry, S_FALSE for one that was false. Callers have to set the
    // flag before they ask.
    result = VARIANT_TRUE;
    EXPECT_EQ(Intersect(WrapperOf({50, 50, 60, 60}).Get(), 0, &result), S_OK);
    result = VARIANT_FALSE;
    EXPECT_EQ(Intersect(WrapperOf({0, 0, 5, 5}).Get(), 0, &result), S_FALSE);
    marker->put_Enabled(VARIANT_TRUE);
    ExpectReport("piCanvas");
    EXPECT_EQ(marker->IntersectTestMarker(nullptr, 0, nullptr, nullptr, nullptr, 0, 0, &result),
              E_POINTER);
}

TEST_F(CharacterQueryTest, ContainsModeStopsAtTheFirstOutlineOutside) {
    // A glyph path of NaN vertices makes the test fail once it is reached.
    ComPtr<IZKRPath> broken;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, broken.Put()), S_OK);
    const double nan = std::nan("");
    // Every vertex has a NaN coordinate, so whether the path is inside cannot be worked out.
    broken->MoveToXY(nan, 0);
    broken->LineToXY(1, nan);
    broken->LineToXY(nan, nan);
    ComPtr<IFiguronWrapper> test = WrapperOf({-10, -10, 10, 10});
    SHORT result = VARIANT_TRUE;
    canvas->SetTextPaths({RectPath({0, 0, 1, 1}), broken});
    // The first rectangle is inside, so the walk must go on, and it runs into the broken path.
    EXPECT_TRUE(FAILED(Intersect(test.Get(), 1, &result)));
    // Inside, outside, then the broken one: the walk ends at the second.
    canvas->SetTextPaths({RectPath({0, 0, 1, 1}), RectPath({20, 20, 21, 21}), broken});
    // The second rectangle at (20, 20) is outside the box, which settles the answer before the
    // broken path is looked at.
    EXPECT_EQ(Intersect(test.Get(), 1, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    // Meet mode ends at the first path that meets.
    canvas->SetTextPaths({RectPath({0, 0, 1, 1}), broken});
    // One path that meets is enough here, so the same two paths that failed in the contains mode
    // succeed.
    EXPECT_EQ(Intersect(test.Get(), 0, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
}

TEST_F(CharacterQueryTest, TheCanvasLocalTransformationMovesTheIntersectionAndBoundsOnly) {
    // A shift by 10 is larger than the glyph is wide, so the places before and after it do not
    // overlap.
    const Trelmar::Transformation2D moved = Trelmar::Transformation2D::Translation(10, 0);
    canvas->put_Transformation(&moved);
    // The ink (-2, -5)-(1, 5) moves to (8, -5)-(11, 5) for the intersection.
    SHORT result = VARIANT_FALSE;
    EXPECT_EQ(Intersect(WrapperOf({9, -1, 9.5, 1}).Get(), 0, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // This box lies on the ink's old place and must miss now.
    EXPECT_EQ(Intersect(WrapperOf({-1, -1, -0.5, 1}).Get(), 0, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    Trelmar::DRect frame;
    EXPECT_EQ(Bounds(zoltZKRBoundsType(1), &frame), S_OK);
    // The frame (-5, -5)-(5, 5) moved by 10 in x.
    EXPECT_EQ(frame, Trelmar::DRect(5, -5, 15, 5));
    // The hit test and the outline stay at the position.
    SHORT hit = VARIANT_FALSE;
    // (-1, 0) is inside the ink at its unmoved place. After a shift by 10 it would have missed.
    EXPECT_EQ(HitAt({-1, 0}, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_EQ(Outline(), Trelmar::DRect(-2, -5, 1, 5));
}

TEST_F(CharacterQueryTest, TheOutlineFillsAnEmptyMultipathAndAppendsToAFilledOne) {
    UseSolidFill();
    ComPtr<IZKRMultiPath> outline = NewMultiPath();
    Trelmar::DPoint at{0, 0};
    EXPECT_EQ(impl->QueryOutlineAtPoint(outline.Get(), canvas.Get(), &at, nullptr), S_OK);
    LONG count = 0;
    outline->get_PathCount(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(BoundsOf(outline.Get()), Trelmar::DRect(-2, -5, 1, 5));
    // A second glyph at (10, 0) is appended.
    at = {10, 0};
    // The ink of the second glyph is (8, -5)-(11, 5). Together with the first one the bounds run
    // from x = -2 to 11, which also shows that the first path was kept.
    EXPECT_EQ(impl->QueryOutlineAtPoint(outline.Get(), canvas.Get(), &at, nullptr), S_OK);
    outline->get_PathCount(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(BoundsOf(outline.Get()), Trelmar::DRect(-2, -5, 11, 5));
    // QueryMarkerOutline: at (0, 0), mapped by the transformation.
    ComPtr<IZKRMultiPath> moved = NewMultiPath();
    Trelmar::Transformation2D shift = Trelmar::Transformation2D::Translation(0, 100);
    // The ink's y range -5 to 5 becomes 95 to 105; x is unchanged.
    EXPECT_EQ(marker->QueryMarkerOutline(moved.Get(), canvas.Get(), &shift), S_OK);
    EXPECT_EQ(BoundsOf(moved.Get()), Trelmar::DRect(-2, 95, 1, 105));
    // The state is pushed before the text transformation is set, so the canvas gets its former
    // state back afterwards.
    EXPECT_THAT(CallsOf({"PushGraphicState", "put_TextTransformation", "PopGraphicState"}),
                Contains("PushGraphicState(256)"));
}

TEST_F(CharacterQueryTest, BoundsOfTheFrameAndOfThePaintedGlyph) {
    UseSolidFill();
    Trelmar::DRect rect(1e9, 1e9, -1e9, 7);  // garbage: emptied first
    EXPECT_EQ(Bounds(zoltZKRBoundsType(1), &rect, {7, 0}), S_OK);
    // The 10 by 10 frame around x = 7: from 7 - 5 = 2 to 7 + 5 = 12. The glyph's ink plays no part
    // in this type.
    EXPECT_EQ(rect, Trelmar::DRect(2, -5, 12, 5));
    // The painted glyph grown by one unit.
    EXPECT_EQ(Bounds(zoltZKRBoundsType(0), &rect), S_OK);
    // The ink (-2, -5)-(1, 5) with one unit added on each side.
    EXPECT_EQ(rect, Trelmar::DRect(-3, -6, 2, 6));
    // A map at scale 2: one unit on the map is half a unit here.
    const Trelmar::Transformation2D map = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->put_MapTransformation(&map);
    EXPECT_EQ(Bounds(zoltZKRBoundsType(0), &rect), S_OK);
    // 1 / 2 = 0.5 on each side, so the left edge is -2 - 0.5 = -2.5 and the right edge 1 + 0.5 =
    // 1.5.
    EXPECT_EQ(rect, Trelmar::DRect(-2.5, -5.5, 1.5, 5.5));
    // Another type: reported and refused, the rectangle as it was.
    ExpectReport("0");
    rect = Trelmar::DRect(0, 0, 1, 1);
    // The type is checked before the rectangle is emptied, unlike in the calls above, so the
    // caller's value survives.
    EXPECT_EQ(
        impl->QueryBoundsAtPoint(canvas.Get(), nullptr, zoltZKRBoundsType(2), nullptr, 0, &rect),
        E_INVALIDARG);
    EXPECT_EQ(rect, Trelmar::DRect(0, 0, 1, 1));
    // Two texts for four calls: the two painted bounds lay out the glyph, while the frame and the
    // refused type do without.
    EXPECT_THAT(CallsOf({"SetCharacterText"}).size(), 2u);
    // Invisible: unchanged.
    marker->put_Enabled(VARIANT_FALSE);
    // An invisible marker answers with success and leaves the rectangle alone, so S_OK does not
    // mean that the rectangle was filled.
    EXPECT_EQ(
        impl->QueryBoundsAtPoint(canvas.Get(), nullptr, zoltZKRBoundsType(0), nullptr, 0, &rect),
        S_OK);
    EXPECT_EQ(rect, Trelmar::DRect(0, 0, 1, 1));
}

TEST_F(CharacterQueryTest, QueriesMeasureTheGlyphAsItIsDrawn) {
    struct Case {
        const char* name;
        std::function<void()> make;
        Trelmar::DRect drawn;
    } cases[] = {
        {"10 x 10", [] {}, {-2, -5, 1, 5}},
        // Text scaled by 2 with the flag set: the record leaves the
        // reference factor out, so the glyph is drawn at twice its size.
        {"scaled by 2", [&] { marker->Scale(2.0); }, {-4, -10, 2, 10}},
        // 20 x 10 with the flag clear: stretched in x.
        {"20 x 10, flag clear",
         [&] {
             // With the flag clear the glyph is fitted to the frame. At 20 by 10 x is doubled and
             // y is kept: the ink goes from -2..1 to -4..2.
             Transformation()->put_Width(20);
             Transformation()->put_TransformationFlag(VARIANT_FALSE);
         },
         {-4, -5, 2, 5}},
        // Flag clear and scaled by 2: the reference factor fits the glyph
        // back to the frame's height.
        {"scaled by 2, flag clear",
         [&] {
             // The text is twice as large, but fitting it to the frame takes the factor out again,
             // which gives the same ink as in the first case.
             marker->Scale(2.0);
             Transformation()->put_TransformationFlag(VARIANT_FALSE);
         },
         {-2, -5, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new marker for each case, so that scales and sizes do not add up from one case to the
        // next.
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRCharacterMarkerSymbol, marker.Put()), S_OK);
        // The old marker may be gone once the pointer has been replaced, so the borrowed pointer
        // to its implementation must be renewed too.
        impl = static_cast<ZKR::ZKRCharacterMarkerSymbol*>(marker.Get());
        ASSERT_EQ(marker->put_CharacterCode(short(u'A')), S_OK);
        UseSolidFill();
        c.make();
        // Drawing, outline and estimate have to give the same rectangle; a change to the text
        // transformation in one of them has to be made in the others.
        EXPECT_EQ(Drawn(), c.drawn);
        EXPECT_EQ(Outline(), c.drawn);
        EXPECT_EQ(Estimate(), c.drawn);
        Trelmar::DRect painted;
        EXPECT_EQ(Bounds(zoltZKRBoundsType(0), &painted), S_OK);
        Trelmar::DRect grown = c.drawn;
        // The painted bounds have their margin of one unit, as no map scale is set here.
        grown.Inflate(1.0);
        EXPECT_EQ(painted, grown);
    }
}

TEST_F(CharacterQueryTest, EveryQueryLeavesTidyBracketsWhenACanvasCallFails) {
    UseSolidFill();
    const char* calls[] = {"SetCharacterText", "GetTextPaths", "PushGraphicState",
                           "BeginTextScope"};
    ComPtr<IFiguronWrapper> test = WrapperOf({0, 0, 5, 5});
    const Trelmar::DPoint origin{0, 0};
    // The order matters: the loop below treats the first two entries, hit and intersection,
    // differently from the other three.
    const std::vector<std::function<HRESULT()>> queries = {
        [&] {
            SHORT hit = VARIANT_FALSE;
            return HitAt({0, 0}, &hit);
        },
        [&] {
            SHORT result = VARIANT_FALSE;
            return Intersect(test.Get(), 0, &result);
        },
        [&] {
            ComPtr<IZKRMultiPath> outline = NewMultiPath();
            Trelmar::DPoint at = origin;
            return impl->QueryOutlineAtPoint(outline.Get(), canvas.Get(), &at, nullptr);
        },
        [&] {
            Trelmar::DRect rect;
            return Bounds(zoltZKRBoundsType(0), &rect);
        },
        [&] {
            Trelmar::DRect rect;
            return Bounds(zoltZKRBoundsType(1), &rect);
        },
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        for (size_t i = 0; i < queries.size(); ++i) {
            SCOPED_TRACE(i);
            // A fault is not used up by queries that do not make the failing call, so what is left
            // over is removed before the next round.
            canvas->Record().ClearFaults();
            canvas->FailCall(call, 1, E_ACCESSDENIED, 10);
            // The marker location's own push reports its failure.
            if (std::string(call) == "PushGraphicState" && i < 2)
                ExpectReport("hr == ((HRESULT)0L)");
            // The result is not looked at here, since not every query makes every call. What
            // counts is that each state or scope that was opened is closed again.
            queries[i]();
            EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        }
    }
    canvas->Record().ClearFaults();
}

TEST_F(CharacterQueryTest, AFailingCanvasCallIsTheQuerysAnswer) {
    UseSolidFill();
    SHORT flag = VARIANT_FALSE;
    // Four canvas calls are made to fail, each in a different query, and the code set here must
    // come back unchanged.
    canvas->FailCall("SetCharacterText", 1, E_ACCESSDENIED);
    EXPECT_EQ(HitAt({0, 0}, &flag), E_ACCESSDENIED);
    canvas->FailCall("GetTextPaths", 1, E_ACCESSDENIED);
    EXPECT_EQ(Intersect(WrapperOf({0, 0, 5, 5}).Get(), 0, &flag), E_ACCESSDENIED);
    canvas->FailCall("PushGraphicState", 1, E_ACCESSDENIED);
    ComPtr<IZKRMultiPath> outline = NewMultiPath();
    Trelmar::DPoint at{0, 0};
    EXPECT_EQ(impl->QueryOutlineAtPoint(outline.Get(), canvas.Get(), &at, nullptr), E_ACCESSDENIED);
    canvas->FailCall("BeginTextScope", 1, E_ACCESSDENIED);
    Trelmar::DRect rect;
    EXPECT_EQ(Bounds(zoltZKRBoundsType(0), &rect), E_ACCESSDENIED);
    // The current text is cleared after every query that set it.
    canvas->ClearCalls();
    // The faults are used up by now. Four queries follow that run through and set the text once
    // each.
    HitAt({0, 0}, &flag);
    Intersect(WrapperOf({0, 0, 5, 5}).Get(), 0, &flag);
    Outline();
    Bounds(zoltZKRBoundsType(0), &rect);
    EXPECT_EQ(CallsOf({"SetCharacterText"}).size(), 4u);
    // As many clears as texts set. A text left behind would still be current on the canvas for
    // whatever comes next.
    EXPECT_EQ(CallsOf({"ClearCurrentText"}).size(), 4u);
}

TEST_F(CharacterQueryTest, AnOffsetMarkerSnapsAtItsDisplacedPoint) {
    ComPtr<zolt::test::SnapSystemDouble> snap = zolt::test::SnapSystemDouble::Create();
    Trelmar::DPoint at{10, 20};
    SHORT snapped = VARIANT_FALSE;
    // Without an offset the marker's point is the given position itself, so it has nothing of its
    // own to add to the snap.
    EXPECT_EQ(marker->VisualSnapMarker(snap.Get(), &at, 0.0, 0, nullptr, 0, &snapped), S_FALSE);
    Transformation()->put_OffsetX(3);
    EXPECT_EQ(marker->VisualSnapMarker(snap.Get(), &at, 0.0, 0, nullptr, 0, &snapped), S_OK);
    EXPECT_EQ(snapped, VARIANT_TRUE);
    // The position (10, 20) plus the offset of 3 in x.
    EXPECT_THAT(snap->DescribeObjects(), ElementsAre("point {13 20}"));
    marker->put_Enabled(VARIANT_FALSE);
    // The offset is still set, so this S_FALSE comes from the marker being disabled.
    EXPECT_EQ(marker->VisualSnapMarker(snap.Get(), &at, 0.0, 0, nullptr, 0, &snapped), S_FALSE);
}

}  // namespace
}  // namespace ZKRTest

#include "engine/placement/ReferenceMarkerPlacement.h"
#include "painting/ops/ZKRMarkerPlacementOp.h"

namespace ZKRTest {
namespace {

// The glyph's paint symbol places this very marker along the glyph: every
// query that hands the glyph to the paint symbol comes back here.
TEST_F(CharacterQueryTest, APaintSymbolThatLeadsBackEndsEachQueryAtTheNestingBound) {
    // A new object starts with one reference. Attach takes that one over instead of adding a
    // second, which would keep the op alive for good.
    auto placementOp = ComPtr<ZKR::ZKRMarkerPlacementOp>::Attach(new ZKR::ZKRMarkerPlacementOp());
    ComPtr<ZKR::ReferenceMarkerPlacement> placement = ZKR::ReferenceMarkerPlacement::Create();
    ASSERT_EQ(placementOp->putref_MarkerPlacement(placement.Get()), S_OK);
    // Closes the circle together with putref_Symbol below: marker, glyph text, paint symbol, op
    // and marker again.
    ASSERT_EQ(placementOp->Markers().Add(marker.Get()), S_OK);
    ComPtr<IZKRPaintSymbol> looping;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, looping.Put()), S_OK);
    ComPtr<IZKRPaintingOpCollection> ops;
    ASSERT_EQ(looping->get_PaintingOpCollection(ops.Put()), S_OK);
    ASSERT_EQ(ops->Add(static_cast<IZKRPaintingOp*>(placementOp.Get())), S_OK);
    ASSERT_EQ(marker->putref_Symbol(looping.Get()), S_OK);
    canvas->SetVisibleBounds(Trelmar::DRect(-100, -100, 100, 100));

    Trelmar::DRect rect;
    // One report is announced for each query: the innermost level reports the bound, and the
    // levels above it just pass the failure on.
    ExpectReport("nesting depth");
    EXPECT_EQ(Bounds(zoltZKRBoundsType(0), &rect), E_FAIL);
    // The failure comes from deep inside many open levels, and all of them must have closed their
    // canvas states on the way out.
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    ComPtr<IZKRMultiPath> outline = NewMultiPath();
    Trelmar::DPoint at{0, 0};
    ExpectReport("nesting depth");
    EXPECT_EQ(impl->QueryOutlineAtPoint(outline.Get(), canvas.Get(), &at, nullptr), E_FAIL);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    Trelmar::Transformation2D result;
    ExpectReport("nesting depth");
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, &result), E_FAIL);
    double factor = 0;
    double value = 0;
    ExpectReport("nesting depth");
    // This query has no canvas at all, so the bound cannot depend on one.
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), E_FAIL);
    SHORT flag = VARIANT_FALSE;
    ExpectReport("nesting depth");
    EXPECT_EQ(HitAt({0, 0}, &flag), E_FAIL);
    ExpectReport("nesting depth");
    EXPECT_EQ(Intersect(WrapperOf({0, 0, 5, 5}).Get(), 0, &flag), E_FAIL);
    ExpectReport("nesting depth");
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 0, 0, nullptr, 0), E_FAIL);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    // The count of levels is back at zero, so the failed queries leave no depth behind that would
    // shorten the reach of later ones.
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
    // The marker holds the op that holds the marker: let go.
    ASSERT_EQ(marker->putref_Symbol(paint.Get()), S_OK);
}

}  // namespace
}  // namespace ZKRTest
