// How the text painter makes its tag converters: one maker per generation
// of tag parser, by default a new converter of that generation. Tests put a
// maker of their own in place.
#pragma once

#include <functional>

#include "com/ComPtr.h"
#include "ostrivel/IZKRTagTextConverter.h"

namespace ZKR {

enum class TagParserGeneration {
    First,   // ZKR::ZKRTagTextConverterAB
    Second,  // ZKR2::ZKRTagTextConverterAB2
};

// A new converter, or null when none can be made.
using TagConverterMaker = std::function<ComPtr<IZKRTagTextConverter>()>;

// A converter of the generation from its maker; null when it makes none.
ComPtr<IZKRTagTextConverter> MakeTagConverter(TagParserGeneration generation);

// Test seam: replaces one generation's maker; an empty maker restores the
// default.
void ReplaceTagConverterMaker(TagParserGeneration generation, TagConverterMaker maker);

}  // namespace ZKR
