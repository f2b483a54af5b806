/*
 * Folds the eight bytes of a map scale into one 64-bit FNV-1a value.
 */
#include "snapping/MapScaleHash.h"

#include <bit>
#include <cstdint>

namespace ZKR {

static_assert(sizeof(std::size_t) == 8, "the map-scale hash is 64 bits wide");

std::size_t MapScaleHash::operator()(double scale) const noexcept {
    // -0.0 has its sign bit set, so without this case two equal keys would hash differently.
    const uint64_t bits = scale == 0.0 ? 0 : std::bit_cast<uint64_t>(scale);
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int i = 0; i < 8; ++i) {
        hash ^= (bits >> (8 * i)) & 0xffu;
        hash *= 0x100000001b3ull;
    }
    return static_cast<std::size_t>(hash + 0x9e3779b9ull);
}

}  // namespace ZKR
