#pragma once
#include "sys/Blend.h"
#include "sys/Rasterizer.h"

#include <cstdint>

namespace sys {

// The rasterizer's two pixel loops eight pixels at a time on processors with 256-bit integer vectors
// (AVX2), and the sampling loop sixteen at a time where there are 512-bit ones (AVX-512), which also
// set up the sampled rows eight at a time. Each pixel comes out exactly as the one-pixel loops make it;
// the functions are null where the processor lacks the instructions.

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

// What decides the rows of an area that the sampling loop takes: each row's first position is
// ToFixed(cx * m11 + cy * m21 + dx - 1/2) and ToFixed(cx * m12 + cy * m22 + dy - 1/2) for the pixel
// centres cx (the area's first column) and cy (the row), and its pixels are narrowed to those whose
// positions may lie in [lo, hi) on both axes, two steps to spare on each side.
struct WideRowPlan {
    uint32_t* firstPixel; // the target pixel at the area's top-left corner
    int stride;           // of the target, in pixels
    int top;              // the area's first row
    int count;            // pixels in each row of the area
    double cx;
    double m11, m12, m21, m22, dx, dy; // the inverse transform, target pixels to texels
    int64_t stepX, stepY;              // 16.16 steps from a pixel to the next
    int64_t loX, hiX, loY, hiY;        // 16.16 positions a drawn pixel lies within
};

// Fills `rows` with rows [from, from + rowCount) of the plan (at most 64), leaving out those with no
// pixel to test; returns how many it wrote. Each row's positions and pixels are those the one-row
// set-up gives.
using WidePlanRows = int (*)(const WideRowPlan& plan, int from, int rowCount, WideRow* rows);

WideSampleRows Avx2Sampler(Blend blend);
WideCopyRow Avx2Copier(Blend blend);
WideSampleRows Avx512Sampler(Blend blend);
WidePlanRows Avx512RowPlanner();

} // namespace sys
