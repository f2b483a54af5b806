// Classifying host geometries for the text layout: layout flags, text parts
// and the baseline figures of multipart text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "TextPainterTestSupport.h"
#include "engine/ClassFactory.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "host/HostBezier.h"
#include "host/HostGeometryCollection.h"
#include "host/HostLine.h"
#include "host/HostMultiPart.h"
#include "host/HostPoint.h"
#include "host/HostPointList.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Figure = std::vector<Trelmar::DPoint>;

// NaN is unequal to every number and to itself. A point with such a coordinate cannot match At,
// and such a rotation does not compare equal to zero.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The tests hand host geometries to the painter's SetupLabelText and check how it classifies them:
// the result code, the layout flags, one number per text part, and the path with the baseline
// figures. Setup makes the call and unpacks its outputs into a Result of plain vectors, which the
// tests compare. Bag and Unk prepare the input. Flags depend on the painter's layout option,
// rotation, alignment and text as well as on the geometry, so table tests set the properties they
// vary for each case anew.
class TextPainterLabelTest : public ZKRTest::TextPainterTest {
protected:
    void SetUp() override {
        TextPainterTest::SetUp();
        painter = Fresh();
        ComPtr<IZKRClassFactory> factory;
        // Nothing is drawn in these tests, so the engine comes from the class factory and no
        // canvas is needed.
        ZKR::GetZKRClassFactory(factory.Put());
        factory->CreateObject17(engine.Put());
    }
    void TearDown() override {
        painter = nullptr;
        TextPainterTest::TearDown();
    }

    // The starting values E_FAIL and -1 are expected by no test, so an output that was never
    // written shows up as a failure.
    struct Result {
        HRESULT hr = E_FAIL;
        LONG flags = -1;
        std::vector<uint32_t> parts;
        std::vector<Figure> figures;
        // Kept apart from the figures, since a null path and a path without points would both
        // leave the figures empty.
        bool path = false;
    };
    Result Setup(IUnknown* geometry) {
        Result r;
        ZKR::LabelTextMapper::TextParts parts;
        ComPtr<IZKRPath> path;
        r.hr = painter->SetupLabelText(engine.Get(), QueryAs<IGeometry>(geometry).Get(), parts,
                                       path.Put(), r.flags);
        for (auto p : parts)
            r.parts.push_back(p);
        r.path = path != nullptr;
        if (path) {
            LONG count = 0;
            path->get_PointCount(&count);
            // The path is read in two steps, first the count and then the arrays sized to it.
            std::vector<Trelmar::DPoint> points(count);
            std::vector<LONG> flags(count);
            path->QueryPoints(points.data(), flags.data(), count);
            for (LONG i = 0; i < count; ++i) {
                // Bit 0x08 marks the point that begins a figure. The path's first point must carry
                // it, because back() below needs a figure to append to.
                if (flags[i] & 0x08)
                    r.figures.emplace_back();
                r.figures.back().push_back(points[i]);
            }
        }
        return r;
    }
    // Members are added in the order given, and the expected parts and figures follow that order.
    // An empty list gives an empty bag.
    static ComPtr<IUnknown> Bag(std::initializer_list<IUnknown*> members) {
        ComPtr<ZKR::HostGeometryCollection> bag = ZKR::HostGeometryCollection::Create();
        for (IUnknown* m : members)
            bag->AddGeometry(QueryAs<IGeometry>(m).Get(), nullptr, nullptr);
        return ComPtr<IUnknown>(static_cast<IGeometryBag*>(bag.Get()));
    }
    template <class T>
    static IUnknown* Unk(const ComPtr<T>& p) {
        // The queried reference ends with this statement, so the result is borrowed and valid
        // while another owner holds the object. A temporary passed in lasts to the end of the full
        // expression, which is long enough for a Bag or Setup call around it.
        return QueryAs<IUnknown>(p.Get()).Get();
    }
    void SetAlignment(LONG alignment) {
        ComPtr<IZKRTextFormatting> formatting;
        Itf(painter.Get())->get_TextFormatting(formatting.Put());
        ComPtr<IZKRParagraphFormat> format;
        formatting->get_ParagraphFormat(format.Put());
        format->put_Alignment(alignment);
    }

    ComPtr<ZKR::ZKRTextPainter> painter;
    ComPtr<IZKREngine> engine;
};

MATCHER_P2(At, x, y, "") {
    // Exact comparison works because the expected coordinates are copied or are sums that a double
    // holds exactly, such as 2e5 + 5.
    return arg.x == x && arg.y == y;
}

TEST_F(TextPainterLabelTest, APointInABagGetsAShortFigureToItsRight) {
    // The third value is the expected end of the figure: 1 to the right for the points near the
    // origin, and 5 for the one at (200000, 300000).
    for (const auto& [x, y, end] : {std::tuple{0.0, 0.0, 1.0}, std::tuple{2e5, 3e5, 2e5 + 5.0},
                                    std::tuple{-50.0, 10.0, -49.0}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        ComPtr<IUnknown> bag = Bag({Unk(ZKR::HostPoint::Create(x, y))});
        const Result r = Setup(bag.Get());
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.flags, 0x10);
        EXPECT_THAT(r.parts, ElementsAre(1u));
        ASSERT_EQ(r.figures.size(), 1u);
        EXPECT_THAT(r.figures[0], ElementsAre(At(x, y), At(end, y)));
    }
}

