/*
 * Turns percentages into 16-bit words and passes them on; because PercentToWord returns USHORT,
 * the inner call picks the engine's constructor instead of calling itself again.
 */
#include "symbols/CreateSpotColor.h"

#include <algorithm>
#include <cmath>

namespace ZKR {

USHORT PercentToWord(double percent) {
    const double p = std::isnan(percent) ? 100.0 : std::clamp(percent, 0.0, 100.0);
    return static_cast<USHORT>(std::lround(p * 65535.0 / 100.0));
}

HRESULT CreateSpotColor(BSTR name, double tintPercent, double alphaPercent, IZKRColor* alternate,
                        IZKRColor** color) {
    return CreateSpotColor(name, PercentToWord(tintPercent), PercentToWord(alphaPercent), alternate,
                           color);
}

}  // namespace ZKR
