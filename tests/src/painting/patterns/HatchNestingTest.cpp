// The nesting bound on hatch patterns: a hatch whose stroke paints with that
// same hatch ends at the bound in every operation that hands the call on,
// and the deepest graphs that are allowed still draw, save and load.
#include "HatchTestSupport.h"
#include "core/nesting/NestingGuard.h"
#include "engine/geometry/Engine.h"
#include "qoncore/Stream.h"
#include "support/painting/RecordingVisitor.h"

namespace ZKRTest {
namespace {

using ::testing::IsEmpty;

// A hatch whose one real stroke paints with that hatch: the cycle is broken
// again at the end so that both are freed.
class HatchCycleTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(canvas);
        hatch = NewHatch();
        stroke = RealStroke(1.0, hatch.Get());
        AddStroke(hatch.Get(), stroke.Get());
    }
    void TearDown() override {
        stroke->putref_Pattern(nullptr);
        EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
        stroke = nullptr;
        hatch = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRHatchPattern> hatch;
    ComPtr<IZKRSimpleStrokeOp> stroke;
};

TEST_F(HatchCycleTest, FillRectEndsAtTheBoundWithTheCanvasTidy) {
    ExpectReport("nesting depth");
    Trelmar::DRect rect{0, 0, 100, 35};
    EXPECT_EQ(hatch->FillRect(canvas.Get(), &rect, nullptr), E_FAIL);
    // 64 hatches entered, each pushed once: the first line of each led down.
    EXPECT_EQ(canvas->CallsOf({"PushGraphicState"}).size(), 64u);
    EXPECT_EQ(canvas->CallsOf({"PopGraphicState"}).size(), 64u);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    EXPECT_TRUE(canvas->Transformations().local.IsIdentity());
}

TEST_F(HatchCycleTest, DuplicateEndsAtTheBound) {
    ExpectReport("nesting depth");
    IZKRPattern* copy = reinterpret_cast<IZKRPattern*>(1);
    EXPECT_EQ(hatch->Duplicate(&copy), E_FAIL);
    EXPECT_EQ(copy, nullptr);
}

TEST_F(HatchCycleTest, SaveEndsAtTheBoundDirectlyAndThroughTheObjectSave) {
    ExpectReport("nesting depth");
    ExpectReport("nesting depth");
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    EXPECT_EQ(QueryAs<IPersistStream>(hatch.Get())->Save(stream.Get(), TRUE), E_FAIL);
    EXPECT_EQ(Qon::SaveObject(stream.Get(), hatch.Get()), E_FAIL);
}

TEST_F(HatchCycleTest, AVisitorWalkEndsBalancedAndStopped) {
    ExpectReport("nesting depth");
    const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    short stop = VARIANT_FALSE;
    EXPECT_EQ(QueryAs<IZKRVisitable>(hatch.Get())->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_TRUE);
    // 64 patterns and 64 strokes, each left again.
    EXPECT_EQ(std::count(visitor->seen.begin(), visitor->seen.end(), "pattern"), 64);
    EXPECT_EQ(std::count(visitor->seen.begin(), visitor->seen.end(), "op"), 64);
    EXPECT_EQ(std::count(visitor->seen.begin(), visitor->seen.end(), "leave"), 128);
}

TEST_F(HatchCycleTest, TheQueriesOverTheStrokesEndAtTheBound) {
    ExpectReport("nesting depth");
    ExpectReport("nesting depth");
    short visible = VARIANT_TRUE;
    EXPECT_EQ(hatch->IsVisible(&visible), E_FAIL);
    EXPECT_EQ(visible, VARIANT_FALSE);
    // The stroke's own pen flag; what lay beyond the bound counts as nothing.
    LONG flags = -1;
    EXPECT_EQ(hatch->QueryModifiedGSFlags(&flags), E_FAIL);
    EXPECT_EQ(flags, zoltZKRGraphicStatePen);
}

// Each branch that leads back would run down to the bound again: the first
// refusal ends every operation, so two strokes cost no more than one.
TEST_F(HatchCycleTest, TwoStrokesLeadingBackEndAfterTheFirstRefusal) {
    for (int i = 0; i < 5; ++i)
        ExpectReport("nesting depth");
    AddStroke(hatch.Get(), RealStroke(1.0, hatch.Get()).Get());
    Trelmar::DRect rect{0, 0, 100, 35};
    EXPECT_EQ(hatch->FillRect(canvas.Get(), &rect, nullptr), E_FAIL);
    EXPECT_EQ(canvas->CallsOf({"PushGraphicState"}).size(), 64u);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    EXPECT_EQ(hatch->IsVisible(nullptr), E_FAIL);
    LONG flags = 0;
    EXPECT_EQ(hatch->QueryModifiedGSFlags(&flags), E_FAIL);
    IZKRPattern* copy = nullptr;
    EXPECT_EQ(hatch->Duplicate(&copy), E_FAIL);
    const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    short stop = VARIANT_FALSE;
    EXPECT_EQ(QueryAs<IZKRVisitable>(hatch.Get())->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(std::count(visitor->seen.begin(), visitor->seen.end(), "pattern"), 64);
    // The second stroke's pattern leads back as well.
    ComPtr<IZKRSimplePaintingOpCollection> strokes;
    ASSERT_EQ(hatch->get_StrokeCollection(strokes.Put()), S_OK);
    ComPtr<IZKRSimplePaintingOp> second;
    ASSERT_EQ(strokes->get_SimplePaintingOp(1, second.Put()), S_OK);
    QueryAs<IZKRSimpleStrokeOp>(second.Get())->putref_Pattern(nullptr);
}

// A chain of hatches, each one's stroke painting with the next; the last
// stroke paints with a solid colour (or nothing). The separation is 1000 and
// the offsets alternate between 0 and 500, so that the stroke of one line
// meets one line of the next hatch only: the chain draws one line per level.
struct HatchChain {
    explicit HatchChain(int length, bool lastStrokeHasPattern = true) {
        ComPtr<IZKRPattern> next;
        for (int level = length - 1; level >= 0; --level) {
            ComPtr<IZKRHatchPattern> hatch = NewHatch();
            EXPECT_EQ(hatch->put_Separation(1000.0), S_OK);
            EXPECT_EQ(hatch->put_OffsetY(level % 2 ? 500.0 : 0.0), S_OK);
            ComPtr<IZKRSimpleStrokeOp> stroke;
            if (next || lastStrokeHasPattern) {
                stroke = RealStroke(1.0, next.Get());
            } else {
                EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
            }
            AddStroke(hatch.Get(), stroke.Get());
            next = hatch;
        }
        top = next.As<IZKRHatchPattern>();
    }
    ComPtr<IZKRHatchPattern> top;
};

using HatchChainTest = zolt::test::ModuleTest;

TEST_F(HatchChainTest, SixtyFourNestedHatchesDrawAndTheSixtyFifthIsRefused) {
    const ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    Trelmar::DRect rect{0, 0, 100, 35};

    // The top hatch has two lines (-1000 and 0); each leads down one chain.
    EXPECT_EQ(HatchChain(64).top->FillRect(canvas.Get(), &rect, nullptr), S_OK);
    EXPECT_EQ(canvas->CallsOf({"PushGraphicState"}).size(), 1u + 2u * 63u);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());

    ExpectReport("nesting depth");
    canvas->ClearCalls();
    EXPECT_EQ(HatchChain(65).top->FillRect(canvas.Get(), &rect, nullptr), E_FAIL);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(HatchChainTest, SixtyFourNestedHatchesDuplicateAndAreVisited) {
    const HatchChain chain(64);
    ComPtr<IZKRPattern> copy;
    EXPECT_EQ(chain.top->Duplicate(copy.Put()), S_OK);
    const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    short stop = VARIANT_TRUE;
    EXPECT_EQ(QueryAs<IZKRVisitable>(copy.Get())->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    // 64 hatches, their strokes and the last stroke's solid pattern.
    EXPECT_EQ(std::count(visitor->seen.begin(), visitor->seen.end(), "pattern"), 65);
}

// The deepest graph a stream can hold is 64 objects, 32 hatches and their
// 32 strokes. It saves, loads and draws: the hatches' own nesting bound and
// the object save's bound count apart.
TEST_F(HatchChainTest, TheDeepestGraphThatLoadsAlsoSavesAndDraws) {
    const HatchChain chain(32, false);
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(Qon::SaveObject(stream.Get(), chain.top.Get()), S_OK);
    Rewind(stream.Get());
    ComPtr<IZKRHatchPattern> loaded;
    ASSERT_EQ(Qon::LoadObjectAs(stream.Get(), loaded.Put()), S_OK);
    ASSERT_TRUE(loaded);

    const ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    Trelmar::DRect rect{0, 0, 100, 35};
    EXPECT_EQ(loaded->FillRect(canvas.Get(), &rect, nullptr), S_OK);
    EXPECT_EQ(canvas->CallsOf({"PushGraphicState"}).size(), 1u + 2u * 31u);

    // One level more would not load again: it is not saved either.
    ExpectReport("nesting depth");
    ComPtr<IStream> deeper;
    ASSERT_EQ(ZKR::CreateMemoryStream(deeper.Put()), S_OK);
    EXPECT_EQ(Qon::SaveObject(deeper.Get(), HatchChain(33, false).top.Get()), E_FAIL);
}

}  // namespace
}  // namespace ZKRTest
