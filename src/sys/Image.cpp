#include "sys/Image.h"

#include <climits>

// The decoder is compiled here once, limited to the formats the game's files use.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace sys {
namespace {

// Larger images than this are refused: the game's largest picture is a screen, and a forged
// header must not make us allocate gigabytes.
constexpr int kMaxSide = 8192;

bool SizeFits(size_t size) {
    return size > 0 && size <= static_cast<size_t>(INT_MAX);
}

PixelFormat FormatForChannels(int channels) {
    return channels == 2 || channels == 4 ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
}

} // namespace

bool ReadImageInfo(const uint8_t* data, size_t size, ImageInfo& info) {
    if (!data || !SizeFits(size))
        return false;
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels))
        return false;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    info = ImageInfo{width, height, FormatForChannels(channels)};
    return true;
}

bool DecodeImage(const uint8_t* data, size_t size, Image& image) {
    ImageInfo info;
    if (!ReadImageInfo(data, size, info))
        return false;
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (!rgba)
        return false;
    image.width = width;
    image.height = height;
    // stb reports the channels the file decodes to (a colour key adds alpha), not the header's.
    image.format = FormatForChannels(channels);
    image.pixels.resize(static_cast<size_t>(width) * height);
    const stbi_uc* p = rgba;
    for (uint32_t& pixel : image.pixels) {
        pixel = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                static_cast<uint32_t>(p[1]) << 8 | p[2];
        p += 4;
    }
    stbi_image_free(rgba);
    return true;
}

} // namespace sys
