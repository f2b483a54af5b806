#include <limits>

#include "GeometryTestSupport.h"

using namespace geotest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A square with a NaN vertex and an infinite one in a second figure.
ComPtr<IZKRPath> Poisoned() {
    ComPtr<IZKRPath> p = Square(0, 0, 10);
    AddFigure(p.Get(), {{20, 20}, {kNaN, 5}, {kInf, 30}, {25, 25}});
    return p;
}

TEST(BadInputTest, NonFiniteCoordinatesNeverBreakAnOperation) {
    ComPtr<IZKRPath> p = Poisoned();
    const DRect b = Bounds(p.Get());
    EXPECT_EQ(b.xmin, 0);
    EXPECT_EQ(b.xmax, kInf);  // NaN left out, infinity kept
    EXPECT_TRUE(Inside(p.Get(), {5, 5}, 0.0));
    EXPECT_FALSE(Inside(p.Get(), {kNaN, 5}, 1.0));
    EXPECT_FALSE(Inside(p.Get(), {kInf, kInf}, 1.0));
    VARIANT_BOOL flag = 0;
    const DPoint nanPoint(kNaN, kNaN);
    EXPECT_EQ(p->HitTestOutline(&nanPoint, 1.0, &flag), S_FALSE);
    EXPECT_EQ(p->IsPointInside(&nanPoint, kNaN, 0, &flag), S_FALSE);
    DRect r;
    EXPECT_EQ(p->QueryRectangle(nullptr, kNaN, kInf, &r, &flag), S_FALSE);

    // Area operations drop what has no position and go on.
    ComPtr<IZKRPath> merged;
    ASSERT_EQ(p->ClonePath(merged.Put()), S_OK);
    ASSERT_EQ(merged->Call80(Square(5, 0, 10).Get(), 1, nullptr, 0, kNaN), S_OK);
    EXPECT_GE(NetArea(merged.Get()), 150.0 - 1e-9);
    ComPtr<IZKRMultiPath> m = NewMultiPath();
    ASSERT_EQ(m->InsertPath(-1, p.Get()), S_OK);
    ASSERT_EQ(m->InsertPath(-1, Poisoned().Get()), S_OK);
    ComPtr<IZKRPath> out = NewPath();
    EXPECT_EQ(m->Clip34(out.Get(), 0, nullptr, 0, -1.0), S_OK);
    ComPtr<IZKRPath> wide;
    ASSERT_EQ(p->ClonePath(wide.Put()), S_OK);
    EXPECT_EQ(wide->Call39(kNaN, 0, 0, 10.0f, 0.1), S_OK);
    EXPECT_EQ(wide->IsEmpty(nullptr), S_OK);
    ASSERT_EQ(p->ClonePath(wide.Put()), S_OK);
    EXPECT_EQ(wide->Call39(1.0, 0, 2, std::numeric_limits<float>::infinity(), kInf), S_OK);
    ASSERT_EQ(p->ClonePath(wide.Put()), S_OK);
    EXPECT_EQ(wide->Call79(0, kNaN, 0, 0), S_OK);

    // A curve with non-finite control points flattens to a bounded number of points.
    ComPtr<IZKRPath> curve = NewPath();
    const DPoint s(0, 0), c1(kInf, 0), c2(0, kNaN), e(1, 1);
    ASSERT_EQ(curve->MoveTo(&s), S_OK);
    ASSERT_EQ(curve->BezierTo(&c1, &c2, &e), S_OK);
    EXPECT_EQ(curve->Flatten(kNaN, 0, 0, 0), S_OK);
    LONG n = 0;
    ASSERT_EQ(curve->get_PointCount(&n), S_OK);
    EXPECT_LE(n, 1025);

    // A transformation with NaN terms poisons the coordinates, not the object.
    ComPtr<IZKRPath> t = Square(0, 0, 1);
    const Transformation2D bad(kNaN, 0, 0, 0, 1, 0);
    ASSERT_EQ(t->Transform(&bad), S_OK);
    EXPECT_TRUE(Bounds(t.Get()).IsEmpty());
    EXPECT_FALSE(Inside(t.Get(), {0.5, 0.5}, 0.0));
}

TEST(BadInputTest, CoordinatesNearTheDoubleRangeStillCombine) {
    // A box of unlimited height (up to the largest double) keeps its detail
    // when combined: cut by a 4 x 4 square it leaves exactly that square.
    const double top = std::numeric_limits<double>::max();
    ComPtr<IZKRPath> tall = Polygon({{0, 0}, {10, 0}, {10, top}, {0, top}});
    ASSERT_EQ(tall->Call80(Square(2, 2, 4).Get(), 0, nullptr, 0, 0.1), S_OK);
    EXPECT_NEAR(NetArea(tall.Get()), 16.0, 1e-9);
    EXPECT_EQ(Bounds(tall.Get()), DRect(2, 2, 6, 6));
    // And a union keeps both parts, the tall one clamped far beyond the other.
    ComPtr<IZKRPath> both = Polygon({{0, 0}, {10, 0}, {10, top}, {0, top}});
    ASSERT_EQ(both->Call80(Square(20, 0, 1).Get(), 1, nullptr, 0, 0.1), S_OK);
    EXPECT_TRUE(Inside(both.Get(), {20.5, 0.5}, 0.0));
    EXPECT_TRUE(Inside(both.Get(), {5, 1e5}, 0.0));
}

