#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/TheoraWriter.h"

// Studio-range colours of whole pictures.
constexpr YCbCr kRed{81, 90, 240};
constexpr YCbCr kGreen{145, 54, 34};

// A clip of frames at fps frames a second, every frame one colour; frame n of a clip made by GreyRamp is
// grey of level 16 + 40 n, so the frame shown can be told apart.
std::vector<uint8_t> SolidClip(int width, int height, int frames, int fps, YCbCr colour);
std::vector<uint8_t> GreyRamp(int width, int height, int frames, int fps);

// Whether the 0xAARRGGBB pixel is close (within 24 per channel) to the RGB colour.
bool Near(uint32_t argb, uint32_t rgb);
