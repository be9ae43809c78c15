#pragma once
#include "sys/Device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

namespace sys {
// Rectangles in test messages: (left, top, right, bottom).
void PrintTo(const Rect& rect, std::ostream* out);
} // namespace sys

// The device's whole picture, 1366 by 768 pixels, alpha forced opaque as the device reads it.
std::vector<uint32_t> PictureOf(const sys::Device& device);

// Equal pictures of the device's size; on a difference, where the first differing pixel lies and both
// values there.
::testing::AssertionResult SamePicture(const std::vector<uint32_t>& actual,
                                       const std::vector<uint32_t>& expected);

// The picture a drawing gives with every call drawn at once on a device of its own, from black: what a
// frame must show, whether it was composed again or not. `draw` draws through g_pRenderDevice (the
// game's drawing code), which points at that device while it runs.
std::vector<uint32_t> DrawnAfresh(const std::function<void()>& draw);
