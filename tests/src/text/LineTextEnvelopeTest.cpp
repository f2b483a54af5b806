#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/ReferenceTextLayout.h"
#include "engine/geometry/Engine.h"
#include "support/FailingPath.h"
#include "support/ModuleTest.h"
#include "support/ScopedClassOverride.h"
#include "text/LineTextEnvelope.h"

namespace {

using Trelmar::DPoint;
using Trelmar::DRect;
using zolt::test::FailingPath;
using zolt::test::ScopedClassOverride;

using Figure = std::vector<DPoint>;

class LineTextEnvelopeTest : public zolt::test::ModuleTest {
protected:
    // A glyph cell: corners 1 to 4 in order, the character index as its value.
    static ComPtr<IZKRPath> Cell(std::initializer_list<DPoint> corners, double index) {
        ComPtr<IZKRPath> cell;
        EXPECT_EQ(zolt::engine::CreatePath(nullptr, cell.Put()), S_OK);
        const std::vector<DPoint> points(corners);
        cell->Query73(points.data(), static_cast<LONG>(points.size()));
        cell->SetPathValue(index);
        return cell;
    }
    // The cell of the box [x0, x1] x [0, 5] along a baseline on y = 0.
    static ComPtr<IZKRPath> Box(double x0, double x1, double index) {
        return Cell({{x0, 0}, {x1, 0}, {x1, 5}, {x0, 5}}, index);
    }

    static ComPtr<IZKRTextPathEnum> Cells(std::vector<ComPtr<IZKRPath>> cells) {
        ComPtr<IZKRTextPathEnum> cellEnum;
        EXPECT_EQ(ZKR::CreateTextPathEnum(std::move(cells), cellEnum.Put()), S_OK);
        return cellEnum;
    }

    static ComPtr<IZKRPath> Build(IZKRTextPathEnum* cells,
                                  const ZKR::LabelTextMapper::Ranges& words, bool halo = false,
                                  double haloExtent = 0.0) {
        ComPtr<IZKRPath> envelope;
        ZKR::BuildLineTextEnvelope(envelope.Put(), cells, words, halo, haloExtent, 0.01);
        return envelope;
    }

    // The path's figures, each checked to be closed.
    static std::vector<Figure> Figures(IZKRPath* path) {
        LONG count = 0;
        EXPECT_EQ(path->get_PointCount(&count), S_OK);
        std::vector<DPoint> points(static_cast<size_t>(count));
        std::vector<LONG> flags(static_cast<size_t>(count));
        EXPECT_EQ(path->QueryPoints(points.data(), flags.data(), count), S_OK);
        std::vector<Figure> figures;
        for (size_t i = 0; i < points.size(); ++i) {
            if ((flags[i] & Trelmar::VertexFigureStart) || figures.empty())
                figures.emplace_back();
            figures.back().push_back(points[i]);
            const bool last = i + 1 == points.size() || (flags[i + 1] & Trelmar::VertexFigureStart);
            if (last) {
                EXPECT_TRUE(flags[i] & Trelmar::VertexCloses) << "figure " << figures.size();
            }
        }
        return figures;
    }

    static DRect Bounds(IZKRPath* path) {
        DRect r;
        EXPECT_EQ(path->QueryBounds(&r), S_OK);
        return r;
    }

    static bool Inside(IZKRPath* path, DPoint p) {
        return path->IsPointInside(&p, 0.0, 0, nullptr) == S_OK;
    }

    static void AddWord(ZKR::LabelTextMapper::Ranges& words, LONG start, LONG end) {
        ASSERT_TRUE(words.PushBack({start, end}));
    }

