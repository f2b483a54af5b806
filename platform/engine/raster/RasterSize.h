// The pixel sizes the raster stand-ins accept: whole, positive and small
// enough that an RGBA buffer of them can be had.
#pragma once

#include <cmath>
#include <cstdint>

namespace ZKR {

constexpr int64_t c_MaxRasterSide = 16384;
constexpr int64_t c_RasterBytesPerPixel = 4;

// Whether (width, height) is a size buffers may be made for. NaN, infinite,
// fractional, non-positive and oversized values are not.
inline bool IsRasterSize(double width, double height) {
    const auto ok = [](double v) {
        return v >= 1.0 && v <= static_cast<double>(c_MaxRasterSide) && std::floor(v) == v;
    };
    return ok(width) && ok(height);
}

}  // namespace ZKR
