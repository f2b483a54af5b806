// Loops built through the API: a collection whose element's symbol draws
// that same collection. Every operation that hands the call on ends at the
// nesting bound with E_FAIL and one report, the canvas tidy; graphs nested
// below the bound work.
#include <algorithm>
#include <functional>
#include <utility>
#include "GraphicsTestSupport.h"

#include "support/painting/RecordingVisitor.h"

namespace ZKRTest {
namespace {

// The references form a ring: the collection holds the graphics, the graphics holds the loop
// symbol, and the symbol's content is the collection again. Every call handed on around it would
// recurse without end were it not for the nesting guard.
class LoopTest : public MarkerTest {
protected:
    void SetUp() override {
        MarkerTest::SetUp();
        collection = NewCollection();
        loop = MakeComObject<LoopSymbol>();
        loop->content = static_cast<IZKRMarker*>(collection.Get());
        // The graphics gets a real rectangle so that drawing has a geometry to pass to the symbol.
        graphics =
            NewGraphics(static_cast<IZKRSymbol*>(loop.Get()), MakeRectPath({0, 0, 4, 4}).Get());
        ASSERT_EQ(collection->Add(static_cast<IZKRSymbolMarkerGraphics*>(graphics.Get())), S_OK);
    }
    void TearDown() override {
        // Breaks the loop so that all three are freed.
        loop->content = nullptr;
        // Checked after every test: a level left entered on some error path would count against
        // the bound in later calls.
        EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
        graphics = nullptr;
        loop = nullptr;
        collection = nullptr;
        MarkerTest::TearDown();
    }
    IZKRMarker* Content() { return static_cast<IZKRMarker*>(collection.Get()); }

    ComPtr<ZKR::ZKRMarkerGraphicsCollection> collection;
    ComPtr<LoopSymbol> loop;
    ComPtr<ZKR::ZKRSymbolMarkerGraphics> graphics;
};

// Draw ignores the ordinary codes of its elements, yet passing the bound has to come back as
// E_FAIL from the outermost call.
TEST_F(LoopTest, DrawingEndsAtTheBoundWithTheCanvasTidy) {
    ExpectReport("nesting depth");
    EXPECT_EQ(Content()->Draw(canvas.Get(), nullptr, -1), E_FAIL);
    // Collection and element enter one level each: the 32nd element, at
    // depth 64, is the last to reach the symbol.
    EXPECT_EQ(loop->draws, 32);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    // Each level that was entered must also have undone its change to the canvas transformation on
    // the way out.
    EXPECT_TRUE(canvas->Transformations().local.IsIdentity());
    // The element on its own as well.
    ExpectReport("nesting depth");
    EXPECT_EQ(graphics->Draw(canvas.Get(), nullptr), E_FAIL);
}

// Each operation has its own recursion, so each is tried separately. The lambdas hold the
// variables above by reference and run only in the loop below, which is why those are declared
// first.
TEST_F(LoopTest, EveryQueryThatHandsTheCallOnEndsAtTheBound) {
    ComPtr<IZKRMultiPath> outline;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, outline.Put()), S_OK);
    ComPtr<IFiguronWrapper> wrapper;
    ASSERT_EQ(CreateInstanceAs(CLSID_FiguronWrapper, wrapper.Put()), S_OK);
    Trelmar::DPoint point{1, 1};
    Trelmar::DRect rect;
    SHORT flag = VARIANT_FALSE;
    LONG mask = 0;
    ComPtr<IZKRMarker> copy;
    const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls = {
        {"SetupCanvas", [&] { return Content()->SetupCanvas(canvas.Get()); }},
        {"IsVisible", [&] { return Content()->IsVisible(&flag); }},
        {"QueryModifiedGSFlags", [&] { return Content()->QueryModifiedGSFlags(&mask); }},
        {"HasClipping", [&] { return Content()->HasClipping(&flag); }},
        {"QueryBoundsEstimateEx",
         [&] { return Content()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), nullptr, &rect); }},
        {"QueryBounds",
         [&] {
             return Content()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), nullptr, -1, &rect);
         }},
        {"QueryOutline",
         [&] { return Content()->QueryOutline(outline.Get(), canvas.Get(), nullptr); }},
        {"HitTest",
         [&] { return Content()->HitTest(&point, 1, canvas.Get(), nullptr, -1, &flag); }},
        {"IntersectTest",
         [&] {
             return Content()->IntersectTest(wrapper.Get(), 1, canvas.Get(), nullptr, -1, 0, &flag);
         }},
        {"Duplicate", [&] { return Content()->Duplicate(copy.Put()); }},
    };
    for (const auto& [name, call] : calls) {
        // One report for each operation: the levels that merely pass the failure upwards must not
        // add their own. The depth is checked after each call, so a leak is blamed on the
        // operation that caused it.
        ExpectReport("nesting depth");
        EXPECT_EQ(call(), E_FAIL) << name;
        EXPECT_EQ(ZKR::NestingGuard::Depth(), 0) << name;
    }
    // The failure arises in the deepest copy, and no partly built copy may reach the caller.
    EXPECT_EQ(copy, nullptr);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

