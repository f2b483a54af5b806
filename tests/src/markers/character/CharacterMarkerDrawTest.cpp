// The character marker's drawing.
#include "CharacterMarkerTestSupport.h"
#include "engine/color/ColorCreation.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRPattern.h"

namespace ZKRTest {
namespace {

class CharacterDrawTest : public CharacterMarkerTest {};

TEST_F(CharacterDrawTest, Explore) {
    MakeA();
    ComPtr<IZKRPaintSymbol> symbol;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(0, 128, 255, 255, color.Put()), S_OK);
    ComPtr<IZKRSolidPattern> solid;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
    EXPECT_EQ(solid->SetColor(color.Get()), S_OK);
    ComPtr<IZKRSimpleFillOp> fill;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    EXPECT_EQ(fill->putref_Pattern(solid.Get()), S_OK);
    ComPtr<IZKRPaintingOpCollection> ops;
    EXPECT_EQ(symbol->get_PaintingOpCollection(ops.Put()), S_OK);
    EXPECT_EQ(ops->Add(fill.Get()), S_OK);
    marker->putref_Symbol(symbol.Get());
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 100, 50, nullptr, 0), S_OK);
    for (auto& l : canvas->Calls()) std::cout << l << "\n";
    for (auto& c : op->paintPaths) std::cout << c.path.xmin << " " << c.path.ymin << " " << c.path.xmax << " " << c.path.ymax << "\n";
    Trelmar::DRect box; double a, b;
    impl->UpdateBBox(&box, a, b);
    std::cout << box.xmin << " " << box.ymin << " " << box.xmax << " " << box.ymax << " adv " << a << " " << b << "\n";
}

}  // namespace
}  // namespace ZKRTest
