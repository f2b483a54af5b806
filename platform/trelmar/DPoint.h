// A point of two doubles.
#pragma once

#include <cmath>

namespace Trelmar {

struct DPoint {
    double x = 0.0;
    double y = 0.0;

    constexpr DPoint() = default;
    constexpr DPoint(double px, double py) : x(px), y(py) {}

    // Both coordinates are finite numbers (neither NaN nor infinite).
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y); }

    friend constexpr bool operator==(const DPoint& a, const DPoint& b) {
        return a.x == b.x && a.y == b.y;
    }
    friend constexpr DPoint operator+(const DPoint& a, const DPoint& b) {
        return {a.x + b.x, a.y + b.y};
    }
    friend constexpr DPoint operator-(const DPoint& a, const DPoint& b) {
        return {a.x - b.x, a.y - b.y};
    }
    friend constexpr DPoint operator*(const DPoint& a, double s) { return {a.x * s, a.y * s}; }
};

}  // namespace Trelmar
