// An area bounded by rings. Rings may overlap, nest and cross; the fill
// rule decides which regions they enclose belong to the area: 0 (the
// default) even-odd, 1 non-zero winding.
#pragma once

#include "figuron/Multi_path.h"

namespace ZOLT::Figuron {

enum Fill_rule : int {
    fill_rule_odd_even = 0,
    fill_rule_winding = 1,
};

class Polygon final : public Multi_path {
public:
    Polygon() = default;
    Polygon(const Polygon& other) = default;

    Geometry_type get_type() const override { return Geometry_type::polygon; }
    Ref<Geometry> clone() const override;

    // Any value other than 1 means even-odd.
    void set_fill_rule(int rule);
    int get_fill_rule() const { return m_fill_rule; }

    // A polygon holding exactly the rings of an already resolved area (outer
    // rings and their holes), with that area as its form.
    static Ref<Polygon> from_form(std::shared_ptr<detail::Boost_form> form);

private:
    std::shared_ptr<detail::Boost_form> build_form() const override;

    int m_fill_rule = fill_rule_odd_even;
};

}  // namespace ZOLT::Figuron
