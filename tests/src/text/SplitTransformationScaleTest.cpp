// Separating the row scales from a transformation.
#include <gtest/gtest.h>

#include <cmath>

#include "text/SplitTransformationScale.h"

namespace {

using Trelmar::Transformation2D;

// Checks that a transformation splits into a diagonal scale, holding the length of each row of the
// linear part, and a rest that keeps the offsets. Each case compares both parts with worked
// values, then multiplies them together again to get the input back. Elements are compared with
// EXPECT_DOUBLE_EQ, which allows for the rounding of the sines and cosines.
void ExpectMatrix(const Transformation2D& m, const Transformation2D& expected) {
    EXPECT_DOUBLE_EQ(m.m11, expected.m11);
    EXPECT_DOUBLE_EQ(m.m12, expected.m12);
    EXPECT_DOUBLE_EQ(m.dx, expected.dx);
    EXPECT_DOUBLE_EQ(m.m21, expected.m21);
    EXPECT_DOUBLE_EQ(m.m22, expected.m22);
    EXPECT_DOUBLE_EQ(m.dy, expected.dy);
}

// rest applied after scale: rest's linear part times the diagonal scale.
Transformation2D RestAfterScale(const Transformation2D& rest, const Transformation2D& scale) {
    // The scale acts first, so its factors multiply the columns of rest, not the rows. In the
    // quarter turn m12 is -1.5 * 2 = -3 and m21 is 2/3 * 3 = 2.
    return Transformation2D(rest.m11 * scale.m11, rest.m12 * scale.m22, rest.dx,
                            rest.m21 * scale.m11, rest.m22 * scale.m22, rest.dy);
}

TEST(SplitTransformationScaleTest, SplitsTheRowNormsOffAndPutsTheInputBackTogether) {
    struct Case {
        const char* name;
        Transformation2D t, scale, rest;
    } cases[] = {
        {"a pure scale", {2, 0, 5, 0, 3, 7}, {2, 0, 0, 0, 3, 0}, {1, 0, 5, 0, 1, 7}},
        // A quarter turn scaled by (2, 3): the row norms are 3 and 2.
        {"a scaled quarter turn",
         {0, -3, 0, 2, 0, 0},
         {3, 0, 0, 0, 2, 0},
         {0, -1.5, 0, 2.0 / 3.0, 0, 0}},
        {"a uniform scale of a turn by 30 degrees",
         {2 * std::cos(M_PI / 6), -2 * std::sin(M_PI / 6), 1, 2 * std::sin(M_PI / 6),
          2 * std::cos(M_PI / 6), -1},
         {2, 0, 0, 0, 2, 0},
         {std::cos(M_PI / 6), -std::sin(M_PI / 6), 1, std::sin(M_PI / 6), std::cos(M_PI / 6), -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with nines so that an element the split fails to write shows up as a mismatch.
        Transformation2D scale(9, 9, 9, 9, 9, 9);
        Transformation2D rest(9, 9, 9, 9, 9, 9);
        ZKR::SplitTransformationScale(c.t, scale, rest);
        ExpectMatrix(scale, c.scale);
        ExpectMatrix(rest, c.rest);
        ExpectMatrix(RestAfterScale(rest, scale), c.t);
    }
}

TEST(SplitTransformationScaleTest, AZeroRowGivesAZeroFactorAndNonFiniteRest) {
    Transformation2D scale, rest;
    // The first row has length 0, so the first column of rest becomes 0 / 0, while the second row
    // gives 4 and m22 = 4 / 4 = 1.
    ZKR::SplitTransformationScale(Transformation2D(0, 0, 1, 0, 4, 2), scale, rest);
    EXPECT_EQ(scale.m11, 0.0);
    EXPECT_EQ(scale.m22, 4.0);
    EXPECT_FALSE(std::isfinite(rest.m11));
    EXPECT_FALSE(std::isfinite(rest.m21));
    EXPECT_EQ(rest.m22, 1.0);
}

}  // namespace