// A walk tells of the bound through the stop flag and not through its code, which stays S_OK.
// Every entry other than "leave" is a visit, so equal counts mean that each visit was closed, even
// where the walk broke off.
TEST_F(LoopTest, AVisitorWalkEndsStoppedAndBalanced) {
    ExpectReport("nesting depth");
    const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    SHORT stop = VARIANT_FALSE;
    EXPECT_EQ(QueryAs<IZKRVisitable>(Content())->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_TRUE);
    const auto visits = std::count_if(visitor->seen.begin(), visitor->seen.end(),
                                      [](const std::string& s) { return s != "leave"; });
    EXPECT_EQ(std::count(visitor->seen.begin(), visitor->seen.end(), "leave"), visits);
}

// Two reports are expected because the loop is saved twice, once through the interface and once
// through the object save, and each attempt runs into the bound once.
TEST_F(LoopTest, SavingTheLoopFailsDirectlyAndThroughTheObjectSave) {
    ExpectReport("nesting depth");
    ExpectReport("nesting depth");
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    EXPECT_EQ(QueryAs<IPersistStream>(Content())->Save(stream.Get(), TRUE), E_FAIL);
    EXPECT_EQ(Qon::SaveObject(stream.Get(), Content()), E_FAIL);
}

// Collections nested through loop symbols, the innermost holding a real
// simple marker: 20 levels of two guards each lie below the bound.
TEST_F(MarkerTest, ANestingBelowTheBoundDrawsWithoutReport) {
    // The innermost collection and its element take two guards and each of the 20 levels around
    // them two more, 42 in all against a bound of 64. Loop symbols take none.
    ComPtr<ZKR::ZKRMarkerGraphicsCollection> inner = NewCollection();
    ASSERT_EQ(inner->Add(static_cast<IZKRSymbolMarkerGraphics*>(
                  NewGraphics(static_cast<IZKRSimpleMarkerSymbol*>(marker.Get()),
                              MakeMultiPoint({{1, 1}}).Get())
                      .Get())),
              S_OK);
    for (int level = 0; level < 20; ++level) {
        ComPtr<LoopSymbol> symbol = MakeComObject<LoopSymbol>();
        symbol->content = static_cast<IZKRMarker*>(inner.Get());
        ComPtr<ZKR::ZKRMarkerGraphicsCollection> outer = NewCollection();
        ASSERT_EQ(outer->Add(static_cast<IZKRSymbolMarkerGraphics*>(
                      NewGraphics(static_cast<IZKRSymbol*>(symbol.Get()),
                                  MakeRectPath({0, 0, 1, 1}).Get())
                          .Get())),
                  S_OK);
        // The old inner collection stays alive through the chain just built: the outer one holds
        // the graphics, which holds the symbol, whose content it is.
        inner = outer;
    }
    EXPECT_EQ(static_cast<IZKRMarker*>(inner.Get())->Draw(canvas.Get(), nullptr, -1), S_OK);
    // However deep the nesting, the marker at the bottom is drawn exactly once.
    EXPECT_THAT(Markers(), ElementsAre("DrawSimpleMarker((1 1), 0, 5, fill, 0, null)"));
}

}  // namespace
}  // namespace ZKRTest
