#include <iostream>
#include "PlacementTestSupport.h"

namespace ZKRTest {
namespace {

TEST_F(PlacementOpTest, Probe) {
    MakeDrawable();
    ComPtr<IZKRPath> line = Line({{0, 0}, {10, 0}});
    canvas->ClearCalls();
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    for (auto& l : canvas->Calls())
        std::cout << l << "\n";
}

}  // namespace
}  // namespace ZKRTest
