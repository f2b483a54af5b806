// The map-scale key of the snap system's two maps and the snap objects the
// object store holds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SnapSystemTestSupport.h"
#include "engine/geometry/Engine.h"
#include "snapping/MapScaleHash.h"

namespace zolt::test {
namespace {

// The expected hashes are literals, so a change of constant or byte order in the hash shows up
// here. -0.0 differs from 0.0 in its sign bit yet must give the same value, so the hash has to
// fold the two zeros together before it reads the bits.
TEST(MapScaleHashTest, HashesTheBitPatternWithFnv1aAndTheOffset) {
    const struct {
        double scale;
        uint64_t hash;
    } cases[] = {
        // FNV-1a of eight zero bytes is 0xa8c7f832c651b37e - 0x9e3779b9.
        {0.0, 0xa8c7f832c651b37eull},
        {-0.0, 0xa8c7f832c651b37eull},
        {1.0, 0xaab16932c7f19771ull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZKR::MapScaleHash{}(c.scale), c.hash) << c.scale;
}

// A hash map needs keys that compare equal to land on the same hash. The two zeros pass both
// tests; NaN is unequal even to itself, which decides how it behaves as a map key below.
TEST(MapScaleHashTest, EqualKeysHashAlike) {
    const ZKR::MapScaleEqual equal;
    EXPECT_TRUE(equal(0.0, -0.0));
    EXPECT_TRUE(equal(1000.0, 1000.0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(equal(nan, nan));
    // Neighbouring doubles differ by far less than 1e-15 and are two keys.
    EXPECT_FALSE(equal(1e-3, std::nextafter(1e-3, 1.0)));
}

TEST(MapScaleMapTest, PlusAndMinusZeroNameOneState) {
    ZKR::SnapSystemStateMap states;
    states[0.0].MapToPage = Trelmar::Transformation2D::Scaling(2, 2);
    const auto found = states.find(-0.0);
    ASSERT_NE(found, states.end());
    EXPECT_EQ(found->second.MapToPage.m11, 2.0);
    // operator[] inserts a default entry when its key is missing, so the size staying 1 proves
    // that -0.0 reached the entry made under 0.0.
    states[-0.0];
    EXPECT_EQ(states.size(), 1u);
}

TEST(MapScaleMapTest, NanMissesEveryLookup) {
    ZKR::SnapSystemStateMap states;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    states.emplace(nan, ZKR::SnapSystemState{});
    EXPECT_EQ(states.find(nan), states.end());
    // The second emplace finds no equal key and inserts again. Each NaN scale stored would thus
    // add an entry that no lookup by key can reach.
    states.emplace(nan, ZKR::SnapSystemState{});
    EXPECT_EQ(states.size(), 2u);
}

TEST(MapScaleMapTest, NeighbouringScalesAreTwoEntriesWhateverTheBucketCount) {
    for (size_t buckets : {1u, 2u, 7u, 64u, 1000u}) {
        ZKR::SnapObjectMap store(buckets);
        const double scale = 25000.0;
        // At 25000 the next double is 2^-38, about 3.6e-12, away. The lists get one and two
        // objects, so a mix-up of the two keys changes a size; small tables make collisions
        // likelier, where equality alone keeps the keys apart.
        const double next = std::nextafter(scale, 1e9);
        store[scale].emplace_back();
        store[next].emplace_back();
        store[next].emplace_back();
        EXPECT_EQ(store.size(), 2u) << buckets;
        EXPECT_EQ(store[scale].size(), 1u) << buckets;
        EXPECT_EQ(store[next].size(), 2u) << buckets;
    }
}

TEST(MapScaleMapTest, BothMapsKeepAMaximumLoadFactorOfOne) {
    EXPECT_EQ(ZKR::c_MapScaleMaxLoadFactor, 1.0f);
    EXPECT_EQ(ZKR::SnapObjectMap().max_load_factor(), 1.0f);
}

class SnapObjectTest : public ModuleTest {};

TEST_F(SnapObjectTest, StartsFromTheAddingDefaults) {
    const ZKR::ZKRSnapObject object;
    EXPECT_FALSE(object.PathInMapUnits);
    EXPECT_EQ(object.SnapTypes, 0u);
    EXPECT_FALSE(object.Path);
    EXPECT_EQ(object.Point, Trelmar::DPoint(0, 0));
    EXPECT_EQ(object.Z, 0.0);
    EXPECT_EQ(object.HasZ, 0);
    EXPECT_EQ(object.AxisCoordinate, 0.0);
    EXPECT_TRUE(object.AxisHorizontal);
    EXPECT_EQ(object.GridOrigin, Trelmar::DPoint(0, 0));
    EXPECT_EQ(object.GridOriginZ, 0.0);
    EXPECT_EQ(object.GridSpacing, 0.0);
    EXPECT_EQ(object.GridAngle, 0.0);
    EXPECT_FALSE(object.GridAngleAbsolute);
    EXPECT_EQ(object.Id1, -1);
    EXPECT_EQ(object.Id2, -1);
}

TEST_F(SnapObjectTest, TheStoreHoldsItsOwnReferenceToEachPathAndReleasesItOnce) {
    ComPtr<IZKRPath> path;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    // The count is measured rather than taken to be 1, and the checks below are relative to it:
    // the local object adds one reference and the two stored copies one each, which gives alone +
    // 3.
    const ULONG alone = RefCount(path.Get());
    {
        ZKR::SnapObjectMap store;
        ZKR::ZKRSnapObject object;
        object.Kind = ZKR::ZKRSnapObjectPath;
        object.Path = path.Get();
        object.Id2 = 7;
        store[1000.0].push_back(object);
        store[1000.0].push_back(object);
        EXPECT_EQ(RefCount(path.Get()), alone + 3);
        object.Path = nullptr;
        // Each stored copy keeps the path and every field.
        EXPECT_EQ(RefCount(path.Get()), alone + 2);
        EXPECT_EQ(store[1000.0][1].Path.Get(), path.Get());
        EXPECT_EQ(store[1000.0][1].Id2, 7);
        store.erase(1000.0);
        EXPECT_EQ(RefCount(path.Get()), alone);
    }
    // The store is destroyed at the end of the block, after its entry was erased. A second release
    // there would leave the count below its starting value.
    EXPECT_EQ(RefCount(path.Get()), alone);
}

}  // namespace
}  // namespace zolt::test
