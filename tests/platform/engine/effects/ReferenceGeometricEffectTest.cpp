// The reference geometric effect: what it makes, its scripted answers, its
// persistence and cloning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/ReferenceGeometricEffect.h"
#include "engine/geometry/Engine.h"
#include "engine/persist/MemoryStream.h"
#include "host/HostCancelTracker.h"
#include "qoncore/Stream.h"

namespace {

using ZKR::ReferenceGeometricEffect;

// Checks an effect that moves paths by an offset and turns points into squares, from the geometry
// it hands out to its scripted answers and its stream. Each test creates an effect of its own, so
// settings, recorded calls and scripts do not carry over between tests. Apply returns an
// enumerator, which Output() drains into a list of bounds, and the tests compare those boxes
// rather than vertices. Within a test the settings build up: an offset set first still moves the
// points given later.
ComPtr<IZKRPath> Line() {
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    path->MoveToXY(0, 0);
    path->LineToXY(10, 0);
    return path;
}

// Reading stops when Next answers anything but S_OK or leaves the flag false, so a failing Next
// looks the same as the end of the list. The enumerator is used up afterwards.
std::vector<Trelmar::DRect> Output(IZKRGeometryEnumerator* output) {
    std::vector<Trelmar::DRect> bounds;
    for (;;) {
        ComPtr<IZKRGeometry> g;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        if (output->Next(g.Put(), &fetched) != S_OK || !fetched)
            return bounds;
        Trelmar::DRect r;
        g->QueryBounds(&r);
        bounds.push_back(r);
    }
}

TEST(ReferenceGeometricEffectTest, MovesPathsAndMakesSquaresOfPoints) {
    ComPtr<ReferenceGeometricEffect> effect = ReferenceGeometricEffect::Create();
    effect->SetOffset(1, 2);
    ComPtr<IZKRPath> line = Line();
    ComPtr<IZKRGeometryEnumerator> output;
    ASSERT_EQ(effect->Apply(line.Get(), nullptr, nullptr, 0.0, 0.1, output.Put()), S_OK);
    // The offset (1, 2) takes x from 0..10 to 1..11 and y from 0 to 2, so the expected box has no
    // height.
    EXPECT_THAT(Output(output.Get()), ::testing::ElementsAre(Trelmar::DRect(1, 2, 11, 2)));
    Trelmar::DRect own;
    line->QueryBounds(&own);
    EXPECT_EQ(own, Trelmar::DRect(0, 0, 10, 0)) << "the input is left as it is";

    effect->SetSquareHalfSize(0.5);
    ComPtr<IZKRMultiPoint> points;
    zolt::engine::CreateMultiPoint(nullptr, points.Put());
    const Trelmar::DPoint p[] = {{0, 0}, {100, 100}};
    points->Query26(p, 2);
    const Trelmar::DRect clip(-5, -5, 5, 5);
    ASSERT_EQ(effect->Apply(points.Get(), &clip, nullptr, 0.0, 0.1, output.Put()), S_OK);
    // The point (0, 0) moves to (1, 2), and half a side of 0.5 around it gives 0.5..1.5 by
    // 1.5..2.5. The point at (100, 100) ends up far beyond the clip's 5.
    EXPECT_THAT(Output(output.Get()), ::testing::ElementsAre(Trelmar::DRect(0.5, 1.5, 1.5, 2.5)))
        << "the square outside the clip is left out";
    ULONG dimension = 0;
    effect->Query3(1, &dimension);
    EXPECT_EQ(dimension, 2u);

    ASSERT_EQ(effect->ApplyCalls().size(), 2u);
    EXPECT_EQ(effect->ApplyCalls()[1].geometryType, zoltZKRGeometryTypeMultiPoint);
    EXPECT_EQ(*effect->ApplyCalls()[1].clip, clip);
}

TEST(ReferenceGeometricEffectTest, NoOutputCancellationAndScripts) {
    ComPtr<ReferenceGeometricEffect> effect = ReferenceGeometricEffect::Create();
    ComPtr<IZKRPath> line = Line();
    ComPtr<IZKRGeometryEnumerator> output;
    const Trelmar::DRect far(100, 100, 200, 200);
    // When the clip leaves nothing of the line, the answer is an error and a null output, not an
    // empty enumerator.
    EXPECT_EQ(effect->Apply(line.Get(), &far, nullptr, 0.0, 0.1, output.Put()), E_INVALIDARG);
    EXPECT_EQ(output.Get(), nullptr);

    ComPtr<ZKR::HostCancelTracker> tracker = ZKR::HostCancelTracker::Create();
    tracker->SetContinueAnswers(0);
    EXPECT_EQ(effect->Apply(line.Get(), nullptr, tracker.Get(), 0.0, 0.1, output.Put()),
              ZKR_E_CANCELED);

    effect->ScriptApply(S_FALSE);
    // S_FALSE is a success code, yet no enumerator comes with it. A caller has to test for S_OK
    // before using the output.
    EXPECT_EQ(effect->Apply(line.Get(), nullptr, nullptr, 0.0, 0.1, output.Put()), S_FALSE);
    EXPECT_EQ(output.Get(), nullptr);
    effect->ScriptQueryInflateCoefs(E_UNEXPECTED);
    double f = 0, v = 0;
    EXPECT_EQ(effect->QueryInflateCoefs(&f, &v), E_UNEXPECTED);
    effect->ClearScripts();
    effect->SetInflateCoefs(2, 3);
    // Scaling by 2 doubles the second coefficient and leaves the first, so (2, 3) reads back as
    // (2, 6).
    effect->Scale(2);
    EXPECT_EQ(effect->QueryInflateCoefs(&f, &v), S_OK);
    EXPECT_EQ(f, 2);
    EXPECT_EQ(v, 6);
}

TEST(ReferenceGeometricEffectTest, PersistsAndClones) {
    ComPtr<ReferenceGeometricEffect> effect = ReferenceGeometricEffect::Create();
    effect->SetOffset(1, 2);
    effect->SetSquareHalfSize(3);
    effect->SetInflateCoefs(4, 5);
    ComPtr<IClone> copy;
    ASSERT_EQ(effect->Clone(copy.Put()), S_OK);
    ComPtr<IZKRGeometricEffect> cloned = QueryAs<IZKRGeometricEffect>(copy.Get());
    ASSERT_TRUE(cloned);
    double f = 0, v = 0;
    cloned->QueryInflateCoefs(&f, &v);
    EXPECT_EQ(f, 4);
    EXPECT_EQ(v, 5);
    VARIANT_BOOL equal = VARIANT_FALSE;
    effect->IsEqual(copy.Get(), &equal);
    EXPECT_TRUE(equal);

    const int16_t newer = 2;
    ComPtr<IStream> stream;
    // The stream starts with a 16-bit version. A 2 is refused by its number, while the 1 below is
    // accepted and Load then fails because no data follows it.
    ZKR::CreateMemoryStreamOnBytes(&newer, sizeof(newer), stream.Put());
    EXPECT_EQ(effect->Load(stream.Get()), ZKR_E_STREAMVERSION);
    const int16_t version = 1;
    ZKR::CreateMemoryStreamOnBytes(&version, sizeof(version), stream.Put());
    EXPECT_EQ(effect->Load(stream.Get()), E_FAIL) << "a block cut short";
}

}  // namespace
