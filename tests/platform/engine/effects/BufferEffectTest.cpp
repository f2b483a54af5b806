// The buffer effect: areas grown and shrunk, open figures banded, its
// coefficients, persistence and creation by class identifier.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EffectTestShapes.h"
#include "com/Instance.h"
#include "engine/effects/BufferEffect.h"
#include "host/HostCancelTracker.h"

namespace {

using namespace effecttest;
using ZKR::BufferEffect;

// Runs the buffer effect on shapes whose grown or shrunk area can be worked out by hand, then
// compares areas, bounds and result codes. The helper makes an effect with its distance set. Apply
// writes an enumerator into the output handle, and All drains it into a vector so that the pieces
// can be counted and measured. The same output handle is reused from one Apply to the next, so
// pieces are taken out before the next call. The last tests read and replace the stored distance
// through the effect's coefficients, scaling, streams and clones.
ComPtr<BufferEffect> Buffer(double distance) {
    ComPtr<BufferEffect> effect = BufferEffect::Create();
    EXPECT_EQ(effect->put_Distance(distance), S_OK);
    return effect;
}

TEST(BufferEffectTest, GrowsAndShrinksASquare) {
    const double tol = 0.01;
    ComPtr<IZKRPath> square = Rect(0, 0, 10, 10);
    ComPtr<IZKRGeometryEnumerator> output;
    ASSERT_EQ(Buffer(2)->Apply(square.Get(), nullptr, nullptr, 0.0, tol, output.Put()), S_OK);
    std::vector<ComPtr<IZKRGeometry>> made = All(output.Get());
    ASSERT_EQ(made.size(), 1u);
    // Growing by 2 adds four strips of 10 x 2 (80) and four quarter discs that make one disc of
    // radius 2 (4 pi). Area joins the vertices with straight chords, so the measured value may
    // miss about 2 pi x 2 x 0.01 = 0.126.
    EXPECT_NEAR(Area(made[0].Get()), 100.0 + 80.0 + 4.0 * kPi, ArcLoss(2, tol));
    Trelmar::DRect bounds;
    made[0]->QueryBounds(&bounds);
    // The outermost edges are the square's own sides moved straight out, so the bounds need only a
    // rounding allowance and none for arcs.
    EXPECT_NEAR(bounds.xmin, -2.0, 1e-9);
    EXPECT_NEAR(bounds.xmax, 12.0, 1e-9);

    ASSERT_EQ(Buffer(-2)->Apply(square.Get(), nullptr, nullptr, 0.0, tol, output.Put()), S_OK);
    made = All(output.Get());
    ASSERT_EQ(made.size(), 1u);
    // Shrinking leaves sharp corners: 10 - 2 x 2 = 6 on each side, 36 in all, with no arcs to
    // allow for.
    EXPECT_NEAR(Area(made[0].Get()), 36.0, 1e-9);

    EXPECT_EQ(Buffer(-6)->Apply(square.Get(), nullptr, nullptr, 0.0, tol, output.Put()),
              E_INVALIDARG)
        << "nothing is left";
    // The handle still held the enumerator of the shrunk square, so a null here shows that a
    // failed Apply leaves no stale result behind.
    EXPECT_EQ(output.Get(), nullptr);
    Trelmar::DRect own;
    square->QueryBounds(&own);
    EXPECT_EQ(own, Trelmar::DRect(0, 0, 10, 10)) << "the input is left as it is";
}

TEST(BufferEffectTest, OpenFiguresBecomeBandsAndHolesShrink) {
    const double tol = 0.001;
    ComPtr<IZKRGeometryEnumerator> output;
    ComPtr<IZKRPath> line = Polyline({{0, 0}, {10, 0}});
    ASSERT_EQ(Buffer(-1)->Apply(line.Get(), nullptr, nullptr, 0.0, tol, output.Put()), S_OK);
    std::vector<ComPtr<IZKRGeometry>> made = All(output.Get());
    ASSERT_EQ(made.size(), 1u);
    // The band is 10 long and 2 wide (20), and its two round ends make one full disc of radius 1
    // (pi).
    EXPECT_NEAR(Area(made[0].Get()), 20.0 + kPi, ArcLoss(1, tol)) << "half-width |distance|";

    // A frame: the hole 8..12 shrinks to 9..11 with sharp corners, the
    // outside grows to 22 x 22 with quarter circles.
    ComPtr<IZKRPath> frame = Rect(0, 0, 20, 20);
    const Trelmar::DRect hole(8, 8, 12, 12);
    frame->Query74(&hole);
    ASSERT_EQ(Buffer(1)->Apply(frame.Get(), nullptr, nullptr, 0.0, tol, output.Put()), S_OK);
    made = All(output.Get());
    ASSERT_EQ(made.size(), 1u) << "one polygon, its hole a second figure";
    EXPECT_EQ(Figures(made[0].Get()).size(), 2u);
    // The outside gives 400 + 80 + pi and the hole, now 2 x 2, takes off 4. Area adds signed
    // figures, so this holds only if the hole still runs opposite to the outer ring.
    EXPECT_NEAR(Area(made[0].Get()), 400.0 + 80.0 + kPi - 4.0, ArcLoss(1, tol));

    // A multipath: one output path per resulting polygon; the clip leaves
    // out what lies outside it.
    ComPtr<IZKRMultiPath> two;
    zolt::engine::CreateMultiPath(nullptr, two.Put());
    two->AddPath(-1, Rect(0, 0, 1, 1).Get());
    two->AddPath(-1, Rect(100, 0, 101, 1).Get());
    ASSERT_EQ(Buffer(1)->Apply(two.Get(), nullptr, nullptr, 0.0, tol, output.Put()), S_OK);
    EXPECT_EQ(All(output.Get()).size(), 2u);
    // Grown by 1, the first square spans -1..2 in x and misses the clip, while the second spans
    // 99..102 and lies inside it. The xmin of 99 below tells which one survived.
    const Trelmar::DRect clip(90, -5, 110, 5);
    ASSERT_EQ(Buffer(1)->Apply(two.Get(), &clip, nullptr, 0.0, tol, output.Put()), S_OK);
    made = All(output.Get());
    ASSERT_EQ(made.size(), 1u);
    Trelmar::DRect bounds;
    made[0]->QueryBounds(&bounds);
    EXPECT_NEAR(bounds.xmin, 99.0, 1e-9);
}

TEST(BufferEffectTest, CoefficientsScaleAndRefusals) {
    ComPtr<BufferEffect> effect = Buffer(3);
    double f = 0, v = 0;
    ASSERT_EQ(effect->QueryInflateCoefs(&f, &v), S_OK);
    EXPECT_EQ(f, 1.0);
    EXPECT_EQ(v, 3.0);
    ASSERT_EQ(effect->Scale(2), S_OK);
    double d = 0;
    effect->get_Distance(&d);
    EXPECT_EQ(d, 6.0);
    ULONG shape = 0;
    // The answer depends on the distance: with a distance other than 0, an input of 1 gives 2.
    effect->Query3(1, &shape);
    EXPECT_EQ(shape, 2u) << "a point becomes a disc";

    EXPECT_EQ(effect->put_Distance(std::nan("")), E_INVALIDARG);
    effect->get_Distance(&d);
    EXPECT_EQ(d, 6.0) << "the old distance stays";
    effect->put_Distance(-4);
    effect->QueryInflateCoefs(&f, &v);
    EXPECT_EQ(v, 0.0) << "shrinking reaches nowhere beyond the geometry";

    // Points become discs, or stay points at distance 0.
    ComPtr<IZKRMultiPoint> points;
    zolt::engine::CreateMultiPoint(nullptr, points.Put());
    const Trelmar::DPoint p[] = {{0, 0}, {100, 0}};
    points->Query26(p, 2);
    ComPtr<IZKRGeometryEnumerator> discs;
    ASSERT_EQ(Buffer(1)->Apply(points.Get(), nullptr, nullptr, 0.0, 0.001, discs.Put()), S_OK);
    std::vector<ComPtr<IZKRGeometry>> made = All(discs.Get());
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NEAR(Area(made[1].Get()), kPi, ArcLoss(1, 0.001));
    // At distance 0 the two points come back together as one multipoint, not as one geometry per
    // point.
    ASSERT_EQ(Buffer(0)->Apply(points.Get(), nullptr, nullptr, 0.0, 0.001, discs.Put()), S_OK);
    made = All(discs.Get());
    ASSERT_EQ(made.size(), 1u);
    LONG type = 0;
    made[0]->get_GeometryType(&type);
    EXPECT_EQ(type, zoltZKRGeometryTypeMultiPoint);

    ComPtr<ZKR::HostCancelTracker> tracker = ZKR::HostCancelTracker::Create();
    // The effect's distance is -4 here, which would still leave a 2 x 2 square, so the error below
    // comes from the tracker and not from a shape that vanished.
    tracker->SetContinueAnswers(0);
    ComPtr<IZKRGeometryEnumerator> output;
    EXPECT_EQ(
        effect->Apply(Rect(0, 0, 10, 10).Get(), nullptr, tracker.Get(), 0.0, 0.1, output.Put()),
        ZKR_E_CANCELED);
    EXPECT_EQ(effect->Apply(nullptr, nullptr, nullptr, 0.0, 0.1, output.Put()), E_POINTER);
}

TEST(BufferEffectTest, PersistsClonesAndIsCreatedByClassIdentifier) {
    ComPtr<IZKRBufferEffect> created;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRBufferEffect, created.Put()), S_OK);
    created->put_Distance(2.5);
    ComPtr<IZKRBufferEffect> loaded;
    ASSERT_EQ(RoundTrip(created.Get(), loaded.Put()), S_OK);
    double d = 0;
    loaded->get_Distance(&d);
    EXPECT_EQ(d, 2.5);

    ComPtr<IClone> source = QueryAs<IClone>(created.Get());
    ComPtr<IClone> copy;
    ASSERT_EQ(source->Clone(copy.Put()), S_OK);
    QueryAs<IZKRBufferEffect>(copy.Get())->get_Distance(&d);
    EXPECT_EQ(d, 2.5);

    // Packed to match the stream: 2 bytes of version followed directly by 8 of distance. With
    // normal alignment the compiler would put a gap between them and the distance would be read
    // from the wrong place.
    struct Block {
        int16_t version;
        double distance;
    } __attribute__((packed));
    const Block nan{1, std::nan("")};
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStreamOnBytes(&nan, sizeof(nan), stream.Put());
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(created.Get());
    EXPECT_EQ(persist->Load(stream.Get()), E_FAIL) << "a distance that is not finite";
    created->get_Distance(&d);
    EXPECT_EQ(d, 2.5);
    const Block newer{2, 1.0};
    ZKR::CreateMemoryStreamOnBytes(&newer, sizeof(newer), stream.Put());
    EXPECT_EQ(persist->Load(stream.Get()), ZKR_E_STREAMVERSION);
    // Five bytes hold the version but only part of the distance. The version error shows that the
    // version is judged before the rest is needed.
    ZKR::CreateMemoryStreamOnBytes(&newer, 5, stream.Put());
    EXPECT_EQ(persist->Load(stream.Get()), ZKR_E_STREAMVERSION);
    const Block cut{1, 1.0};
    ZKR::CreateMemoryStreamOnBytes(&cut, 6, stream.Put());
    EXPECT_EQ(persist->Load(stream.Get()), E_FAIL) << "a block cut short";
}

}  // namespace
