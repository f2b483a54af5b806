// The padding effect: each path becomes its box grown by the padding;
// coefficients, scaling, persistence, cloning, creation, and its place as
// element 0 of the geometric-effect list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EffectTestShapes.h"
#include "com/Instance.h"
#include "engine/Results.h"
#include "engine/effects/GeometricEffectChain.h"
#include "engine/effects/PaddingEffect.h"

namespace {

using namespace effecttest;
using ::testing::ElementsAre;
using Trelmar::DPoint;
using ZKR::PaddingEffect;
using Figure = std::vector<DPoint>;

// Checks that the padding effect replaces each path by the rectangle of its bounds, moved outwards
// by the padding or inwards when it is negative. Boxes runs an effect and turns its output into
// lists of vertices, one list of figures per output path, and Box builds the expected corners in
// the same form, so whole results can be compared at once. Paths that shrink past nothing drop
// out, and Apply reports an error when none is left. Later tests carry the padding and the option
// through streams and clones, and run the effect inside a list.
ComPtr<PaddingEffect> Padding(double padding) {
    ComPtr<PaddingEffect> effect = PaddingEffect::Create();
    EXPECT_EQ(effect->put_Padding(padding), S_OK);
    return effect;
}

// An L: the long leg along x, the short one up the left side.
ComPtr<IZKRPath> LShape() {
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    // The notch at (4, 4) leaves the corner near (10, 10) empty, but the bounds are still 0..10
    // both ways, so the box is larger than the shape.
    const DPoint points[] = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    path->Query73(points, 6);
    return path;
}

// The boxes made of the geometry, figure by figure, one list per output path.
std::vector<std::vector<Figure>> Boxes(IZKRGeometricEffect* effect, IZKRGeometry* geometry,
                                       HRESULT expected = S_OK) {
    // When Apply is expected to fail, the handle stays null and All returns nothing, so the caller
    // gets an empty list to check.
    ComPtr<IZKRGeometryEnumerator> output;
    EXPECT_EQ(effect->Apply(geometry, nullptr, nullptr, 0.0, 0.01, output.Put()), expected);
    std::vector<std::vector<Figure>> boxes;
    for (const ComPtr<IZKRGeometry>& g : All(output.Get()))
        boxes.push_back(Figures(g.Get()));
    return boxes;
}

// Corners run from the lowest x and y, first along x and then up. Figures are compared vertex by
// vertex, so the effect must start at the same corner and go round the same way.
Figure Box(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(PaddingEffectTest, EachPathBecomesItsBoxGrownOnEverySide) {
    // Bounds of 0..10 grown by 2 on every side give -2..12.
    EXPECT_THAT(Boxes(Padding(2).Get(), LShape().Get()),
                ElementsAre(ElementsAre(Box(-2, -2, 12, 12))));
    // An open line has a box too; a padding of 0 keeps the bounds.
    EXPECT_THAT(Boxes(Padding(0).Get(), Polyline({{1, 5}, {3, 2}}).Get()),
                ElementsAre(ElementsAre(Box(1, 2, 3, 5))));
    // The exact bounds of curves, not their control points.
    ComPtr<IZKRPath> circle;
    zolt::engine::CreatePath(nullptr, circle.Put());
    const DPoint center{0, 0};
    // A circle of radius 5 around the origin has bounds -5..5, so a padding of 1 gives -6..6. The
    // comparison allows for rounding because the extent of a curve is computed.
    circle->Query70(&center, 5);
    const std::vector<std::vector<Figure>> round = Boxes(Padding(1).Get(), circle.Get());
    // These three size checks stop the test before the loop indexes into a result that has another
    // shape.
    ASSERT_EQ(round.size(), 1u);
    ASSERT_EQ(round[0].size(), 1u);
    ASSERT_EQ(round[0][0].size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(round[0][0][i].x, Box(-6, -6, 6, 6)[i].x, 1e-9);
        EXPECT_NEAR(round[0][0][i].y, Box(-6, -6, 6, 6)[i].y, 1e-9);
    }
}

TEST(PaddingEffectTest, MultipathsGiveOneBoxPerPathAndShrunkBoxesVanish) {
    ComPtr<IZKRMultiPath> multi;
    zolt::engine::CreateMultiPath(nullptr, multi.Put());
    multi->InsertPath(-1, Rect(0, 0, 10, 2).Get());  // 2 high: gone at -1.5
    // Position -1 appends, so this path comes second, and the boxes below are expected in that
    // order.
    multi->InsertPath(-1, Rect(20, 0, 30, 10).Get());
    EXPECT_THAT(Boxes(Padding(1).Get(), multi.Get()),
                ElementsAre(ElementsAre(Box(-1, -1, 11, 3)), ElementsAre(Box(19, -1, 31, 11))));
    // The first path would have a height of 2 - 3 = -1 and is dropped. The second goes from 20..30
    // to 21.5..28.5, and one surviving box is enough for Apply to succeed.
    EXPECT_THAT(Boxes(Padding(-1.5).Get(), multi.Get()),
                ElementsAre(ElementsAre(Box(21.5, 1.5, 28.5, 8.5))));
    // Shrunk to exactly nothing is still a (flat) box; beyond it, nothing at all.
    EXPECT_THAT(Boxes(Padding(-1).Get(), Rect(0, 0, 10, 2).Get()),
                ElementsAre(ElementsAre(Box(1, 1, 9, 1))));
    // Here the only path would have a height of 2 - 4 = -2. With no box left at all, Apply returns
    // an error and not an empty success.
    EXPECT_THAT(Boxes(Padding(-2).Get(), Rect(0, 0, 10, 2).Get(), E_INVALIDARG),
                ::testing::IsEmpty());
}

TEST(PaddingEffectTest, PointsAreHandedOnAndArgumentsChecked) {
    ComPtr<PaddingEffect> effect = Padding(3);
    ComPtr<IZKRMultiPoint> points;
    zolt::engine::CreateMultiPoint(nullptr, points.Put());
    const DPoint p{4, 5};
    points->Query26(&p, 1);
    ComPtr<IZKRGeometryEnumerator> output;
    ASSERT_EQ(effect->Apply(points.Get(), nullptr, nullptr, 0.0, 0.01, output.Put()), S_OK);
    const std::vector<ComPtr<IZKRGeometry>> made = All(output.Get());
    ASSERT_EQ(made.size(), 1u);
    // The points come back in a new object, so a caller can change the result without touching the
    // input.
    EXPECT_NE(made[0].Get(), static_cast<IZKRGeometry*>(points.Get()));
    Trelmar::DRect bounds;
    made[0]->QueryBounds(&bounds);
    // The padding of 3 is not applied: the bounds are still the single point (4, 5).
    EXPECT_EQ(bounds, Trelmar::DRect(4, 5, 4, 5));
    ULONG kind = 0;
    // An input of 1 comes back as 1, in line with points staying points whatever the padding.
    EXPECT_EQ(effect->Query3(1, &kind), S_OK);
    EXPECT_EQ(kind, 1u);

    // A clip that misses the box leaves nothing.
    const Trelmar::DRect far(100, 100, 200, 200);
    // Grown by 3, the L spans -3..13 and the clip starts at 100, so they do not meet. The handle
    // still held the points' enumerator, and the check below shows that it is cleared.
    EXPECT_EQ(effect->Apply(LShape().Get(), &far, nullptr, 0.0, 0.01, output.Put()), E_INVALIDARG);
    EXPECT_EQ(output.Get(), nullptr);
    EXPECT_EQ(effect->Apply(nullptr, nullptr, nullptr, 0.0, 0.01, output.Put()), E_POINTER);
    EXPECT_EQ(effect->put_Padding(NAN), E_INVALIDARG);
    double padding = 0;
    effect->get_Padding(&padding);
    // The refused value must not be stored, so the padding set at the start is still there.
    EXPECT_EQ(padding, 3.0);
}

TEST(PaddingEffectTest, InflatePairAndScale) {
    ComPtr<PaddingEffect> effect = Padding(2);
    double factor = 0, value = 0;
    ASSERT_EQ(effect->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 2.0);
    ASSERT_EQ(effect->Scale(1.5), S_OK);
    double padding = 0;
    effect->get_Padding(&padding);
    EXPECT_EQ(padding, 3.0);
    // The scaled padding is also the one Apply uses: 2 x 1.5 = 3 turns 0..1 into -3..4.
    EXPECT_THAT(Boxes(effect.Get(), Rect(0, 0, 1, 1).Get()),
                ElementsAre(ElementsAre(Box(-3, -3, 4, 4))));
    // An infinite factor would make the padding infinite, so it is refused before the stored value
    // changes.
    EXPECT_EQ(effect->Scale(INFINITY), E_INVALIDARG);
    effect->get_Padding(&padding);
    EXPECT_EQ(padding, 3.0);
    // A box that only shrinks reaches no further than its path.
    effect->put_Padding(-1);
    // The value is held at 0 and does not follow the padding to -1.
    effect->QueryInflateCoefs(&factor, &value);
    EXPECT_EQ(value, 0.0);
}

TEST(PaddingEffectTest, PersistsClonesAndIsCreatedByClassIdentifier) {
    ComPtr<IZKRPaddingEffect> created;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaddingEffect, created.Put()), S_OK);
    ASSERT_EQ(created->put_Padding(2.5), S_OK);
    // A negative option shows that its sign survives saving and cloning.
    ASSERT_EQ(created->put_Option11(-7), S_OK);

