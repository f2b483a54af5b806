// Saved states and cookie brackets, and the bracket checker.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "CanvasTestSupport.h"
#include "engine/color/ColorCreation.h"

namespace {

using canvas_test::NewCanvas;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Trelmar::Transformation2D;

// Opens and closes brackets on a reference canvas and checks both the restored state and the
// verdict of BracketProblems. Saved states, clips, groups, halos and the like hand out cookies
// that RestoreState closes, while pushes, text scopes, the current text, locks and chain calls
// have closing calls of their own. The checker works from the recorded calls and names each by its
// position, so the sequence tests clear the record before they run. The fixture tests look at
// single effects, and the parameterised ones run whole sequences against the expected messages.
class CanvasBrackets : public testing::Test {
protected:
    ComPtr<ZKR::ReferenceCanvas> canvas = NewCanvas();
    IZKRCanvas* c = canvas.Get();

    LONG Modes() {
        LONG modes = 0;
        c->get_Modes(&modes);
        return modes;
    }
};

TEST_F(CanvasBrackets, RestoreStatePutsBackPenBrushAndTransformations) {
    const Transformation2D before = Transformation2D::Scaling(2, 2);
    c->put_Transformation(&before);
    canvas->Pen().State().width = 3.0;
    LONG cookie = -1;
    ASSERT_EQ(c->SaveState(&cookie), S_OK);
    EXPECT_GE(cookie, 0);

    const Transformation2D after = Transformation2D::Translation(5, 5);
    c->put_Transformation(&after);
    c->put_MapTransformation(&after);
    canvas->Pen().State().width = 9.0;
    canvas->Brush().State().effect = zoltZKRBrushEffectEmboss;

    ASSERT_EQ(c->RestoreState(cookie), S_OK);
    // Both transformations go back to their values at SaveState: local to the scaling, map to the
    // identity it still had then. The changes made after the save are dropped.
    EXPECT_EQ(canvas->Transformations().local, before);
    EXPECT_TRUE(canvas->Transformations().map.IsIdentity());
    EXPECT_EQ(canvas->Pen().State().width, 3.0);
    EXPECT_EQ(canvas->Brush().State().effect, zoltZKRBrushEffectNone);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(CanvasBrackets, RestoreStateClosesLaterDrawingBrackets) {
    LONG save = -1, clip = -1, group = -1, halo = -1, fwm = -1, blend = -1, colour = -1,
         material = -1;
    c->SaveState(&save);
    c->BeginClip(16, &clip);
    c->BeginGroup(256, &group);
    c->BeginHalo(2.0, nullptr, &halo);
    c->BeginFWM(&fwm);
    c->BeginTransparencyGroup(0.5, 0, &blend);
    c->Call99(nullptr, nullptr, &colour);
    c->SetMaterial(nullptr, 1, &material);
    EXPECT_EQ(Modes() & 0x2, 0x2);  // the open halo

    // Only the cookie of SaveState is passed, yet the seven brackets opened after it close too, so
    // none of their own cookies has to be restored first.
    ASSERT_EQ(c->RestoreState(save), S_OK);
    EXPECT_EQ(Modes() & 0x2, 0);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    // Every cookie handed out is distinct and none is negative.
    const std::vector<LONG> cookies{save, clip, group, halo, fwm, blend, colour, material};
    // Compares each pair once, a cookie against those before it.
    for (size_t i = 0; i < cookies.size(); ++i) {
        EXPECT_GE(cookies[i], 0);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(cookies[i], cookies[j]);
    }
    // Closed brackets cannot be closed again.
    EXPECT_EQ(c->RestoreState(halo), E_INVALIDARG);
}

TEST_F(CanvasBrackets, APointColourShowsItsValueInTheColourLine) {
    ComPtr<IZKRObject4> point;
    ASSERT_EQ(ZKR::CreatePointColor(point.Put()), S_OK);
    point->Call18(0x80332211u);
    const ComPtr<IZKRColor> color = QueryAs<IZKRColor>(point.Get());
    // Both arguments of Call99 print as "tint" although only one pointer was named, because color
    // was queried from the same object.
    canvas->Name(point.Get(), "tint");
    LONG first = -1, second = -1;
    ASSERT_EQ(c->Call99(point.Get(), color.Get(), &first), S_OK);
    ASSERT_EQ(c->Call99(nullptr, nullptr, &second), S_OK);
    EXPECT_THAT(canvas->CallsOf({"Call99"}),
                ElementsAre("Call99(tint, tint, 0x80332211)", "Call99(null, null)"));
    // Closed in reverse, the bracket opened last going first.
    c->RestoreState(second);
    c->RestoreState(first);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(CanvasBrackets, ClipCookieClosesTheTransparencyGroupOpenedInside) {
    LONG clip = -1, blend = -1;
    c->BeginClip(4, &clip);
    const Trelmar::DRect area(1, 2, 3, 4);
    c->SetClipRect(&area);
    EXPECT_EQ(canvas->ClipRect(), area);
    c->BeginTransparencyGroup(0.25, 1, &blend);
    // The clip's cookie undoes more than the clip: the group opened inside it closes as well, and
    // the rectangle set inside it is gone, leaving an empty one.
    ASSERT_EQ(c->RestoreState(clip), S_OK);
    EXPECT_EQ(canvas->OpenBracketCount("BeginTransparencyGroup"), 0u);
    EXPECT_TRUE(canvas->ClipRect().IsEmpty());
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(CanvasBrackets, ModesCarryTheHaloBitOnlyWhileAHaloIsOpen) {
    // The halo bit is added to the modes set here and not stored over them: 0x100 | 0x2 = 0x102,
    // then 0x100 again.
    canvas->SetModes(0x100);
    LONG halo = -1;
    c->BeginHalo(1.0, nullptr, &halo);
    EXPECT_EQ(Modes(), 0x102);
    c->RestoreState(halo);
    EXPECT_EQ(Modes(), 0x100);
}

TEST_F(CanvasBrackets, UnknownCookieIsRefused) {
    // No bracket was opened, so no cookie can match. The refused calls are still recorded and
    // numbered, and the checker reports them as #0 and #1.
    EXPECT_EQ(c->RestoreState(42), E_INVALIDARG);
    EXPECT_EQ(c->RestoreState(-1), E_INVALIDARG);
    EXPECT_THAT(canvas->BracketProblems(),
                ElementsAre(HasSubstr("nothing to close: #0 RestoreState(42)"),
                            HasSubstr("nothing to close: #1 RestoreState(-1)")));
}

// A sequence of canvas and chain calls and what the checker says of it.
struct Sequence {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores, as GoogleTest requires.
    const char* name;
    std::function<void(IZKRCanvas*, IZKRTransformationChain*)> run;
    std::vector<std::string> problems;  // substrings, in order; empty: tidy
};

class BracketSequences : public testing::TestWithParam<Sequence> {};

TEST_P(BracketSequences, CheckerReports) {
    ComPtr<ZKR::ReferenceCanvas> canvas = NewCanvas();
    ComPtr<IZKRTransformationChain> chain;
    ASSERT_EQ(canvas->get_TransformationChain(chain.Put()), S_OK);
    canvas->ClearCalls();  // the calls below count from #0
    GetParam().run(canvas.Get(), chain.Get());
    const std::vector<std::string> problems = canvas->BracketProblems();
    // The sizes must match before the loop, which uses one index for both lists and would
    // otherwise run past the expected ones.
    ASSERT_EQ(problems.size(), GetParam().problems.size()) << testing::PrintToString(problems);
    for (size_t i = 0; i < problems.size(); ++i)
        EXPECT_THAT(problems[i], HasSubstr(GetParam().problems[i]));
}

// The table has to stand above the instantiation that reads it, since objects in one source file
// are initialised in the order they are written.
const Sequence kSequences[] = {
    {"NestedAndClosedInReverse",
     [](IZKRCanvas* c, IZKRTransformationChain*) {
         // Setting the current text counts as a bracket too, closed by ClearCurrentText. It
         // therefore sits inside the text scope, with the clip opened and closed inside it.
         LONG save = -1, clip = -1;
         c->SaveState(&save);
         c->PushGraphicState(32);
         c->BeginTextScope();
         c->SetTextInBox(canvas_test::SomeText(), 10, 10, 0);
         c->BeginClip(16, &clip);
         c->RestoreState(clip);
         c->ClearCurrentText();
         c->EndTextScope();
         c->PopGraphicState();
         c->RestoreState(save);
     },
     {}},
    {"MissingPop",
     [](IZKRCanvas* c, IZKRTransformationChain*) { c->PushGraphicState(32); },
     {"not closed: '#0 PushGraphicState(32)'"}},
    {"MissingRestore",
     [](IZKRCanvas* c, IZKRTransformationChain*) {
         // The push and pop cancel out, so the saved state is the only thing left to report.
         LONG cookie = -1;
         c->SaveState(&cookie);
         c->PushGraphicState(64);
         c->PopGraphicState();
     },
     {"not closed: '#0 SaveState'"}},
    {"PopBeforeTextScopeEnds",
     [](IZKRCanvas* c, IZKRTransformationChain*) {
         // The early pop is reported once. It still closes the push, and the EndTextScope after it
         // finds its own scope open and adds no second message.
         c->PushGraphicState(32);
         c->BeginTextScope();
         c->PopGraphicState();
         c->EndTextScope();
     },
     {"wrong order: #2 PopGraphicState closes '#0 PushGraphicState(32)' while '#1 "
      "BeginTextScope' is open"}},
    {"RestoreOverAnOpenPush",
     [](IZKRCanvas* c, IZKRTransformationChain*) {
         // Unlike clips, groups or halos, a pushed graphic state may not be closed through an
         // earlier cookie: RestoreState does close it, but the checker calls that a wrong order.
         // The 1 in the message is the first cookie a new canvas hands out.
         LONG cookie = -1;
         c->SaveState(&cookie);
         c->PushGraphicState(32);
         c->RestoreState(cookie);
     },
     {"wrong order: #2 RestoreState(1) closes '#1 PushGraphicState(32)'"}},
    {"CurrentTextLeftSet",
     [](IZKRCanvas* c, IZKRTransformationChain*) {
         c->SetTextInBox(canvas_test::SomeText(), 10, 20, 0);
     },
     {"not closed: '#0 SetTextInBox(text, 10, 20, 0)'"}},
    {"LockAndBufferKept",
     [](IZKRCanvas* c, IZKRTransformationChain*) {
         // Locks are counted, not matched: 2 locks - 1 unlock = 1 left. The borrowed buffer is
         // reported separately, after the locks.
         BYTE* buffer = nullptr;
         LONG size = 0, cookie = 0;
         c->BorrowScratchBuffer(&buffer, &size, &cookie);
         c->Lock();
         c->Lock();
         c->Unlock();
     },
     {"not unlocked: 1", "scratch buffer 1 not given back"}},
    {"ChainPopsOutOfOrder",
     [](IZKRCanvas*, IZKRTransformationChain* chain) {
         // Pop6 belongs to Push5 and Pop22 to Push21, so Push21 should close first. Only the first
         // pop is out of order, as nothing else is open when Pop22 comes.
         chain->Push5();
         chain->Push21();
         chain->Pop6();
         chain->Pop22();
     },
     {"wrong order: #2 Chain.Pop6 closes '#0 Chain.Push5' while '#1 Chain.Push21' is open"}},
    {"MarkerLocationSequence",
     // The canvas pops before the chain does: canvas and chain brackets are
     // ordered each on their own.
     [](IZKRCanvas* c, IZKRTransformationChain* chain) {
         chain->BeginLocalTransformation();
         c->PushGraphicState(480);
         chain->Push5();
         chain->Push21();
         c->PopGraphicState();
         chain->Pop22();
         chain->Pop6();
         chain->EndLocalTransformation();
     },
     {}},
    {"ChainEndWithoutBegin",
     [](IZKRCanvas*, IZKRTransformationChain* chain) { chain->EndLocalTransformation(); },
     {"nothing to close: #0 Chain.EndLocalTransformation"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BracketSequences, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<Sequence>& info) {
                             // Gives names such as
                             // Cases/BracketSequences.CheckerReports/MissingPop in place of bare
                             // indices.
                             return std::string(info.param.name);
                         });

}  // namespace
