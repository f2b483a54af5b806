// Builders and measures shared by the engine geometry tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "com/ComPtr.h"
#include "engine/geometry/Engine.h"
#include "engine/geometry/Geometry.h"

namespace geotest {

using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::Transformation2D;

// The builders use EXPECT because ASSERT returns without a value and compiles only in void
// functions.
inline ComPtr<IZKRPath> NewPath() {
    ComPtr<IZKRPath> p;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, p.Put()), S_OK);
    return p;
}

inline ComPtr<IZKRMultiPath> NewMultiPath() {
    ComPtr<IZKRMultiPath> m;
    EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, m.Put()), S_OK);
    return m;
}

// Adds one figure through the points, closed unless told otherwise.
inline void AddFigure(IZKRPath* path, std::initializer_list<DPoint> points, bool closed = true) {
    bool first = true;
    for (const DPoint& p : points) {
        EXPECT_EQ(first ? path->MoveTo(&p) : path->LineTo(&p), S_OK);
        first = false;
    }
    if (closed) {
        EXPECT_EQ(path->CloseFigure(), S_OK);
    }
}

inline ComPtr<IZKRPath> Polygon(std::initializer_list<DPoint> points) {
    ComPtr<IZKRPath> p = NewPath();
    AddFigure(p.Get(), points);
    return p;
}

inline ComPtr<IZKRPath> Square(double x0, double y0, double size) {
    // This corner order gives a positive shoelace area. Tests that add a second figure in the same
    // order depend on both having the same sign.
    return Polygon({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
}

inline DRect Bounds(IZKRGeometry* g, const Transformation2D* t = nullptr) {
    DRect r(1, 2, 3, 4);  // not preset empty: the call must write it
    EXPECT_EQ(t ? g->QueryTransformedBounds(t, &r) : g->QueryBounds(&r), S_OK);
    return r;
}

// The net area of a path's figures: the sum of their signed shoelace areas
// (holes run against their outer rings), curves flattened finely first.
inline double NetArea(IZKRPath* path) {
    ComPtr<IZKRPath> flat;
    // Works on a clone, since flattening would replace the curves of the path under test.
    EXPECT_EQ(path->ClonePath(flat.Put()), S_OK);
    EXPECT_EQ(flat->Flatten(1e-6, 0, 0, 0), S_OK);
    LONG n = 0;
    EXPECT_EQ(flat->get_PointCount(&n), S_OK);
    std::vector<DPoint> pts(static_cast<size_t>(n));
    std::vector<LONG> flags(static_cast<size_t>(n));
    if (n > 0) {
        EXPECT_EQ(flat->QueryPoints(pts.data(), flags.data(), n), S_OK);
    }
    double total = 0.0;
    size_t start = 0;
    // Runs one step past the last point so that the final figure is summed too. For an empty path
    // this single step adds nothing and the area is 0.
    for (size_t i = 0; i <= pts.size(); ++i) {
        // Flag 0x08 marks the first point of a figure. The i > start test keeps a figure's own
        // first point from ending it.
        const bool figureEnds = i == pts.size() || (i > start && (flags[i] & 0x08));
        if (!figureEnds)
            continue;
        double s = 0.0;
        for (size_t k = start; k < i; ++k) {
            const DPoint& a = pts[k];
            // The last point pairs with the first, so an open figure is measured as if closed.
            const DPoint& b = pts[k + 1 < i ? k + 1 : start];
            s += a.x * b.y - a.y * b.x;
        }
        total += s / 2.0;
        start = i;
    }
    // The sign is dropped only from the total, so a 10 x 10 ring with an opposite 4 x 4 hole gives
    // 100 - 16 = 84.
    return std::fabs(total);
}

inline bool Inside(IZKRPath* path, DPoint p, double tolerance) {
    // Starts at 7, which is neither VARIANT_TRUE nor VARIANT_FALSE, so a call that leaves the flag
    // alone fails the check below.
    VARIANT_BOOL flag = 7;
    const HRESULT hr = path->IsPointInside(&p, tolerance, 0, &flag);
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << hr;
    EXPECT_EQ(flag, hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    return hr == S_OK;
}

}  // namespace geotest
