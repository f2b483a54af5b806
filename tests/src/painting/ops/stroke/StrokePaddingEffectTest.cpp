// A stroke op holding the geometric-effect list with a padding effect as its
// element 0, as text backgrounds are built: it draws the padded box, and its
// block and copies carry the list and the padding.
#include "StrokeTestSupport.h"
#include "com/Instance.h"
#include "engine/effects/IZKRGeometricEffectChain.h"
#include "engine/effects/IZKRPaddingEffect.h"
#include "engine/persist/MemoryStream.h"

namespace ZKRTest {
namespace {

class StrokePaddingEffectTest : public StrokeOpTest {
protected:
    void SetUp() override {
        StrokeOpTest::SetUp();
        UseSolid();
        ComPtr<IZKRGeometricEffectList> list;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRGeometricEffectList, list.Put()), S_OK);
        ASSERT_EQ(list->Call13(), S_OK);
        ComPtr<IZKRPaddingEffect> padding;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaddingEffect, padding.Put()), S_OK);
        ASSERT_EQ(padding->put_Padding(2.0), S_OK);
        ASSERT_EQ(padding->put_Option11(0), S_OK);
        ASSERT_EQ(list->Add(QueryAs<IZKRGeometricEffect>(padding.Get()).Get()), S_OK);
        ASSERT_EQ(Op()->putref_GeometricEffect(QueryAs<IZKRGeometricEffect>(list.Get()).Get()),
                  S_OK);
        ASSERT_EQ(Op()->put_Width(2.0), S_OK);
        ell = Line({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}, "ell");
    }

    // The padding of element 0 of the op's list (NaN when it has none).
    static double PaddingOf(IZKRPaintingOp* op) {
        ComPtr<IZKRGeometricEffect> effect;
        op->get_GeometricEffect(effect.Put());
        ComPtr<IZKRGeometricEffectList> list = QueryAs<IZKRGeometricEffectList>(effect.Get());
        LONG count = 0;
        if (!list || list->get_Count(&count) != S_OK || count < 1)
            return std::nan("");
        ComPtr<IZKRGeometricEffect> first;
        list->get_Element(0, first.Put());
        ComPtr<IZKRPaddingEffect> padding = QueryAs<IZKRPaddingEffect>(first.Get());
        double value = std::nan("");
        if (padding)
            padding->get_Padding(&value);
        return value;
    }

    ComPtr<IZKRPath> ell;
};

TEST_F(StrokePaddingEffectTest, DrawsThePaddedBox) {
    ASSERT_EQ(op->PaintPath(canvas.Get(), ell.Get(), nullptr, 0.0), S_OK);
    // The box the effect made, not the L it was given.
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}), ElementsAre("DrawPath(path, 2)"));
    Trelmar::DRect bounds;
    ASSERT_EQ(op->QueryPathBounds(canvas.Get(), ell.Get(), zoltZKRBoundsType(0), &bounds), S_OK);
    // The box (-2 -2 12 12) and half the pen width beyond it.
    EXPECT_EQ(bounds, Trelmar::DRect(-3, -3, 13, 13));
}

TEST_F(StrokePaddingEffectTest, BlockAndDuplicateCarryThePadding) {
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(QueryAs<IPersistStream>(Op())->Save(stream.Get(), TRUE), S_OK);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ComPtr<IZKRSimpleStrokeOp> loaded;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, loaded.Put()), S_OK);
    ASSERT_EQ(QueryAs<IPersistStream>(loaded.Get())->Load(stream.Get()), S_OK);
    EXPECT_EQ(PaddingOf(QueryAs<IZKRPaintingOp>(loaded.Get()).Get()), 2.0);

    ComPtr<IZKRPaintingOp> copy;
    ASSERT_EQ(QueryAs<IZKRPaintingOp>(Op())->Duplicate(copy.Put()), S_OK);
    EXPECT_EQ(PaddingOf(copy.Get()), 2.0);
    ComPtr<IZKRGeometricEffect> mine, theirs;
    QueryAs<IZKRPaintingOp>(Op())->get_GeometricEffect(mine.Put());
    copy->get_GeometricEffect(theirs.Put());
    EXPECT_NE(mine.Get(), theirs.Get());  // a copy of its own
}

}  // namespace
}  // namespace ZKRTest
