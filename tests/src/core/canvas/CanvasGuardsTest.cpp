// The canvas scope guards on the reference canvas: what each one calls,
// and that each closes only what it opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/canvas/CanvasStateGuard.h"
#include "core/canvas/CurrentTextGuard.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/canvas/TextScopeGuard.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/text/ReferenceFormattedText.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// An empty formatted text: the canvas lays it out as no glyphs.
IZKRFormattedText* SomeText() {
    // One shared text for all tests, held by the static pointer. Callers borrow the result and
    // must not release it.
    static const ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
    return text.Get();
}

class CanvasGuards : public testing::Test {
protected:
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    IZKRCanvas* c = canvas.Get();

    // AddRef followed by Release returns the current count and leaves it unchanged.
    ULONG References() {
        c->AddRef();
        return c->Release();
    }
};

TEST_F(CanvasGuards, StateGuardSavesAndRestoresOnce) {
    HRESULT hr = E_FAIL;
    {
        ZKR::CanvasStateGuard guard(c, &hr, false);
        EXPECT_EQ(hr, S_OK);
        EXPECT_TRUE(guard.IsSaved());
        // Restoring early must disarm the destructor: the log below has a single RestoreState
        // although the guard also goes out of scope.
        guard.Restore();
    }
    EXPECT_THAT(canvas->Calls(), ElementsAre("get_Modes", "SaveState", "RestoreState(1)"));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(CanvasGuards, StateGuardLeavesACanvasWithModeNoSaveStateAlone) {
    canvas->SetModes(0x100 | 0x1);
    // Starts as a failure, so S_OK must come from the guard: not having to save is a success.
    HRESULT hr = E_FAIL;
    { ZKR::CanvasStateGuard guard(c, &hr, false); }
    EXPECT_EQ(hr, S_OK);
    EXPECT_THAT(canvas->Calls(), ElementsAre("get_Modes"));
}

TEST_F(CanvasGuards, StateGuardWithSkipDoesNotAskTheModes) {
    HRESULT hr = E_FAIL;
    { ZKR::CanvasStateGuard guard(c, &hr, true); }
    EXPECT_EQ(hr, S_OK);
    // With skip set, not even get_Modes is called, so the canvas sees nothing from the guard.
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(CanvasGuards, FailedSaveIsReportedAndNotRestored) {
    canvas->FailCall("SaveState", 1, E_OUTOFMEMORY);
    HRESULT hr = S_OK;
    { ZKR::CanvasStateGuard guard(c, &hr, false); }
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    // A save that failed opened nothing, so the log must end without a RestoreState.
    EXPECT_THAT(canvas->Calls(), ElementsAre("get_Modes", "SaveState -> E_OUTOFMEMORY"));
}

TEST_F(CanvasGuards, TextScopeGuardFollowsTheCanvasAnswer) {
    struct Case {
        const char* name;
        VARIANT_BOOL use;
        bool failBegin;
        HRESULT result;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"used", VARIANT_TRUE, false, S_OK, {"get_UseTextScope", "BeginTextScope", "EndTextScope"}},
        {"not used", VARIANT_FALSE, false, S_OK, {"get_UseTextScope"}},
        {"begin fails",
         VARIANT_TRUE,
         true,
         E_FAIL,
         {"get_UseTextScope", "BeginTextScope -> E_FAIL"}},
    };
    for (const Case& tc : cases) {
        // A new canvas for each row keeps the call log and any open bracket from carrying over
        // into the next.
        ComPtr<ZKR::ReferenceCanvas> fresh = ZKR::ReferenceCanvas::Create();
        fresh->SetUseTextScope(tc.use);
        if (tc.failBegin)
            fresh->FailCall("BeginTextScope", 1, E_FAIL);
        // S_FALSE is not expected in any row, so a guard that never wrote its result would fail
        // them all, including the one where the scope is not used.
        HRESULT hr = S_FALSE;
        { ZKR::TextScopeGuard guard(fresh.Get(), &hr); }
        EXPECT_EQ(hr, tc.result) << tc.name;
        EXPECT_EQ(fresh->Calls(), tc.calls) << tc.name;
        EXPECT_THAT(fresh->BracketProblems(), IsEmpty()) << tc.name;
    }
}

TEST_F(CanvasGuards, GraphicStateGuardPopsOnlyAfterASuccessfulPush) {
    const ULONG before = References();
    {
        // The push runs as a constructor argument, before the guard exists. The guard only
        // receives the result and decides from it whether its destructor has to pop.
        ZKR::GraphicStateGuard guard(c, c->PushGraphicState(32));
        EXPECT_EQ(References(), before + 1);  // the guard holds the canvas
    }
    EXPECT_EQ(References(), before);

    canvas->FailCall("PushGraphicState", 1, E_FAIL);
    {
        ZKR::GraphicStateGuard guard(c, c->PushGraphicState(32));
        EXPECT_EQ(guard.PushResult(), E_FAIL);
        // The guard holds the canvas even when the push failed, and gives it back without popping.
        EXPECT_EQ(References(), before + 1);
    }
    EXPECT_EQ(References(), before);
    EXPECT_THAT(canvas->Calls(), ElementsAre("PushGraphicState(32)", "PopGraphicState",
                                             "PushGraphicState(32) -> E_FAIL"));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

// A text routine built from all four guards that fails at a chosen step.
HRESULT DrawLabel(IZKRCanvas* canvas, bool failAfterText) {
    HRESULT hr = S_OK;
    // The guards are destroyed in reverse order on every return: clear the text, pop the graphic
    // state, end the text scope, restore the state. Changing the order of the declarations would
    // break that nesting.
    ZKR::CanvasStateGuard state(canvas, &hr, false);
    if (FAILED(hr))
        return hr;
    ZKR::TextScopeGuard scope(canvas, &hr);
    if (FAILED(hr))
        return hr;
    ZKR::GraphicStateGuard pushed(canvas, canvas->PushGraphicState(0x120));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    ZKR::CurrentTextGuard text(canvas);
    hr = canvas->SetTextInBox(SomeText(), 10, 4, 0);
    // The guard is created before the text is set, so it has to be told the outcome. Only a
    // success makes it clear the current text later.
    text.Accepted(hr);
    if (FAILED(hr))
        return hr;
    if (failAfterText)
        return E_ABORT;
    // The call is made before the guards' destructors run, so the text is still current while it
    // is drawn.
    return canvas->DrawCurrentText(VARIANT_FALSE);
}

TEST_F(CanvasGuards, CurrentTextIsClearedOnlyOnceTheCanvasAcceptedIt) {
    canvas->FailCall("SetTextInBox", 1, E_FAIL);
    EXPECT_EQ(DrawLabel(c, false), E_FAIL);
    // The canvas refused the text, so ClearCurrentText is absent, while the three scopes already
    // open are closed from the inside out. The 288 in the log is the 0x120 passed by DrawLabel.
    EXPECT_THAT(canvas->Calls(),
                ElementsAre("get_Modes", "SaveState", "get_UseTextScope", "BeginTextScope",
                            "PushGraphicState(288)", "SetTextInBox(text, 10, 4, 0) -> E_FAIL",
                            "PopGraphicState", "EndTextScope", "RestoreState(1)"));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());

    // The same canvas is used again with an empty log. The failure set above applied to the first
    // SetTextInBox only, so this time the text is accepted.
    canvas->ClearCalls();
    EXPECT_EQ(DrawLabel(c, true), E_ABORT);
    // CallsOf keeps just the named calls, which shows that the text is cleared before the pop.
    EXPECT_THAT(canvas->CallsOf({"SetTextInBox", "ClearCurrentText", "PopGraphicState"}),
                ElementsAre("SetTextInBox(text, 10, 4, 0)", "ClearCurrentText", "PopGraphicState"));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(CanvasGuards, EveryFailureStepLeavesTheCanvasTidy) {
    // The steps are in the order DrawLabel reaches them, so each row leaves one more guard with
    // something to close. In the last row the text has already been accepted and must be cleared
    // although drawing failed.
    for (const char* step :
         {"SaveState", "BeginTextScope", "PushGraphicState", "SetTextInBox", "DrawCurrentText"}) {
        ComPtr<ZKR::ReferenceCanvas> fresh = ZKR::ReferenceCanvas::Create();
        fresh->FailCall(step, 1, E_FAIL);
        EXPECT_EQ(DrawLabel(fresh.Get(), false), E_FAIL) << step;
        EXPECT_THAT(fresh->BracketProblems(), IsEmpty()) << step;
        EXPECT_FALSE(fresh->HasCurrentText()) << step;
    }
}

TEST_F(CanvasGuards, NullCanvasOpensNothing) {
    HRESULT hr = S_OK;
    { ZKR::CanvasStateGuard guard(nullptr, &hr, false); }
    EXPECT_EQ(hr, E_POINTER);
    { ZKR::TextScopeGuard guard(nullptr, &hr); }
    EXPECT_EQ(hr, E_POINTER);
    { ZKR::GraphicStateGuard guard(nullptr, S_OK); }
    ZKR::CurrentTextGuard text(nullptr);
    // Even a success report does not activate a guard that has no canvas to clear.
    text.Accepted(S_OK);
    EXPECT_FALSE(text.IsActive());
}

}  // namespace
