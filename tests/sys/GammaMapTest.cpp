#include "sys/GammaMap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// What one pixel becomes: each colour byte looked up in the table, the alpha byte as it was.
uint32_t Mapped(uint32_t pixel, const std::array<uint8_t, 256>& table) {
    return (pixel & 0xFF000000u) | uint32_t{table[(pixel >> 16) & 0xFF]} << 16 |
           uint32_t{table[(pixel >> 8) & 0xFF]} << 8 | table[pixel & 0xFF];
}

} // namespace

// Rows of every length up to past four of the widest loop's steps, from several starts, through a table whose
// halves differ everywhere: each pixel comes out as its own look-up gives it, in place or into another row,
// and nothing past the row is written. Both the widest loop and the one-pixel loop.
TEST(GammaMap, EveryPixelOfARowTakesItsColoursFromTheTableAndKeepsItsAlpha) {
    std::mt19937 rng(4099);
    std::array<uint8_t, 256> table{};
    for (uint8_t& entry : table)
        entry = static_cast<uint8_t>(rng());
    std::vector<uint32_t> pixels(100);
    for (uint32_t& pixel : pixels)
        pixel = static_cast<uint32_t>(rng());
    for (bool wide : {true, false})
        for (int start : {0, 1, 3})
            for (int count = 0; count <= 70; ++count) {
                std::vector<uint32_t> into(pixels.size(), 0x5A5A5A5Au);
                sys::MapThroughGamma(pixels.data() + start, into.data() + start, count, table.data(), wide);
                std::vector<uint32_t> inPlace = pixels;
                sys::MapThroughGamma(inPlace.data() + start, inPlace.data() + start, count, table.data(),
                                     wide);
                for (size_t p = 0; p < pixels.size(); ++p) {
                    const bool inRow = int(p) >= start && int(p) < start + count;
                    ASSERT_EQ(into[p], inRow ? Mapped(pixels[p], table) : 0x5A5A5A5Au)
                        << (wide ? "wide" : "one pixel") << ", row of " << count << " from " << start
                        << ", pixel " << p;
                    ASSERT_EQ(inPlace[p], inRow ? Mapped(pixels[p], table) : pixels[p])
                        << (wide ? "wide" : "one pixel") << " in place, row of " << count << " from " << start
                        << ", pixel " << p;
                }
            }
}
