// The rank relation of snap candidates and the hand-written heap over it.
#include <gtest/gtest.h>

#include <queue>
#include <random>
#include <string>
#include <vector>

#include "snapping/SnapCandidateHeap.h"

namespace zolt::test {
namespace {

using ZKR::RanksAfter;
using ZKR::RanksBefore;
using ZKR::SnapCandidateHeap;

// A candidate labelled by Id1.
SnapCandidate Candidate(LONG label, ULONG priority, double distance, SHORT hasZ = 0,
                        double z = 0.0) {
    SnapCandidate c{};
    c.Id1 = label;
    c.Priority = priority;
    c.Distance = distance;
    c.HasZ = hasZ;
    c.Z = z;
    return c;
}

TEST(SnapCandidateOrder, DecidesByPriorityThenDistanceThenZ) {
    const struct {
        std::string name;
        SnapCandidate a;
        SnapCandidate b;
        bool aFirst;
        bool bFirst;
    } cases[] = {
        {"the smaller priority, whatever the distance", Candidate(1, 1, 9.0), Candidate(2, 2, 0.0),
         true, false},
        {"a distance 0.0002 smaller", Candidate(1, 3, 1.0), Candidate(2, 3, 1.0002, -1, 7.0), true,
         false},
        {"distances exactly 0.0001 apart are no tie", Candidate(1, 3, 0.0),
         Candidate(2, 3, 0.0001, -1, 7.0), true, false},
        {"a tie: the one with a z value", Candidate(1, 3, 1.00005, -1, -4.0), Candidate(2, 3, 1.0),
         true, false},
        {"a tie, both with z values: the larger z", Candidate(1, 3, 1.0, -1, 3.0),
         Candidate(2, 3, 1.00009, -1, 5.0), false, true},
        {"a tie without z values", Candidate(1, 3, 1.0, 0, 9.0), Candidate(2, 3, 1.00005, 0, 1.0),
         false, false},
        {"a tie with equal z values", Candidate(1, 3, 1.0, -1, 2.0), Candidate(2, 3, 1.0, -1, 2.0),
         false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RanksBefore(c.a, c.b), c.aFirst) << c.name;
        EXPECT_EQ(RanksBefore(c.b, c.a), c.bFirst) << c.name;
        EXPECT_EQ(RanksAfter(c.b, c.a), c.aFirst) << c.name;
    }
}

// Where the relation is a strict weak ordering, the heap behaves as a
// standard priority queue with the same comparator, equal candidates
// included, over pushes and pops interleaved.
TEST(SnapCandidateHeap, PopsAsAStandardPriorityQueueForAStrictWeakOrder) {
    struct After {
        bool operator()(const SnapCandidate& a, const SnapCandidate& b) const {
            return RanksAfter(a, b);
        }
    };
    std::mt19937 random(76);
    for (int round = 0; round < 20; ++round) {
        SnapCandidateHeap heap;
        std::priority_queue<SnapCandidate, std::vector<SnapCandidate>, After> queue;
        for (LONG label = 0; label < 400; ++label) {
            if (queue.empty() || random() % 10 < 6) {
                // Distances on a 0.001 grid: equal or far from a tie.
                const SnapCandidate c =
                    Candidate(label, 1 + random() % 3, 0.001 * (random() % 6),
                              random() % 2 ? SHORT(-1) : SHORT(0), double(random() % 3));
                heap.Push(c);
                queue.push(c);
            } else {
                ASSERT_EQ(heap.Top().Id1, queue.top().Id1) << "round " << round;
                heap.Pop();
                queue.pop();
            }
            ASSERT_EQ(heap.Size(), queue.size());
        }
        while (!queue.empty()) {
            ASSERT_EQ(heap.Top().Id1, queue.top().Id1) << "round " << round;
            heap.Pop();
            queue.pop();
        }
        EXPECT_TRUE(heap.Empty());
    }
}

// Near-equal distances that tie with their neighbours but not across the
// chain. Worked by hand, priorities equal, no z values (a tie when the
// distances differ by less than 0.0001):
//   push A 0.00012, B 0.00006: B ties A, stays a child      [A B]
//   push C 0: A ranks after C and moves down                 [C B A]
//   pop C: the hole takes the lone left child B, A fills it  [B A]
//   push D 0.00018: after B                                  [B A D]
//   push E 0.00009: ties A, stays                            [B A D E]
//   pop B: D and A tie, so the right child D moves up and E
//     fills its hole                                         [D A E]
//   pop D: lone left child A moves up                        [A E]
//   pop A, pop E.
TEST(SnapCandidateHeap, PopsAChainOfNearEqualDistancesAsItsStepsGive) {
    SnapCandidateHeap heap;
    std::string popped;
    const auto pop = [&] {
        popped += char(heap.Top().Id1);
        heap.Pop();
    };
    heap.Push(Candidate('A', 1, 0.00012));
    heap.Push(Candidate('B', 1, 0.00006));
    heap.Push(Candidate('C', 1, 0.0));
    pop();
    heap.Push(Candidate('D', 1, 0.00018));
    heap.Push(Candidate('E', 1, 0.00009));
    std::string order;
    for (const SnapCandidate& c : heap.Records())
        order += char(c.Id1);
    EXPECT_EQ(order, "BADE");
    while (!heap.Empty())
        pop();
    EXPECT_EQ(popped, "CBDAE");
}

TEST(SnapCandidateHeap, ClearEmptiesIt) {
    SnapCandidateHeap heap;
    heap.Push(Candidate(1, 1, 0.0));
    heap.Push(Candidate(2, 1, 1.0));
    heap.Clear();
    EXPECT_TRUE(heap.Empty());
    heap.Push(Candidate(3, 2, 0.0));
    EXPECT_EQ(heap.Top().Id1, 3);
}

}  // namespace
}  // namespace zolt::test
