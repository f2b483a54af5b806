// Engine paths and multipaths to geometry-library multipaths and back.
#include <gtest/gtest.h>

#include "com/ComPtr.h"
#include "engine/geometry/Engine.h"
#include "figuron/Interop.h"
#include "figuron/Multi_path.h"

namespace {

using ZOLT::Figuron::Interop::Converter;

ComPtr<IZKRPath> Ring(IZKREngine* engine, double x0, double y0, double x1, double y1) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(engine, path.Put()), S_OK);
    // The first corner is repeated as the fifth point, so the path ends where it began. The checks
    // here are EXPECT because ASSERT cannot be used in a function that returns a value.
    const Trelmar::DPoint points[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    EXPECT_EQ(path->Query72(points, 5), S_OK);
    return path;
}

class InteropTest : public ::testing::Test {
protected:
    // Runs before each test, so each has its own engine. A failed ASSERT here also keeps the test
    // body from running with a null engine.
    void SetUp() override { ASSERT_EQ(zolt::engine::CreateEngine(engine.Put()), S_OK); }
    ComPtr<IZKREngine> engine;
};

TEST_F(InteropTest, APathAndAMultipathBecomeOneMultipath) {
    ComPtr<IZKRPath> one = Ring(engine.Get(), 0, 0, 10, 10);
    // The second argument decides whether the result is an area: true here, false for the
    // multipath below, where the same kind of closed rings gives a result that is not one.
    const auto fromPath = Converter::ZKRGeometryToFiguron(one.Get(), true, false, false);
    ASSERT_TRUE(fromPath);
    EXPECT_TRUE(fromPath->is_area());
    EXPECT_EQ(static_cast<const ZOLT::Figuron::Multi_path&>(*fromPath).get_path_count(), 1u);

    ComPtr<IZKRMultiPath> two;
    ASSERT_EQ(zolt::engine::CreateMultiPath(engine.Get(), two.Put()), S_OK);
    two->AddPath(-1, one.Get());
    two->AddPath(-1, Ring(engine.Get(), 20, 0, 30, 10).Get());
    const auto fromMulti = Converter::ZKRGeometryToFiguron(two.Get(), false, false, false);
    ASSERT_TRUE(fromMulti);
    EXPECT_FALSE(fromMulti->is_area());
    EXPECT_EQ(static_cast<const ZOLT::Figuron::Multi_path&>(*fromMulti).get_path_count(), 2u);
    // A null geometry gives an empty result rather than an exception.
    EXPECT_FALSE(Converter::ZKRGeometryToFiguron(nullptr, true, false, false));
}

// Each case goes from rings to an engine multipath, to a library area and back. The source is a
// multipath even for a single ring, so the type that returns follows from the number of outer
// rings and not from the type that went in.
TEST_F(InteropTest, OneOuterRingComesBackAsAPathSeveralAsAMultipath) {
    const struct {
        const char* name;
        std::vector<Trelmar::DRect> rings;  // the second one inside the first is a hole
        LONG type;
        Trelmar::DRect bounds;
    } cases[] = {
        {"one ring", {{0, 0, 10, 10}}, zoltZKRGeometryTypePath, {0, 0, 10, 10}},
        {"two rings apart",
         {{0, 0, 10, 10}, {20, 0, 30, 10}},
         zoltZKRGeometryTypeMultiPath,
         {0, 0, 30, 10}},
    };
    for (const auto& c : cases) {
        ComPtr<IZKRMultiPath> source;
        ASSERT_EQ(zolt::engine::CreateMultiPath(engine.Get(), source.Put()), S_OK);
        for (const Trelmar::DRect& r : c.rings)
            source->AddPath(-1, Ring(engine.Get(), r.xmin, r.ymin, r.xmax, r.ymax).Get());
        const auto area = Converter::ZKRGeometryToFiguron(source.Get(), true, false, false);
        ASSERT_TRUE(area) << c.name;
        ComPtr<IZKRGeometry> back;
        // Fatal on failure, since `back` is dereferenced right after.
        ASSERT_EQ(Converter::FiguronToZKRGeometry(area.get(), engine.Get(), nullptr, 0, 0, false,
                                                  back.Put()),
                  S_OK)
            << c.name;
        LONG type = 0;
        back->get_GeometryType(&type);
        EXPECT_EQ(type, c.type) << c.name;
        Trelmar::DRect bounds;
        // The bounds show that no ring was lost: squares at x 0 to 10 and 20 to 30 must span 0 to
        // 30.
        back->QueryBounds(&bounds);
        EXPECT_EQ(bounds, c.bounds) << c.name;
    }
}

}  // namespace