    ZKR::LabelTextMapper::Ranges m_noWords;
};

// ---- Adding an edge to a chain --------------------------------------------

struct ChainCase {
    const char* name;
    ZKR::EnvelopeChain chain;
    DPoint a, b;
    bool dealt;
    ZKR::EnvelopeChain after;
};

TEST_F(LineTextEnvelopeTest, ExtendChainFollowsTheEdgeAgainstTheOldestMatchingSegment) {
    const ChainCase cases[] = {
        {"empty chain", {}, {0, 0}, {10, 0}, false, {}},
        {"one point", {{0, 0}}, {0, 0}, {10, 0}, false, {{0, 0}}},
        // Parallel: only an end beyond the segment's end extends the chain.
        {"parallel beyond", {{0, 0}, {10, 0}}, {10, 0}, {20, 0}, true, {{0, 0}, {10, 0}, {20, 0}}},
        {"parallel within", {{0, 0}, {10, 0}}, {8, 0}, {9, 0}, true, {{0, 0}, {10, 0}}},
        {"parallel at the end", {{0, 0}, {10, 0}}, {5, 0}, {10, 0}, true, {{0, 0}, {10, 0}}},
        // d = (0, 10), e = (10, 0): s = t = 0.5, the crossing at (5, 0).
        {"crossing", {{0, 0}, {10, 0}}, {5, -5}, {5, 5}, true, {{0, 0}, {5, 0}, {5, 5}}},
        // First segment: s = -1.5; second: cross -100, s = t = 0.5 at (10, 5),
        // the chain cut back to its first two points.
        {"crossing the second segment",
         {{0, 0}, {10, 0}, {10, 10}},
         {5, 4},
         {15, 6},
         true,
         {{0, 0}, {10, 0}, {10, 5}, {15, 6}}},
        // s = 2: the line meets the segment's extension only.
        {"no crossing", {{0, 0}, {10, 0}}, {20, 5}, {20, 15}, false, {{0, 0}, {10, 0}}},
        // s = 1 and t = -1 lie on the excluded bounds.
        {"s on its bound", {{0, 0}, {10, 0}}, {10, -5}, {10, 5}, false, {{0, 0}, {10, 0}}},
        {"t on its bound", {{0, 0}, {10, 0}}, {5, 10}, {5, 20}, false, {{0, 0}, {10, 0}}},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZKR::EnvelopeChain chain = c.chain;
        EXPECT_EQ(ZKR::ExtendEnvelopeChain(c.a, c.b, chain), c.dealt);
        EXPECT_EQ(chain, c.after);
    }
}

// ---- The envelope -----------------------------------------------------------

TEST_F(LineTextEnvelopeTest, NoEnumeratorOrNoCellsGiveANullEnvelope) {
    ComPtr<IZKRPath> stale = Box(0, 1, 0);
    IZKRPath* envelope = stale.Get();
    ZKR::BuildLineTextEnvelope(&envelope, nullptr, m_noWords, false, 0.0, 0.01);
    EXPECT_EQ(envelope, nullptr);

    EXPECT_FALSE(Build(Cells({}).Get(), m_noWords));
}

TEST_F(LineTextEnvelopeTest, ConsecutiveCellsOnAStraightBaselineMakeOneFigure) {
    // The second cell's long edges continue the chains' first segments.
    ComPtr<IZKRPath> envelope = Build(Cells({Box(0, 10, 0), Box(10, 20, 1)}).Get(), m_noWords);
    ASSERT_TRUE(envelope);
    const std::vector<Figure> expected = {{{0, 0}, {10, 0}, {20, 0}, {20, 5}, {10, 5}, {0, 5}}};
    EXPECT_EQ(Figures(envelope.Get()), expected);
}

TEST_F(LineTextEnvelopeTest, AParallelCellWithinTheFirstSegmentAddsNothing) {
    ComPtr<IZKRPath> envelope = Build(Cells({Box(0, 10, 0), Box(8, 9, 1)}).Get(), m_noWords);
    ASSERT_TRUE(envelope);
    const std::vector<Figure> expected = {{{0, 0}, {10, 0}, {10, 5}, {0, 5}}};
    EXPECT_EQ(Figures(envelope.Get()), expected);
}

TEST_F(LineTextEnvelopeTest, ACrossingCutsTheChainBack) {
    // The second cell's first long edge (5,-5)-(5,5) crosses the first
    // chain at (5,0); its second edge (0,-5)-(0,5) meets the second chain
    // at t = 1, outside, so both of its corners are appended.
    ComPtr<IZKRPath> envelope =
        Build(Cells({Box(0, 10, 0), Cell({{5, -5}, {5, 5}, {0, 5}, {0, -5}}, 1)}).Get(), m_noWords);
    ASSERT_TRUE(envelope);
    const std::vector<Figure> expected = {
        {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, -5}, {10, 5}, {0, 5}}};
    EXPECT_EQ(Figures(envelope.Get()), expected);
}