TEST(BadInputTest, IndicesOutsideACollectionAreOutOfRange) {
    ComPtr<IZKRMultiPath> m = NewMultiPath();
    ASSERT_EQ(m->InsertPath(-1, Square(0, 0, 1).Get()), S_OK);
    ComPtr<IZKRPath> p;
    EXPECT_EQ(m->get_Path(1, p.Put()), ZKR_E_OUTOFRANGE);
    EXPECT_FALSE(p);
    EXPECT_EQ(m->get_Path(-1, p.Put()), ZKR_E_OUTOFRANGE);
    DPoint point;
    double value = 0;
    EXPECT_EQ(m->Query17(4, &point, &value), ZKR_E_OUTOFRANGE);
    EXPECT_TRUE(std::isnan(point.x) && std::isnan(value));
    EXPECT_EQ(m->Query17(3, &point, &value), S_OK);
    EXPECT_EQ(point, DPoint(0, 1));

    ComPtr<IZKRPath> square = Square(0, 0, 1);
    DPoint pts[5];
    EXPECT_EQ(square->QueryPoints(pts, nullptr, 5), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(square->QueryPoints(pts, nullptr, -1), E_INVALIDARG);
    const double z[5] = {};
    EXPECT_EQ(square->SetPointsZ(z, 5), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(NewPath()->Call58(1.0), ZKR_E_OUTOFRANGE);
    ComPtr<IZKRMultiPoint> mp;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, mp.Put()), S_OK);
    EXPECT_EQ(mp->SetPointAttribute(0, 1.0), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(mp->Query17(0, &point, nullptr), ZKR_E_OUTOFRANGE);
}

TEST(BadInputTest, NullOutPointersArePointerErrors) {
    ComPtr<IZKRPath> p = Square(0, 0, 1);
    ComPtr<IZKRMultiPath> m = NewMultiPath();
    ComPtr<IZKRMultiPoint> mp;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, mp.Put()), S_OK);
    ComPtr<IZKREngine> engine;
    ASSERT_EQ(zolt::engine::CreateEngine(engine.Put()), S_OK);
    ComPtr<IZKRPointEnum> points;
    ASSERT_EQ(mp->get_Points(points.Put()), S_OK);
    const struct {
        const char* name;
        HRESULT hr;
    } calls[] = {
        {"get_Engine", p->get_Engine(nullptr)},
        {"get_GeometryType", m->get_GeometryType(nullptr)},
        {"QueryBounds", p->QueryBounds(nullptr)},
        {"QueryTransformedBounds", mp->QueryTransformedBounds(nullptr, nullptr)},
        {"Transform", p->Transform(nullptr)},
        {"Clone", m->Clone(nullptr)},
        {"ClonePath", p->ClonePath(nullptr)},
        {"MoveTo", p->MoveTo(nullptr)},
        {"get_PointCount", p->get_PointCount(nullptr)},
        {"IsPointInside", p->IsPointInside(nullptr, 0, 0, nullptr)},
        {"Query41", p->Query41(nullptr)},
        {"get_Kind48", p->get_Kind48(nullptr)},
        {"Query76", p->Query76(nullptr)},
        {"Call80", p->Call80(nullptr, 0, nullptr, 0, 0)},
        {"StrokeByPen", p->StrokeByPen(nullptr, 0)},
        {"get_Path", m->get_Path(0, nullptr)},
        {"get_PathCount", m->get_PathCount(nullptr)},
        {"InsertPath", m->InsertPath(-1, nullptr)},
        {"AppendMultiPath", m->AppendMultiPath(nullptr)},
        {"CloneMultiPath", m->CloneMultiPath(nullptr)},
        {"get_Points", mp->get_Points(nullptr)},
        {"get_ZAware", mp->get_ZAware(nullptr)},
        {"Query25", mp->Query25(nullptr)},
        {"Query26", mp->Query26(nullptr, 1)},
        {"First", points->First(nullptr, nullptr)},
        {"Query10", points->Query10(nullptr)},
        {"CreatePath", engine->CreatePath(nullptr)},
        {"CreateMultiPath", engine->CreateMultiPath(nullptr)},
        {"get_ExportGrouping", engine->get_ExportGrouping(nullptr)},
    };
    for (const auto& c : calls)
        EXPECT_EQ(c.hr, E_POINTER) << c.name;
}

}  // namespace

namespace {

TEST(BadInputTest, AFigureCrossingItselfEverywhereStillFinishes) {
    // 1000 points around a circle, each joined to the one 499 steps on: a
    // star whose edges cross each other about a quarter million times.
    ComPtr<IZKRPath> star = NewPath();
    for (int k = 0; k < 1000; ++k) {
        const double a = 2 * M_PI * ((k * 499) % 1000) / 1000.0;
        EXPECT_EQ(k == 0 ? star->MoveToXY(std::cos(a), std::sin(a))
                         : star->LineToXY(std::cos(a), std::sin(a)),
                  S_OK);
    }
    ASSERT_EQ(star->CloseFigure(), S_OK);
    const DPoint centre(0.0, 0.0);
    const HRESULT hr = star->IsPointInside(&centre, 0.0, 0, nullptr);
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE);
    // Its area has too many pieces to build: refused, the path left as it was.
    EXPECT_EQ(star->Call79(0, 0.01, 0, 0), E_FAIL);
    LONG n = 0;
    ASSERT_EQ(star->get_PointCount(&n), S_OK);
    EXPECT_EQ(n, 1000);
    // Combining with it is refused the same way; plain shapes still combine.
    ComPtr<IZKRPath> square = Square(-2, -2, 4);
    EXPECT_EQ(square->Call80(star.Get(), 1, nullptr, 0, 0.01), E_FAIL);
    EXPECT_NEAR(NetArea(square.Get()), 16.0, 1e-9);
}

}  // namespace
