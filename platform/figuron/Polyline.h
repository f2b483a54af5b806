// Lines: each part is an open or closed chain of straight segments.
#pragma once

#include "figuron/Multi_path.h"

namespace ZOLT::Figuron {

class Polyline final : public Multi_path {
public:
    Polyline() = default;
    Polyline(const Polyline& other) = default;

    Geometry_type get_type() const override { return Geometry_type::polyline; }
    Ref<Geometry> clone() const override;

private:
    std::shared_ptr<detail::Boost_form> build_form() const override;
};

}  // namespace ZOLT::Figuron
