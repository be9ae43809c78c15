#pragma once

namespace sys {

// The blend states the game draws with, as Direct3D factor pairs (source, destination) applied to
// the texel colour times the diffuse colour, in straight (not premultiplied) colour.
enum class Blend {
    Alpha,    // SRCALPHA, INVSRCALPHA
    Additive, // ONE, ONE (saturates at white)
    Multiply, // ZERO, SRCCOLOR
    Screen,   // INVDESTCOLOR, ONE
    Opaque,   // blending off: the colour replaces the target
};

} // namespace sys
