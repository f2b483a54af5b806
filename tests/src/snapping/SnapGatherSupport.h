// Geometries and store readers shared by the gathering tests.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "SnapSystemTestSupport.h"
#include "com/ComObject.h"
#include "engine/Results.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"

namespace zolt::test {

// A geometry's IZKRGeometry interface.
template <class T>
ComPtr<IZKRGeometry> Geo(T* geometry) {
    // The returned pointer holds its own reference, so the geometry stays alive even when the
    // argument came from a temporary.
    return QueryAs<IZKRGeometry>(geometry);
}
// A separate overload is needed because template deduction does not look through a ComPtr's
// conversions to find T.
template <class T>
ComPtr<IZKRGeometry> Geo(const ComPtr<T>& geometry) {
    return QueryAs<IZKRGeometry>(geometry.Get());
}

// Builds an open path: the first point starts the figure and each later one adds a line. An empty
// list gives a path with no figure started.
inline ComPtr<IZKRPath> Polyline(std::initializer_list<Trelmar::DPoint> points) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    bool first = true;
    for (const Trelmar::DPoint& p : points) {
        if (first)
            path->MoveToXY(p.x, p.y);
        else
            path->LineToXY(p.x, p.y);
        first = false;
    }
    return path;
}

inline ComPtr<IZKRPath> Square(double x0, double y0, double side) {
    ComPtr<IZKRPath> path =
        Polyline({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
    // Only three sides are drawn as lines; closing the figure supplies the fourth. Square(0, 0,
    // 10) visits (0, 0), (10, 0), (10, 10) and (0, 10), and the start point is not repeated.
    path->CloseFigure();
    return path;
}

// One cubic from (x0, y0) to (x0 + 10, y0) bulging up to y0 + 7.5.
inline ComPtr<IZKRPath> Arch(double x0, double y0) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    path->MoveToXY(x0, y0);
    // Both control points lie 10 above the base, but the curve reaches only three quarters of
    // that: at its middle the weights are 1/8, 3/8, 3/8 and 1/8, so y is y0 + 6/8 * 10. For
    // Arch(0, 0) the top is (5, 7.5).
    const Trelmar::DPoint c1{x0, y0 + 10}, c2{x0 + 10, y0 + 10}, end{x0 + 10, y0};
    path->BezierTo(&c1, &c2, &end);
    return path;
}

// Takes plain pointers, so the caller must keep its own references to the paths until the call
// returns.
inline ComPtr<IZKRMultiPath> Parts(std::initializer_list<IZKRPath*> paths) {
    ComPtr<IZKRMultiPath> multiPath;
    EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, multiPath.Put()), S_OK);
    for (IZKRPath* path : paths)
        multiPath->InsertPath(-1, path);
    return multiPath;
}

// Points as (x, y, z) triples; z-aware when asked (AddPointsZ makes it so).
inline ComPtr<IZKRMultiPoint> Points(std::vector<double> xyz, bool zAware) {
    ComPtr<IZKRMultiPoint> points;
    EXPECT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    // The count is in points, not doubles, and the division drops an incomplete triple: seven
    // values would give two points.
    points->AddPointsZ(xyz.data(), static_cast<LONG>(xyz.size() / 3));
    // Must follow AddPointsZ, which turns z-awareness on: set earlier, a false would be
    // overwritten.
    points->put_ZAware(zAware ? VARIANT_TRUE : VARIANT_FALSE);
    return points;
}

// A paint symbol of one stroke of width 2.
inline ComPtr<IZKRSymbol> StrokeSymbol() {
    // Built from the inside out: the colour goes into the pattern, the pattern into the stroke,
    // and the stroke into the symbol's list of painting operations. A width of 2 reaches 1 to each
    // side of the geometry, which the tolerance tests count on.
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(0, 0, 200, 255, color.Put()), S_OK);
    ComPtr<IZKRSolidPattern> solid;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
    EXPECT_EQ(solid->SetColor(color.Get()), S_OK);
    ComPtr<IZKRSimpleStrokeOp> stroke;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
    EXPECT_EQ(stroke->putref_Pattern(solid.Get()), S_OK);
    EXPECT_EQ(stroke->put_Width(2.0), S_OK);
    ComPtr<IZKRPaintSymbol> symbol;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
    ComPtr<IZKRPaintingOpCollection> ops;
    EXPECT_EQ(symbol->get_PaintingOpCollection(ops.Put()), S_OK);
    EXPECT_EQ(ops->Add(stroke.Get()), S_OK);
    return QueryAs<IZKRSymbol>(symbol.Get());
}

