/*
 * Builds textures whose pixels sit in a TexelStore shared with the frames that drew them. Writing
 * through LockPixels first gives this texture its own copy of the store whenever anyone else still
 * holds it.
 */
#include "sys/Texture.h"

namespace sys {
namespace {

int Clamped(int side) {
    return side > 0 ? side : 0;
}

} // namespace

Texture::Texture(int width, int height, PixelFormat format)
    : m_store(std::make_shared<TexelStore>(
          Clamped(width), Clamped(height), format,
          std::vector<uint32_t>(static_cast<size_t>(Clamped(width)) * Clamped(height),
                                format == PixelFormat::A8R8G8B8 ? 0u : 0xFF000000u))) {}

Texture::Texture(Image&& image)
    : m_store(
          std::make_shared<TexelStore>(image.width, image.height, image.format, std::move(image.pixels))) {
    // A pixel vector that does not match the sides, such as 11 pixels for 4 by 3, leaves an empty
    // 0 by 0 texture, so no row reads past the vector.
    if (m_store->straight.size() != static_cast<size_t>(Clamped(Width())) * Clamped(Height())) {
        m_store->width = m_store->height = 0;
        m_store->straight.clear();
    }
}

uint32_t Texture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0;
    return Pixels()[static_cast<size_t>(y) * Width() + x];
}

uint32_t* Texture::LockPixels() {
    // A use count of 2, for example a frame still waiting to be composed, gets a fresh copy here,
    // and that frame keeps the old pixels.
    if (m_store.use_count() > 1)
        m_store =
            std::make_shared<TexelStore>(m_store->width, m_store->height, m_store->format, m_store->straight);
    return m_store->straight.data();
}

} // namespace sys
