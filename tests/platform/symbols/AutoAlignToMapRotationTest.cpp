// The map-rotation guard: it sets the chain's rotation word while it lives
// and puts the chain's words back on every way out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "engine/canvas/ReferenceCanvas.h"
#include "symbols/AutoAlignToMapRotation.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using ZKR::AutoAlignToMapRotation;

// Runs AutoAlignToMapRotation against a ReferenceCanvas whose chain holds a rotation and a
// location word and logs calls by name. The fixture gives both words known values and empties the
// log; a test then creates, resets, moves or nests guards, reads the words while a guard lives,
// and finishes with ExpectWordsBack. The guard works as a bracket: a push saves both words, a put
// sets the rotation, and a pop restores both. CallsOf with these three names cuts the log down to
// that bracket, so the order and number of its calls can be compared exactly.
const std::vector<std::string> c_ChainWords = {"Chain.Push21", "Chain.put_Rotation19",
                                               "Chain.Pop22"};

class AlignGuard : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test uses a null canvas. The
    // log is cleared last, which leaves only calls made after set-up for the tests to see.
    void SetUp() override {
        ASSERT_TRUE(canvas);
        // Words a drawing had set before: both must come back.
        canvas->Chain().SetRotationWord(7);
        canvas->Chain().SetLocationWord(3);
        canvas->ClearCalls();
    }
    SHORT Rotation() const { return canvas->Chain().RotationWord(); }
    // The guard itself writes -1 or 0, so finding 7 again shows a real restore. BracketProblems
    // must be empty too: the right words with a push still open would not be enough.
    void ExpectWordsBack() const {
        EXPECT_EQ(canvas->Chain().RotationWord(), 7);
        EXPECT_EQ(canvas->Chain().LocationWord(), 3);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
};

