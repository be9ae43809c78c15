#pragma once
#include "sys/Image.h"

#include <cstdint>
#include <vector>

union pixman_image; // the drawing copy's handle; only the device looks inside

namespace sys {

// An image the device draws. The pixels live on the CPU as decoded: straight (not premultiplied)
// 0xAARRGGBB, rows of Width() pixels, so hit tests read them directly. The device draws from a
// premultiplied copy made once, and again only after the pixels were written through LockPixels.
class Texture {
public:
    // Transparent black (alpha format) or opaque black (no-alpha format).
    Texture(int width, int height, PixelFormat format);
    explicit Texture(Image&& image);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    PixelFormat Format() const { return m_format; }
    int Pitch() const { return m_width * 4; } // bytes per row

    const uint32_t* Pixels() const { return m_pixels.data(); }
    // 0 for a point outside the image.
    uint32_t Pixel(int x, int y) const;

    // Write access to the straight pixels; UnlockPixels tells the device to refresh its copy.
    uint32_t* LockPixels() { return m_pixels.data(); }
    void UnlockPixels() { m_drawCopyStale = true; }

    // The premultiplied copy as a pixman image, built when missing or stale.
    pixman_image* DrawImage() const;

private:
    void ReleaseDrawImage() const;

    int m_width = 0;
    int m_height = 0;
    PixelFormat m_format = PixelFormat::X8R8G8B8;
    std::vector<uint32_t> m_pixels;
    mutable std::vector<uint32_t> m_premultiplied; // empty when the straight pixels serve as they are
    mutable pixman_image* m_drawImage = nullptr;
    mutable bool m_drawCopyStale = true;
};

} // namespace sys
