#pragma once

namespace sys {

// A 2D affine transform in the row-vector convention of the game's matrices: a point (x, y) maps
// to (x*m11 + y*m21 + dx, x*m12 + y*m22 + dy). The fields are the 2D part of a 4x4 matrix
// (_11, _12, _21, _22, _41, _42), so the game can hand over its matrices unchanged.
struct Transform2D {
    float m11 = 1, m12 = 0;
    float m21 = 0, m22 = 1;
    float dx = 0, dy = 0;

    static Transform2D Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Transform2D Scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Turns +x toward +y: clockwise on the screen, whose y axis points down.
    static Transform2D Rotation(float radians);

    // This transform first, then `then` (the order in which row-vector matrices multiply).
    Transform2D operator*(const Transform2D& then) const;

    void Apply(float x, float y, float& outX, float& outY) const {
        outX = x * m11 + y * m21 + dx;
        outY = x * m12 + y * m22 + dy;
    }

    // False for a transform that flattens the plane (nothing it draws would be visible).
    bool Inverse(Transform2D& inverse) const;

    bool operator==(const Transform2D&) const = default;
};

} // namespace sys
