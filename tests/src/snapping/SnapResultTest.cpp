// The snap result: pushing candidates through the snap system's matrices,
// their priorities, the order they come out in, and its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AllocationFailure.h"
#include "SnapSystemTestSupport.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "snapping/ZKRSnapResult.h"

namespace zolt::test {
namespace {

using Trelmar::DPoint;
using Trelmar::Transformation2D;

// Most tests here push this one type, so the candidates share a priority and only distance and z
// can decide the order. Under kind 1 it falls in band 3.
constexpr auto kEdge = zoltZKRSnapTypeEdge;

// A snap system with one request of the given kind, its result, and a state
// whose page-to-map matrix halves (the canvas maps map to page by 2).
class SnapResultTest : public SnapSystemTest {
protected:
    // The order matters. The state is stored for the map scale in force when UpdateInternalState
    // runs, so the canvas and the scale of 1000 must be set first. The result at index 0 belongs
    // to the request added just before it is fetched.
    void SetUp() override {
        SnapSystemTest::SetUp();
        m_canvas = ZKR::ReferenceCanvas::Create();
        const Transformation2D mapToPage = Transformation2D::Scaling(2, 2);
        ASSERT_EQ(m_canvas->put_Transformation(&mapToPage), S_OK);
        ASSERT_EQ(Snap()->putref_ZKRCanvas(m_canvas.Get()), S_OK);
        ASSERT_EQ(Snap()->put_MapScale(1000), S_OK);
        ASSERT_EQ(Snap()->UpdateInternalState(), S_OK);
        m_request = NewRequest();
        ASSERT_EQ(Snap()->AddSnapRequest(m_request), S_OK);
        ASSERT_EQ(Snap()->GetSnapResultAt(0, m_result.Put()), S_OK);
        ASSERT_TRUE(m_result);
    }
    // The result reference is dropped before the base teardown runs, so the fixture no longer
    // holds on to it while the base takes its own things down.
    void TearDown() override {
        m_result = nullptr;
        SnapSystemTest::TearDown();
    }

    // Push and PushEx are called on the concrete class, so the interface pointer is cast down. The
    // cast is unchecked and holds only while the snap system hands out this class.
    ZKR::ZKRSnapResult* Result() const { return static_cast<ZKR::ZKRSnapResult*>(m_result.Get()); }
    // Writes straight into the request already added to the snap system. A push reads the kind
    // when it is made, so set it before pushing.
    void SetKind(ULONG kind) { m_request->RequestKind = kind; }

    // Reorders the arguments so that the ones tests vary most come first. The defaults give a
    // candidate without z, with both ids -1, at the page origin. The distance is passed on as
    // given and is not worked out from the point.
    HRESULT Push(ULONG type, double distance, SHORT hasZ = 0, double z = 0.0, int64_t id2 = -1,
                 DPoint page = {0, 0}, LONG id1 = -1) {
        return Result()->Push(Object(), id1, id2, page, z, hasZ, zoltZKRSnapType(type), distance);
    }
    // Pops until empty.
    std::vector<SnapCandidate> PopAll() {
        std::vector<SnapCandidate> out;
        SnapCandidate c{};
        // Pop answers S_FALSE once nothing is left, which ends the loop. The result is empty
        // afterwards, and the table tests rely on that to start each case clean.
        while (m_result->Pop(&c) == S_OK)
            out.push_back(c);
        return out;
    }
    static std::vector<ULONG> Types(const std::vector<SnapCandidate>& cs) {
        std::vector<ULONG> out;
        for (const SnapCandidate& c : cs)
            out.push_back(c.SnapType);
        return out;
    }
    static std::vector<ULONG> Priorities(const std::vector<SnapCandidate>& cs) {
        std::vector<ULONG> out;
        for (const SnapCandidate& c : cs)
            out.push_back(c.Priority);
        return out;
    }

