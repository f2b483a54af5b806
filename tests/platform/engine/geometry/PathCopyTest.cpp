/*
 * Checks that paths and multipaths copy by value where they should and share where they should.
 * Each case changes one object and then compares the bounds of the others, so an aliased point
 * list shows up as a moved rectangle. Single paths are covered first, then multipaths, where
 * insertion and cloning copy but get_Path gives access to the stored path.
 */
#include "GeometryTestSupport.h"

using namespace geotest;

namespace {

TEST(PathCopyTest, TransformChangesOnlyTheObjectItIsCalledOn) {
    ComPtr<IZKRPath> original = Square(0, 0, 2);
    ComPtr<IZKRPath> copy;
    ASSERT_EQ(original->ClonePath(copy.Put()), S_OK);
    ComPtr<IZKRGeometry> asGeometry;
    ASSERT_EQ(original->Clone(asGeometry.Put()), S_OK);
    LONG type = 0;
    ASSERT_EQ(asGeometry->get_GeometryType(&type), S_OK);
    EXPECT_EQ(type, zoltZKRGeometryTypePath);

    // Maps x to 2x + 10 and y to 3y - 1, so the square 0..2 by 0..2 becomes 10..14 by -1..5.
    // Unequal scales and offsets make swapped axes visible.
    const Transformation2D t(2, 0, 10, 0, 3, -1);
    ASSERT_EQ(original->Transform(&t), S_OK);
    EXPECT_EQ(Bounds(original.Get()), DRect(10, -1, 14, 5));
    EXPECT_EQ(Bounds(copy.Get()), DRect(0, 0, 2, 2));
    EXPECT_EQ(Bounds(asGeometry.Get()), DRect(0, 0, 2, 2));

    // And the other way round: changing the copy leaves the original.
    const DPoint far(100, 100);
    ASSERT_EQ(copy->LineTo(&far), S_OK);
    EXPECT_EQ(Bounds(original.Get()), DRect(10, -1, 14, 5));
}

TEST(PathCopyTest, MultiPathHoldsCopiesAndHandsOutItsOwnPaths) {
    ComPtr<IZKRPath> source = Square(0, 0, 1);
    ComPtr<IZKRMultiPath> m = NewMultiPath();
    ASSERT_EQ(m->InsertPath(-1, source.Get()), S_OK);
    // Inserting one object twice has to give two independent entries; the step through get_Path
    // below moves just one of them.
    ASSERT_EQ(m->InsertPath(-1, source.Get()), S_OK);  // the same path twice

    // Moving the source afterwards does not move what was inserted.
    const Transformation2D move = Transformation2D::Translation(50, 0);
    ASSERT_EQ(source->Transform(&move), S_OK);
    EXPECT_EQ(Bounds(m.Get()), DRect(0, 0, 1, 1));

    // The multipath's transformation moves each stored path once.
    const Transformation2D shift = Transformation2D::Translation(1, 0);
    // If both entries were the same object, the shift would reach it twice and the bounds would
    // start at 2 instead of 1.
    ASSERT_EQ(m->Transform(&shift), S_OK);
    EXPECT_EQ(Bounds(m.Get()), DRect(1, 0, 2, 1));

    // get_Path gives the stored path itself.
    ComPtr<IZKRPath> stored;
    ASSERT_EQ(m->get_Path(1, stored.Put()), S_OK);
    // Entry 1 goes from x 1..2 to 2..3 while entry 0 stays at 1..2, so the union becomes 1..3.
    ASSERT_EQ(stored->Transform(&shift), S_OK);
    EXPECT_EQ(Bounds(m.Get()), DRect(1, 0, 3, 1));

    // A clone is deep: changing its paths leaves the original.
    ComPtr<IZKRMultiPath> clone;
    ASSERT_EQ(m->CloneMultiPath(clone.Put()), S_OK);
    ComPtr<IZKRPath> cloned;
    ASSERT_EQ(clone->get_Path(0, cloned.Put()), S_OK);
    // In the clone, entry 0 goes from x 1..2 to 51..52 and entry 1 stays at 2..3, which gives the
    // union 2..52.
    ASSERT_EQ(cloned->Transform(&move), S_OK);
    EXPECT_EQ(Bounds(m.Get()), DRect(1, 0, 3, 1));
    EXPECT_EQ(Bounds(clone.Get()), DRect(2, 0, 52, 1));
}

TEST(PathCopyTest, InsertingPlacesPathsByIndexAndAppendingMayUseItself) {
    ComPtr<IZKRMultiPath> m = NewMultiPath();
    ASSERT_EQ(m->InsertPath(-1, Square(1, 0, 1).Get()), S_OK);  // [1]
    ASSERT_EQ(m->InsertPath(0, Square(0, 0, 1).Get()), S_OK);   // [0, 1]
    // An index equal to the current count, here 2, is accepted and appends.
    ASSERT_EQ(m->AddPath(2, Square(3, 0, 1).Get()), S_OK);      // [0, 1, 3]
    ASSERT_EQ(m->Call27(-1, Square(4, 0, 1).Get()), S_OK);      // [0, 1, 3, 4]
    // With four paths held, 4 would still be a valid place, but 5 would leave a gap. Of the
    // negative indexes tried, -1 appends and -2 is refused.
    EXPECT_EQ(m->InsertPath(5, Square(9, 0, 1).Get()), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(m->InsertPath(-2, Square(9, 0, 1).Get()), ZKR_E_OUTOFRANGE);
    const double expectedX[] = {0, 1, 3, 4};
    for (LONG i = 0; i < 4; ++i) {
        ComPtr<IZKRPath> p;
        ASSERT_EQ(m->get_Path(i, p.Put()), S_OK);
        EXPECT_EQ(Bounds(p.Get()).xmin, expectedX[i]) << i;
    }
    // Source and target are the same object, so the list grows while it is being read. The four
    // paths must be doubled exactly once, to eight.
    ASSERT_EQ(m->AppendMultiPath(m.Get()), S_OK);
    LONG count = 0;
    ASSERT_EQ(m->get_PathCount(&count), S_OK);
    EXPECT_EQ(count, 8);
    ASSERT_EQ(m->SetEmpty(), S_OK);
    ASSERT_EQ(m->get_PathCount(&count), S_OK);
    EXPECT_EQ(count, 0);
}

}  // namespace