TEST_F(LineTextEnvelopeTest, EachWordIsAFigureAndACellInNoWordAddsNothing) {
    ZKR::LabelTextMapper::Ranges words;
    AddWord(words, 0, 1);
    AddWord(words, 2, 3);
    AddWord(words, 5, 9);  // no cell: no figure
    // Character 1 (the blank) is in no word; 2.75 counts as character 2.
    ComPtr<IZKRPath> envelope =
        Build(Cells({Box(0, 10, 0), Box(10, 20, 1), Box(20, 30, 2.75)}).Get(), words);
    ASSERT_TRUE(envelope);
    const std::vector<Figure> expected = {{{0, 0}, {10, 0}, {10, 5}, {0, 5}},
                                          {{20, 0}, {30, 0}, {30, 5}, {20, 5}}};
    EXPECT_EQ(Figures(envelope.Get()), expected);
}

TEST_F(LineTextEnvelopeTest, GroupsWithoutTwoPointsPerChainMakeNoFigure) {
    // Both short sides of zero length: neither chain gets a point.
    EXPECT_FALSE(Build(Cells({Cell({{0, 0}, {10, 0}, {10, 0}, {0, 0}}, 0)}).Get(), m_noWords));

    // One zero short side: each chain holds a single point.
    EXPECT_FALSE(Build(Cells({Cell({{0, 0}, {10, 0}, {10, 0}, {0, 5}}, 0)}).Get(), m_noWords));

    // Every cell in no word.
    ZKR::LabelTextMapper::Ranges words;
    AddWord(words, 3, 4);
    EXPECT_FALSE(Build(Cells({Box(0, 10, 0), Box(10, 20, 1)}).Get(), words));
}

TEST_F(LineTextEnvelopeTest, TheHaloWidensTheEnvelopeByHalfItsExtent) {
    // Stroke of width 2 with round joins around the 10 x 5 cell: one unit on
    // every side, rounded at the corners.
    ComPtr<IZKRPath> envelope = Build(Cells({Box(0, 10, 0)}).Get(), m_noWords, true, 2.0);
    ASSERT_TRUE(envelope);
    const DRect r = Bounds(envelope.Get());
    EXPECT_NEAR(r.xmin, -1.0, 1e-9);
    EXPECT_NEAR(r.ymin, -1.0, 1e-9);
    EXPECT_NEAR(r.xmax, 11.0, 1e-9);
    EXPECT_NEAR(r.ymax, 6.0, 1e-9);
    EXPECT_TRUE(Inside(envelope.Get(), {-0.9, 2.5}));
    EXPECT_TRUE(Inside(envelope.Get(), {5.0, 2.5}));     // the cell itself stays covered
    EXPECT_FALSE(Inside(envelope.Get(), {-0.9, -0.9}));  // 1.27 from the corner

    ComPtr<IZKRPath> plain = Build(Cells({Box(0, 10, 0)}).Get(), m_noWords, false, 2.0);
    ASSERT_TRUE(plain);
    const DRect p = Bounds(plain.Get());
    EXPECT_EQ(p.xmin, 0.0);
    EXPECT_EQ(p.ymin, 0.0);
    EXPECT_EQ(p.xmax, 10.0);
    EXPECT_EQ(p.ymax, 5.0);
}

struct StepFailure {
    const char* step;
    bool delivered;  // a missing copy leaves the envelope unwidened
};

TEST_F(LineTextEnvelopeTest, AFailingHaloStepGivesANullEnvelope) {
    const StepFailure cases[] = {
        {"Call39", false}, {"Call79", false}, {"Call80", false}, {"ClonePath", true}};
    for (const StepFailure& c : cases) {
        SCOPED_TRACE(c.step);
        auto failures = std::make_shared<FailingPath::Failures>();
        failures->names = {c.step};
        ComPtr<IZKRPath> envelope;
        {
            ScopedClassOverride paths(CLSID_ZKRPath, FailingPath::Creator(failures));
            envelope = Build(Cells({Box(0, 10, 0)}).Get(), m_noWords, true, 2.0);
        }
        EXPECT_EQ(failures->calls[c.step], 1);
        ASSERT_EQ(static_cast<bool>(envelope), c.delivered);
        if (envelope) {
            const DRect r = Bounds(envelope.Get());
            EXPECT_EQ(r.xmin, 0.0);
            EXPECT_EQ(r.xmax, 10.0);
        }
    }
}

TEST_F(LineTextEnvelopeTest, AnEnvelopePathThatCannotBeMadeGivesNull) {
    ScopedClassOverride paths(CLSID_ZKRPath, zolt::test::FailWith(E_OUTOFMEMORY));
    EXPECT_FALSE(Build(Cells({Box(0, 10, 0)}).Get(), m_noWords));
}

}  // namespace
