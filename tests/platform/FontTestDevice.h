#pragma once
#include "platform/DeviceRenderer.h"
#include "sys/Device.h"

#include <cstdint>
#include <vector>

// Holds the target so it exists before the renderer that draws into it.
struct FontTestTarget {
    sys::Device device{nullptr};
};

// The game's drawing seam on a headless software device, keeping the position, size and colour of every
// glyph mask and texture drawn, so text tests can check both the layout and the pixels. Installed as
// g_pRenderDevice while it lives; the target starts black.
class FontTestDevice : private FontTestTarget, public CDeviceRenderer {
public:
    struct Draw {
        int x = 0, y = 0;
        int width = 0, height = 0;
        uint32_t argb = 0;
    };

    FontTestDevice() : CDeviceRenderer(FontTestTarget::device) { device.Clear(0xFF000000); }

    void DrawTexture(const TextureRecord& record, const Affine2D& transform, uint32_t argb,
                     BlendState blend) override {
        draws.push_back({int(transform.dx), int(transform.dy), record.width, record.height, argb});
        CDeviceRenderer::DrawTexture(record, transform, argb, blend);
    }
    void DrawAlphaMask(const uint8_t* alpha, int width, int height, int pitch, int x, int y,
                       uint32_t argb) override {
        draws.push_back({x, y, width, height, argb});
        CDeviceRenderer::DrawAlphaMask(alpha, width, height, pitch, x, y, argb);
    }

    // Red, green and blue of a target pixel.
    uint32_t Rgb(int x, int y) const { return device.ReadPixel(x, y) & 0xFFFFFF; }

    using FontTestTarget::device;
    std::vector<Draw> draws;
};
