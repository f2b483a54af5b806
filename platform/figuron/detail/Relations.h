// The relation tests behind Operator_disjoint and Operator_contains.
#pragma once

#include "figuron/detail/Boost_form.h"

namespace ZOLT::Figuron::detail {

// Whether the forms share no point (or, with a positive tolerance, lie
// farther apart than it). An accelerated form is tested through its
// segment index.
bool disjoint(const Boost_form& a, bool a_accelerated, const Boost_form& b, bool b_accelerated,
              double tolerance);

// Whether `a` contains `b`.
bool contains(const Boost_form& a, bool a_accelerated, const Boost_form& b);

}  // namespace ZOLT::Figuron::detail
