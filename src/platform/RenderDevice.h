#pragma once
#include <cstdint>

#include "core/Rect.h"
#include "platform/TextureRecord.h"
#include "sys/Blend.h"
#include "sys/Transform2D.h"

// The device's own blend states and affine transforms serve the game's drawing code unchanged.
using BlendState = sys::Blend;
using Affine2D = sys::Transform2D;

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
};

extern IRenderDevice* g_pRenderDevice;

// The scissor rectangle of every later draw; the reset puts it back to the whole virtual screen.
void SetClipRect(const RECT& rect);
void ResetClipRect();
