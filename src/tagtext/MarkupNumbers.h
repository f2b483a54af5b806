// Numbers as tagged text writes them, the same in every process locale:
// doubles as printf "%g" (six significant digits, a point), integers in
// decimal, coordinates as printf "%f". The texts are UTF-16.
#pragma once

#include <cstdint>
#include <string>

namespace ZKR {

void AppendNumber(std::u16string& out, double value);
void AppendInteger(std::u16string& out, int64_t value);
std::u16string NumberText(double value);
std::u16string IntegerText(int64_t value);
// Six digits after the point.
std::u16string FixedText(double value);

// Rounded half away from zero, or truncated toward zero, into 32 bits: a
// NaN gives 0, values beyond the range its nearest end.
int32_t SaturatedRound(double value) noexcept;
int32_t SaturatedTruncate(double value) noexcept;

}  // namespace ZKR
