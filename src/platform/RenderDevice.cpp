/*
 * Defines the two globals, the base quad batch (one whole-image draw per quad) and clip helpers
 * that do nothing while no device is installed.
 */
#include "platform/RenderDevice.h"

#include "platform/TextureSource.h"

#include <cmath>

IRenderDevice* g_pRenderDevice = nullptr;

void IRenderDevice::DrawQuads(const TextureRecord& texture, const TexturedQuad* quads, size_t count,
                              BlendState blend) {
    if (!quads || texture.width <= 0 || texture.height <= 0)
        return;
    for (size_t i = 0; i < count; ++i) {
        // Corner 2 is never read; the map comes from corner 0 and its two neighbours.
        const QuadVertex& c0 = quads[i].corner[0];
        const QuadVertex& c1 = quads[i].corner[1];
        const QuadVertex& c3 = quads[i].corner[3];
        // Texel offsets along the two edges from corner 0, and the screen offsets they map to.
        const float e1x = (c1.u - c0.u) * texture.width, e1y = (c1.v - c0.v) * texture.height;
        const float e2x = (c3.u - c0.u) * texture.width, e2y = (c3.v - c0.v) * texture.height;
        const float det = e1x * e2y - e1y * e2x;
        if (std::fabs(det) < 1e-6f)
            continue;
        const float f1x = c1.x - c0.x, f1y = c1.y - c0.y, f2x = c3.x - c0.x, f2y = c3.y - c0.y;
        Affine2D map;
        // Solves texel edge times matrix equals screen edge for both edges, so texel (u, v) goes
        // to u·m11 + v·m21 + dx on x. For BuildParticleQuad's unturned 32 by 32 quad of a 32 by 32
        // image: e1 (0, -32), e2 (32, 0), det 1024, the identity matrix, and texel (0, 0) lands on
        // corner 1.
        map.m11 = (e2y * f1x - e1y * f2x) / det;
        map.m12 = (e2y * f1y - e1y * f2y) / det;
        map.m21 = (e1x * f2x - e2x * f1x) / det;
        map.m22 = (e1x * f2y - e2x * f1y) / det;
        const float tx = c0.u * texture.width, ty = c0.v * texture.height;
        map.dx = c0.x - (tx * map.m11 + ty * map.m21);
        map.dy = c0.y - (tx * map.m12 + ty * map.m22);
        DrawTexture(texture, map, quads[i].argb, blend);
    }
}
ITextureSource* g_pTextureSource = nullptr;

void SetClipRect(const RECT& rect) {
    if (g_pRenderDevice)
        g_pRenderDevice->SetClip(rect);
}

void ResetClipRect() {
    if (g_pRenderDevice)
        g_pRenderDevice->SetClip(RECT{0, 0, 1366, 768});
}