TEST_F(TextPainterLabelTest, AMultipointGivesAFigurePerPointPair) {
    // Points pair up in order, 0 with 1 and 2 with 3; the fifth has no partner and is dropped.
    auto five = ZKR::HostMultipoint::Create({{0, 0}, {1, 0}, {2, 2}, {3, 2}, {9, 9}});
    Result r = Setup(Unk(five));
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.flags, 0x10);
    EXPECT_THAT(r.parts, ElementsAre(2u, 2u));
    ASSERT_EQ(r.figures.size(), 2u);
    EXPECT_THAT(r.figures[0], ElementsAre(At(0, 0), At(1, 0)));
    EXPECT_THAT(r.figures[1], ElementsAre(At(2, 2), At(3, 2)));

    // The NaN drops its whole pair, including the valid (3, 2). The pairing does not shift, so (4,
    // 4) and (5, 4) stay together.
    auto withNaN = ZKR::HostMultipoint::Create({{0, 0}, {1, 0}, {kNaN, 2}, {3, 2}, {4, 4}, {5, 4}});
    r = Setup(Unk(withNaN));
    EXPECT_THAT(r.parts, ElementsAre(2u, 2u));
    ASSERT_EQ(r.figures.size(), 2u);
    EXPECT_THAT(r.figures[1], ElementsAre(At(4, 4), At(5, 4)));

    r = Setup(Unk(ZKR::HostMultipoint::Create({{1, 1}})));
    // One point makes no pair: the answer is S_FALSE without a path, yet the flags already say
    // 0x10.
    EXPECT_EQ(r.hr, S_FALSE);
    EXPECT_EQ(r.flags, 0x10);
    EXPECT_THAT(r.parts, IsEmpty());
    EXPECT_FALSE(r.path);

    Itf(painter.Get())->put_LayoutOption(-1);
    // The layout option adds 0x4 to the 0x10.
    EXPECT_EQ(Setup(Unk(five)).flags, 0x14);
}

