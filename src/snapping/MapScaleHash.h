// The two maps of the snap system keyed by map scale: the object store and
// the per-scale states.
#pragma once

#include <cstddef>

#include <boost/container/vector.hpp>
#include <boost/unordered_map.hpp>

#include "snapping/SnapSystemState.h"
#include "snapping/ZKRSnapObject.h"

namespace ZKR {

// FNV-1a over the scale's IEEE-754 bytes, least significant first, plus
// 0x9e3779b9. 0.0 and -0.0 both hash as eight zero bytes.
struct MapScaleHash {
    std::size_t operator()(double scale) const noexcept;
};

// Plain floating-point equality, which agrees with the hash: 0.0 equals
// -0.0, NaN equals nothing, and two neighbouring scales are two keys.
struct MapScaleEqual {
    bool operator()(double a, double b) const noexcept { return a == b; }
};

using SnapObjectVector = boost::container::vector<ZKRSnapObject>;
using SnapObjectMap = boost::unordered_map<double, SnapObjectVector, MapScaleHash, MapScaleEqual>;
using SnapSystemStateMap =
    boost::unordered_map<double, SnapSystemState, MapScaleHash, MapScaleEqual>;

// The maximum load factor both maps keep.
inline constexpr float c_MapScaleMaxLoadFactor = 1.0f;

}  // namespace ZKR
