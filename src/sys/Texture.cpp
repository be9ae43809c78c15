#include "sys/Texture.h"

#include <pixman.h>

namespace sys {
namespace {

uint32_t Premultiply(uint32_t argb) {
    uint32_t a = argb >> 24;
    if (a == 255)
        return argb;
    if (a == 0)
        return 0;
    auto mul = [a](uint32_t c) {
        uint32_t x = c * a + 128;
        return (x + (x >> 8)) >> 8;
    };
    return a << 24 | mul((argb >> 16) & 0xFF) << 16 | mul((argb >> 8) & 0xFF) << 8 | mul(argb & 0xFF);
}

int Clamped(int side) {
    return side > 0 ? side : 0;
}

} // namespace

Texture::Texture(int width, int height, PixelFormat format)
    : m_width(Clamped(width)), m_height(Clamped(height)), m_format(format),
      m_pixels(static_cast<size_t>(m_width) * m_height, format == PixelFormat::A8R8G8B8 ? 0u : 0xFF000000u) {}

Texture::Texture(Image&& image)
    : m_width(image.width), m_height(image.height), m_format(image.format),
      m_pixels(std::move(image.pixels)) {
    if (m_pixels.size() != static_cast<size_t>(Clamped(m_width)) * Clamped(m_height)) {
        m_width = m_height = 0;
        m_pixels.clear();
    }
}

Texture::~Texture() {
    ReleaseDrawImage();
}

uint32_t Texture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void Texture::ReleaseDrawImage() const {
    if (m_drawImage)
        pixman_image_unref(m_drawImage);
    m_drawImage = nullptr;
}

pixman_image* Texture::DrawImage() const {
    if (!m_drawCopyStale || m_width == 0 || m_height == 0)
        return m_drawImage;
    ReleaseDrawImage();
    m_drawCopyStale = false;
    uint32_t* bits = const_cast<uint32_t*>(m_pixels.data());
    if (m_format == PixelFormat::X8R8G8B8) {
        m_premultiplied.clear();
        m_drawImage = pixman_image_create_bits(PIXMAN_x8r8g8b8, m_width, m_height, bits, Pitch());
        return m_drawImage;
    }
    bool anyTranslucent = false;
    for (uint32_t p : m_pixels) {
        if ((p >> 24) != 255) {
            anyTranslucent = true;
            break;
        }
    }
    if (anyTranslucent) {
        m_premultiplied.resize(m_pixels.size());
        for (size_t i = 0; i < m_pixels.size(); ++i)
            m_premultiplied[i] = Premultiply(m_pixels[i]);
        bits = m_premultiplied.data();
    } else {
        m_premultiplied.clear();
    }
    m_drawImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, m_width, m_height, bits, Pitch());
    return m_drawImage;
}

} // namespace sys
