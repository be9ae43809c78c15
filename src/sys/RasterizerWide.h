#pragma once
#include "sys/Blend.h"
#include "sys/Rasterizer.h"

#include <cstdint>

namespace sys {

// The rasterizer's two pixel loops eight pixels at a time on processors with 256-bit integer vectors
// (AVX2), and the sampling loop sixteen at a time where there are 512-bit ones (AVX-512). Each pixel
// comes out exactly as the one-pixel loops make it; the functions are null where the processor lacks
// the instructions.

// A row of samples: `count` target pixels from `dst` on, and the texel position of the first in 16.16
// fixed point. The positions of the pixels inside the image must fit in 32 bits.
struct WideRow {
    uint32_t* dst;
    int count;
    int32_t fx, fy;
};

// The rows' pixels, each the bilinear sample of the source at its position (every row stepping by
// stepX, stepY from a pixel to the next), drawn when the position lies inside the image, the four
// texels clamped to the source's edge, modulated by `diffuse` and blended.
using WideSampleRows = void (*)(const WideRow* rows, int rowCount, const RasterSource& source, int32_t stepX,
                                int32_t stepY, uint32_t diffuse);
// `count` pixels from `dst` on: each the texel below it, modulated by `diffuse` and blended.
using WideCopyRow = void (*)(uint32_t* dst, const uint32_t* texels, uint32_t alphaOr, int count,
                             uint32_t diffuse);

WideSampleRows Avx2Sampler(Blend blend);
WideCopyRow Avx2Copier(Blend blend);
WideSampleRows Avx512Sampler(Blend blend);

} // namespace sys
