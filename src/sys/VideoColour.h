#pragma once
#include <cstddef>

namespace sys {

// One 8-bit plane of a decoded picture; stride is the distance in bytes from one row to the next.
struct VideoPlane {
    const unsigned char* data = nullptr;
    std::ptrdiff_t stride = 0;
};

// A decoded Y'CbCr frame: the planes cover the whole coded frame, the chroma planes subsampled by 2^shift
// in each direction (4:2:0 is 1, 1; 4:2:2 is 1, 0; 4:4:4 is 0, 0). The picture shown is the rectangle
// (x, y, width, height) of it, counted from the top left.
struct VideoPicture {
    VideoPlane luma, blue, red;
    int chromaShiftX = 1;
    int chromaShiftY = 1;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The order of the bytes inside one 4-byte pixel.
enum class Rgb32Order {
    Rgba, // red, green, blue, alpha
    Argb, // alpha, red, green, blue
    Bgra, // blue, green, red, alpha: a texture's 0xAARRGGBB pixels on a little-endian machine
};

// Converts the shown picture to 4-byte pixels, rows of width * 4 bytes from the top, with studio-range
// BT.601 (the matrix of both colour spaces a Theora stream can name) and alpha 255.
void ConvertPictureToRgb32(const VideoPicture& picture, Rgb32Order order, unsigned char* destination);

} // namespace sys
