// An affine 2x3 matrix. The six terms are stored in the order m11, m12, dx,
// m21, m22, dy and map (x, y) to (m11*x + m12*y + dx, m21*x + m22*y + dy).
//
// Composition follows matrix notation: A * B is the transformation that
// applies B first and then A, so (A * B).Apply(p) == A.Apply(B.Apply(p)).
// `a.Multiply(b)` makes a := a * b (b first, then the old a);
// `a.Append(b)` makes a := b * a (the old a first, then b).
#pragma once

#include <cmath>

#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"

namespace Trelmar {

struct Transformation2D {
    double m11 = 1.0;
    double m12 = 0.0;
    double dx = 0.0;
    double m21 = 0.0;
    double m22 = 1.0;
    double dy = 0.0;

    // A default transformation is the identity.
    constexpr Transformation2D() = default;
    constexpr Transformation2D(double a11, double a12, double tx, double a21, double a22, double ty)
        : m11(a11), m12(a12), dx(tx), m21(a21), m22(a22), dy(ty) {}

    static constexpr Transformation2D Identity() { return {}; }
    static constexpr Transformation2D Translation(double tx, double ty) {
        return {1.0, 0.0, tx, 0.0, 1.0, ty};
    }
    static constexpr Transformation2D Scaling(double sx, double sy) {
        return {sx, 0.0, 0.0, 0.0, sy, 0.0};
    }
    // Rotation by `angle` radians, counter-clockwise in a y-up frame:
    // (cos, -sin; sin, cos). Built exactly: when |cos| is exactly 1 the sine
    // is taken as 0, otherwise when |sin| is exactly 1 the cosine is 0.
    static Transformation2D Rotation(double angle) {
        double c = std::cos(angle);
        double s = std::sin(angle);
        if (std::fabs(c) == 1.0)
            s = 0.0;
        else if (std::fabs(s) == 1.0)
            c = 0.0;
        return {c, -s, 0.0, s, c, 0.0};
    }
    // Rotation about a point: translate(c) * rotate * translate(-c).
    static Transformation2D Rotation(double angle, const DPoint& center) {
        return Translation(center.x, center.y) * Rotation(angle) *
               Translation(-center.x, -center.y);
    }

    void SetIdentity() { *this = Transformation2D(); }
    // Exactly the identity: m11 = m22 = 1 and every other term 0.
    bool IsIdentity() const {
        return m11 == 1.0 && m12 == 0.0 && dx == 0.0 && m21 == 0.0 && m22 == 1.0 && dy == 0.0;
    }

    DPoint Apply(const DPoint& p) const {
        return {m11 * p.x + m12 * p.y + dx, m21 * p.x + m22 * p.y + dy};
    }
    // The linear part only (directions and offsets).
    DPoint ApplyVector(const DPoint& v) const {
        return {m11 * v.x + m12 * v.y, m21 * v.x + m22 * v.y};
    }
    // The bounding rectangle of the four mapped corners; empty stays empty.
    DRect ApplyToRect(const DRect& r) const {
        DRect out;
        if (r.IsEmpty())
            return out;
        out.Extend(Apply({r.xmin, r.ymin}));
        out.Extend(Apply({r.xmax, r.ymin}));
        out.Extend(Apply({r.xmax, r.ymax}));
        out.Extend(Apply({r.xmin, r.ymax}));
        return out;
    }

    double Determinant() const { return m11 * m22 - m21 * m12; }

    // The inverse; a matrix whose determinant is exactly 0 gives all zeros.
    Transformation2D Inverse() const {
        const double det = Determinant();
        if (det == 0.0)
            return {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        const double i11 = m22 / det;
        const double i12 = -m12 / det;
        const double i21 = -m21 / det;
        const double i22 = m11 / det;
        return {i11, i12, -(i11 * dx + i12 * dy), i21, i22, -(i21 * dx + i22 * dy)};
    }
    void Invert() { *this = Inverse(); }

    // The factor that carries a length through the transformation: the
    // square root of the larger of ((m11 + m12)^2 + (m21 + m22)^2) / 2 and
    // ((m12 - m11)^2 + (m22 - m21)^2) / 2.
    double LengthScale() const {
        const double a = ((m11 + m12) * (m11 + m12) + (m21 + m22) * (m21 + m22)) / 2.0;
        const double b = ((m12 - m11) * (m12 - m11) + (m22 - m21) * (m22 - m21)) / 2.0;
        return std::sqrt(a > b ? a : b);
    }

    // a := a * b: b is applied first, then the old a.
    Transformation2D& Multiply(const Transformation2D& b) {
        *this = *this * b;
        return *this;
    }
    // a := b * a: the old a is applied first, then b.
    Transformation2D& Append(const Transformation2D& b) {
        *this = b * *this;
        return *this;
    }

    // Matrix product: applies b first, then a.
    friend constexpr Transformation2D operator*(const Transformation2D& a,
                                                const Transformation2D& b) {
        return {a.m11 * b.m11 + a.m12 * b.m21,      a.m11 * b.m12 + a.m12 * b.m22,
                a.m11 * b.dx + a.m12 * b.dy + a.dx, a.m21 * b.m11 + a.m22 * b.m21,
                a.m21 * b.m12 + a.m22 * b.m22,      a.m21 * b.dx + a.m22 * b.dy + a.dy};
    }
    friend constexpr bool operator==(const Transformation2D& a, const Transformation2D& b) {
        return a.m11 == b.m11 && a.m12 == b.m12 && a.dx == b.dx && a.m21 == b.m21 &&
               a.m22 == b.m22 && a.dy == b.dy;
    }
};

static_assert(sizeof(Transformation2D) == 48);

}  // namespace Trelmar
