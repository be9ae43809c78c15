#pragma once
#include "sys/Image.h"
#include "sys/TexelStore.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sys {

// An image the device draws. The pixels live on the CPU as decoded: straight (not premultiplied)
// 0xAARRGGBB, rows of Width() pixels, so hit tests read them directly. The device draws from a
// premultiplied copy made once, and again only after the pixels were written through LockPixels.
class Texture {
public:
    // Transparent black (alpha format) or opaque black (no-alpha format).
    Texture(int width, int height, PixelFormat format);
    explicit Texture(Image&& image);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return m_store->width; }
    int Height() const { return m_store->height; }
    PixelFormat Format() const { return m_store->format; }
    int Pitch() const { return Width() * 4; } // bytes per row

    const uint32_t* Pixels() const { return m_store->straight.data(); }
    // 0 for a point outside the image.
    uint32_t Pixel(int x, int y) const;

    // Write access to the straight pixels; UnlockPixels tells the device to refresh its copy. A
    // frame still waiting to be composed keeps the pixels it drew: the write goes to a copy.
    uint32_t* LockPixels();
    void UnlockPixels() { m_store->Touch(); }

    // What a draw reads, shared with the frames that drew it.
    const std::shared_ptr<TexelStore>& Store() const { return m_store; }

private:
    std::shared_ptr<TexelStore> m_store;
};

} // namespace sys
