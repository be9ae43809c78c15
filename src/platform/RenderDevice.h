#pragma once
#include <cstddef>
#include <cstdint>

#include "core/Rect.h"
#include "platform/TextureRecord.h"
#include "sys/Blend.h"
#include "sys/Transform2D.h"

// The device's own blend states and affine transforms serve the game's drawing code unchanged.
using BlendState = sys::Blend;
using Affine2D = sys::Transform2D;

// One corner of a textured quad: a point in virtual-screen pixels and its texture coordinate (0..1
// spans the whole image).
struct QuadVertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
};

// A textured quad in one diffuse colour (ARGB). The corners go round the quad and form a
// parallelogram, so corner 2 follows from the other three (particles are always such quads).
struct TexturedQuad {
    QuadVertex corner[4];
    uint32_t argb = 0xFFFFFFFF;
};

// The drawing device as the game's drawing code sees it: virtual-screen pixels, origin top left.
// The real device and the tests' recording device implement it and install themselves in
// g_pRenderDevice; with none installed nothing is drawn.
class IRenderDevice {
public:
    virtual ~IRenderDevice() = default;

    // Draws the whole image, its corner (0, 0) mapped through the transform. argb is the diffuse
    // colour the texels are multiplied with (alpha in the top byte).
    virtual void DrawTexture(const TextureRecord& texture, const Affine2D& transform, uint32_t argb,
                             BlendState blend) = 0;
    virtual void FillRect(const RECT& rect, uint32_t argb) = 0;
    virtual void SetClip(const RECT& rect) = 0;
    // An 8-bit coverage mask (a glyph) with its top-left corner at (x, y), in one colour whose alpha
    // scales the coverage. A device that has no glyph drawing draws nothing.
    virtual void DrawAlphaMask(const uint8_t* alpha, int width, int height, int pitch, int x, int y,
                               uint32_t argb) {
        (void)alpha, (void)width, (void)height, (void)pitch, (void)x, (void)y, (void)argb;
    }
    // A batch of quads sharing a texture and a blend state (particles). The base draws each quad as
    // one DrawTexture through the affine map of the image onto its corners, so it serves quads whose
    // texture coordinates span the whole image.
    virtual void DrawQuads(const TextureRecord& texture, const TexturedQuad* quads, size_t count,
                           BlendState blend);
};

extern IRenderDevice* g_pRenderDevice;

// The scissor rectangle of every later draw; the reset puts it back to the whole virtual screen.
void SetClipRect(const RECT& rect);
void ResetClipRect();