TEST_F(TextPainterLabelTest, ABagOfAPointAndAMultipointIsMultipartText) {
    auto point = ZKR::HostPoint::Create(5, 5);
    auto four = ZKR::HostMultipoint::Create({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    ComPtr<IUnknown> bag = Bag({Unk(point), Unk(four)});
    Result r = Setup(bag.Get());
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.flags, 0x10);
    // The point gives 1. The multipoint's first pair gives 3 here, where a multipoint on its own
    // gives 2, and its next pair gives 2 again.
    EXPECT_THAT(r.parts, ElementsAre(1u, 3u, 2u));
    ASSERT_EQ(r.figures.size(), 3u);
    EXPECT_THAT(r.figures[0], ElementsAre(At(5, 5), At(6, 5)));
    EXPECT_THAT(r.figures[1], ElementsAre(At(0, 0), At(1, 0)));
    EXPECT_THAT(r.figures[2], ElementsAre(At(2, 0), At(3, 0)));
    Itf(painter.Get())->put_LayoutOption(-1);
    EXPECT_EQ(Setup(bag.Get()).flags, 0x14);
}

TEST_F(TextPainterLabelTest, LinesInAMultipartBagAreConvertedFigureByFigure) {
    auto point = ZKR::HostPoint::Create(0, 0);
    auto polyline = ZKR::HostPolyline::Create({{{0, 10}, {20, 10}}, {{0, 20}, {5, 25}, {20, 20}}});
    auto line = ZKR::HostLine::Create({1, 1}, {2, 2});
    auto polygon = ZKR::HostPolygon::Create({{{0, 0}, {1, 0}, {1, 1}}});
    Itf(painter.Get())->put_LayoutOption(-1);
    ComPtr<IUnknown> bag = Bag({Unk(point), Unk(polyline), Unk(line), Unk(polygon)});
    const Result r = Setup(bag.Get());
    EXPECT_EQ(r.hr, S_OK);
    // Point and multipoint bags reach 0x14 with the layout option; this bag, which also holds
    // lines and a polygon, adds 0x1.
    EXPECT_EQ(r.flags, 0x10 | 0x4 | 0x1);
    // The point's, the polyline's two, the segment's, the polygon's ring.
    EXPECT_THAT(r.parts, ElementsAre(1u, 1u, 1u, 1u, 1u));
    ASSERT_EQ(r.figures.size(), 5u);
    EXPECT_THAT(r.figures[1], ElementsAre(At(0, 10), At(20, 10)));
    EXPECT_THAT(r.figures[2], ElementsAre(At(0, 20), At(5, 25), At(20, 20)));
    EXPECT_THAT(r.figures[3], ElementsAre(At(1, 1), At(2, 2)));
    ASSERT_FALSE(r.figures[4].empty());
    // The ring is pinned by its starting point alone; how many points it takes is left open.
    EXPECT_THAT(r.figures[4][0], At(0, 0));
}

TEST_F(TextPainterLabelTest, ATwoPointPolylineIsAStraightBaselineUnlessJustifiedLegacyText) {
    auto straight = ZKR::HostPolyline::Create({{{0, 0}, {10, 0}}});
    auto bent = ZKR::HostPolyline::Create({{{0, 0}, {10, 0}, {10, 10}}});
    // The two-point line gives 0x5 when three things hold together: the layout option is on, the
    // alignment is 3 or 5, and the text has one line. Lacking any of them it gives 0x8. The bent
    // line never gives 0x8, and its 0x5 needs no such alignment.
    struct Case {
        const char* name;
        IUnknown* geometry;
        bool layoutOption;
        LONG alignment;
        const char16_t* text;
        LONG flags;
    } cases[] = {
        {"straight", Unk(straight), false, 0, u"one line", 0x8},
        {"straight, right aligned", Unk(straight), true, 1, u"one line", 0x8},
        {"straight, justified, one line", Unk(straight), true, 3, u"one line", 0x5},
        {"straight, justified kind 5", Unk(straight), true, 5, u"one line", 0x5},
        {"straight, justified, two lines", Unk(straight), true, 3, u"one\nline", 0x8},
        {"straight, justified, no layout option", Unk(straight), false, 3, u"one line", 0x8},
        {"bent", Unk(bent), false, 0, u"x", 0x0},
        {"bent, layout option", Unk(bent), true, 0, u"x", 0x5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One painter serves all cases, so each case sets option, alignment and text; otherwise
        // values from the case before would leak in.
        Itf(painter.Get())->put_LayoutOption(c.layoutOption ? -1 : 0);
        SetAlignment(c.alignment);
        SetText(painter.Get(), c.text);
        const Result r = Setup(c.geometry);
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.flags, c.flags);
        // A line on its own is described by the flags alone; parts and path are filled for
        // multipart text.
        EXPECT_FALSE(r.path);
        EXPECT_THAT(r.parts, IsEmpty());
    }
}

TEST_F(TextPainterLabelTest, SingleGeometriesSetTheirFlags) {
    auto point = ZKR::HostPoint::Create(1, 2);
    auto polygon = ZKR::HostPolygon::Create({{{0, 0}, {1, 0}, {1, 1}}});
    auto line = ZKR::HostLine::Create({0, 0}, {5, 5});
    // The bags are held in named pointers because the table below stores raw ones, which must stay
    // valid through the loop.
    ComPtr<IUnknown> areaBag = Bag({Unk(polygon)});
    ComPtr<IUnknown> emptyBag = Bag({});
    // A point needs both the layout option and a rotation other than zero for its 0x4, and NaN
    // counts as turned. For a polygon the option alone gives 0x20, and a bag of areas or an empty
    // bag is treated the same way.
    struct Case {
        const char* name;
        IUnknown* geometry;
        bool layoutOption;
        double rotation;
        LONG flags;
    } cases[] = {
        {"point", Unk(point), true, 0.0, 0x0},
        {"turned point", Unk(point), true, 0.5, 0x4},
        {"point with a NaN rotation", Unk(point), true, kNaN, 0x4},
        {"turned point, no layout option", Unk(point), false, 0.5, 0x0},
        {"polygon", Unk(polygon), false, 0.0, 0x0},
        {"polygon, layout option", Unk(polygon), true, 0.0, 0x20},
        {"a bag of areas, layout option", areaBag.Get(), true, 0.0, 0x20},
        {"an empty bag, layout option", emptyBag.Get(), true, 0.0, 0x20},
        {"line segment", Unk(line), false, 0.0, 0x8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Itf(painter.Get())->put_LayoutOption(c.layoutOption ? -1 : 0);
        Itf(painter.Get())->put_Rotation(c.rotation);
        const Result r = Setup(c.geometry);
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_FALSE(r.path);
    }
}

TEST_F(TextPainterLabelTest, RingsPathsAndCurvesAloneHaveNoLayout) {
    auto ring = ZKR::HostRing::Create({{0, 0}, {1, 0}, {1, 1}});
    auto path = ZKR::HostPath::Create({{0, 0}, {1, 0}});
    auto curve = ZKR::HostBezier::Create({0, 0}, {1, 1}, {2, 1}, {3, 0});
    for (IUnknown* g : {Unk(ring), Unk(path), Unk(curve)}) {
        const Result r = Setup(g);
        // These kinds are refused when they stand alone. The flags are still written, as 0 instead
        // of the starting -1, and no path is made.
        EXPECT_EQ(r.hr, E_NOTIMPL);
        EXPECT_EQ(r.flags, 0);
        EXPECT_FALSE(r.path);
        // Every refused geometry is reported as well, so one report is expected per turn.
        ExpectReport("0");
    }
}

}  // namespace
