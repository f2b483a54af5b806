// The engine's font families. Every family name is a usable font (all fonts
// share the fixed-cell glyph metrics, GlyphMetrics.h); the families listed
// in the built-in table are variable fonts with their axes and named
// instances. Names are matched without regard to case.
#pragma once

#include <span>
#include <string_view>

#include "engine/text/IZKRFont.h"

namespace ZKR {

struct FontVariationAxis {
    std::u16string_view tag;          // "wght"
    std::u16string_view displayName;  // "Weight"
    ZKRVariationAxisRange range;
};

struct FontNamedInstance {
    std::u16string_view name;
    std::span<const double> coordinates;  // one per axis, in axis order
};

struct FontFamily {
    std::u16string_view name;
    std::span<const FontVariationAxis> axes;
    std::span<const FontNamedInstance> instances;
};

// The variable family of that name, or null for a family that has no axes.
const FontFamily* FindVariableFontFamily(std::u16string_view name);

// Equal without regard to the case of ASCII letters.
bool FontNamesEqual(std::u16string_view a, std::u16string_view b);

}  // namespace ZKR
