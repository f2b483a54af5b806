// The geometry library's base class. Geometries are reference counted and
// held through Ref<T>; each keeps its own vertex data and builds, on first
// use, the form the operators compute on.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include <boost/smart_ptr/intrusive_ptr.hpp>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>

#include "figuron/Envelope_2D.h"
#include "trelmar/Transformation2D.h"

namespace ZOLT::Figuron {

namespace detail {
struct Boost_form;
}

// The library's reference-counting smart pointer.
template <class T>
using Ref = boost::intrusive_ptr<T>;

// Type codes: the low byte names the kind, the high bits classify it.
enum : int {
    type_bit_multi_vertex = 0x200,
    type_bit_multi_path = 0x400,
    type_bit_area = 0x800,
};
enum class Geometry_type : int {
    point = 0x101,
    multi_point = 0x202,
    polyline = 0x603,
    polygon = 0xE04,
};

// Raised by the library when an input cannot be used or an operation fails.
class Geometry_exception : public std::runtime_error {
public:
    explicit Geometry_exception(const std::string& what) : std::runtime_error(what) {}
};

class Geometry : public boost::intrusive_ref_counter<Geometry, boost::thread_safe_counter> {
public:
    virtual ~Geometry();

    virtual Geometry_type get_type() const = 0;
    // 0 for points, 1 for lines, 2 for areas.
    int get_dimension() const;
    bool is_area() const { return (static_cast<int>(get_type()) & type_bit_area) != 0; }
    static bool is_area(Geometry_type type) {
        return (static_cast<int>(type) & type_bit_area) != 0;
    }

    // No vertices at all.
    virtual bool is_empty() const = 0;
    // The bounds of the vertices; empty for an empty geometry.
    virtual void query_envelope_2D(Envelope_2D& envelope) const = 0;
    // An independent copy of the same type.
    virtual Ref<Geometry> clone() const = 0;
    // Maps every vertex in place.
    virtual void apply_transformation(const Trelmar::Transformation2D& transformation) = 0;

    // The form the operators work on, built on first use and kept until the
    // geometry changes. Throws Geometry_exception for unusable vertices.
    const detail::Boost_form& get_boost_form() const;
    // Acceleration degree asked by Operator_disjoint::accelerate_geometry;
    // the prepared structures are part of the built form.
    int get_acceleration_degree() const { return m_acceleration; }
    void set_acceleration_degree(int degree) const;

protected:
    Geometry() = default;
    Geometry(const Geometry& other);
    Geometry& operator=(const Geometry&) = delete;

    // Drops the built form after a change of the vertices.
    void invalidate_form() const;
    // Hands a built form to the geometry (operators that already hold the
    // result's form, so it need not be rebuilt).
    void adopt_form(std::shared_ptr<detail::Boost_form> form) const;

private:
    virtual std::shared_ptr<detail::Boost_form> build_form() const = 0;

    mutable std::shared_ptr<detail::Boost_form> m_form;
    mutable int m_acceleration = 0;
};

}  // namespace ZOLT::Figuron