    ComPtr<IZKRPaddingEffect> loaded;
    ASSERT_EQ(RoundTrip(created.Get(), loaded.Put()), S_OK);
    double padding = 0;
    LONG option = 0;
    loaded->get_Padding(&padding);
    loaded->get_Option11(&option);
    EXPECT_EQ(padding, 2.5);
    EXPECT_EQ(option, -7);

    ComPtr<IClone> copy;
    ASSERT_EQ(QueryAs<IClone>(created.Get())->Clone(copy.Put()), S_OK);
    ComPtr<IZKRPaddingEffect> clone = QueryAs<IZKRPaddingEffect>(copy.Get());
    ASSERT_TRUE(clone);
    created->put_Padding(9);  // the clone is a copy of its own
    clone->get_Padding(&padding);
    clone->get_Option11(&option);
    EXPECT_EQ(padding, 2.5);
    EXPECT_EQ(option, -7);

    // Blocks the effect refuses: a padding that is not finite, a cut-off
    // block, a newer version.
    struct __attribute__((packed)) Block {
        // Packed to the stream's layout of 2 + 8 + 4 = 14 bytes. Aligned normally, the padding
        // would start at byte 8 instead of byte 2.
        int16_t version;
        double padding;
        int32_t option;
    };
    // All rows load into the same object. The good block comes first, so the three refused ones
    // have loaded values that they must leave alone. The short row loses two bytes of the option
    // while its padding is complete, so a block is taken whole or not at all.
    const struct {
        Block block;
        size_t size;
        HRESULT expected;
    } cases[] = {
        {{1, 4.0, 3}, sizeof(Block), S_OK},
        {{1, std::nan(""), 0}, sizeof(Block), E_FAIL},
        {{1, 4.0, 3}, sizeof(Block) - 2, E_FAIL},
        {{2, 4.0, 3}, sizeof(Block), ZKR_E_STREAMVERSION},
    };
    for (const auto& c : cases) {
        ComPtr<IStream> stream;
        ZKR::CreateMemoryStreamOnBytes(&c.block, c.size, stream.Put());
        EXPECT_EQ(QueryAs<IPersistStream>(loaded.Get())->Load(stream.Get()), c.expected)
            << c.block.version << " " << c.size;
    }
    loaded->get_Padding(&padding);
    loaded->get_Option11(&option);
    EXPECT_EQ(padding, 4.0);  // only the good block was taken
    EXPECT_EQ(option, 3);
}

