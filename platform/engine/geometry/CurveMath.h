// Cubic Bezier arithmetic for the engine's paths: evaluation, flattening
// within a tolerance and exact extents.
#pragma once

#include <vector>

#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"

namespace zolt::engine {

// The most straight segments one curve is flattened into, whatever the
// tolerance: bounds the work for tiny or meaningless tolerances.
constexpr int kMaxCurveSegments = 1024;

Trelmar::DPoint BezierPoint(const Trelmar::DPoint& p0, const Trelmar::DPoint& c1,
                            const Trelmar::DPoint& c2, const Trelmar::DPoint& p3, double t);

// The number of equal-parameter straight segments that keep the chords
// within `tolerance` of the curve (1 to kMaxCurveSegments; 1 for
// non-finite input).
int BezierSegmentCount(const Trelmar::DPoint& p0, const Trelmar::DPoint& c1,
                       const Trelmar::DPoint& c2, const Trelmar::DPoint& p3, double tolerance);

// Appends the flattened curve after p0 (p0 itself not included; p3 last).
void AppendFlattenedBezier(std::vector<Trelmar::DPoint>& out, const Trelmar::DPoint& p0,
                           const Trelmar::DPoint& c1, const Trelmar::DPoint& c2,
                           const Trelmar::DPoint& p3, double tolerance);

// Extends `bounds` by the exact extent of the curve (end points and the
// extrema of each coordinate).
void ExtendByBezier(Trelmar::DRect& bounds, const Trelmar::DPoint& p0, const Trelmar::DPoint& c1,
                    const Trelmar::DPoint& c2, const Trelmar::DPoint& p3);

// A usable flattening tolerance: `tolerance` when it is a positive finite
// number, kept between a billionth of the extent (finer only costs
// segments) and a hundredth of it (coarser loses the shape); else a
// ten-thousandth of the extent; a tiny positive value when the extent gives
// nothing.
double EffectiveTolerance(double tolerance, const Trelmar::DRect& bounds);

}  // namespace zolt::engine
