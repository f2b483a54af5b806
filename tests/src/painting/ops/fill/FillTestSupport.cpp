/*
 * Makes the solid pattern the fill tests share, giving it a fixed RGB colour, or returns null when
 * it cannot be created.
 */
#include "FillTestSupport.h"

namespace ZKRTest {

ComPtr<IZKRSolidPattern> FillOpTest::MakeSolid() {
    ComPtr<IZKRSolidPattern> solid;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(200, 10, 20, 255, color.Put()), S_OK);
    // EXPECT_EQ lets the test run on, so a failed creation gets this far.
    if (solid)
        solid->SetColor(color.Get());
    return solid;
}

}  // namespace ZKRTest
