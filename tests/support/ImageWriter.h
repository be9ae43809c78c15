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
