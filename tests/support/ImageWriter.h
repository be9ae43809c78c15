#pragma once
#include <cstdint>
#include <vector>

#include "sys/Image.h"

// Image files from straight 0xAARRGGBB pixels, for test data and the sample game's art. PNG keeps
// the alpha channel when the image's format has one; JPEG never has one (quality 95).
std::vector<uint8_t> EncodePng(const sys::Image& image);
std::vector<uint8_t> EncodeJpeg(const sys::Image& image);

// An image of the size and format, every pixel `argb`.
sys::Image SolidImage(int width, int height, uint32_t argb,
                      sys::PixelFormat format = sys::PixelFormat::A8R8G8B8);

// The header of a JPEG of 16 by 16 pixels whose one Huffman table lists `symbols` codes (255 of 9 bits, the
// rest of 10): all that reading the header looks at. More than 256 symbols is a damaged file.
std::vector<uint8_t> JpegHeaderWithHuffmanTable(int symbols);
