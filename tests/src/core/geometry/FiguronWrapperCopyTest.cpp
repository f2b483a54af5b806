// Envelopes, transformations and copies.
#include <gtest/gtest.h>

#include "WrapperTestSupport.h"

namespace {

using namespace wraptest;

// A wrapper can hold a converted geometry together with the path it came from, and these tests
// check that envelopes, transformations and clones treat the two consistently. A clone is changed
// and both sides are measured afterwards, to show that nothing is shared with the original.
// Wrappers without a path, or without any geometry, go through the same calls.
class FiguronWrapperCopy : public zolt::test::ModuleTest {};

TEST_F(FiguronWrapperCopy, TransformedEnvelope) {
    ComPtr<IFiguronWrapper> square = Wrap(RectPath(0, 0, 2, 1).Get());
    const Trelmar::Transformation2D rotate = Trelmar::Transformation2D::Rotation(M_PI / 2);
    Trelmar::DRect r;
    EXPECT_EQ(square->QueryTransformedEnvelope(&rotate, &r), S_OK);
    // A quarter turn maps (x, y) to (-y, x), so the 2 by 1 rectangle lands on x from -1 to 0 and y
    // up to 2. The cosine of M_PI / 2 is not exactly zero in floating point, hence the tolerance.
    EXPECT_NEAR(r.xmin, -1.0, 1e-12);
    EXPECT_NEAR(r.xmax, 0.0, 1e-12);
    EXPECT_NEAR(r.ymax, 2.0, 1e-12);

    // There are two ways to be empty: a wrapper that was never given a geometry, and one made from
    // a path without figures.
    for (ComPtr<IFiguronWrapper> empty : {NewWrapper(), Wrap(NewPath().Get())}) {
        // The rectangle is filled first, so that an empty result proves the call wrote to it;
        // success alone would not.
        r = Trelmar::DRect(1, 2, 3, 4);
        EXPECT_EQ(empty->QueryTransformedEnvelope(&rotate, &r), S_OK);
        EXPECT_TRUE(r.IsEmpty());
        r = Trelmar::DRect(1, 2, 3, 4);
        EXPECT_EQ(ZKR::FiguronWrapper::QueryEnvelopeImpl(empty.Get(), &r), S_OK);
        EXPECT_TRUE(r.IsEmpty());
    }
}

TEST_F(FiguronWrapperCopy, CloneIsIndependent) {
    ComPtr<IZKRPath> path = RectPath(0, 0, 2, 2);
    ComPtr<IFiguronWrapper> original = Wrap(path.Get());
    ComPtr<IFiguronWrapper> copy;
    ASSERT_EQ(original->Clone(copy.Put()), S_OK);
    ZKR::FiguronWrapper* impl = Impl(copy.Get());
    ASSERT_NE(impl->GetSourcePath(), nullptr);
    // The clone must own a separate path and a separate geometry; sharing either would let the
    // move below reach the original.
    EXPECT_NE(impl->GetSourcePath(), path.Get());
    EXPECT_NE(impl->GetGeometry().get(), Impl(original.Get())->GetGeometry().get());

    const Trelmar::Transformation2D move = Trelmar::Transformation2D::Translation(10, 0);
    ASSERT_EQ(copy->ApplyTransformation(&move), S_OK);
    EXPECT_EQ(Envelope(copy.Get()), Trelmar::DRect(10, 0, 12, 2));
    Trelmar::DRect moved;
    impl->GetSourcePath()->QueryBounds(&moved);
    EXPECT_EQ(moved, Trelmar::DRect(10, 0, 12, 2));  // the copied source path moved with it
    EXPECT_EQ(Envelope(original.Get()), Trelmar::DRect(0, 0, 2, 2));
    Trelmar::DRect untouched;
    path->QueryBounds(&untouched);
    EXPECT_EQ(untouched, Trelmar::DRect(0, 0, 2, 2));
}

TEST_F(FiguronWrapperCopy, CloneTransformedAndWrappersWithoutPaths) {
    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    const Trelmar::DPoint pts[] = {{1, 1}, {2, 3}};
    points->Query26(pts, 2);
    ComPtr<IFiguronWrapper> fromPoints = Wrap(points.Get());
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    ComPtr<IFiguronWrapper> copy;
    ASSERT_EQ(fromPoints->CloneTransformed(&twice, copy.Put()), S_OK);
    // The bounds of (1, 1) and (2, 3) are {1 1 2 3}, and doubling both axes gives {2 2 4 6}.
    EXPECT_EQ(Envelope(copy.Get()), Trelmar::DRect(2, 2, 4, 6));
    EXPECT_EQ(Envelope(fromPoints.Get()), Trelmar::DRect(1, 1, 2, 3));

    ComPtr<IFiguronWrapper> nothing;
    // Cloning a wrapper that holds nothing succeeds, and the clone accepts a transformation with
    // S_OK although there is nothing to move.
    ASSERT_EQ(NewWrapper()->Clone(nothing.Put()), S_OK);
    VARIANT_BOOL empty = 0;
    EXPECT_EQ(nothing->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(nothing->ApplyTransformation(&twice), S_OK);

    IFiguronWrapper* out = reinterpret_cast<IFiguronWrapper*>(0x1);
    ExpectReport("transformation");
    EXPECT_EQ(fromPoints->CloneTransformed(nullptr, &out), E_POINTER);
}

}  // namespace
