// Images through the texture cache: loaded from the packs, drawn as a sprite draws (moved, scaled, turned,
// in each blend state), hit-tested through their pixels, and released.
#include "FuzzGame.h"

#include "platform/RenderDevice.h"
#include "platform/TextureManager.h"
#include "platform/TextureRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzGame game;
    // The fuzz folder in the path sends the input into fuzz.pak.
    game.Start({{"scenes\\fuzz\\image.png", std::vector<uint8_t>(data, data + size)}});
    TextureRecord* texture = g_pTextureManager ? g_pTextureManager->Load("scenes\\fuzz\\image.png") : nullptr;
    if (texture && g_pRenderDevice) {
        // The three placements are a plain move, an uneven scale with fractional offsets, and a
        // 45-degree turn placed at 683,384.
        const Affine2D placements[] = {
            Affine2D::Translation(10, 20),
            Affine2D{0.5f, 0.0f, 0.0f, 2.0f, -30.5f, 100.25f},
            Affine2D{0.70710677f, 0.70710677f, -0.70710677f, 0.70710677f, 683, 384},
        };
        const BlendState blends[] = {BlendState::Alpha, BlendState::Additive, BlendState::Multiply,
                                     BlendState::Screen, BlendState::Opaque};
        for (const Affine2D& placement : placements)
            for (BlendState blend : blends)
                g_pRenderDevice->DrawTexture(*texture, placement, 0x80FF8040, blend);
        const uint8_t* bits = nullptr;
        int pitch = 0;
        if (g_pTextureManager->LockPixels(texture, &bits, &pitch)) {
            // This reads the first byte of the last pixel: pitch·(height−1) + 4·(width−1). For
            // width 9, height 7 and pitch 36, that is 216 + 32 = 248. The volatile keeps the read.
            volatile uint8_t corner =
                bits[size_t(pitch) * (texture->height - 1) + 4 * size_t(texture->width - 1)];
            (void)corner;
            g_pTextureManager->UnlockPixels(texture);
        }
        // Release comes only after the lock has been undone.
        g_pTextureManager->Release(texture);
    }
    game.Stop();
    return 0;
}
