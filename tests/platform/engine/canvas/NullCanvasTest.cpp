// The benchmark canvas: the state marker drawing reads back (local, text and
// marker transformations saved by graphic-state pushes, a working
// transformation chain) and a record that can be switched off.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/canvas/CanvasCallRecord.h"
#include "engine/canvas/NullCanvas.h"

namespace {

using Trelmar::Transformation2D;

// 480 is 0x1E0, which includes the bit 0x100 that covers text and marker. Both start as the
// identity, so multiplying by the move gives exactly the move, whichever side it goes on, and the
// pop must bring back the identity.
TEST(NullCanvas, PushesSaveTheTransformationsMarkersChange) {
    ComPtr<ZKR::NullCanvas> canvas = ZKR::NullCanvas::Create();
    ASSERT_TRUE(canvas);
    const Transformation2D move = Transformation2D::Translation(3, 4);
    ASSERT_EQ(canvas->PushGraphicState(480), S_OK);
    EXPECT_EQ(canvas->MultiplyTextTransformation(&move, VARIANT_FALSE), S_OK);
    EXPECT_EQ(canvas->Multiply61(&move, VARIANT_FALSE), S_OK);
    Transformation2D text, marker;
    canvas->get_TextTransformation(&text);
    // QueryTransformation132 reads back the transformation that Multiply61 changes.
    canvas->QueryTransformation132(&marker);
    EXPECT_TRUE(text == move);
    EXPECT_TRUE(marker == move);
    ASSERT_EQ(canvas->PopGraphicState(), S_OK);
    canvas->get_TextTransformation(&text);
    canvas->QueryTransformation132(&marker);
    EXPECT_TRUE(text.IsIdentity());
    EXPECT_TRUE(marker.IsIdentity());
}

// One begin makes the count 1 and one end empties the stack, so the second end is refused with
// E_UNEXPECTED. A chain that merely answered S_OK to everything would fail here.
TEST(NullCanvas, HandsOutAChainThatKeepsItsEntries) {
    ComPtr<ZKR::NullCanvas> canvas = ZKR::NullCanvas::Create();
    ComPtr<IZKRTransformationChain> chain;
    ASSERT_EQ(canvas->get_TransformationChain(chain.Put()), S_OK);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->BeginLocalTransformation(), S_OK);
    LONG count = 0;
    chain->get_LocalTransformationCount(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(chain->EndLocalTransformation(), S_OK);
    EXPECT_EQ(chain->EndLocalTransformation(), E_UNEXPECTED);
    EXPECT_EQ(canvas->get_TransformationChain(nullptr), E_POINTER);
}

// With recording off, the failure arranged for the first Draw must not take effect either. The
// callback returns S_FALSE because that differs from both S_OK and the arranged E_FAIL, which
// proves that its own result is passed on. It runs once and leaves no line.
TEST(NullCanvas, ARecordSwitchedOffRunsTheCallsOnly) {
    ZKR::CanvasCallRecord record;
    record.SetRecording(false);
    record.FailCall("Draw", 1, E_FAIL);
    int ran = 0;
    EXPECT_EQ(record.Run("Draw", "1",
                         [&] {
                             ++ran;
                             return S_FALSE;
                         }),
              S_FALSE);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(record.Lines().empty());
}

}  // namespace
