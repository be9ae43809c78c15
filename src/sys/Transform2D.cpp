/*
 * Builds rotations, composes transforms in row-vector order (left operand first) and inverts them,
 * keeping the header's point mapping.
 */
#include "sys/Transform2D.h"

#include <cmath>

namespace sys {

Transform2D Transform2D::Rotation(float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

Transform2D Transform2D::operator*(const Transform2D& t) const {
    return {m11 * t.m11 + m12 * t.m21, m11 * t.m12 + m12 * t.m22,      m21 * t.m11 + m22 * t.m21,
            m21 * t.m12 + m22 * t.m22, dx * t.m11 + dy * t.m21 + t.dx, dx * t.m12 + dy * t.m22 + t.dy};
}

bool Transform2D::Inverse(Transform2D& inv) const {
    // The determinant is computed in double. For example, Scaling(2, 3) gives 6, so its inverse
    // scales by 1/2 and 1/3.
    double det = static_cast<double>(m11) * m22 - static_cast<double>(m12) * m21;
    if (std::fabs(det) < 1e-9)
        return false;
    double i11 = m22 / det, i12 = -m12 / det, i21 = -m21 / det, i22 = m11 / det;
    // The inverse's offset maps dx, dy back through the inverted 2x2 part, so applying the inverse
    // to a mapped point returns the original point.
    inv = Transform2D{static_cast<float>(i11),
                      static_cast<float>(i12),
                      static_cast<float>(i21),
                      static_cast<float>(i22),
                      static_cast<float>(-(dx * i11 + dy * i21)),
                      static_cast<float>(-(dx * i12 + dy * i22))};
    return true;
}

} // namespace sys
