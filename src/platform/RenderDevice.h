#pragma once
#include <cstdint>

#include "core/Rect.h"
#include "platform/TextureRecord.h"

// The blend states the game draws with (source and destination factors in Direct3D's terms).
enum class BlendState : uint8_t {
    Alpha,    // SRCALPHA, INVSRCALPHA
    Additive, // ONE, ONE
    Multiply, // ZERO, SRCCOLOR
    Screen,   // INVDESTCOLOR, ONE
    Opaque,
};

// A 2-D affine transform for row vectors, as the sprite matrices are built:
// x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy.
struct Affine2D {
    float m11 = 1, m12 = 0;
    float m21 = 0, m22 = 1;
    float dx = 0, dy = 0;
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
};

extern IRenderDevice* g_pRenderDevice;

// The scissor rectangle of every later draw; the reset puts it back to the whole virtual screen.
void SetClipRect(const RECT& rect);
void ResetClipRect();
