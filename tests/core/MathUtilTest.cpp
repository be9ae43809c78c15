/*
 * Table tests for the free math helpers: linear range mapping, eased interpolation, 2D distance
 * and rotation, 3D normalisation and rectangle overlap. Each row is checked in a loop, and the
 * values streamed after each check identify the failing row.
 */
#include "core/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>

// The value sits between the two input bounds in the argument list. 5 in 0..10 is halfway, giving
// 100 + 0.5 * 100 = 150; 15 is 1.5 spans, giving 250.
TEST(MathUtil, MapRange) {
    struct Case {
        float inMin, value, inMax, outMin, outMax, expected;
    } cases[] = {
        {0, 5, 10, 100, 200, 150},  {0, 15, 10, 100, 200, 250}, // not clamped
        {0, -5, 10, 100, 200, 50},  {10, 5, 0, 0, 1, 0.5f},     // reversed input range
        {0, 2.5f, 10, 1, -1, 0.5f},                             // reversed output range
        {3, 7, 3, 40, 90, 40}, // empty input range gives the start of the output
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MapRange(c.inMin, c.value, c.inMax, c.outMin, c.outMax), c.expected)
            << c.inMin << " " << c.value << " " << c.inMax;
}

TEST(MathUtil, InterpolateEased) {
    struct Case {
        float value, from, to, power;
        bool easeIn, easeOut;
        float expected;
    } cases[] = {
        {5, 1, 2, 2, true, false, 1.25f},      // t^2 at the middle
        {5, 1, 2, 2, false, true, 1.75f},      // 1 - (1 - t)^2
        {2.5f, 0, 1, 7, true, true, 0.15625f}, // smoothstep ignores the power
        {5, 1, 2, 0, true, false, 1.5f},       // no power: linear
        {5, 1, 2, 3, false, false, 1.5f},      // no easing: linear
        {5, 4, 4, 2, true, true, 4},           // no span
        {10, 1, 2, 2, true, false, 2},
    };
    // The input span is always 0..10, so value 5 gives t = 0.5. Ease-in with power 2 then gives 1
    // + 0.25 * 1 = 1.25. Value 2.5 gives t = 0.25, and smoothstep gives 3t^2 - 2t^3 = 0.1875 -
    // 0.03125 = 0.15625.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(InterpolateEased(0, c.value, 10, c.from, c.to, c.power, c.easeIn, c.easeOut),
                        c.expected)
            << c.value << " " << c.power << " " << c.easeIn << c.easeOut;

    // Sweeps the whole input range in quarter steps to check that ease-in never leaves the output
    // span 1..2, including at the ends where float error could creep in.
    for (float value = 0; value <= 10; value += 0.25f) {
        const float eased = InterpolateEased(0, value, 10, 1, 2, 2, true, false);
        EXPECT_GE(eased, 1.0f) << value;
        EXPECT_LE(eased, 2.0f) << value;
    }
}

TEST(MathUtil, VectorsAndDistances) {
    EXPECT_FLOAT_EQ(Distance2D(1, 4, 1, 5), 5); // x values first, then y values
    // The x values are 0 and 0 and the y values are 2 and -1, so the distance is 3.
    EXPECT_FLOAT_EQ(Distance2D(0, 0, 2, -1), 3);

    // A 3-4-5 vector has length 5, so it normalises to 3/5 and 4/5.
    float v[3] = {3, 0, 4};
    Normalize3(v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[1], 0);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
    // A zero vector stays zero instead of being divided by its zero length.
    float zero[3] = {0, 0, 0};
    Normalize3(zero);
    EXPECT_EQ(zero[0], 0);
    EXPECT_EQ(zero[1], 0);
    EXPECT_EQ(zero[2], 0);

    float p[2] = {1, 0};
    // Angles are in degrees, and a positive angle turns x toward y, so (1,0) rotated by 90 becomes
    // (0,1).
    Rotate2D(p, 90);
    EXPECT_NEAR(p[0], 0, 1e-6);
    EXPECT_NEAR(p[1], 1, 1e-6);
    float q[2] = {2, 1};
    Rotate2D(q, -180);
    EXPECT_NEAR(q[0], -2, 1e-5);
    EXPECT_NEAR(q[1], -1, 1e-5);
}

TEST(MathUtil, RectsOverlapOnlyWhenInteriorsMeet) {
    struct Case {
        RECT a, b;
        bool overlap;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false}, // shared edge
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false},  {{0, 0, 10, 10}, {9, 9, 20, 20}, true},
        {{0, 0, 10, 10}, {2, 2, 4, 4}, true},   // inside
        {{0, 0, 10, 10}, {-5, 3, 15, 4}, true}, // crossing
        {{0, 0, 10, 10}, {20, 20, 30, 30}, false},
    };
    // Each pair is checked in both argument orders, so overlap must be symmetric. Rects that only
    // touch along an edge, such as right 10 against left 10, do not count.
    for (const Case& c : cases) {
        EXPECT_EQ(RectsOverlap(c.a, c.b), c.overlap) << c.b.left << "," << c.b.top;
        EXPECT_EQ(RectsOverlap(c.b, c.a), c.overlap) << c.b.left << "," << c.b.top;
    }
}
