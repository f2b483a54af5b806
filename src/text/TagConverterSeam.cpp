/*
 * Hands out a tag converter for a parser generation, from the maker set for it or, while none is
 * set, by direct construction. ReplaceTagConverterMaker writes to the same stored makers that
 * MakeTagConverter reads.
 */
#include "text/TagConverterSeam.h"

#include <new>

#include "tagtext/ZKRTagTextConverterAB.h"
#include "tagtext/ZKRTagTextConverterAB2.h"

namespace ZKR {

namespace {

TagConverterMaker& MakerOf(TagParserGeneration generation) {
    static TagConverterMaker first;
    static TagConverterMaker second;
    return generation == TagParserGeneration::First ? first : second;
}

ComPtr<IZKRTagTextConverter> MakeDefault(TagParserGeneration generation) {
    // Made directly, each with its one reference.
    if (generation == TagParserGeneration::First) {
        // When memory runs out, new gives null here instead of throwing, and the caller receives
        // an empty pointer.
        auto* converter = new (std::nothrow) ZKRTagTextConverterAB();
        return ComPtr<IZKRTagTextConverter>::Attach(converter);
    }
    auto* converter = new (std::nothrow) ZKR2::ZKRTagTextConverterAB2();
    return ComPtr<IZKRTagTextConverter>::Attach(converter);
}

}  // namespace

ComPtr<IZKRTagTextConverter> MakeTagConverter(TagParserGeneration generation) {
    const TagConverterMaker& maker = MakerOf(generation);
    try {
        return maker ? maker() : MakeDefault(generation);
    } catch (...) {
        return nullptr;
    }
}

void ReplaceTagConverterMaker(TagParserGeneration generation, TagConverterMaker maker) {
    // An empty maker brings back the default construction.
    MakerOf(generation) = std::move(maker);
}

}  // namespace ZKR
