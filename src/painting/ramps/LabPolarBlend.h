// The blend of a polar Lab part around the hue circle: the ends' Lab words
// taken apart once into lightness, chroma, hue and alpha with the direction
// resolved, and the words of the colour at a fraction t. The exact blend of
// one colour and the prepared blend of a whole batch both go through it, so
// both give the same words.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "ostrivel/ColorRamps.h"

namespace ZKR::Ramps {

struct LabPolarEnds {
    double L1, L2;  // lightness 0..100
    double c1, c2;  // chroma
    double h1, h2;  // hue in radians, h2 moved to go the resolved way
    double f1, f2;  // alpha words
};

// Resolves direction 0 to the shorter way: 2 (decreasing) or 1 (increasing).
inline int ResolvePolarDirection(int direction, double h1, double h2, double half) {
    if (direction != zoltZKRPolarShorter)
        return direction;
    if (h1 > h2)
        return h1 - h2 < half ? zoltZKRPolarDecreasing : zoltZKRPolarIncreasing;
    return h2 - h1 > half ? zoltZKRPolarDecreasing : zoltZKRPolarIncreasing;
}

inline LabPolarEnds PrepareLabPolar(const uint16_t w1[4], const uint16_t w2[4], int direction) {
    const double a1 = w1[1] / 257.0 - 128.0, b1 = w1[2] / 257.0 - 128.0;
    const double a2 = w2[1] / 257.0 - 128.0, b2 = w2[2] / 257.0 - 128.0;
    LabPolarEnds e;
    e.c1 = std::hypot(a1, b1);
    e.c2 = std::hypot(a2, b2);
    e.h1 = std::atan2(b1, a1);
    e.h2 = std::atan2(b2, a2);
    constexpr double pi = std::numbers::pi;
    const int d = ResolvePolarDirection(direction, e.h1, e.h2, pi);
    if (d == zoltZKRPolarIncreasing && e.h1 > e.h2)
        e.h2 += 2 * pi;
    if (d == zoltZKRPolarDecreasing && e.h2 > e.h1)
        e.h2 -= 2 * pi;
    e.L1 = w1[0] * 100.0 / 65535.0;
    e.L2 = w2[0] * 100.0 / 65535.0;
    e.f1 = w1[3];
    e.f2 = w2[3];
    return e;
}

// truncate(x), then 0 when negative and 65535 when above.
inline uint16_t TruncClamp16(double x) {
    if (!(x > 0.0))
        return 0;
    if (x >= 65535.0)
        return 0xFFFF;
    return uint16_t(x);
}

// 0 when |x| < 0.5, otherwise floor(x + 0.5), kept in 16 bits.
inline uint16_t Round16(double x) {
    if (!(std::fabs(x) >= 0.5))
        return 0;  // NaN too
    const double r = std::floor(x + 0.5);
    if (r >= 65535.0)
        return 0xFFFF;
    if (r <= -65536.0)
        return 0;
    return uint16_t(int32_t(r));
}

// The hue at fraction t.
inline double LabPolarHue(const LabPolarEnds& e, double t) {
    return e.h2 * t + e.h1 * (1.0 - t);
}

// The chroma at fraction t.
inline double LabPolarChroma(const LabPolarEnds& e, double t) {
    return e.c2 * t + e.c1 * (1.0 - t);
}

// The a or b word before it is cut to 16 bits, from the cosine or sine of
// the hue and the chroma.
inline double LabPolarAxis(double cosOrSin, double chroma) {
    return (cosOrSin * chroma + 128.0) * 257.0 + 0.5;
}

// The Lab words L, a, b and alpha at fraction t, given the a and b axes.
inline std::array<uint16_t, 4> LabPolarWith(const LabPolarEnds& e, double t, double axisA,
                                            double axisB) {
    const double L = e.L2 * t + e.L1 * (1.0 - t);
    const double f = e.f2 * t + e.f1 * (1.0 - t);
    return {TruncClamp16(L / 100.0 * 65535.0 + 0.5), TruncClamp16(axisA), TruncClamp16(axisB),
            Round16(f)};
}

// The Lab words L, a, b and alpha at fraction t.
inline std::array<uint16_t, 4> LabPolarAt(const LabPolarEnds& e, double t) {
    const double h = LabPolarHue(e, t);
    const double c = LabPolarChroma(e, t);
    return LabPolarWith(e, t, LabPolarAxis(std::cos(h), c), LabPolarAxis(std::sin(h), c));
}

}  // namespace ZKR::Ramps
