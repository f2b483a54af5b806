// Disjoint and Contains of wrappers made from engine paths: squares, nested
// and crossing polygons, polygons with holes, each with and without
// Accelerate on either side.
#include <gtest/gtest.h>

#include <functional>

#include "WrapperTestSupport.h"

namespace {

using namespace wraptest;

// A table of shape pairs is run through Disjoint and Contains, with every pair tested under four
// acceleration settings that must not change the answer. Each answer is checked both as a result
// code and as a written flag, and again through the static forms that take the interface. Separate
// tests then cover missing geometry, point tolerance and simple paths read as areas or lines.
// Where a call fails, the flag must still hold a defined default.
ComPtr<IZKRPath> Frame() {  // 0..10 with a hole 3..7 (even-odd)
    ComPtr<IZKRPath> path = RectPath(0, 0, 10, 10);
    AddRect(path.Get(), 3, 3, 7, 7);
    return path;
}

struct RelationCase {
    const char* name;
    // The shapes are functions because the table is built during static initialisation, before any
    // fixture has run; the paths themselves are made inside the test.
    std::function<ComPtr<IZKRPath>()> asked;  // the wrapper asked
    std::function<ComPtr<IZKRPath>()> other;
    // Both flags false means that the shapes meet without the asked one containing the other, as
    // when they partly overlap or the asked one is the smaller.
    bool disjoint;
    bool contains;
};

const RelationCase kCases[] = {
    {"OverlappingSquares", [] { return RectPath(0, 0, 4, 4); }, [] { return RectPath(2, 2, 6, 6); },
     false, false},
    {"SeparateSquares", [] { return RectPath(0, 0, 1, 1); }, [] { return RectPath(3, 0, 4, 1); },
     true, false},
    {"LargeContainsSmall", [] { return RectPath(0, 0, 10, 10); },
     [] { return RectPath(4, 4, 6, 6); }, false, true},
    {"SmallInsideLarge", [] { return RectPath(4, 4, 6, 6); }, [] { return RectPath(0, 0, 10, 10); },
     false, false},
    {"CrossingBars",
     [] {
         ComPtr<IZKRPath> p = NewPath();
         // Neither bar has a corner inside the other, so a check of vertices alone would call them
         // disjoint; the crossing edges have to be found.
         AddFigure(p.Get(), {{0, 4}, {10, 4}, {10, 6}, {0, 6}});
         return p;
     },
     [] {
         ComPtr<IZKRPath> p = NewPath();
         AddFigure(p.Get(), {{4, 0}, {6, 0}, {6, 10}, {4, 10}});
         return p;
     },
     false, false},
    {"SquareInTheHole", Frame, [] { return RectPath(4, 4, 6, 6); }, true, false},
    {"SquareInTheRim", Frame, [] { return RectPath(1, 1, 2, 2); }, false, true},
    {"SquareOverTheHoleEdge", Frame, [] { return RectPath(2, 4, 4, 6); }, false, false},
    {"SquareCoveringTheHole", Frame, [] { return RectPath(2, 2, 8, 8); }, false, false},
};

class FiguronWrapperRelations : public zolt::test::ModuleTest,
                                public testing::WithParamInterface<std::tuple<RelationCase, int>> {
};

TEST_P(FiguronWrapperRelations, AnswerAndCode) {
    const auto& [c, accelerate] = GetParam();
    ComPtr<IFiguronWrapper> asked = Wrap(c.asked().Get());
    ComPtr<IFiguronWrapper> other = Wrap(c.other().Get());
    // The parameter is a bit mask: 1 accelerates the asked wrapper, 2 the other one, 3 both and 0
    // neither.
    if (accelerate & 1) {
        ASSERT_EQ(asked->Accelerate(), S_OK);
    }
    if (accelerate & 2) {
        ASSERT_EQ(other->Accelerate(), S_OK);
    }

    // 7 is neither of the two VARIANT_BOOL values, so a call that does not write its result fails
    // the comparison.
    VARIANT_BOOL result = 7;
    EXPECT_EQ(asked->Disjoint(other.Get(), &result), c.disjoint ? S_OK : S_FALSE);
    EXPECT_EQ(result, c.disjoint ? VARIANT_TRUE : VARIANT_FALSE);
    result = 7;
    EXPECT_EQ(asked->Contains(other.Get(), &result), c.contains ? S_OK : S_FALSE);
    EXPECT_EQ(result, c.contains ? VARIANT_TRUE : VARIANT_FALSE);
    // The forms for callers holding the interface answer the same.
    result = 7;
    EXPECT_EQ(ZKR::FiguronWrapper::Disjoint(asked.Get(), other.Get(), &result),
              c.disjoint ? S_OK : S_FALSE);
    EXPECT_EQ(result, c.disjoint ? VARIANT_TRUE : VARIANT_FALSE);
    // The result pointer may be null here, and the code alone then carries the answer.
    EXPECT_EQ(ZKR::FiguronWrapper::Contains(asked.Get(), other.Get(), nullptr),
              c.contains ? S_OK : S_FALSE);
}

std::string CaseName(const testing::TestParamInfo<std::tuple<RelationCase, int>>& info) {
    // The order follows the bit mask, so CrossingBars with 2 becomes
    // CrossingBars_OtherAccelerated. Test names must be unique and hold only letters, digits and
    // underscores.
    static const char* const kAccel[] = {"Plain", "AskedAccelerated", "OtherAccelerated",
                                         "BothAccelerated"};
    return std::string(std::get<0>(info.param).name) + "_" + kAccel[std::get<1>(info.param)];
}

// Nine shape pairs with four settings each make 36 tests.
INSTANTIATE_TEST_SUITE_P(Shapes, FiguronWrapperRelations,
                         testing::Combine(testing::ValuesIn(kCases), testing::Values(0, 1, 2, 3)),
                         CaseName);

class FiguronWrapperRelationEdges : public zolt::test::ModuleTest {};

TEST_F(FiguronWrapperRelationEdges, WithoutGeometryTheDefaultsAndFailure) {
    ComPtr<IFiguronWrapper> empty = NewWrapper();
    ComPtr<IFiguronWrapper> square = Wrap(RectPath(0, 0, 1, 1).Get());
    VARIANT_BOOL result = 7;
    EXPECT_EQ(empty->Disjoint(square.Get(), &result), E_FAIL);
    // A failed call still writes its default, TRUE for Disjoint and FALSE for Contains, so a
    // caller that reads only the flag sees two unrelated shapes.
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(square->Contains(empty.Get(), &result), E_FAIL);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(empty->Accelerate(), E_FAIL);
    ExpectReport("other");
    EXPECT_EQ(square->Disjoint(nullptr, &result), E_POINTER);
    ExpectReport("wrapper");
    EXPECT_EQ(ZKR::FiguronWrapper::Contains(nullptr, square.Get(), &result), E_POINTER);
}

TEST_F(FiguronWrapperRelationEdges, IntersectsPointHonoursTheTolerance) {
    ComPtr<IFiguronWrapper> square = Wrap(RectPath(0, 0, 4, 4).Get());
    // The corner rows show that the distance is measured in a straight line: a square merely
    // widened by 0.5 would reach 4.5 and take in (4.4, 4.4), which is 0.566 away.
    struct {
        Trelmar::DPoint point;
        double tolerance;
        bool meets;
    } cases[] = {
        {{2, 2}, 0.0, true},     // inside
        {{4.5, 2}, 0.0, false},  // 0.5 outside the right edge
        {{4.5, 2}, 0.4, false},   {{4.5, 2}, 0.6, true},
        {{4.3, 4.3}, 0.5, true},   // 0.42 from the corner
        {{4.4, 4.4}, 0.5, false},  // 0.566 from the corner
    };
    for (const auto& c : cases) {
        VARIANT_BOOL result = 7;
        EXPECT_EQ(Impl(square.Get())->IntersectsPoint(c.point, c.tolerance, &result),
                  c.meets ? S_OK : S_FALSE)
            << c.point.x << "," << c.point.y << " tol " << c.tolerance;
        EXPECT_EQ(result, c.meets ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_EQ(ZKR::FiguronWrapper::IntersectsPoint(square.Get(), c.point, c.tolerance, nullptr),
                  c.meets ? S_OK : S_FALSE);
    }
}

TEST_F(FiguronWrapperRelationEdges, SimplePathsAsAreasOrLines) {
    ComPtr<IFiguronWrapper> small = Wrap(RectPath(4, 4, 6, 6).Get());
    Trelmar::SimplePath big;
    big.MoveTo({0, 0});
    big.LineTo({10, 0});
    big.LineTo({10, 10});
    big.LineTo({0, 10});
    big.CloseFigure();
    VARIANT_BOOL result = 7;
    // As an area the large square covers the small one ...
    EXPECT_EQ(small->DisjointZKRGeometry(&big, nullptr, &result), S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
    // ... as lines only its outline counts, which runs clear of it.
    Trelmar::BreakClosedFigures(big);
    EXPECT_EQ(small->DisjointZKRGeometry(&big, nullptr, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);

    Trelmar::SimplePath inner;
    inner.MoveTo({4.5, 4.5});
    inner.LineTo({5.5, 5.5});
    // Marks the open segment as a line; from 4.5 to 5.5 it lies wholly inside the small square.
    inner.lineOnly = 1;
    EXPECT_EQ(small->ContainsZKRGeometry(&inner, nullptr, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // Curve control points are no vertices: a curved path is not read.
    inner.BezierTo({5, 6}, {6, 5}, {5.5, 4.5});
    // The flag was TRUE from the previous call, so FALSE here shows that the failing call wrote
    // its default; the Disjoint call below then has to turn it back to TRUE.
    EXPECT_EQ(small->ContainsZKRGeometry(&inner, nullptr, &result), E_FAIL);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(small->DisjointZKRGeometry(&inner, nullptr, &result), E_FAIL);
    EXPECT_EQ(result, VARIANT_TRUE);
}

}  // namespace
