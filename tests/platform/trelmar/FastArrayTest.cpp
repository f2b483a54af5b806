/*
 * Checks the array's storage: elements start in an inline buffer, move to a heap block when it is
 * full, and return to it on Clear. A counting allocator shows when blocks are taken and released
 * and can refuse them, while an element type that counts its live objects shows whether
 * construction and destruction balance. Both keep their counts in static members, so the fixture
 * resets them before each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "trelmar/FastArray.h"

namespace {

// Counts the array allocator's use; can be told to fail.
struct CountingAllocator {
    // Static because the array receives the allocator as a type and has no object to hold counts.
    // All arrays using this allocator share them.
    static inline int allocations = 0;
    static inline int frees = 0;
    static inline size_t lastBytes = 0;
    static inline bool fail = false;
    static void* Allocate(size_t bytes) noexcept {
        // A refused request returns before it is counted, so allocations holds only blocks that
        // were really given out.
        if (fail)
            return nullptr;
        ++allocations;
        lastBytes = bytes;
        return Trelmar::ArrayAllocator::Allocate(bytes);
    }
    static void Free(void* p) noexcept {
        // Freeing null is allowed but not counted; otherwise frees could exceed allocations.
        if (p)
            ++frees;
        Trelmar::ArrayAllocator::Free(p);
    }
};

// Copy and move constructors count too, since a moved-from object still has to be destroyed. alive
// returns to 0 only if every element gets its destructor call.
struct Tracked {
    static inline int alive = 0;
    int value = 0;
    Tracked() { ++alive; }
    explicit Tracked(int v) : value(v) { ++alive; }
    Tracked(const Tracked& o) : value(o.value) { ++alive; }
    Tracked(Tracked&& o) noexcept : value(o.value) { ++alive; }
    ~Tracked() { --alive; }
};

class FastArrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        CountingAllocator::allocations = 0;
        CountingAllocator::frees = 0;
        CountingAllocator::fail = false;
        Tracked::alive = 0;
    }
};

using Array = Trelmar::FastArray<int, 4, CountingAllocator>;

TEST_F(FastArrayTest, GrowsToFiveQuartersOfTheRequestPlusOneThroughTheAllocator) {
    Array a;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(a.PushBack(i));
    EXPECT_TRUE(a.IsInline());
    EXPECT_EQ(CountingAllocator::allocations, 0);

    ASSERT_TRUE(a.PushBack(4));  // needs 5: 5 * 5 / 4 + 1 = 7
    EXPECT_FALSE(a.IsInline());
    EXPECT_EQ(a.Capacity(), 7u);
    EXPECT_EQ(CountingAllocator::allocations, 1);
    EXPECT_EQ(CountingAllocator::lastBytes, 7 * sizeof(int));
    // Elements six and seven fill the capacity of 7, so the allocation count must not change.
    ASSERT_TRUE(a.PushBack(5));
    ASSERT_TRUE(a.PushBack(6));
    EXPECT_EQ(CountingAllocator::allocations, 1);
    ASSERT_TRUE(a.PushBack(7));  // needs 8: 8 * 5 / 4 + 1 = 11
    EXPECT_EQ(a.Capacity(), 11u);
    EXPECT_EQ(CountingAllocator::allocations, 2);
    // The second growth releases the block of 7. The first had nothing to free, because the
    // elements were still in the inline buffer.
    EXPECT_EQ(CountingAllocator::frees, 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a[static_cast<size_t>(i)], i);

    ASSERT_TRUE(a.Reserve(100));  // 100 * 5 / 4 + 1 = 126
    EXPECT_EQ(a.Capacity(), 126u);
}

TEST_F(FastArrayTest, ClearReturnsToTheInlineBufferAndDestroysElements) {
    {
        Trelmar::FastArray<Tracked, 2, CountingAllocator> a;
        // Each temporary dies at the end of its statement, so the count of 5 afterwards covers the
        // elements in the array alone. With room for two inline, the loop also goes through
        // growth.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(a.PushBack(Tracked(i)));
        EXPECT_EQ(Tracked::alive, 5);
        EXPECT_EQ(a[4].value, 4);
        a.Clear();
        EXPECT_EQ(Tracked::alive, 0);
        EXPECT_TRUE(a.IsInline());
        EXPECT_EQ(a.Capacity(), 2u);
        EXPECT_EQ(a.Count(), 0u);
        EXPECT_EQ(CountingAllocator::frees, CountingAllocator::allocations);
        ASSERT_TRUE(a.PushBack(Tracked(9)));
        EXPECT_TRUE(a.IsInline());
    }
    EXPECT_EQ(Tracked::alive, 0);  // the destructor clears as well
}

// A refused growth must leave count, contents and storage as they were, so the caller can go on
// using the array after a false result.
TEST_F(FastArrayTest, FailedGrowthLeavesTheArrayUnchanged) {
    Array a;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(a.PushBack(i));
    CountingAllocator::fail = true;
    EXPECT_FALSE(a.PushBack(99));
    EXPECT_FALSE(a.Resize(50));
    EXPECT_EQ(a.Count(), 4u);
    EXPECT_TRUE(a.IsInline());
    EXPECT_EQ(a[3], 3);
    // A count whose capacity would overflow is refused, not wrapped.
    EXPECT_FALSE(a.Reserve(static_cast<size_t>(-1) / 2));
}

TEST_F(FastArrayTest, AppendingAnOwnElementSurvivesTheMove) {
    Trelmar::FastArray<std::string, 1, CountingAllocator> a;
    ASSERT_TRUE(a.PushBack(std::string(40, 'x')));
    // There is room for one element, so this call has to move a[0] to a new block while the
    // argument still refers to it. Reading the argument after the old storage is gone would give a
    // wrong string.
    ASSERT_TRUE(a.PushBack(a[0]));  // grows while reading a[0]
    EXPECT_EQ(a[1], std::string(40, 'x'));
    const Trelmar::FastArray<std::string, 1, CountingAllocator> copy(a);
    EXPECT_EQ(copy.Count(), 2u);
    EXPECT_EQ(copy[1], a[1]);
}

}  // namespace