TEST_F(AlignGuard, SetsMinusOneOrZeroByItsFlagUntilItEnds) {
    // VARIANT_TRUE is -1, so the row with a plain 1 shows that the flag is tested for nonzero and
    // not copied into the word.
    const struct {
        VARIANT_BOOL flag;
        SHORT word;
        const char* line;
    } cases[] = {
        {VARIANT_TRUE, -1, "Chain.put_Rotation19(-1)"},
        {1, -1, "Chain.put_Rotation19(-1)"},
        {VARIANT_FALSE, 0, "Chain.put_Rotation19(0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        // Each round needs its own empty log, or the exact three-call comparison below would also
        // find the calls of the rounds before.
        canvas->ClearCalls();
        {
            AutoAlignToMapRotation guard(canvas.Get(), c.flag);
            EXPECT_TRUE(guard.IsSet());
            EXPECT_EQ(Rotation(), c.word);
            // 99 is no expected word, so a query that leaves its argument unwritten fails the
            // comparison.
            SHORT read = 99;
            ComPtr<IZKRTransformationChain> chain;
            canvas->get_TransformationChain(chain.Put());
            chain->QueryTransformation4(&read);
            EXPECT_EQ(read, c.word) << "what marker placement reads";
        }
        // Compared after the inner scope has closed, because the pop comes from the guard's
        // destructor.
        EXPECT_THAT(canvas->CallsOf(c_ChainWords),
                    ElementsAre("Chain.Push21", c.line, "Chain.Pop22"));
        ExpectWordsBack();
    }
}

TEST_F(AlignGuard, IsInertUntilResetAndResetEndsWhatItHeld) {
    AutoAlignToMapRotation guard;
    EXPECT_FALSE(guard.IsSet());
    EXPECT_THAT(canvas->Calls(), IsEmpty());

    EXPECT_EQ(guard.Reset(canvas.Get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(Rotation(), -1);
    // A second Reset puts the first one's words back before saving again.
    EXPECT_EQ(guard.Reset(canvas.Get(), VARIANT_FALSE), S_OK);
    EXPECT_EQ(Rotation(), 0);
    // Two resets give one pop so far: the first bracket is closed and the second is still open.
    EXPECT_THAT(canvas->CallsOf(c_ChainWords),
                ElementsAre("Chain.Push21", "Chain.put_Rotation19(-1)", "Chain.Pop22",
                            "Chain.Push21", "Chain.put_Rotation19(0)"));
    // Resetting on no canvas ends it and leaves it unset.
    EXPECT_EQ(guard.Reset(nullptr, VARIANT_TRUE), S_FALSE);
    EXPECT_FALSE(guard.IsSet());
    // The guard is still in scope here, so it was the reset on a null canvas that restored the
    // words, not the destructor.
    ExpectWordsBack();
}

TEST_F(AlignGuard, NestedGuardsEachPutBackWhatTheySaved) {
    {
        AutoAlignToMapRotation outer(canvas.Get(), VARIANT_TRUE);
        {
            AutoAlignToMapRotation inner(canvas.Get(), VARIANT_FALSE);
            EXPECT_EQ(Rotation(), 0);
        }
        EXPECT_EQ(Rotation(), -1);
        {
            AutoAlignToMapRotation inner;
            // This reset saves the outer guard's state, rotation -1 and location 3. The two writes
            // that follow make it 5 and -1, and the pop must bring back both words, although the
            // guard sets only the rotation.
            inner.Reset(canvas.Get(), VARIANT_TRUE);
            canvas->Chain().SetLocationWord(-1);  // a drawing changes the words meanwhile
            canvas->Chain().SetRotationWord(5);
        }
        EXPECT_EQ(Rotation(), -1);
        EXPECT_EQ(canvas->Chain().LocationWord(), 3);
    }
    ExpectWordsBack();
}

TEST_F(AlignGuard, MovingHandsTheSavedWordsOnOnce) {
    AutoAlignToMapRotation target;
    {
        AutoAlignToMapRotation source(canvas.Get(), VARIANT_TRUE);
        AutoAlignToMapRotation moved(std::move(source));
        // Reading the moved-from guard is intended: a move must leave it unset, or its destructor
        // would pop a second time.
        EXPECT_FALSE(source.IsSet());
        EXPECT_TRUE(moved.IsSet());
        target = std::move(moved);
    }
    EXPECT_EQ(Rotation(), -1) << "the words stay set while the target lives";
    // Two guards have been destroyed by now, both emptied by moves, and neither may pop.
    EXPECT_THAT(canvas->CallsOf({"Chain.Pop22"}), IsEmpty());

    // Assigning over a set guard ends it.
    target = AutoAlignToMapRotation();
    EXPECT_FALSE(target.IsSet());
    EXPECT_THAT(canvas->CallsOf({"Chain.Pop22"}), ElementsAre("Chain.Pop22"));
    ExpectWordsBack();
}

TEST_F(AlignGuard, LeavesANullCanvasOrACanvasWithoutAChainAlone) {
    AutoAlignToMapRotation none(nullptr, VARIANT_TRUE);
    EXPECT_FALSE(none.IsSet());

    canvas->FailCall("get_TransformationChain", 1, E_FAIL);
    AutoAlignToMapRotation noChain;
    // The failing getter counts as having no chain: Reset answers S_FALSE and does not pass E_FAIL
    // on.
    EXPECT_EQ(noChain.Reset(canvas.Get(), VARIANT_TRUE), S_FALSE);
    EXPECT_FALSE(noChain.IsSet());
    EXPECT_THAT(canvas->CallsOf(c_ChainWords), IsEmpty());
    ExpectWordsBack();
}

TEST_F(AlignGuard, FailuresLeaveTheWordsAsTheyWere) {
    canvas->FailCall("Chain.Push21", 1, E_FAIL);
    {
        AutoAlignToMapRotation guard;
        EXPECT_EQ(guard.Reset(canvas.Get(), VARIANT_TRUE), E_FAIL);
        EXPECT_FALSE(guard.IsSet());
        EXPECT_EQ(Rotation(), 7);
    }
    // A failed push saved nothing, so neither a put nor a pop may follow; a pop here would have no
    // push to match.
    EXPECT_THAT(canvas->CallsOf({"Chain.put_Rotation19", "Chain.Pop22"}), IsEmpty());
    ExpectWordsBack();

    // The words were saved: the guard's end still puts them back.
    canvas->FailCall("Chain.put_Rotation19", 1, E_OUTOFMEMORY);
    {
        AutoAlignToMapRotation guard;
        EXPECT_EQ(guard.Reset(canvas.Get(), VARIANT_TRUE), E_OUTOFMEMORY);
        // The push succeeded before the put failed, so the guard counts as set in spite of the
        // error code and still owes the pop.
        EXPECT_TRUE(guard.IsSet());
    }
    EXPECT_THAT(canvas->CallsOf({"Chain.Pop22"}), ElementsAre("Chain.Pop22"));
    ExpectWordsBack();
}

TEST_F(AlignGuard, TheBracketCheckerReportsAGuardLeftOpen) {
    // Held by pointer so that the test can look at the checker while the bracket is open and then
    // end the guard at a chosen point.
    auto guard = std::make_unique<AutoAlignToMapRotation>(canvas.Get(), VARIANT_TRUE);
    EXPECT_THAT(canvas->BracketProblems(), ElementsAre("not closed: '#1 Chain.Push21'"));
    // This is the pointer's own reset, which destroys the guard; it is not the guard's Reset.
    guard.reset();
    ExpectWordsBack();
}

}  // namespace
