// CreateFrom: what each engine geometry becomes, and what failures leave.
#include <gtest/gtest.h>

#include "WrapperTestSupport.h"
#include "com/Instance.h"
#include "figuron/Multi_point.h"
#include "figuron/Point.h"
#include "figuron/Polygon.h"
#include "figuron/Polyline.h"
#include "ostrivel/ClassIds.h"

namespace {

using namespace wraptest;
using namespace ZOLT::Figuron;

// Each test passes an engine geometry to CreateFrom, mostly by way of Wrap, and then looks into
// the implementation object at the geometry type, the points and the remembered source path.
// Successful conversions show how the polygon flag, the fill rule, curves and the number of points
// shape the result. Failed ones are run on a wrapper that is already filled, so that the earlier
// geometry and source path can be compared by address afterwards.
class FiguronWrapperCreate : public zolt::test::ModuleTest {};

TEST_F(FiguronWrapperCreate, StraightPathIsConvertedWithoutACopy) {
    ComPtr<IZKRPath> path = RectPath(0, 0, 4, 2);
    ComPtr<IFiguronWrapper> wrapper = Wrap(path.Get());
    ZKR::FiguronWrapper* impl = Impl(wrapper.Get());
    // The wrapper remembers the very object it was given, not an equal path.
    EXPECT_EQ(impl->GetSourcePath(), path.Get());
    ASSERT_EQ(impl->GetGeometry()->get_type(), Geometry_type::polygon);
    // The cast is unchecked, so the type must be asserted before it.
    const auto& polygon = static_cast<const Polygon&>(*impl->GetGeometry());
    EXPECT_EQ(polygon.get_path_count(), 1u);
    // A closed rectangle has four points: the start is not stored a second time to close it.
    EXPECT_EQ(polygon.get_point_count(), 4u);
    EXPECT_EQ(Envelope(wrapper.Get()), Trelmar::DRect(0, 0, 4, 2));
}

TEST_F(FiguronWrapperCreate, CurvedPathIsConvertedFromAFlattenedCopy) {
    ComPtr<IZKRPath> path = NewPath();
    // With control heights 0, 10, 10, 0 the curve's height is 30t(1-t), which peaks at 7.5 for t =
    // 0.5.
    const Trelmar::DPoint start(0, 0), c1(0, 10), c2(10, 10), end(10, 0);
    path->MoveTo(&start);
    path->BezierTo(&c1, &c2, &end);
    path->CloseFigure();
    // Read before and after wrapping, so that a conversion that altered the caller's path would
    // show.
    LONG kindBefore = -1;
    path->get_Kind48(&kindBefore);

    ComPtr<IFiguronWrapper> wrapper = Wrap(path.Get(), VARIANT_TRUE, 0.01);
    ZKR::FiguronWrapper* impl = Impl(wrapper.Get());
    EXPECT_EQ(impl->GetSourcePath(), path.Get());
    // The given path keeps its curve; the geometry follows the curve closely.
    EXPECT_EQ(path->HasCurves(nullptr), S_OK);
    LONG kindAfter = -1;
    path->get_Kind48(&kindAfter);
    EXPECT_EQ(kindAfter, kindBefore);
    const auto& polygon = static_cast<const Polygon&>(*impl->GetGeometry());
    // The ends and control points make only 4, so more than 8 points means that the curve itself
    // was divided into segments.
    EXPECT_GT(polygon.get_point_count(), 8u);
    const Trelmar::DRect env = Envelope(wrapper.Get());
    EXPECT_NEAR(env.ymax, 7.5, 0.02);  // the curve's top, not its control points' 10
    VARIANT_BOOL result = 0;
    // This probe sits just below the peak at 7.5, far above the straight line between the curve's
    // ends, so it is contained only if the outline really follows the curve.
    ComPtr<IFiguronWrapper> top = Wrap(RectPath(4.9, 7.0, 5.1, 7.3).Get());
    EXPECT_EQ(wrapper->Contains(top.Get(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
}

TEST_F(FiguronWrapperCreate, PolygonFlagChoosesAreaOrClosedLine) {
    ComPtr<IZKRPath> path = RectPath(0, 0, 4, 4);
    ComPtr<IFiguronWrapper> line = Wrap(path.Get(), VARIANT_FALSE);
    ComPtr<IFiguronWrapper> area = Wrap(path.Get(), VARIANT_TRUE);
    const Geometry& asLine = *Impl(line.Get())->GetGeometry();
    ASSERT_EQ(asLine.get_type(), Geometry_type::polyline);
    // The line form must keep the closing edge, or the rectangle would lose its fourth side.
    EXPECT_TRUE(static_cast<const Polyline&>(asLine).is_closed_path(0));
    EXPECT_EQ(Impl(area.Get())->GetGeometry()->get_type(), Geometry_type::polygon);

    // The same figure in the straight-segment form converts the same way.
    ComPtr<IZKRPath> linear = RectPath(0, 0, 4, 4);
    ASSERT_EQ(linear->put_Kind49(1), S_OK);
    ComPtr<IFiguronWrapper> linearLine = Wrap(linear.Get(), VARIANT_FALSE);
    const Geometry& fromLinear = *Impl(linearLine.Get())->GetGeometry();
    ASSERT_EQ(fromLinear.get_type(), Geometry_type::polyline);
    EXPECT_TRUE(static_cast<const Polyline&>(fromLinear).is_closed_path(0));
}

TEST_F(FiguronWrapperCreate, WindingFillRuleIsCarriedOver) {
    ComPtr<IZKRPath> path = RectPath(0, 0, 10, 10);
    AddRect(path.Get(), 2, 2, 4, 4);  // same direction: a hole only under even-odd
    // The probe lies wholly inside the inner square from 2 to 4. There the winding number is 2,
    // which is even and so a hole under even-odd, but not zero and so filled under winding.
    ComPtr<IFiguronWrapper> probe = Wrap(RectPath(2.5, 2.5, 3.5, 3.5).Get());
    VARIANT_BOOL result = 0;
    EXPECT_EQ(Wrap(path.Get())->Contains(probe.Get(), &result), S_FALSE);
    ASSERT_EQ(path->put_FillRule(zoltZKRFillRuleWinding), S_OK);
    // The path is wrapped anew, so this conversion starts from the changed fill rule.
    EXPECT_EQ(Wrap(path.Get())->Contains(probe.Get(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
}

TEST_F(FiguronWrapperCreate, MultipointsBecomePointsOrMultipoints) {
    // No points give an empty point, a single one gives a point, and several give a multipoint, so
    // code that casts the result has to look at its type first.
    struct {
        std::vector<Trelmar::DPoint> points;
        Geometry_type type;
        bool empty;
    } cases[] = {
        {{}, Geometry_type::point, true},
        {{{3, 4}}, Geometry_type::point, false},
        {{{1, 1}, {2, 2}, {3, 1}}, Geometry_type::multi_point, false},
    };
    for (const auto& c : cases) {
        ComPtr<IZKRMultiPoint> points;
        ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
        // The empty case skips the call, since data() of an empty vector may be null.
        if (!c.points.empty())
            points->Query26(c.points.data(), static_cast<LONG>(c.points.size()));
        ComPtr<IFiguronWrapper> wrapper = Wrap(points.Get());
        const Geometry& g = *Impl(wrapper.Get())->GetGeometry();
        EXPECT_EQ(g.get_type(), c.type);
        EXPECT_EQ(g.is_empty(), c.empty);
        // Only the point data is held here; a multipoint is not remembered as a source path.
        EXPECT_EQ(Impl(wrapper.Get())->GetSourcePath(), nullptr);
        if (c.type == Geometry_type::multi_point) {
            EXPECT_EQ(static_cast<const Multi_point&>(g).get_point_count(), 3u);
        }
        if (c.points.size() == 1) {
            EXPECT_EQ(static_cast<const Point&>(g).get_xy().x, 3.0);
        }
    }
}

TEST_F(FiguronWrapperCreate, RefusedKindsLeaveTheWrapperAsItWas) {
    ComPtr<IZKRPath> path = RectPath(0, 0, 1, 1);
    ComPtr<IFiguronWrapper> wrapper = Wrap(path.Get());
    // Only the address is kept: a geometry that was rebuilt with the same shape would count as a
    // change.
    const Geometry* before = Impl(wrapper.Get())->GetGeometry().get();
    ComPtr<IZKRMultiPath> multi;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, multi.Put()), S_OK);
    // The multipath holds a path that could be converted by itself, so the refusal is due to the
    // container's kind and not to its contents.
    multi->InsertPath(-1, path.Get());
    ExpectReport("Error: unsupported geometry type during coversion to optimized representation");
    EXPECT_EQ(wrapper->CreateFrom(multi.Get(), VARIANT_TRUE, 0.01), E_FAIL);
    EXPECT_EQ(Impl(wrapper.Get())->GetGeometry().get(), before);
    EXPECT_EQ(Impl(wrapper.Get())->GetSourcePath(), path.Get());

    ExpectReport("geometry");
    EXPECT_EQ(wrapper->CreateFrom(nullptr, VARIANT_TRUE, 0.01), E_POINTER);
    EXPECT_EQ(Impl(wrapper.Get())->GetGeometry().get(), before);
}

TEST_F(FiguronWrapperCreate, FailedConversionKeepsGeometryAndSourcePath) {
    ComPtr<IZKRPath> first = RectPath(0, 0, 1, 1);
    ComPtr<IFiguronWrapper> wrapper = Wrap(first.Get());
    const Geometry* before = Impl(wrapper.Get())->GetGeometry().get();

    // A straight-segment path whose figure counts claim more points than it has.
    ComPtr<IZKRPath> broken = RectPath(5, 5, 6, 6);
    ASSERT_EQ(broken->put_Kind49(1), S_OK);
    ComPtr<IZKRSimplePathAccess> access = QueryAs<IZKRSimplePathAccess>(broken.Get());
    Trelmar::LinearPath* linear = nullptr;
    ASSERT_EQ(access->QueryLinearPath(&linear), S_OK);
    // A count and a closed flag are added together, so the two lists still match in length; the
    // only contradiction is a figure claiming 1000 points that the rectangle does not supply.
    linear->figurePointCounts.push_back(1000);
    linear->figureClosed.push_back(1);

    ExpectReport("error in conversion");
    EXPECT_EQ(wrapper->CreateFrom(broken.Get(), VARIANT_TRUE, 0.01), E_FAIL);
    // The new geometry and the new source path may be stored only once the conversion has
    // succeeded; otherwise the wrapper could pair one path with another's geometry.
    EXPECT_EQ(Impl(wrapper.Get())->GetGeometry().get(), before);
    EXPECT_EQ(Impl(wrapper.Get())->GetSourcePath(), first.Get());
}

TEST_F(FiguronWrapperCreate, CreatableByClassIdentifier) {
    ComPtr<IFiguronWrapper> wrapper;
    ASSERT_EQ(CreateInstanceAs(CLSID_FiguronWrapper, wrapper.Put()), S_OK);
    EXPECT_TRUE(wrapper.As<IMarshal>());
    VARIANT_BOOL empty = 0;
    // The answer comes twice: S_OK with VARIANT_TRUE when empty, S_FALSE with VARIANT_FALSE when
    // not. Both codes count as success, so SUCCEEDED cannot tell them apart.
    EXPECT_EQ(wrapper->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, VARIANT_TRUE);
    ASSERT_EQ(wrapper->CreateFrom(RectPath(0, 0, 1, 1).Get(), VARIANT_TRUE, 0.01), S_OK);
    EXPECT_EQ(wrapper->get_IsEmpty(&empty), S_FALSE);
    EXPECT_EQ(empty, VARIANT_FALSE);
}

}  // namespace
