/*
 * Converts engine colour components to the percent numbers of tagged text, with the alpha read
 * from a colour passing through the same 16-bit conversion.
 */
#include "tagtext/ColorPercent.h"

#include <algorithm>
#include <cmath>

#include "engine/color/ColorInterfaces.h"

namespace ZKR {

double PercentOf16Bit(uint16_t value) noexcept {
    const double tenths = std::round(static_cast<double>(value) * 100.0 / 65535.0 * 10.0);
    return std::clamp(tenths / 10.0, 0.0, 100.0);
}

int32_t CMYKPercent(uint8_t component) noexcept {
    const long percent = std::lround(static_cast<double>(component) / 255.0 * 100.0);
    return static_cast<int32_t>(std::clamp(percent, 0L, 100L));
}

double AlphaPercent(IZKRColor* color) noexcept {
    USHORT alpha = 65535;
    // With a null colour the preset stays, so the result is 100, fully opaque.
    if (color != nullptr)
        color->get_Alpha(&alpha);
    return PercentOf16Bit(alpha);
}

}  // namespace ZKR