TEST(PaddingEffectTest, WorksAsElementZeroOfTheEffectList) {
    ComPtr<IZKRGeometricEffectList> list;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRGeometricEffectList, list.Put()), S_OK);
    // Emptying the list first makes sure that the effect added below lands at index 0.
    ASSERT_EQ(list->Call13(), S_OK);
    ComPtr<IZKRPaddingEffect> padding;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaddingEffect, padding.Put()), S_OK);
    padding->put_Padding(2);
    padding->put_Option11(0);
    ASSERT_EQ(list->Add(QueryAs<IZKRGeometricEffect>(padding.Get()).Get()), S_OK);

    ComPtr<IZKRGeometricEffect> element;
    ASSERT_EQ(list->get_Element(0, element.Put()), S_OK);
    EXPECT_TRUE(QueryAs<IZKRPaddingEffect>(element.Get()));
    // The list is itself an effect, so it can be run like a single one. With one member its result
    // equals that member's own.
    ComPtr<IZKRGeometricEffect> asEffect = QueryAs<IZKRGeometricEffect>(list.Get());
    EXPECT_THAT(Boxes(asEffect.Get(), LShape().Get()),
                ElementsAre(ElementsAre(Box(-2, -2, 12, 12))));

    // The list saves its padding effect and loads it back as one.
    ComPtr<IZKRGeometricEffectList> loaded;
    ASSERT_EQ(RoundTrip(list.Get(), loaded.Put()), S_OK);
    ComPtr<IZKRGeometricEffect> first;
    ASSERT_EQ(loaded->get_Element(0, first.Put()), S_OK);
    // The query succeeds only if loading rebuilt an object with the padding interface; the value
    // read below then shows that its state came along.
    ComPtr<IZKRPaddingEffect> loadedPadding = QueryAs<IZKRPaddingEffect>(first.Get());
    ASSERT_TRUE(loadedPadding);
    double value = 0;
    loadedPadding->get_Padding(&value);
    EXPECT_EQ(value, 2.0);
}

}  // namespace
