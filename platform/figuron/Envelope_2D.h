// An axis-aligned envelope; empty while xmin is NaN.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZOLT::Figuron {

// Gathers the bounds of points merged one at a time: the first usable point makes a box of zero
// size, and later ones stretch it.
struct Envelope_2D {
    double xmin = std::numeric_limits<double>::quiet_NaN();
    double ymin = std::numeric_limits<double>::quiet_NaN();
    double xmax = std::numeric_limits<double>::quiet_NaN();
    double ymax = std::numeric_limits<double>::quiet_NaN();

    constexpr Envelope_2D() = default;
    constexpr Envelope_2D(double x0, double y0, double x1, double y1)
        : xmin(x0), ymin(y0), xmax(x1), ymax(y1) {}

    bool is_empty() const { return std::isnan(xmin); }
    void set_empty() { *this = Envelope_2D(); }
    void merge(double x, double y) {
        // One NaN coordinate drops the whole point, so (NaN, 5) leaves the y bounds alone too.
        if (std::isnan(x) || std::isnan(y))
            return;
        // Without this case std::min(xmin, x) would keep the NaN, since comparisons with NaN are
        // false.
        if (is_empty()) {
            *this = Envelope_2D(x, y, x, y);
            return;
        }
        xmin = std::min(xmin, x);
        ymin = std::min(ymin, y);
        xmax = std::max(xmax, x);
        ymax = std::max(ymax, y);
    }
};

}  // namespace ZOLT::Figuron
