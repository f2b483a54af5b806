// The reference offset effect: closed figures grown, open ones moved
// sideways; coefficients and persistence.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EffectTestShapes.h"
#include "com/Instance.h"
#include "engine/effects/ReferenceOffsetEffect.h"

namespace {

using namespace effecttest;
using ::testing::ElementsAre;
using ZKR::ReferenceOffsetEffect;

// Checks the offset effect against shapes whose result is known exactly. Closed figures grow with
// rounded corners, while open ones move to one side as a whole and keep a sharp corner where their
// legs meet. The sign of the offset picks the side: positive is left of the direction of travel,
// negative is right. The last test follows the stored offset through scaling, saving, loading and
// cloning.
ComPtr<ReferenceOffsetEffect> Offset(double offset) {
    ComPtr<ReferenceOffsetEffect> effect = ReferenceOffsetEffect::Create();
    EXPECT_EQ(effect->put_Offset(offset), S_OK);
    return effect;
}

TEST(OffsetEffectTest, GrowsClosedFiguresAsTheBufferDoes) {
    const double tol = 0.001;
    ComPtr<IZKRGeometryEnumerator> output;
    ASSERT_EQ(Offset(1)->Apply(Rect(0, 0, 10, 10).Get(), nullptr, nullptr, 0.0, tol, output.Put()),
              S_OK);
    std::vector<ComPtr<IZKRGeometry>> made = All(output.Get());
    ASSERT_EQ(made.size(), 1u);
    // Four strips of 10 x 1 add 40 and the four quarter discs at the corners add pi, the sum a
    // buffer of distance 1 would give.
    EXPECT_NEAR(Area(made[0].Get()), 100.0 + 40.0 + kPi, ArcLoss(1, tol));
}

TEST(OffsetEffectTest, MovesOpenFiguresSidewaysJoinedAtTheirCorners) {
    struct Case {
        double offset;
        std::vector<Trelmar::DPoint> expected;
    };
    // Along x, then up: the left side is above the first leg and left of the
    // second; the legs meet where their moved lines cross.
    const Case cases[] = {
        {1.0, {{0, 1}, {9, 1}, {9, 10}}},
        {-1.0, {{0, -1}, {11, -1}, {11, 10}}},
        {0.0, {{0, 0}, {10, 0}, {10, 10}}},
    };
    // At offset 1 the first leg moves to y = 1 and the second to x = 9, so they meet at (9, 1). At
    // -1 they move to y = -1 and x = 11 and are lengthened to meet at (11, -1), with no arc around
    // the corner.
    for (const Case& c : cases) {
        ComPtr<IZKRGeometryEnumerator> output;
        ASSERT_EQ(Offset(c.offset)->Apply(Polyline({{0, 0}, {10, 0}, {10, 10}}).Get(), nullptr,
                                          nullptr, 0.0, 0.01, output.Put()),
                  S_OK);
        std::vector<ComPtr<IZKRGeometry>> made = All(output.Get());
        ASSERT_EQ(made.size(), 1u);
        EXPECT_THAT(Figures(made[0].Get()), ElementsAre(c.expected)) << c.offset;
    }
    // A straight run through a collinear vertex stays straight.
    ComPtr<IZKRGeometryEnumerator> output;
    // At the middle vertex both moved legs lie on the same line and have no single crossing point.
    // The vertex just moves to (5, 2) and is kept.
    ASSERT_EQ(Offset(2)->Apply(Polyline({{0, 0}, {5, 0}, {10, 0}}).Get(), nullptr, nullptr, 0.0,
                               0.01, output.Put()),
              S_OK);
    EXPECT_THAT(Figures(All(output.Get())[0].Get()),
                ElementsAre(std::vector<Trelmar::DPoint>{{0, 2}, {5, 2}, {10, 2}}));
}

TEST(OffsetEffectTest, CoefficientsPersistenceAndCreation) {
    ComPtr<IZKROffsetEffect> created;
    ASSERT_EQ(CreateInstanceAs(CLSID_ReferenceOffsetEffect, created.Put()), S_OK);
    created->put_Offset(-1.5);
    ComPtr<IZKRGeometricEffect> effect = QueryAs<IZKRGeometricEffect>(created.Get());
    double f = 0, v = 0;
    effect->QueryInflateCoefs(&f, &v);
    EXPECT_EQ(f, 1.0);
    // A move to either side reaches equally far, so the value is the size of the offset without
    // its sign, whereas Scale below keeps the sign: -1.5 x 2 = -3.
    EXPECT_EQ(v, 1.5);
    effect->Scale(2);
    double o = 0;
    created->get_Offset(&o);
    EXPECT_EQ(o, -3.0);
    EXPECT_EQ(created->put_Offset(INFINITY), E_INVALIDARG);

    ComPtr<IZKROffsetEffect> loaded;
    ASSERT_EQ(RoundTrip(created.Get(), loaded.Put()), S_OK);
    loaded->get_Offset(&o);
    EXPECT_EQ(o, -3.0);
    ComPtr<IClone> copy;
    ASSERT_EQ(QueryAs<IClone>(created.Get())->Clone(copy.Put()), S_OK);
    QueryAs<IZKROffsetEffect>(copy.Get())->get_Offset(&o);
    EXPECT_EQ(o, -3.0);
    const struct {
        // Packed to the stream's layout, with the 8-byte offset directly after the 2-byte version.
        int16_t version;
        double offset;
    } __attribute__((packed)) nan{1, std::nan("")};
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStreamOnBytes(&nan, sizeof(nan), stream.Put());
    EXPECT_EQ(QueryAs<IPersistStream>(loaded.Get())->Load(stream.Get()), E_FAIL);
}

}  // namespace
