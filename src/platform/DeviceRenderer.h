#pragma once
#include <vector>

#include "platform/RenderDevice.h"
#include "sys/Device.h"

// The game's drawing calls on the software device. Installs itself in g_pRenderDevice while it
// lives and puts the previous device back when it dies.
class CDeviceRenderer : public IRenderDevice {
public:
    explicit CDeviceRenderer(sys::Device& device);
    ~CDeviceRenderer() override;
    CDeviceRenderer(const CDeviceRenderer&) = delete;
    CDeviceRenderer& operator=(const CDeviceRenderer&) = delete;

    void DrawTexture(const TextureRecord& texture, const Affine2D& transform, uint32_t argb,
                     BlendState blend) override;
    void FillRect(const RECT& rect, uint32_t argb) override;
    void SetClip(const RECT& rect) override;
    void DrawAlphaMask(const uint8_t* alpha, int width, int height, int pitch, int x, int y,
                       uint32_t argb) override;
    void DrawQuads(const TextureRecord& texture, const TexturedQuad* quads, size_t count,
                   BlendState blend) override;

private:
    sys::Device& m_device;
    IRenderDevice* m_previous;
    std::vector<sys::Quad> m_quads; // the batch in the device's form; grows to the largest batch once
};
