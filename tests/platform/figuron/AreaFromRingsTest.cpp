// Areas built from rings by the fill rule.
#include <gtest/gtest.h>

#include "FiguronTestShapes.h"
#include "figuron/Operator_contains.h"

namespace {

using namespace figtest;

struct AreaCase {
    const char* name;
    Ref<Polygon> (*make)(int fill_rule);
    double odd_even_area;
    double winding_area;
    Trelmar::DPoint probe;  // lies in the area under the winding rule only
};

Ref<Polygon> NestedSameWay(int rule) {
    Ref<Polygon> p(new Polygon());
    AddRect(*p, 0, 0, 10, 10);
    AddRect(*p, 2, 2, 4, 4);
    p->set_fill_rule(rule);
    return p;
}
Ref<Polygon> NestedOpposite(int rule) {
    Ref<Polygon> p(new Polygon());
    AddRect(*p, 0, 0, 10, 10);
    AddRect(*p, 2, 2, 4, 4, /*clockwise=*/true);
    p->set_fill_rule(rule);
    return p;
}
Ref<Polygon> OverlappingSameWay(int rule) {
    Ref<Polygon> p(new Polygon());
    AddRect(*p, 0, 0, 4, 4);
    AddRect(*p, 2, 2, 6, 6);
    p->set_fill_rule(rule);
    return p;
}
// A bow tie: one ring crossing itself at (1, 1); its lobes wind opposite ways.
Ref<Polygon> BowTie(int rule) {
    return Ring({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, rule);
}
// A pentagram: one ring winding twice round its centre.
Ref<Polygon> Pentagram(int rule) {
    return Ring({{0, 10}, {5.878, -8.09}, {-9.511, 3.09}, {9.511, 3.09}, {-5.878, -8.09}}, rule);
}
// A single ring that retraces a square twice.
Ref<Polygon> DoubleSquare(int rule) {
    return Ring({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}, rule);
}

class AreaFromRings : public testing::TestWithParam<AreaCase> {};

TEST_P(AreaFromRings, FillRuleDecidesTheRegions) {
    const AreaCase& c = GetParam();
    Ref<Polygon> odd = c.make(fill_rule_odd_even);
    Ref<Polygon> winding = c.make(fill_rule_winding);
    EXPECT_NEAR(Area(*odd), c.odd_even_area, 0.05);
    EXPECT_NEAR(Area(*winding), c.winding_area, 0.05);
    const Point probe(c.probe.x, c.probe.y);
    const auto& contains = Operator_contains::local();
    EXPECT_TRUE(contains.execute(*winding, probe, nullptr));
    EXPECT_EQ(contains.execute(*odd, probe, nullptr), c.odd_even_area == c.winding_area);
    EXPECT_TRUE(boost::geometry::is_valid(odd->get_boost_form().areas));
    EXPECT_TRUE(boost::geometry::is_valid(winding->get_boost_form().areas));
}

// Pentagram of circumradius 10: the star covers 112.26, its inner pentagon
// (wound twice) 34.69.
INSTANTIATE_TEST_SUITE_P(
    Figures, AreaFromRings,
    testing::Values(AreaCase{"NestedSameWay", NestedSameWay, 96.0, 100.0, {3, 3}},
                    AreaCase{"NestedOpposite", NestedOpposite, 96.0, 96.0, {1, 1}},
                    AreaCase{"OverlappingSameWay", OverlappingSameWay, 24.0, 28.0, {3, 3}},
                    AreaCase{"BowTie", BowTie, 2.0, 2.0, {1.5, 1.0}},
                    AreaCase{"Pentagram", Pentagram, 77.57, 112.26, {0, 0}},
                    AreaCase{"DoubleSquare", DoubleSquare, 0.0, 16.0, {2, 2}}),
    [](const testing::TestParamInfo<AreaCase>& info) { return info.param.name; });

TEST(AreaFromRingsEdges, DegenerateRingsGiveAnEmptyArea) {
    Ref<Polygon> line = Ring({{0, 0}, {1, 1}, {2, 2}});
    Ref<Polygon> two = Ring({{0, 0}, {1, 1}});
    EXPECT_TRUE(line->get_boost_form().is_empty());
    EXPECT_TRUE(two->get_boost_form().is_empty());
    EXPECT_FALSE(line->is_empty());  // it has vertices, just no area
}

TEST(AreaFromRingsEdges, NonFiniteCoordinatesAreRefused) {
    Ref<Polygon> p = Ring({{0, 0}, {1, 0}, {std::nan(""), 1}});
    EXPECT_THROW(p->get_boost_form(), Geometry_exception);
}

TEST(AreaFromRingsEdges, RingThroughItsOwnVertexSplitsThere) {
    // Two squares meeting at the vertex (2, 2), walked as one ring.
    Ref<Polygon> p = Ring({{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}});
    EXPECT_NEAR(Area(*p), 8.0, 1e-9);
    EXPECT_TRUE(boost::geometry::is_valid(p->get_boost_form().areas));
}

TEST(AreaFromRingsEdges, RingDoublingBackLeavesNoSpike) {
    // Out along y = 5 to (8, 5) and back through the vertex (5, 5): the
    // spike has no area; what stays is the triangle (0,0), (5,5), (2,5).
    for (int rule : {fill_rule_odd_even, fill_rule_winding}) {
        SCOPED_TRACE(rule);
        Ref<Polygon> p = Ring({{0, 0}, {5, 5}, {8, 5}, {2, 5}}, rule);
        const auto& areas = p->get_boost_form().areas;
        EXPECT_NEAR(Area(*p), 7.5, 1e-9);
        const auto box = boost::geometry::return_envelope<detail::BBox>(areas);
        EXPECT_NEAR(box.max_corner().x(), 5.0, 1e-9);
        EXPECT_NEAR(box.min_corner().x(), 0.0, 1e-9);
        EXPECT_TRUE(boost::geometry::is_valid(areas));
    }
}

}  // namespace
