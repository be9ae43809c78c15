#pragma once
#include <cstdint>

#include "platform/RenderDevice.h"

// Particles and emitters place their quads in centred coordinates with y pointing up, the origin at
// the middle of the 1366 by 768 virtual screen. These are the only conversions between that space
// and the virtual-screen pixels (origin top left, y down) that the drawing device takes.
constexpr float kCentreX = 683.0f;
constexpr float kCentreY = 384.0f;

inline void ScreenToCentred(float x, float y, float* outX, float* outY) {
    *outX = x - kCentreX;
    *outY = kCentreY - y;
}

inline void CentredToScreen(float x, float y, float* outX, float* outY) {
    *outX = x + kCentreX;
    *outY = kCentreY - y;
}

// A colour from float channels as the vertex colour holds it: each channel clamped to 0..1 and
// scaled to a byte by truncation.
uint32_t ParticleColour(float red, float green, float blue, float alpha);

// One particle's quad: the unit square centred on the origin, scaled by (width, height), turned by
// angle radians (counter-clockwise with y up), moved to the centred point (x, y), then mapped to
// screen pixels. The corners (-0.5, -0.5), (-0.5, 0.5), (0.5, 0.5), (0.5, -0.5) take the texture
// coordinates (0, 1), (0, 0), (1, 0), (1, 1), so the picture stands upright.
void BuildParticleQuad(TexturedQuad& quad, float x, float y, float width, float height, float angle,
                       uint32_t argb);
