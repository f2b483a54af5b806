// The geometric effect chain under both of its names: order of application,
// list operations, folded coefficients, persistence.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EffectTestShapes.h"
#include "com/Instance.h"
#include "engine/effects/GeometricEffectChain.h"
#include "engine/effects/ReferenceGeometricEffect.h"

namespace {

using namespace effecttest;
using ZKR::GeometricEffectChain;
using ZKR::ReferenceGeometricEffect;

// Fills a chain with reference effects that move shapes, record their calls and return scripted
// results, then checks what the chain passes on and gives back. Geometry goes into the first
// member, whatever a member makes goes into the next, and the last member's output reaches the
// caller. Members are added through either of the chain's two interfaces, which act on the same
// list. Most checks compare bounds, since a move shows up there as a plain sum of offsets.
ComPtr<ReferenceGeometricEffect> Move(double dx, double dy) {
    ComPtr<ReferenceGeometricEffect> effect = ReferenceGeometricEffect::Create();
    effect->SetOffset(dx, dy);
    return effect;
}

// Drains the enumerator and keeps its order, so the ElementsAre checks on the result also fix the
// order in which geometries come out.
std::vector<Trelmar::DRect> Bounds(IZKRGeometryEnumerator* output) {
    std::vector<Trelmar::DRect> all;
    for (const ComPtr<IZKRGeometry>& g : All(output)) {
        Trelmar::DRect r;
        g->QueryBounds(&r);
        all.push_back(r);
    }
    return all;
}

// The test framework builds a new fixture for each test, so each one starts with an empty chain
// and an untouched line.
class ChainTest : public ::testing::Test {
protected:
    ComPtr<GeometricEffectChain> chain = GeometricEffectChain::Create();
    ComPtr<IZKRPath> line = Polyline({{0, 0}, {10, 0}});
    ComPtr<IZKRGeometryEnumerator> output;
};

TEST_F(ChainTest, AppliesItsEffectsInOrderAndGivesTheClipToTheLast) {
    ComPtr<ReferenceGeometricEffect> first = Move(1, 0);
    ComPtr<ReferenceGeometricEffect> second = Move(0, 2);
    ASSERT_EQ(chain->AddEffect(first.Get()), S_OK);
    ASSERT_EQ(chain->AddEffect(second.Get()), S_OK);
    const Trelmar::DRect clip(-100, -100, 100, 100);
    ASSERT_EQ(chain->Apply(line.Get(), &clip, nullptr, 3.0, 0.5, output.Put()), S_OK);
    EXPECT_THAT(Bounds(output.Get()), ::testing::ElementsAre(Trelmar::DRect(1, 2, 11, 2)));
    ASSERT_EQ(first->ApplyCalls().size(), 1u);
    ASSERT_EQ(second->ApplyCalls().size(), 1u);
    EXPECT_EQ(second->ApplyCalls()[0].bounds, Trelmar::DRect(1, 0, 11, 0))
        << "the second is fed what the first made";
    // A clip given to an earlier member could drop a piece that a later one would have moved into
    // view, so only the last member receives it.
    EXPECT_FALSE(first->ApplyCalls()[0].clip.has_value());
    EXPECT_EQ(*second->ApplyCalls()[0].clip, clip);
    // Position and tolerance, unlike the geometry and the clip, reach the member exactly as the
    // caller gave them.
    EXPECT_EQ(second->ApplyCalls()[0].position, 3.0);
    EXPECT_EQ(second->ApplyCalls()[0].tolerance, 0.5);

    // Every geometry of one member feeds the next: points become two
    // squares, each moved.
    ComPtr<ReferenceGeometricEffect> squares = ReferenceGeometricEffect::Create();
    squares->SetSquareHalfSize(1);
    // Placed in front of the two moves, so it runs first. Point (0, 0) becomes the square -1..1,
    // which the moves shift to (0, 1, 2, 3); point (10, 0) ends at (10, 1, 12, 3).
    chain->InsertEffect(squares.Get(), 0);
    ComPtr<IZKRMultiPoint> points;
    zolt::engine::CreateMultiPoint(nullptr, points.Put());
    const Trelmar::DPoint p[] = {{0, 0}, {10, 0}};
    points->Query26(p, 2);
    ASSERT_EQ(chain->Apply(points.Get(), nullptr, nullptr, 0.0, 0.1, output.Put()), S_OK);
    EXPECT_THAT(Bounds(output.Get()),
                ::testing::ElementsAre(Trelmar::DRect(0, 1, 2, 3), Trelmar::DRect(10, 1, 12, 3)));
}

TEST_F(ChainTest, EmptyChainHandsTheGeometryOnAndFailuresEndApply) {
    ASSERT_EQ(chain->Apply(line.Get(), nullptr, nullptr, 0.0, 0.1, output.Put()), S_OK);
    std::vector<ComPtr<IZKRGeometry>> made = All(output.Get());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(made[0].Get(), static_cast<IZKRGeometry*>(line.Get())) << "a copy";
    ULONG shape = 0;
    EXPECT_EQ(chain->Query3(1, &shape), S_OK);
    // With no member to ask, the chain answers with the value it was given.
    EXPECT_EQ(shape, 1u);
    double f = 0, v = 1;
    // Factor 1 and value 0 change nothing when folded. Both variables start at other values, so
    // the call must really write them.
    chain->QueryInflateCoefs(&f, &v);
    EXPECT_EQ(f, 1.0);
    EXPECT_EQ(v, 0.0);

    ComPtr<ReferenceGeometricEffect> failing = Move(0, 0);
    ComPtr<ReferenceGeometricEffect> after = Move(0, 0);
    chain->AddEffect(failing.Get());
    chain->AddEffect(after.Get());
    failing->ScriptApply(E_UNEXPECTED);
    EXPECT_EQ(chain->Apply(line.Get(), nullptr, nullptr, 0.0, 0.1, output.Put()), E_UNEXPECTED);
    // The handle held the enumerator from the empty chain's run, so the null shows that a failing
    // member clears it.
    EXPECT_EQ(output.Get(), nullptr);
    failing->ScriptApply(E_INVALIDARG);
    EXPECT_EQ(chain->Apply(line.Get(), nullptr, nullptr, 0.0, 0.1, output.Put()), E_INVALIDARG)
        << "nothing made";
    // Covers both failed runs: once the first member fails, the second is not called, whichever
    // error was returned.
    EXPECT_TRUE(after->ApplyCalls().empty());
}

TEST_F(ChainTest, ListOperationsUnderBothNames) {
    ComPtr<ReferenceGeometricEffect> a = Move(1, 0);
    ComPtr<ReferenceGeometricEffect> b = Move(2, 0);
    ComPtr<IZKRGeometricEffectList> list = QueryAs<IZKRGeometricEffectList>(chain.Get());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Add(a.Get()), S_OK);
    // One member goes in through the list interface and the other through the chain interface.
    // Inserting at 0 pushes the earlier one back, so the order is now b, a.
    ASSERT_EQ(chain->InsertEffect(b.Get(), 0), S_OK);
    LONG count = 0;
    chain->get_Count(&count);
    EXPECT_EQ(count, 2);
    ComPtr<IZKRGeometricEffect> element;
    ASSERT_EQ(list->get_Element(0, element.Put()), S_OK);
    EXPECT_EQ(element.Get(), static_cast<IZKRGeometricEffect*>(b.Get())) << "inserted at 0";

