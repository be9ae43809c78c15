/*
 * Float helpers for range mapping, easing, distance, rotation and rectangle tests; Normalize3 and
 * Rotate2D change their argument in place, while the others only return a value.
 */
#include "core/MathUtil.h"

#include <algorithm>

#include <cmath>

float MapRange(float inMin, float value, float inMax, float outMin, float outMax) {
    // The equality test is exact, so it guards only the division by zero; a tiny but non-zero
    // range still divides.
    if (inMax == inMin)
        return outMin;
    return outMin + (value - inMin) * (outMax - outMin) / (inMax - inMin);
}

float InterpolateEased(float inMin, float value, float inMax, float from, float to, float power, bool easeIn,
                       bool easeOut) {
    // Equal ends return from without computing t, whatever the input range.
    if (to == from)
        return from;
    if (power <= 0.0f || (!easeIn && !easeOut))
        return MapRange(inMin, value, inMax, from, to);
    const float t = MapRange(inMin, value, inMax, 0.0f, 1.0f);
    float e;
    // Example: t = 0.5 gives e = 0.5 for smoothstep, and with power 2 gives 0.25 for ease-in and
    // 0.75 for ease-out. t is not clamped, so values outside the input range extrapolate the
    // curve.
    if (easeIn && easeOut)
        e = t * t * (3.0f - 2.0f * t);
    else if (easeIn)
        e = std::pow(t, power);
    else
        e = 1.0f - std::pow(1.0f - t, power);
    // This form gives exactly from at e = 0 and exactly to at e = 1.
    return to * e + from * (1.0f - e);
}

float Distance2D(float ax, float bx, float ay, float by) {
    const float dx = bx - ax;
    const float dy = by - ay;
    return std::sqrt(dx * dx + dy * dy);
}

void Normalize3(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f)
        return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void Rotate2D(float v[2], float degrees) {
    const float radians = degrees * 0.017453292f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float x = v[0];
    const float y = v[1];
    v[0] = x * c - y * s;
    v[1] = x * s + y * c;
}

bool RectsOverlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT HeldRect(const RECT& rect) {
    static constexpr int32_t kFar = 1 << 24;
    auto held = [](int32_t edge) { return std::clamp(edge, -kFar, kFar); };
    return RECT{held(rect.left), held(rect.top), held(rect.right), held(rect.bottom)};
}
