/*
 * Turns the game's IRenderDevice calls into calls on sys::Device. Rectangles are converted field
 * by field, and a null texture, a null mask or an empty or null batch is ignored. Quads are copied
 * into a member vector that is reused between calls. Construction installs the object as
 * g_pRenderDevice; destruction restores the previous device only while this one is still
 * installed.
 */
#include "platform/DeviceRenderer.h"

#include "sys/Device.h"

namespace {

sys::Rect ToRect(const RECT& rect) {
    return sys::Rect{rect.left, rect.top, rect.right, rect.bottom};
}

} // namespace

// The previous device is saved before the global is overwritten, so it can be put back later.
CDeviceRenderer::CDeviceRenderer(sys::Device& device) : m_device(device), m_previous(g_pRenderDevice) {
    g_pRenderDevice = this;
}

CDeviceRenderer::~CDeviceRenderer() {
    // If another renderer was installed after this one, it is left in place.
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

void CDeviceRenderer::DrawQuads(const TextureRecord& texture, const TexturedQuad* quads, size_t count,
                                BlendState blend) {
    if (!texture.texture || !quads || count == 0)
        return;
    // resize never releases capacity, so the buffer only grows with larger batches.
    m_quads.resize(count);
    for (size_t i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) {
            const QuadVertex& from = quads[i].corner[c];
            m_quads[i].corner[c] = sys::QuadCorner{from.x, from.y, from.u, from.v};
        }
        m_quads[i].argb = quads[i].argb;
    }
    m_device.DrawQuads(*texture.texture, m_quads.data(), count, blend);
}
