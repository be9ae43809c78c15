#include "platform/DeviceRenderer.h"

#include "sys/Device.h"

namespace {

sys::Rect ToRect(const RECT& rect) {
    return sys::Rect{rect.left, rect.top, rect.right, rect.bottom};
}

} // namespace

CDeviceRenderer::CDeviceRenderer(sys::Device& device) : m_device(device), m_previous(g_pRenderDevice) {
    g_pRenderDevice = this;
}

CDeviceRenderer::~CDeviceRenderer() {
    if (g_pRenderDevice == this)
        g_pRenderDevice = m_previous;
}

void CDeviceRenderer::DrawTexture(const TextureRecord& texture, const Affine2D& transform, uint32_t argb,
                                  BlendState blend) {
    if (texture.texture)
        m_device.DrawTexture(*texture.texture, transform, argb, blend);
}

void CDeviceRenderer::FillRect(const RECT& rect, uint32_t argb) {
    m_device.FillRect(ToRect(rect), argb);
}

void CDeviceRenderer::SetClip(const RECT& rect) {
    m_device.SetClipRect(ToRect(rect));
}

void CDeviceRenderer::DrawAlphaMask(const uint8_t* alpha, int width, int height, int pitch, int x, int y,
                                    uint32_t argb) {
    if (alpha)
        m_device.DrawAlphaMask(alpha, width, height, pitch, x, y, argb);
}
