// The percent values tagged text writes for engine colours: alpha and tint
// come as 16-bit values, CMYK components as bytes.
#pragma once

#include <cstdint>

struct IZKRColor;

namespace ZKR {

// round(v x 100 / 65535 x 10) / 10, halves away from zero, within 0 .. 100:
// 65535 gives 100, 32767 and 32768 give 50, 1000 gives 1.5, 0 to 32 give 0.
double PercentOf16Bit(uint16_t value) noexcept;

// lround(b / 255 x 100) within 0 .. 100: 255 gives 100, 128 and 127 give 50.
int32_t CMYKPercent(uint8_t component) noexcept;

// The alpha percent of a colour (its IZKRColor::get_Alpha, preset 65535).
double AlphaPercent(IZKRColor* color) noexcept;

}  // namespace ZKR
