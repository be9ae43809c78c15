#pragma once
#include <cstdint>

namespace sys {

// Maps the colour bytes of `count` pixels (0xAARRGGBB) each through a table of 256 bytes, keeping the alpha
// byte; `from` and `to` may be the same row. `wide`: sixteen pixels at a time where the processor permutes
// bytes over 512-bit vectors (AVX-512 VBMI), which gives the pixels of the one-pixel loop.
void MapThroughGamma(const uint32_t* from, uint32_t* to, int count, const uint8_t* gamma, bool wide = true);

} // namespace sys
