/*
 * Builds fixed polygons in screen pixels for the particle tests: a star, a grass strip and a
 * sawtooth of a chosen size.
 */
#include "support/ParticleOutlines.h"

#include <cmath>

namespace ParticleOutlines {

Outline Star() {
    Outline points;
    for (int k = 0; k < 198; ++k) {
        // The radius swings between 80 and 360 six times around the centre (683, 384). At k 0 the
        // point is (1043, 384).
        const double angle = 2 * M_PI * k / 198, radius = 220 + 140 * std::cos(6 * angle);
        points.push_back({int32_t(std::lround(683 + radius * std::cos(angle))),
                          int32_t(std::lround(384 + radius * std::sin(angle)))});
    }
    return points;
}

Outline Grass() {
    Outline points = {{83, 700}};
    for (int blade = 0; blade < 300; ++blade) {
        // Each blade adds a tip at y 660 and a base at y 700, four pixels further on. The 300
        // blades reach x 1283, then two points close the strip along y 710, giving 1 + 600 + 2 =
        // 603 points.
        points.push_back({83 + 4 * blade + 2, 660});
        points.push_back({83 + 4 * blade + 4, 700});
    }
    points.push_back({1283, 710});
    points.push_back({83, 710});
    return points;
}

Outline Sawtooth(int points) {
    Outline outline;
    const int teeth = points - 2;
    for (int k = 0; k < teeth; ++k)
        outline.push_back({30 + int32_t(int64_t{1300} * k / (teeth - 1)), k % 2 == 0 ? 186 : 700});
    outline.push_back({1330, 720});
    outline.push_back({30, 720});
    return outline;
}

} // namespace ParticleOutlines