    ComPtr<ZKR::ReferenceCanvas> m_canvas;
    ZKRSnapRequest* m_request = nullptr;
    ComPtr<IZKRSnapResult> m_result;
};

TEST_F(SnapResultTest, ANewResultIsEmpty) {
    // Flags of type SHORT use -1 for true and 0 for false, so this starts at the opposite of the
    // expected answer.
    SHORT empty = 0;
    EXPECT_EQ(m_result->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, -1);
    SnapCandidate untouched{};
    // A marker value: on an empty result, Top and Pop must answer S_FALSE and leave the caller's
    // record unwritten.
    untouched.Id1 = 42;
    EXPECT_EQ(m_result->Top(&untouched), S_FALSE);
    EXPECT_EQ(m_result->Pop(&untouched), S_FALSE);
    EXPECT_EQ(untouched.Id1, 42);
    EXPECT_EQ(Push(kEdge, 1.0), S_OK);
    EXPECT_EQ(m_result->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, 0);
}

TEST_F(SnapResultTest, NullPointersAreRefused) {
    // A candidate is held, so the null pointer is the reason for the refusal and not emptiness.
    // The check at the end shows that the refused Pop did not remove it.
    EXPECT_EQ(Push(kEdge, 1.0), S_OK);
    EXPECT_EQ(m_result->Top(nullptr), E_POINTER);
    EXPECT_EQ(m_result->Pop(nullptr), E_POINTER);
    EXPECT_EQ(m_result->get_IsEmpty(nullptr), E_POINTER);
    SHORT empty = -1;
    EXPECT_EQ(m_result->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, 0);
}

TEST_F(SnapResultTest, PriorityBandsFollowTheTypeBitsAndTheRequestKind) {
    // Kind 2 adds 5 to bands 1 to 4 and leaves band 5 alone. Type 0x80 depends on id2: odd gives
    // 2, even gives 3. The -7 row matters because -7 % 2 is -1 in C++, so comparing the remainder
    // with 1 would miss it. In the mixed rows 0x28 gives 2 because 0x20 is tested before 0x08, and
    // 0x88 gives 3 because 0x08 is tested before 0x80.
    const struct {
        ULONG type;
        int64_t id2;
        ULONG kind1;
        ULONG kind2;
    } cases[] = {
        {0x01, 0, 1, 6},
        {0x02, 0, 1, 6},
        {0x04, 0, 1, 6},
        {0x10, 0, 1, 6},
        {0x40, 0, 1, 6},
        {0x20, 0, 2, 7},
        {0x08, 0, 3, 8},
        {0x80, 7, 2, 7},
        {0x80, 8, 3, 8},
        {0x80, -7, 2, 7},
        {0x100, 0, 4, 9},
        {0x200, 0, 5, 5},
        {0x00, 0, 5, 5},
        {0x1000, 0, 5, 5},
        // The first matching test decides.
        {0x28, 0, 2, 7},
        {0x88, 7, 3, 8},
        {0x180, 7, 2, 7},
        {0x101, 0, 1, 6},
        {0x300, 0, 4, 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZKR::SnapPriority(c.type, c.id2, 1), c.kind1) << std::hex << c.type;
        EXPECT_EQ(ZKR::SnapPriority(c.type, c.id2, 2), c.kind2) << std::hex << c.type;
        // Only kind 2 moves the bands.
        EXPECT_EQ(ZKR::SnapPriority(c.type, c.id2, 3), c.kind1) << std::hex << c.type;
    }
}

TEST_F(SnapResultTest, CandidatesComeOutByPriorityUnderEitherKind) {
    const struct {
        ULONG kind;
        std::vector<ULONG> priorities;
    } cases[] = {{1, {1, 3, 4}}, {2, {6, 8, 9}}};
    for (const auto& c : cases) {
        SetKind(c.kind);
        // The nearest first, so that distance alone would give the pushed order.
        EXPECT_EQ(Push(0x08, 1.0), S_OK);
        EXPECT_EQ(Push(0x02, 2.0), S_OK);
        EXPECT_EQ(Push(0x100, 3.0), S_OK);
        const std::vector<SnapCandidate> out = PopAll();
        EXPECT_EQ(Types(out), (std::vector<ULONG>{0x02, 0x08, 0x100})) << c.kind;
        EXPECT_EQ(Priorities(out), c.priorities) << c.kind;
        for (const SnapCandidate& candidate : out)
            EXPECT_EQ(candidate.RequestKind, c.kind);
    }
}

TEST_F(SnapResultTest, AnUnknownTypeRanksBeforeEveryBandOfKindTwo) {
    // Kind 2 lifts the known bands to 6 through 9 while an unmatched type stays at 5. So 0x200
    // comes out first at distance 5, ahead of candidates at distance 0.
    SetKind(2);
    EXPECT_EQ(Push(0x02, 0.0), S_OK);
    EXPECT_EQ(Push(0x200, 5.0), S_OK);
    EXPECT_EQ(Push(0x100, 0.0), S_OK);
    const std::vector<SnapCandidate> out = PopAll();
    EXPECT_EQ(Types(out), (std::vector<ULONG>{0x200, 0x02, 0x100}));
    EXPECT_EQ(Priorities(out), (std::vector<ULONG>{5, 6, 9}));
}

TEST_F(SnapResultTest, AGridCandidateRanksByTheParityOfItsSecondId) {
    SetKind(1);
    // The even id is pushed first and is nearer, so only the parity rule can bring 7 out ahead of
    // 8.
    EXPECT_EQ(Push(0x80, 0.0, 0, 0.0, 8), S_OK);
    EXPECT_EQ(Push(0x80, 1.0, 0, 0.0, 7), S_OK);
    const std::vector<SnapCandidate> out = PopAll();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Id2, 7);
    EXPECT_EQ(out[0].Priority, 2u);
    EXPECT_EQ(out[1].Id2, 8);
    EXPECT_EQ(out[1].Priority, 3u);
}

TEST_F(SnapResultTest, TiesWithinATenThousandthGoByZ) {
    // The first pair is 0.00005 apart, which is a tie, and the candidate with z wins although it
    // is farther and its z is 0. The second pair is 0.0002 apart, so distance decides and the z of
    // 9 counts for nothing. The last two rows swap the push order to show that it plays no part.
    const struct {
        std::string name;
        double d1;
        SHORT hasZ1;
        double z1;
        double d2;
        SHORT hasZ2;
        double z2;
        LONG first;
    } cases[] = {
        {"only the farther has z", 1.0, 0, 0.0, 1.00005, -1, 0.0, 2},
        {"beyond the tie the nearer, whatever z", 1.0, 0, 0.0, 1.0002, -1, 9.0, 1},
        {"both have z: the larger", 1.0, -1, 3.0, 1.00005, -1, 5.0, 2},
        {"both have z, the larger pushed first", 1.00005, -1, 5.0, 1.0, -1, 3.0, 1},
    };
    for (const auto& c : cases) {
        // Id1 carries the push order, 1 or 2, so the check can tell which of the two came out
        // first.
        EXPECT_EQ(Push(kEdge, c.d1, c.hasZ1, c.z1, 0, {0, 0}, 1), S_OK);
        EXPECT_EQ(Push(kEdge, c.d2, c.hasZ2, c.z2, 0, {0, 0}, 2), S_OK);
        const std::vector<SnapCandidate> out = PopAll();
        ASSERT_EQ(out.size(), 2u) << c.name;
        EXPECT_EQ(out[0].Id1, c.first) << c.name;
    }
}

TEST_F(SnapResultTest, ThePagePointGoesThroughPageToMapThenEditThenWorldWrap) {
    // Page (4, 6) halves to (2, 3); the edit scales by 3 and moves by 10
    // in x: (16, 9); the world wrap moves by 360 in x: (376, 9).
    const struct {
        std::string name;
        Transformation2D edit;
        Transformation2D worldWrap;
        DPoint expected;
    } cases[] = {
        {"identity edit and wrap", {}, {}, {2, 3}},
        {"an edit translation", Transformation2D::Translation(10, 0), {}, {12, 3}},
        {"all three", {3, 0, 10, 0, 3, 0}, Transformation2D::Translation(360, 0), {376, 9}},
    };
    for (const auto& c : cases) {
        // Both matrices take effect on the next push without another UpdateInternalState, unlike
        // the page-to-map matrix, which comes from the stored state.
        ASSERT_EQ(Snap()->put_EditTransformMatrix(&c.edit), S_OK);
        ASSERT_EQ(Snap()->put_WorldWrapMatrix(&c.worldWrap), S_OK);
        EXPECT_EQ(Push(kEdge, 1.0, 0, 0.0, 0, {4, 6}), S_OK);
        SnapCandidate c1{};
        ASSERT_EQ(m_result->Pop(&c1), S_OK);
        EXPECT_EQ(c1.Point, c.expected) << c.name;
    }
}

TEST_F(SnapResultTest, PushAndPushExFillTheRecord) {
    SetKind(1);
    // The second id needs more than 32 bits, so a narrowing anywhere on the way would show. The
    // page point (2, 4) halves to (1, 2).
    EXPECT_EQ(Result()->Push(Object(), 5, 1LL << 40, {2, 4}, 7.5, 0, kEdge, 0.25), S_OK);
    SnapCandidate c{};
    ASSERT_EQ(m_result->Top(&c), S_OK);
    EXPECT_EQ(c.SnapType, kEdge);
    EXPECT_EQ(c.Point, DPoint(1, 2));
    EXPECT_EQ(c.Z, 7.5);
    // Push takes no normal and marks its absence with NaN, while the normal's value is 0. Test
    // with isnan, since NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(c.Normal.x));
    EXPECT_TRUE(std::isnan(c.Normal.y));
    EXPECT_EQ(c.NormalValue, 0.0);
    // The z of 7.5 is stored although the flag says there is none, so readers must look at HasZ
    // and not at Z.
    EXPECT_EQ(c.HasZ, 0);
    EXPECT_EQ(c.Distance, 0.25);
    EXPECT_EQ(c.Id1, 5);
    EXPECT_EQ(c.Id2, 1LL << 40);
    EXPECT_EQ(c.RequestKind, 1u);
    EXPECT_EQ(c.Priority, 3u);
    // Top leaves it in place.
    ASSERT_EQ(m_result->Pop(&c), S_OK);
    EXPECT_EQ(m_result->Clear(), S_OK);

    EXPECT_EQ(
        Result()->PushEx(Object(), -1, 3, {6, 8}, 0.0, {0, 1}, 2.5, zoltZKRSnapTypeTangent, 4.0),
        S_OK);
    ASSERT_EQ(m_result->Pop(&c), S_OK);
    EXPECT_EQ(c.SnapType, zoltZKRSnapTypeTangent);
    EXPECT_EQ(c.Point, DPoint(3, 4));
    EXPECT_EQ(c.Z, 0.0);
    // A z of 0 still counts as given.
    EXPECT_EQ(c.HasZ, -1);
    // The normal comes out as it was given: unlike the point, it is not halved by the page-to-map
    // matrix.
    EXPECT_EQ(c.Normal, DPoint(0, 1));
    EXPECT_EQ(c.NormalValue, 2.5);
    EXPECT_EQ(c.Distance, 4.0);
    EXPECT_EQ(c.Id1, -1);
    EXPECT_EQ(c.Id2, 3);
    EXPECT_EQ(c.Priority, 1u);
}

TEST_F(SnapResultTest, ClearEmptiesItAndPopYieldsRankOrder) {
    // Neither ascending nor descending, so the order popped cannot be the push order or its
    // reverse.
    const double distances[] = {5, 1, 4, 2, 3, 0.5};
    for (double d : distances)
        EXPECT_EQ(Push(kEdge, d), S_OK);
    SnapCandidate c{};
    ASSERT_EQ(m_result->Top(&c), S_OK);
    EXPECT_EQ(c.Distance, 0.5);
    std::vector<double> out;
    for (const SnapCandidate& popped : PopAll())
        out.push_back(popped.Distance);
    EXPECT_EQ(out, (std::vector<double>{0.5, 1, 2, 3, 4, 5}));

    // The pops above emptied the result, so it is filled again to give Clear something to remove.
    for (double d : distances)
        EXPECT_EQ(Push(kEdge, d), S_OK);
    EXPECT_EQ(m_result->Clear(), S_OK);
    SHORT empty = 0;
    EXPECT_EQ(m_result->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, -1);
    EXPECT_EQ(m_result->Top(&c), S_FALSE);
}

TEST_F(SnapResultTest, WithoutAStateOrACurrentRequestNothingIsAdded) {
    // No state for the new scale.
    ASSERT_EQ(Snap()->put_MapScale(2000), S_OK);
    // One report is expected for each of the two pushes that follow, as both look up the state for
    // scale 2000.
    ExpectReport("itr != m_SnapSystemStateMap.end()");
    EXPECT_EQ(Push(kEdge, 1.0), S_FALSE);
    EXPECT_EQ(Result()->PushEx(Object(), -1, -1, {0, 0}, 0, {0, 0}, 0, kEdge, 1.0), S_FALSE);
    ExpectReport("itr != m_SnapSystemStateMap.end()");
    // No valid current request.
    ASSERT_EQ(Snap()->put_MapScale(1000), S_OK);
    // The scale with a state is back, so the request index is now the sole cause. The fixture
    // added one request, which makes 1 the first index out of range.
    ASSERT_EQ(Snap()->put_CurrentSnapRequestIndex(1), S_OK);
    ExpectReport(
        "ppRequest && m_CurrentSnapRequestIndex >=0 && m_CurrentSnapRequestIndex < "
        "m_SnapRequestArray.size()");
    EXPECT_EQ(Push(kEdge, 1.0), S_FALSE);
    ExpectReport("system");
    EXPECT_EQ(Result()->Push(nullptr, -1, -1, {0, 0}, 0, 0, kEdge, 1.0), S_FALSE);
    SHORT empty = 0;
    EXPECT_EQ(m_result->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, -1);
}

TEST_F(SnapResultTest, ACandidateWithoutRoomIsReportedAndLeftOut) {
    // The first push allocates the array.
    ExpectReport("0");
    // The push still answers S_OK when the allocation fails. The loss shows only in the report and
    // in the missing candidate. DisarmAllocationFailure gives false when the armed failure was
    // used up.
    FailAllocation();
    EXPECT_EQ(Push(kEdge, 1.0), S_OK);
    ASSERT_FALSE(DisarmAllocationFailure());
    EXPECT_STREQ(Reports().Records().back().message, "Memory allocation problem.");
    SHORT empty = 0;
    EXPECT_EQ(m_result->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, -1);

    // Later growth: the candidates held keep their order.
    ExpectReport("0");
    // Four candidates fill an array that grows 1, 2, 4, so the fifth push has to allocate. Its
    // distance of 0.5 would rank first, so its absence is plain in the list below.
    for (double d : {4.0, 2.0, 3.0, 1.0})
        EXPECT_EQ(Push(kEdge, d), S_OK);
    FailAllocation();
    EXPECT_EQ(Result()->PushEx(Object(), -1, -1, {0, 0}, 0, {0, 0}, 0, kEdge, 0.5), S_OK);
    ASSERT_FALSE(DisarmAllocationFailure()) << "the fifth push did not grow the array";
    std::vector<double> out;
    for (const SnapCandidate& popped : PopAll())
        out.push_back(popped.Distance);
    EXPECT_EQ(out, (std::vector<double>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace zolt::test
