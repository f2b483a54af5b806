// The call record, fault injection and the scripted cancellation answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CanvasTestSupport.h"
#include "engine/Results.h"

namespace {

using canvas_test::NewCanvas;
using testing::ElementsAre;
using testing::IsEmpty;
using Trelmar::Transformation2D;

// Drives a reference canvas through its plain interface and then asks the concrete class what it
// recorded. Calls on the canvas, its pen and its transformation chain end up in one list, in call
// order, with the result appended when a call fails. Failures and cancellation answers are
// scripted before the calls they affect. The fixture makes a new canvas for each test, so call
// counts and scripts start afresh.
class CallRecord : public testing::Test {
protected:
    ComPtr<ZKR::ReferenceCanvas> canvas = NewCanvas();
    // Holds no reference of its own. It must stay declared after canvas, since members are
    // initialised in declaration order.
    IZKRCanvas* c = canvas.Get();
};

TEST_F(CallRecord, OneLinePerCallWithItsArguments) {
    ComPtr<IZKRPath> outline = canvas_test::Square(0, 0, 1, 1);
    // A named object appears in the record under its name. The second path stays unnamed and is
    // written as "path".
    canvas->Name(outline.Get(), "outline");
    ComPtr<IZKRPath> other = canvas_test::Square(0, 0, 2, 2);
    ComPtr<IZKRPen> pen;
    ComPtr<IZKRTransformationChain> chain;
    const Transformation2D t(2, 0, 1.5, 0, 2, -3);
    const Trelmar::DRect r(0, 0.25, 10, 1e-3);
    // A default rectangle is empty, so SetClipRect refuses it and the line ends in the error.
    const Trelmar::DRect empty;
    Trelmar::DRect out;
    LONG cookie = -1;

    c->PushGraphicState(32);
    c->put_Transformation(&t);
    c->QueryVisibleBounds(&out);
    c->DrawPath(outline.Get(), 2);
    c->DrawPath(other.Get(), 1);
    c->DrawRect(&r, 1);
    c->SetClipRect(&empty);
    c->get_Pen(pen.Put());
    pen->put_Width(0.1);
    c->get_TransformationChain(chain.Put());
    chain->Push5();
    c->BeginHalo(2.5, nullptr, &cookie);
    // VARIANT_TRUE is -1, hence the last -1 in the line. The call fails because no text is
    // current.
    c->DrawTextAt(1, 2, -1, VARIANT_TRUE);

    EXPECT_THAT(
        canvas->Calls(),
        ElementsAre("PushGraphicState(32)", "put_Transformation([2 0 1.5; 0 2 -3])",
                    "QueryVisibleBounds", "DrawPath(outline, 2)", "DrawPath(path, 1)",
                    "DrawRect({0 0.25 10 0.001}, 1)", "SetClipRect({empty}) -> E_UNEXPECTED",
                    "get_Pen", "Pen.put_Width(0.1)", "get_TransformationChain", "Chain.Push5",
                    "BeginHalo(2.5, null)", "DrawTextAt(1, 2, -1, -1) -> E_UNEXPECTED"));
    EXPECT_THAT(canvas->CallsOf({"DrawPath", "Chain.Push5"}),
                ElementsAre("DrawPath(outline, 2)", "DrawPath(path, 1)", "Chain.Push5"));
}

TEST_F(CallRecord, InjectedFailureHitsOnlyTheChosenCallAndChangesNothing) {
    // Calls are counted from 1 for each name, so only the second SaveState fails.
    canvas->FailCall("SaveState", 2, E_FAIL);
    LONG first = -1, second = -1, third = -1;
    EXPECT_EQ(c->SaveState(&first), S_OK);
    EXPECT_EQ(c->SaveState(&second), E_FAIL);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(c->SaveState(&third), S_OK);
    // The first and third calls opened brackets, the failed one did not: 3 - 1 = 2.
    EXPECT_EQ(canvas->OpenBracketCount("SaveState"), 2u);
    EXPECT_THAT(canvas->CallsOf({"SaveState"}),
                ElementsAre("SaveState", "SaveState -> E_FAIL", "SaveState"));
}

TEST_F(CallRecord, InjectedFailureRepeatsAndReachesPenAndChain) {
    ComPtr<IZKRPen> pen;
    c->get_Pen(pen.Put());
    ComPtr<IZKRTransformationChain> chain;
    c->get_TransformationChain(chain.Put());
    // The fourth argument is how many calls in a row fail: widths 4 and 5 are refused, 6 gets
    // through.
    canvas->FailCall("Pen.put_Width", 1, E_OUTOFMEMORY, 2);
    canvas->FailCall("Chain.BeginLocalTransformation", 1, ZKR_E_CANCELED);

    EXPECT_EQ(pen->put_Width(4), E_OUTOFMEMORY);
    EXPECT_EQ(pen->put_Width(5), E_OUTOFMEMORY);
    EXPECT_EQ(pen->put_Width(6), S_OK);
    EXPECT_EQ(canvas->Pen().State().width, 6.0);
    EXPECT_EQ(chain->BeginLocalTransformation(), ZKR_E_CANCELED);
    EXPECT_EQ(canvas->Chain().LocalTransformationCount(), 0u);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(CallRecord, ContinueAnswersAsScripted) {
    canvas->SetContinueAnswers(2);
    EXPECT_TRUE(c->Continue(0));
    EXPECT_TRUE(c->Continue(0));
    EXPECT_FALSE(c->Continue(0));
    EXPECT_FALSE(c->Continue(0));

    ComPtr<ZKR::ReferenceCanvas> other = NewCanvas();
    other->FailCall("Continue", 2, E_ABORT);  // an injected failure means "cancelled"
    EXPECT_TRUE(other->Continue(0));
    EXPECT_FALSE(other->Continue(0));
    EXPECT_TRUE(other->Continue(0));
}

TEST_F(CallRecord, CancelTrackerIsOptionalAndScripted) {
    ComPtr<IZKRCancelTrackerSource> source = QueryAs<IZKRCancelTrackerSource>(c);
    ASSERT_TRUE(source);
    ComPtr<ICancelTracker> tracker;
    ASSERT_EQ(source->get_CancelTracker(tracker.Put()), S_OK);
    // The tracker reports a stop flag, the opposite sense of Continue's result. With a budget of 1
    // the first call must overwrite the initial VARIANT_TRUE with false, and the second sets it.
    canvas->TrackerBudget().Set(1);
    VARIANT_BOOL stop = VARIANT_TRUE;
    tracker->Continue(&stop);
    EXPECT_EQ(stop, VARIANT_FALSE);
    tracker->Continue(&stop);
    EXPECT_NE(stop, VARIANT_FALSE);

    // By default the canvas answers for the tracker source but not for IZKRCanvasFWM. The two
    // switches reverse both answers.
    EXPECT_FALSE(QueryAs<IZKRCanvasFWM>(c));
    canvas->OfferFWM(true);
    canvas->OfferCancelTracker(false);
    EXPECT_TRUE(QueryAs<IZKRCanvasFWM>(c));
    EXPECT_FALSE(QueryAs<IZKRCancelTrackerSource>(c));
}

}  // namespace
