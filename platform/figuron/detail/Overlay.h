// The set operations on two areas, shared by the intersection, union and
// difference operators.
#pragma once

#include "figuron/Geometry.h"

namespace ZOLT::Figuron::detail {

enum class Overlay { intersection, union_, difference };

// Throws Geometry_exception when an operand is not an area.
Ref<Geometry> overlay(const Geometry& a, const Geometry& b, Overlay operation);

}  // namespace ZOLT::Figuron::detail
