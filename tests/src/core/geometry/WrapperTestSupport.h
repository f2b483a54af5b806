// Engine paths and wrappers for the geometry wrapper tests.
#pragma once

#include <initializer_list>

#include "com/ComPtr.h"
#include "core/geometry/FiguronWrapper.h"
#include "engine/geometry/Engine.h"
#include "support/ModuleTest.h"

namespace wraptest {

// A failed creation is recorded as a test failure but does not stop the test, so the caller may
// then hold a null path.
inline ComPtr<IZKRPath> NewPath() {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    return path;
}

// Adds a figure through the points, closed unless `open`.
inline void AddFigure(IZKRPath* path, std::initializer_list<Trelmar::DPoint> points,
                      bool open = false) {
    // The first point has to start the figure with a move; the ones after it add a straight
    // segment each.
    bool first = true;
    for (const Trelmar::DPoint& p : points) {
        if (first)
            path->MoveToXY(p.x, p.y);
        else
            path->LineToXY(p.x, p.y);
        first = false;
    }
    if (!open)
        path->CloseFigure();
}

// Four corners are enough, because closing the figure supplies the side from (x0,y1) back to
// (x0,y0).
inline void AddRect(IZKRPath* path, double x0, double y0, double x1, double y1) {
    AddFigure(path, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

inline ComPtr<IZKRPath> RectPath(double x0, double y0, double x1, double y1) {
    ComPtr<IZKRPath> path = NewPath();
    AddRect(path.Get(), x0, y0, x1, y1);
    return path;
}

// The figure stays open: closing it would add a segment from the last point back to the first.
inline ComPtr<IZKRPath> LinePath(std::initializer_list<Trelmar::DPoint> points) {
    ComPtr<IZKRPath> path = NewPath();
    AddFigure(path.Get(), points, /*open=*/true);
    return path;
}

// A new, empty wrapper with its construction reference.
inline ComPtr<IFiguronWrapper> NewWrapper() {
    // Attach takes over the reference the new object starts with; adding another would leave the
    // wrapper alive after its last user.
    return ComPtr<IFiguronWrapper>::Attach(new ZKR::FiguronWrapper());
}

// A failed CreateFrom is recorded and the wrapper is still returned, so callers that need a filled
// one must check for themselves.
inline ComPtr<IFiguronWrapper> Wrap(IZKRGeometry* geometry, VARIANT_BOOL polygon = VARIANT_TRUE,
                                    double tolerance = 0.01) {
    ComPtr<IFiguronWrapper> wrapper = NewWrapper();
    EXPECT_EQ(wrapper->CreateFrom(geometry, polygon, tolerance), S_OK);
    return wrapper;
}

inline ZKR::FiguronWrapper* Impl(IFiguronWrapper* wrapper) {
    ZKR::FiguronWrapper* impl = nullptr;
    wrapper->GetImplementation(&impl);
    return impl;
}

// Starts from a non-empty rectangle so that an envelope the call did not write shows up as
// (1,2,3,4).
inline Trelmar::DRect Envelope(IFiguronWrapper* wrapper) {
    Trelmar::DRect r(1, 2, 3, 4);
    EXPECT_EQ(wrapper->QueryEnvelope(&r), S_OK);
    return r;
}

}  // namespace wraptest
