#pragma once
#include <cmath>

#include "platform/RenderDevice.h"

// A 4x4 transform for row vectors (a point is multiplied on the left), built like the Direct3D
// helpers the sprite transforms were designed with, so products read left to right in the order the
// steps apply.
struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4 Identity() { return Matrix4{}; }
    static Matrix4 Translation(float x, float y, float z) {
        Matrix4 t;
        t.m[3][0] = x;
        t.m[3][1] = y;
        t.m[3][2] = z;
        return t;
    }
    static Matrix4 Scaling(float x, float y, float z) {
        Matrix4 s;
        s.m[0][0] = x;
        s.m[1][1] = y;
        s.m[2][2] = z;
        return s;
    }
    static Matrix4 RotationX(float a) {
        Matrix4 r;
        r.m[1][1] = std::cos(a);
        r.m[1][2] = std::sin(a);
        r.m[2][1] = -std::sin(a);
        r.m[2][2] = std::cos(a);
        return r;
    }
    static Matrix4 RotationY(float a) {
        Matrix4 r;
        r.m[0][0] = std::cos(a);
        r.m[0][2] = -std::sin(a);
        r.m[2][0] = std::sin(a);
        r.m[2][2] = std::cos(a);
        return r;
    }
    // x' = x cos a - y sin a, y' = x sin a + y cos a.
    static Matrix4 RotationZ(float a) {
        Matrix4 r;
        r.m[0][0] = std::cos(a);
        r.m[0][1] = std::sin(a);
        r.m[1][0] = -std::sin(a);
        r.m[1][1] = std::cos(a);
        return r;
    }

    Matrix4 operator*(const Matrix4& b) const {
        Matrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += m[i][k] * b.m[k][j];
                r.m[i][j] = sum;
            }
        return r;
    }

    // The screen-plane part of the transform, for points with z = 0 under the orthographic view.
    Affine2D ToAffine2D() const { return Affine2D{m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]}; }
};
