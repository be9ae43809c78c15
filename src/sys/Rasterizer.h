#pragma once
#include "sys/Blend.h"
#include "sys/Geometry.h"
#include "sys/Transform2D.h"

#include <cstdint>
#include <optional>

namespace sys {

// The device's own drawing loop for what pixman's operators cannot express: a texture (or part of
// it) through an affine transform, modulated by a diffuse colour, blended by the Direct3D factor
// equations on straight colour. Texels of alpha 0 (after modulation) never touch the target.
struct RasterTarget {
    uint32_t* pixels = nullptr;
    int stride = 0; // in pixels
    Rect clip;      // already inside the target
    // When set, the only pixels drawn: a part of the target composed again. Each comes out as drawing
    // under the whole clip makes it, whatever the part's rows and columns.
    std::optional<Rect> part;
};

struct RasterSource {
    const uint32_t* pixels = nullptr; // first texel of the drawn rectangle
    int stride = 0;                   // in pixels
    int width = 0;
    int height = 0;
    uint32_t alphaOr = 0; // 0xFF000000 for images without alpha: their alpha bytes mean nothing
};

// The loops that draw: the widest the processor runs (eight or sixteen pixels at a time), or
// narrower ones. Every choice gives the same pixels; the narrow ones serve processors without the
// wide instructions, and tests compare them.
enum class RasterLoops { Widest, EightPixels, OnePixel };

// `toScreen` maps source texel coordinates (origin at the rectangle's top-left corner) to target
// pixels. The pixels drawn are those whose centres fall inside the transformed rectangle.
// Integer translations copy texels exactly; everything else samples bilinearly at pixel centres,
// clamped to the rectangle's edge texels.
void RasterizeTexture(const RasterTarget& target, const RasterSource& source, const Transform2D& toScreen,
                      uint32_t diffuse, Blend blend, RasterLoops loops = RasterLoops::Widest);

// The screen-space bounds a transformed rectangle can touch, clipped; empty when nothing shows.
Rect TransformedBounds(int width, int height, const Transform2D& toScreen, const Rect& clip);

} // namespace sys
