#pragma once
#include "sys/Blend.h"
#include "sys/Geometry.h"
#include "sys/Transform2D.h"

#include <cstdint>

namespace sys {

// One drawing call of the device, as recorded for composition: everything that decides its pixels,
// so two equal ops over equal texels draw the same. The device has already clipped it and chosen how
// it is drawn; the compositor only carries it out, on the whole target or on a band of rows.
struct DrawOp {
    enum class Kind : uint8_t {
        Clear,      // every pixel of the target becomes `argb`, whatever the clip
        Fill,       // `bounds` alpha-blended with `argb`
        Copy,       // texels through pixman at a whole-pixel offset (dx, dy of `transform`)
        Scaled,     // texels through pixman, scaled bilinearly, upright
        Rasterized, // texels through the device's own loop: any transform, tint and blend
        Mask,       // an 8-bit coverage mask from the frame's mask bytes, in `argb`
    };

    Kind kind = Kind::Clear;
    Blend blend = Blend::Alpha;
    uint32_t argb = 0;       // the fill, clear or mask colour, or the texels' diffuse colour
    Rect clip;               // the clip rectangle the call was made under
    Rect bounds;             // every pixel it may change, inside the clip
    Transform2D transform;   // texel to target pixels, the source part's corner at the origin
    Rect source;             // the part of the texture drawn
    uint32_t store = 0;      // the texture: an index into the frame's stores
    uint32_t maskOffset = 0; // the mask: where its rows start in the frame's mask bytes
    int maskStride = 0;
    int maskX = 0, maskY = 0, maskWidth = 0, maskHeight = 0;

    bool operator==(const DrawOp&) const = default;
};

} // namespace sys
