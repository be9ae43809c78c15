#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sys {

// The format class the texture cache reports: an image with an alpha channel is A8R8G8B8 (its
// pixels are hit-tested), anything else has no alpha (hit everywhere inside its rectangle).
enum class PixelFormat { X8R8G8B8, A8R8G8B8 };

struct ImageInfo {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::X8R8G8B8;
};

// A decoded image: straight (not premultiplied) 0xAARRGGBB pixels, rows top to bottom, no padding.
// Images without alpha have every alpha byte at 255.
struct Image {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::X8R8G8B8;
    std::vector<uint32_t> pixels;
};

// PNG, JPEG or TGA from memory. False on data that is none of them, truncated or corrupt, and on a file
// that cannot hold the pixels its header declares: uncompressed pixels short, run-length or compressed
// data too small to expand to them (refused before room is made for them) or ending before the last one.
bool DecodeImage(const uint8_t* data, size_t size, Image& image);

// Size and format class from the header where the format allows it, without decoding the pixels.
// A grey or RGB PNG whose transparency comes from a colour key reports no alpha here; its
// decoded image reports A8R8G8B8.
bool ReadImageInfo(const uint8_t* data, size_t size, ImageInfo& info);

} // namespace sys