// A geometry of a kind the snap system does not store.
class OtherGeometry final : public ComObject<OtherGeometry, IZKRGeometry> {
public:
    // Only the type and the two plain bounds queries give data. The rest answer E_NOTIMPL, apart
    // from IsEmpty, which answers S_FALSE and leaves its output unwritten.
    HRESULT get_Engine(IZKREngine**) override { return E_NOTIMPL; }
    HRESULT IsEmpty(VARIANT_BOOL*) override { return S_FALSE; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT get_GeometryType(LONG* type) override {
        *type = 3;
        return S_OK;
    }
    HRESULT QueryBounds(Trelmar::DRect* bounds) override {
        *bounds = Trelmar::DRect(0, 0, 10, 10);
        return S_OK;
    }
    HRESULT QueryTransformedBounds(const Trelmar::Transformation2D*, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT Transform(const Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    // Forwards so that both bounds queries give the same rectangle.
    HRESULT QueryBounds13(Trelmar::DRect* bounds) override { return QueryBounds(bounds); }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT QueryBounds15(const Trelmar::Transformation2D*, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Query17(LONG, Trelmar::DPoint*, double*) override { return E_NOTIMPL; }
    HRESULT Clone(IZKRGeometry**) override { return E_NOTIMPL; }
};

inline std::string DescribeBounds(IZKRGeometry* geometry) {
    Trelmar::DRect bounds;
    // A null geometry still yields a line, printed from the default rectangle, so a missing path
    // appears as a text mismatch instead of a crash.
    if (geometry)
        geometry->QueryBounds(&bounds);
    std::ostringstream line;
    // Default stream formatting keeps six significant digits, so 10 prints as "10" and tiny
    // rounding differences vanish from the comparison.
    line << "path {" << bounds.xmin << ' ' << bounds.ymin << ' ' << bounds.xmax << ' '
         << bounds.ymax << '}';
    return line.str();
}

// The objects of one bucket in the form of SnapSystemDouble::DescribeObjects.
inline std::vector<std::string> DescribeBucket(const ZKR::SnapObjectVector& objects) {
    std::vector<std::string> lines;
    for (const ZKR::ZKRSnapObject& object : objects) {
        // Only point objects are described by position. Any other kind is described by the bounds
        // of its path, so two paths with equal bounds read the same.
        if (object.Kind == ZKR::ZKRSnapObjectPoint) {
            std::ostringstream line;
            line << "point {" << object.Point.x << ' ' << object.Point.y << '}';
            lines.push_back(line.str());
        } else {
            lines.push_back(DescribeBounds(object.Path.Get()));
        }
    }
    return lines;
}

// The snap system with one state at scale 1000 (no canvas: identity
// matrices) and requests made current one after the other.
class SnapGatherTest : public SnapSystemTest {
protected:
    static constexpr double c_Scale = 1000.0;

    void SetUp() override {
        SnapSystemTest::SetUp();
        // The scale has to be set before UpdateInternalState, which works from it. The same
        // constant is later the default key for Bucket.
        ASSERT_EQ(Snap()->put_MapScale(c_Scale), S_OK);
        ASSERT_EQ(Snap()->UpdateInternalState(), S_OK);
    }

    // Adds a request and makes it current, in page units.
    ZKRSnapRequest* Current(Trelmar::DPoint cursor, double tolerance, ULONG kind = 3,
                            ULONG types = 0x3F, SHORT constraint = 0) {
        // The request is filled in completely before it is added and made current, so the update
        // at the end sees its final values.
        ZKRSnapRequest* request = NewRequest(cursor, tolerance);
        request->RequestKind = kind;
        request->SnapTypes = types;
        request->ConstraintEnabled = constraint;
        LONG count = 0;
        // The count before adding is the index the new request will get: the first call selects
        // index 0, the second index 1. Earlier requests stay in the list, so calling this twice
        // leaves two requests to gather for.
        Snap()->GetSnapRequestCount(&count);
        EXPECT_EQ(Snap()->AddSnapRequest(request), S_OK);
        EXPECT_EQ(Snap()->put_CurrentSnapRequestIndex(count), S_OK);
        // Comes last because it works on whichever request is current, and the index has only just
        // moved.
        EXPECT_EQ(Object()->UpdateCurrentRequest(), S_OK);
        return request;
    }

    const ZKR::SnapObjectVector& Bucket(double scale = c_Scale) {
        // Returns a reference rather than a copy, so read it after the gathering under test and do
        // not hold it across a clear.
        return Object()->SnapObjects()[scale];
    }
    LONG Count() const {
        LONG count = -1;
        EXPECT_EQ(Object()->get_SnapObjectCount(&count), S_OK);
        return count;
    }
};

}  // namespace zolt::test
