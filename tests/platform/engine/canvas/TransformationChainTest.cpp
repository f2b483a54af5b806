// The transformation chain: the stack of local records, the test mapping
// and the two save stacks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CanvasTestSupport.h"

namespace {

using canvas_test::NewCanvas;
using Trelmar::DPoint;
using Trelmar::Transformation2D;

// The tests reach one chain from two sides: through the interface the canvas hands out, and
// through canvas->Chain() for state they set or inspect directly.
class Chain : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(canvas->get_TransformationChain(chain.Put()), S_OK); }

    ComPtr<ZKR::ReferenceCanvas> canvas = NewCanvas();
    ComPtr<IZKRTransformationChain> chain;
};

// Callers keep the pointer to their record while inner ones are begun and ended. The storage must
// therefore not move existing records when it grows, and ending the inner record must make the
// outer one current again, contents intact.
TEST_F(Chain, RecordsStayPutWhileInnerTransformationsComeAndGo) {
    ZKRMarkerLocalTransformationInfo* outer = nullptr;
    // An empty stack is no error for reading: the result is S_FALSE and a null pointer. Writing to
    // it and ending a record are refused, as the last lines show.
    EXPECT_EQ(chain->get_CurrentEntry(&outer), S_FALSE);
    EXPECT_EQ(outer, nullptr);

    ASSERT_EQ(chain->BeginLocalTransformation(), S_OK);
    ASSERT_EQ(chain->get_CurrentEntry(&outer), S_OK);
    // A fresh record: words 0, every component the identity.
    EXPECT_EQ(outer->modeWord, 0);
    EXPECT_TRUE(outer->placement.IsIdentity() && outer->rotation.IsIdentity());
    // The pointer leads to the chain's own record, so these writes take effect without a put and
    // are read again after the inner record has ended.
    outer->modeWord = -1;
    outer->size = Transformation2D::Scaling(4, 4);

    ASSERT_EQ(chain->BeginLocalTransformation(), S_OK);
    ZKRMarkerLocalTransformationInfo* inner = nullptr;
    chain->get_Entry18(&inner);
    EXPECT_NE(inner, outer);
    ZKRMarkerLocalTransformationInfo filled;
    filled.optionWord = -1;
    filled.markerValue = 2.5;
    ASSERT_EQ(chain->put_CurrentEntry(&filled), S_OK);
    // The put copies the contents into the existing record, so the pointer fetched earlier sees
    // them. Comparing the bytes covers the members this test does not name.
    EXPECT_EQ(std::memcmp(inner, &filled, sizeof(filled)), 0);
    LONG count = 0;
    chain->get_LocalTransformationCount(&count);
    EXPECT_EQ(count, 2);

    ASSERT_EQ(chain->EndLocalTransformation(), S_OK);
    ZKRMarkerLocalTransformationInfo* current = nullptr;
    chain->get_CurrentEntry(&current);
    EXPECT_EQ(current, outer);
    EXPECT_EQ(outer->modeWord, -1);
    EXPECT_EQ(outer->size, Transformation2D::Scaling(4, 4));
    ASSERT_EQ(chain->EndLocalTransformation(), S_OK);
    EXPECT_EQ(chain->EndLocalTransformation(), E_UNEXPECTED);
    EXPECT_EQ(chain->put_CurrentEntry(&filled), E_UNEXPECTED);
}

