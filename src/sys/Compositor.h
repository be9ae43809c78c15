#pragma once
#include "sys/DrawList.h"
#include "sys/Geometry.h"
#include "sys/Rasterizer.h"

#include <cstddef>
#include <cstdint>

namespace sys {

// The picture the ops are composed into: 32-bit pixels, rows `stride` pixels apart.
struct ComposeTarget {
    uint32_t* pixels = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
};

// Carries out the list's ops in order on the pixels of `band` alone. Every pixel comes out the same
// whatever the band around it, so bands composed side by side, in any order or at the same time on
// several threads, give the picture one pass over the whole target gives. The stores' copies must be
// made before (TexelStore::PrepareCopy): bands only read them. `loops` chooses the rasterizer's pixel
// loops, which all give the same pixels. False when pixman could not make an image that an op needed: that
// op is left out, the others are drawn.
bool ComposeBand(const DrawList& list, const ComposeTarget& target, const Rect& band,
                 RasterLoops loops = RasterLoops::Widest);

// Once `after` more images are made, the next `count` images the compositor asks pixman for are refused, as
// when memory has run out (a count of 0 ends it); tests bring the failure about with it.
void RefusePixmanImages(int count, int after = 0);

} // namespace sys
