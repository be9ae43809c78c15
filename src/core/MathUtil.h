#pragma once
#include "core/Random.h"
#include "core/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// Small single-precision arithmetic shared by the objects, tweens, particles and mini-games.

// Linear mapping of value from [inMin, inMax] to [outMin, outMax], not clamped (values outside extrapolate).
// An empty input range (inMin == inMax) gives outMin.
float MapRange(float inMin, float value, float inMax, float outMin, float outMax);

// Mapping from [inMin, inMax] to [from, to] with an eased weight: smoothstep when both easeIn and easeOut are
// set, t^power for easeIn alone, 1 - (1 - t)^power for easeOut alone, linear otherwise or when power <= 0.
float InterpolateEased(float inMin, float value, float inMax, float from, float to, float power, bool easeIn,
                       bool easeOut);

// Note the argument order: both x values first, then both y values.
float Distance2D(float ax, float bx, float ay, float by);

// Scales v to unit length in place; a zero vector is left as it is.
void Normalize3(float v[3]);

// Rotates v in place by an angle in degrees (counter-clockwise with y up).
void Rotate2D(float v[2], float degrees);

// True when the interiors intersect: rectangles that only share an edge do not overlap.
bool RectsOverlap(const RECT& a, const RECT& b);

// A rectangle from the data with each edge held within 2^24 pixels of the origin: still far off the screen
// either way, and small enough that a layout adding text heights and gaps to it cannot overflow.
RECT HeldRect(const RECT& rect);

// A float as a whole number of the integer type: truncated toward zero, held to the type's range, NaN
// giving 0. Positions, sizes and colours read from the data go through it before they become pixels,
// bytes or counts, since converting a float outside the range is undefined.
template <class Int> Int TruncateTo(double value) {
    // Wider types' limits are not exact doubles.
    static_assert(std::numeric_limits<Int>::digits <= 32);
    if (std::isnan(value))
        return 0;
    constexpr double kLow = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double kHigh = static_cast<double>(std::numeric_limits<Int>::max());
    return static_cast<Int>(std::clamp(std::trunc(value), kLow, kHigh));
}