// Query7 stores the record, ApplyTransformation9 adds a step to the current mapping, and
// QueryTransformation8 returns the record mapped by all steps so far. The point goes (10,20) ->
// (0,0) and stays there under the scaling; the tolerance goes 2.0 -> 1.0.
TEST_F(Chain, QueryRecordIsMappedIntoTheMarkerFrame) {
    ZKRChainQueryRecord query;
    query.kind = 1;
    query.point = {10, 20};
    query.tolerance = 2.0;
    ASSERT_EQ(chain->Query7(&query), S_OK);
    // A marker at (10, 20) drawn twice as large: its frame is reached by
    // the inverse of each transformation it applies, outermost first.
    const Transformation2D toMarker = Transformation2D::Translation(-10, -20);
    const Transformation2D unscale = Transformation2D::Scaling(0.5, 0.5);
    chain->ApplyTransformation9(&toMarker);
    // Saved after the translation and before the scaling, so the pop takes back the scaling alone
    // and the tolerance returns to 2.0.
    ASSERT_EQ(chain->Push5(), S_OK);
    chain->ApplyTransformation9(&unscale);

    ZKRChainQueryRecord local;
    ASSERT_EQ(chain->QueryTransformation8(&local), S_OK);
    EXPECT_EQ(local.kind, 1u);
    EXPECT_EQ(local.point, DPoint(0, 0));
    EXPECT_DOUBLE_EQ(local.tolerance, 1.0);

    ASSERT_EQ(chain->Pop6(), S_OK);
    chain->QueryTransformation8(&local);
    EXPECT_DOUBLE_EQ(local.tolerance, 2.0);
    // An intersection test has no point to map.
    query.kind = 2;
    query.point = {std::nan(""), std::nan("")};
    chain->Query7(&query);
    chain->ApplyTransformation9(&toMarker);
    chain->QueryTransformation8(&local);
    // NaN compares unequal to itself, so an equality test on the point could not succeed here.
    EXPECT_TRUE(std::isnan(local.point.x) && std::isnan(local.point.y));
}

// Push21 and Pop22 use a save stack for the location word, the rotation word and the additional
// scale. In between, Call23 sets the scale to the identity and the location word becomes -1; the
// pop must bring back Scaling(3, 3) and 0.
TEST_F(Chain, LocationStateIsSavedAndRestored) {
    canvas->Chain().SetLocationWord(0);
    canvas->Chain().SetRotationWord(-1);
    const Transformation2D scale = Transformation2D::Scaling(3, 3);
    canvas->Chain().SetAdditionalScale(scale);

    ASSERT_EQ(chain->Push21(), S_OK);
    const Transformation2D identity;
    chain->Call23(&identity);
    canvas->Chain().SetLocationWord(-1);
    Transformation2D now;
    chain->QueryTransformation24(&now);
    EXPECT_TRUE(now.IsIdentity());
    ASSERT_EQ(chain->Pop22(), S_OK);

    chain->QueryTransformation24(&now);
    EXPECT_EQ(now, scale);
    // 7 is neither of the expected values, so an output left unwritten is noticed.
    SHORT location = 7, rotation = 7;
    chain->get_LocalTransformation(&location);
    chain->QueryTransformation4(&rotation);
    EXPECT_EQ(location, 0);
    EXPECT_EQ(rotation, -1);
    EXPECT_EQ(chain->Pop22(), E_UNEXPECTED);
}

// A commit needs an open record. The refused one is not counted, which leaves CommitCount at 1
// after the second. Call15 takes the applied mark away again but leaves mode and option as they
// were set.
TEST_F(Chain, CommitMarksTheCurrentEntryApplied) {
    EXPECT_EQ(chain->Commit10(), E_UNEXPECTED);
    chain->BeginLocalTransformation();
    chain->put_Mode11(-1);
    chain->put_Option27(-1);
    chain->Commit10();
    EXPECT_TRUE(canvas->Chain().IsCurrentEntryApplied());
    EXPECT_EQ(canvas->Chain().CommitCount(), 1);
    chain->Call15();
    EXPECT_FALSE(canvas->Chain().IsCurrentEntryApplied());
    EXPECT_EQ(canvas->Chain().Mode(), -1);
    EXPECT_EQ(canvas->Chain().Option(), -1);
    chain->EndLocalTransformation();
    EXPECT_THAT(canvas->BracketProblems(), testing::IsEmpty());
}

}  // namespace
