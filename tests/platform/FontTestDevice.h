#pragma once
#include "platform/RenderDevice.h"
#include "sys/Device.h"
#include "sys/Texture.h"

#include <cstdint>
#include <vector>

// The game's drawing seam on a headless software device, keeping the position and colour of every glyph
// mask and texture drawn, so text tests can check both the layout and the pixels. Installed as
// g_pRenderDevice while it lives.
class FontTestDevice : public IRenderDevice {
public:
    struct Draw {
        int x = 0, y = 0;
        int width = 0, height = 0;
        uint32_t argb = 0;
    };

    FontTestDevice() : m_previous(g_pRenderDevice) {
        g_pRenderDevice = this;
        device.Clear(0xFF000000);
    }
    ~FontTestDevice() override {
        if (g_pRenderDevice == this)
            g_pRenderDevice = m_previous;
    }
    FontTestDevice(const FontTestDevice&) = delete;
    FontTestDevice& operator=(const FontTestDevice&) = delete;

    void DrawTexture(const TextureRecord& record, const Affine2D& transform, uint32_t argb,
                     BlendState blend) override {
        const sys::Texture* texture = static_cast<const sys::Texture*>(record.texture);
        draws.push_back({int(transform.dx), int(transform.dy), texture->Width(), texture->Height(), argb});
        device.DrawTexture(*texture, transform, argb, blend);
    }
    void FillRect(const RECT& rect, uint32_t argb) override {
        device.FillRect(sys::Rect{rect.left, rect.top, rect.right, rect.bottom}, argb);
    }
    void SetClip(const RECT& rect) override {
        device.SetClipRect(sys::Rect{rect.left, rect.top, rect.right, rect.bottom});
    }
    void DrawAlphaMask(const uint8_t* alpha, int width, int height, int pitch, int x, int y,
                       uint32_t argb) override {
        draws.push_back({x, y, width, height, argb});
        device.DrawAlphaMask(alpha, width, height, pitch, x, y, argb);
    }

    // Red, green and blue of a target pixel.
    uint32_t Rgb(int x, int y) const { return device.ReadPixel(x, y) & 0xFFFFFF; }

    sys::Device device{nullptr};
    std::vector<Draw> draws;

private:
    IRenderDevice* m_previous;
};