    // With two members the valid indexes are 0 and 1. The handle held b from the previous read,
    // and the refusal also sets it to null.
    EXPECT_EQ(chain->get_Effect(2, element.Put()), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(element.Get(), nullptr);
    EXPECT_EQ(chain->get_Effect(-1, element.Put()), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(chain->InsertEffect(a.Get(), 3), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(chain->RemoveEffect(2), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(chain->AddEffect(nullptr), E_POINTER);

    // Removing index 0 moves the later member down, so a is found at 0 next.
    ASSERT_EQ(chain->RemoveEffect(0), S_OK);
    chain->get_Effect(0, element.Put());
    EXPECT_EQ(element.Get(), static_cast<IZKRGeometricEffect*>(a.Get()));
    ASSERT_EQ(list->Call13(), S_OK);
    chain->get_Count(&count);
    EXPECT_EQ(count, 0) << "Call13 empties the chain";

    // A chain never runs itself, directly or through another chain.
    EXPECT_EQ(chain->AddEffect(chain.Get()), E_INVALIDARG);
    ComPtr<GeometricEffectChain> outer = GeometricEffectChain::Create();
    ASSERT_EQ(outer->AddEffect(chain.Get()), S_OK);
    // The outer chain already holds this one, so adding it here would close a loop and Apply would
    // call itself without end. The check therefore has to look inside nested chains and not only
    // compare the two objects.
    EXPECT_EQ(chain->AddEffect(outer.Get()), E_INVALIDARG);
    outer->Call13();
}

TEST_F(ChainTest, FoldsInflatePairsScalesEveryMemberAndAsksTheLastForPoints) {
    ComPtr<ReferenceGeometricEffect> a = Move(0, 0);
    ComPtr<ReferenceGeometricEffect> b = Move(0, 0);
    a->SetInflateCoefs(2, 3);
    b->SetInflateCoefs(1.5, 4);
    chain->AddEffect(a.Get());
    chain->AddEffect(b.Get());
    double f = 0, v = 0;
    // A size x becomes 2x + 3 after the first member and 1.5(2x + 3) + 4 = 3x + 8.5 after the
    // second. Order matters: folded the other way round, the value would be 2 x 4 + 3 = 11.
    ASSERT_EQ(chain->QueryInflateCoefs(&f, &v), S_OK);
    EXPECT_DOUBLE_EQ(f, 3.0);
    EXPECT_DOUBLE_EQ(v, 8.5);  // 1.5 x 3 + 4
    b->ScriptQueryInflateCoefs(E_UNEXPECTED);
    EXPECT_EQ(chain->QueryInflateCoefs(&f, &v), E_UNEXPECTED);

    ASSERT_EQ(chain->Scale(2), S_OK);
    EXPECT_THAT(a->ScaleCalls(), ::testing::ElementsAre(2.0));
    EXPECT_THAT(b->ScaleCalls(), ::testing::ElementsAre(2.0));

    // Only the last member is scripted, so a 7 from the chain shows that its answer is the one
    // reported.
    b->ScriptQuery3(7);
    ULONG shape = 0;
    ASSERT_EQ(chain->Query3(1, &shape), S_OK);
    EXPECT_EQ(shape, 7u);
}

TEST_F(ChainTest, PersistsItsEffectsAndChecksTheCount) {
    ComPtr<IZKRGeometricEffectChain> created;
    // Created under the list's class identifier but asked for as a chain: one object serves both
    // names.
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRGeometricEffectList, created.Put()), S_OK);
    created->AddEffect(Move(1, 0).Get());
    created->AddEffect(Move(0, 5).Get());
    ComPtr<IZKRGeometricEffectChain> loaded;
    ASSERT_EQ(RoundTrip(created.Get(), loaded.Put()), S_OK);
    LONG count = 0;
    loaded->get_Count(&count);
    ASSERT_EQ(count, 2);
    ComPtr<IZKRGeometricEffect> effect = QueryAs<IZKRGeometricEffect>(loaded.Get());
    // Running the loaded chain shows that each member's offset survived, which the count alone
    // would not: 1 in x and 5 in y.
    ASSERT_EQ(effect->Apply(line.Get(), nullptr, nullptr, 0.0, 0.1, output.Put()), S_OK);
    EXPECT_THAT(Bounds(output.Get()), ::testing::ElementsAre(Trelmar::DRect(1, 5, 11, 5)));

    ComPtr<IClone> copy;
    ASSERT_EQ(QueryAs<IClone>(created.Get())->Clone(copy.Put()), S_OK);
    QueryAs<IZKRGeometricEffectChain>(copy.Get())->get_Count(&count);
    EXPECT_EQ(count, 2);

    // A count the bytes left cannot hold is refused before anything is made.
    const struct {
        // Packed so that the count follows the version directly. The block ends after these 6
        // bytes, so none of the 1000 announced elements can be there.
        int16_t version;
        uint32_t count;
    } __attribute__((packed)) block{1, 1000};
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStreamOnBytes(&block, sizeof(block), stream.Put());
    EXPECT_EQ(QueryAs<IPersistStream>(loaded.Get())->Load(stream.Get()), E_FAIL);
    loaded->get_Count(&count);
    EXPECT_EQ(count, 2) << "a failed load keeps the effects";
    // A null element has no place in a chain.
    const struct {
        int16_t version;
        uint32_t count;
        // Unlike the block above, this one has bytes after its count: 16 of them for the single
        // element announced.
        GUID none;
    } __attribute__((packed)) empty{1, 1, GUID{}};
    ZKR::CreateMemoryStreamOnBytes(&empty, sizeof(empty), stream.Put());
    EXPECT_EQ(QueryAs<IPersistStream>(loaded.Get())->Load(stream.Get()), E_FAIL);
}

}  // namespace
