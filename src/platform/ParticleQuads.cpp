#include "platform/ParticleQuads.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounded to the nearest step, as the device converts a float colour: 0.5 is 0x80.
uint32_t Channel(float value) {
    return uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

struct Corner {
    float x, y, u, v;
};
constexpr Corner kCorners[4] = {
    {-0.5f, -0.5f, 0, 1}, {-0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 1, 0}, {0.5f, -0.5f, 1, 1}};

} // namespace

uint32_t ParticleColour(float red, float green, float blue, float alpha) {
    // A NaN fails every comparison in the clamp and would come out as garbage: treat it as 0.
    auto safe = [](float value) { return value == value ? value : 0.0f; };
    return Channel(safe(alpha)) << 24 | Channel(safe(red)) << 16 | Channel(safe(green)) << 8 |
           Channel(safe(blue));
}

void BuildParticleQuad(TexturedQuad& quad, float x, float y, float width, float height, float angle,
                       uint32_t argb) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        const float px = kCorners[i].x * width, py = kCorners[i].y * height;
        CentredToScreen(px * c - py * s + x, px * s + py * c + y, &quad.corner[i].x, &quad.corner[i].y);
        quad.corner[i].u = kCorners[i].u;
        quad.corner[i].v = kCorners[i].v;
    }
    quad.argb = argb;
}
