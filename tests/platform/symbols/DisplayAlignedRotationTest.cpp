// The display-aligned rotation: the angle of the canvas's map transformation.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas/ReferenceCanvas.h"
#include "symbols/DisplayAlignedRotation.h"

namespace {

// Compares GetDisplayAlignedRotation, in radians, with the turn built into a canvas's map
// transformation, and checks that it falls back to 0 when there is no canvas or the transformation
// cannot be read. One canvas serves all the cases, each replacing the map transformation before it
// asks.
TEST(DisplayAlignedRotation, IsTheAngleOfTheMapTransformation) {
    const ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    struct Case {
        const char* name;
        Trelmar::Transformation2D map;
        double angle;
    };
    // Scaling alike in both directions and moving leave the angle alone, so 0.5 must survive both.
    Trelmar::Transformation2D scaledTurn = Trelmar::Transformation2D::Rotation(0.5);
    scaledTurn.Append(Trelmar::Transformation2D::Scaling(3, 3));
    scaledTurn.Append(Trelmar::Transformation2D::Translation(40, -7));
    const Case cases[] = {
        {"identity", Trelmar::Transformation2D(), 0.0},
        {"a quarter turn", Trelmar::Transformation2D::Rotation(M_PI / 2), M_PI / 2},
        {"turned, scaled and moved", scaledTurn, 0.5},
        {"degenerate", Trelmar::Transformation2D(0, 0, 5, 0, 0, 5), 0.0},
    };
    for (const Case& c : cases) {
        canvas->put_MapTransformation(&c.map);
        EXPECT_NEAR(ZKR::GetDisplayAlignedRotation(canvas.Get()), c.angle, 1e-12) << c.name;
    }
}

TEST(DisplayAlignedRotation, IsZeroWithoutAReadableCanvas) {
    EXPECT_EQ(ZKR::GetDisplayAlignedRotation(nullptr), 0.0);
    const ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    // A real turn is set first, so the 0 below can only come from the failed read.
    const Trelmar::Transformation2D turned = Trelmar::Transformation2D::Rotation(1.0);
    canvas->put_MapTransformation(&turned);
    canvas->FailCall("get_MapTransformation", 1, E_FAIL);
    EXPECT_EQ(ZKR::GetDisplayAlignedRotation(canvas.Get()), 0.0);
}

}  // namespace
