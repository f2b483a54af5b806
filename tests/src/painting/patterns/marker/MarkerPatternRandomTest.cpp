// The random offsets: the generator against the C library's jrand48, and
// the hash and both offset forms against values worked out by hand from the
// fixed first entries of the hash tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "painting/patterns/ZKRMarkerPattern.h"
#include "painting/patterns/ZKRMarkerPatternRandom.h"

namespace ZKRTest {
namespace {

using ZKR::MarkerGridRandom;

TEST(MarkerGridRandomTest, DrawsEqualJrand48OnTheSameState) {
    for (const uint64_t state :
         {uint64_t(0), uint64_t(0x1234ABCD5678), uint64_t(0xFFFFFFFFFFFF), uint64_t(0x330E)}) {
        SCOPED_TRACE(state);
        MarkerGridRandom random(state);
        unsigned short xsubi[3] = {static_cast<unsigned short>(state & 0xFFFF),
                                   static_cast<unsigned short>((state >> 16) & 0xFFFF),
                                   static_cast<unsigned short>((state >> 32) & 0xFFFF)};
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(random.Next(), int32_t(jrand48(xsubi))) << "draw " << i;
    }
}

TEST(MarkerGridRandomTest, AUniformDoubleTakesTwentyOneBitsOfTheFirstDrawAndAllOfTheSecond) {
    const uint64_t state = 0x0123456789AB;
    unsigned short xsubi[3] = {0x89AB, 0x4567, 0x0123};
    const uint32_t a = uint32_t(jrand48(xsubi));
    const uint32_t b = uint32_t(jrand48(xsubi));
    MarkerGridRandom random(state);
    EXPECT_EQ(random.NextDouble(),
              (double(a & 0x1FFFFF) * 4294967296.0 + double(b)) / 9007199254740992.0);
    // Always below 1.
    MarkerGridRandom high(0);
    for (int i = 0; i < 1000; ++i) {
        const double d = high.NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
}

// Column, row and seed in 0..3 index only the fixed table entries; the
// hash, the Gaussian pair (deviation 1) and the uniform pair (deviation 1)
// as worked out from the recipe.
struct HandCase {
    int32_t column, row;
    uint32_t seed, hash;
    double gaussX, gaussY, uniformX, uniformY;
};

constexpr HandCase c_HandCases[] = {
    {0, 0, 0, 1545190382u, -1.7340849228333275, -0.49528024964205275, -1.4772105438333745,
     -0.4219131354468201},
    {1, 0, 0, 148546539u, -0.39431829314392786, -1.2632231664179476, 2.48000059234377,
     -3.120309235472023},
    {0, 1, 0, 4026796128u, -1.9507282259436982, -0.015238059014255323, -1.3378042008201172,
     -0.010450220123181829},
    {0, 0, 1, 284965448u, -0.7028721178197017, 0.033153742568824335, -3.0573851036504625,
     0.14421365720782114},
    {3, 2, 1, 1245584416u, 1.1538306011293589, -1.0397598709646718, 1.4079262984115333,
     -1.268734998821566},
    {2, 3, 3, 4204845770u, 1.334425305016689, 0.3139290477614898, 2.1079356687987305,
     0.49590054592091865},
    {1, 1, 2, 2470792440u, 0.916537638792231, 0.9584726090984821, 1.9330052624625154,
     -3.148173269976126},
    {3, 3, 3, 332939664u, -0.35752680982291907, -0.08993119995945655, -3.2472229062329023,
     -0.8167965155899718},
};

TEST(MarkerGridRandomTest, OffsetsOfTheHandWorkedCells) {
    for (const HandCase& c : c_HandCases) {
        SCOPED_TRACE(::testing::Message() << c.column << " " << c.row << " " << c.seed);
        EXPECT_EQ(MarkerGridRandom::CellHash(c.column, c.row, c.seed), c.hash);
        const Trelmar::DPoint gauss = ZKR::ZKRMarkerPattern::CellOffset(
            c.column, c.row, c.seed, zoltZKRMarkerGridGaussian, 1.0, 1.0);
        EXPECT_DOUBLE_EQ(gauss.x, c.gaussX);
        EXPECT_DOUBLE_EQ(gauss.y, c.gaussY);
        const Trelmar::DPoint uniform = ZKR::ZKRMarkerPattern::CellOffset(
            c.column, c.row, c.seed, zoltZKRMarkerGridUniform, 1.0, 1.0);
        EXPECT_DOUBLE_EQ(uniform.x, c.uniformX);
        EXPECT_DOUBLE_EQ(uniform.y, c.uniformY);
        // The deviations scale each axis.
        const Trelmar::DPoint scaled = ZKR::ZKRMarkerPattern::CellOffset(
            c.column, c.row, c.seed, zoltZKRMarkerGridGaussian, 2.0, 0.5);
        EXPECT_DOUBLE_EQ(scaled.x, 2.0 * c.gaussX);
        EXPECT_DOUBLE_EQ(scaled.y, 0.5 * c.gaussY);
    }
}

TEST(MarkerGridRandomTest, NegativeCellsIndexByTheirLowByte) {
    // -256 has low byte 0 and -1 low byte 255: with the wrap, column -256
    // indexes T1[0] like column 0 but adds a different column.
    EXPECT_NE(MarkerGridRandom::CellHash(-256, 0, 0), MarkerGridRandom::CellHash(0, 0, 0));
    const uint32_t c = uint32_t(-256);
    const uint32_t expected = (370955567u + 0u) * (158913917u * 0u + 11u) * (815552406u + c);
    EXPECT_EQ(MarkerGridRandom::CellHash(-256, 0, 0), expected);
}

}  // namespace
}  // namespace ZKRTest
