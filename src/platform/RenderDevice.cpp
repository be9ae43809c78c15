#include "platform/RenderDevice.h"

#include "platform/TextureSource.h"

IRenderDevice* g_pRenderDevice = nullptr;
ITextureSource* g_pTextureSource = nullptr;

void SetClipRect(const RECT& rect) {
    if (g_pRenderDevice)
        g_pRenderDevice->SetClip(rect);
}

void ResetClipRect() {
    if (g_pRenderDevice)
        g_pRenderDevice->SetClip(RECT{0, 0, 1366, 768});
}
