#include "sys/GammaMapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Table = std::array<uint8_t, 256>;

// What one pixel becomes: each colour byte looked up in the table, the alpha byte as it was.
uint32_t Mapped(uint32_t pixel, const Table& table) {
    return (pixel & 0xFF000000u) | uint32_t{table[(pixel >> 16) & 0xFF]} << 16 |
           uint32_t{table[(pixel >> 8) & 0xFF]} << 8 | table[pixel & 0xFF];
}

// The tables the mapper meets: the device's brightness levels (the high bytes of ramps that rise by a
// slope from 0 and stop at the top), and tables that are no such line: one of them with a single entry off,
// one whose entries are anything, with halves that differ everywhere.
std::vector<std::pair<std::string, Table>> Tables() {
    std::vector<std::pair<std::string, Table>> tables;
    for (unsigned level = 0; level <= 11; ++level) {
        Table table{};
        for (unsigned i = 0; i < 256; ++i)
            table[i] = static_cast<uint8_t>(std::min(i * (32 * level + 97), 65535u) >> 8);
        tables.emplace_back("level " + std::to_string(level), table);
    }
    Table offTheLine = tables[8].second;
    offTheLine[100] ^= 1;
    tables.emplace_back("level 8 with one entry off", offTheLine);
    std::mt19937 rng(4099);
    Table anything{};
    for (uint8_t& entry : anything)
        entry = static_cast<uint8_t>(rng());
    tables.emplace_back("anything", anything);
    return tables;
}

} // namespace

// Rows of every length up to past four of the widest loop's steps, and rows that hold every value of every
// channel, from several starts, through each table in turn with the same mapper: each pixel comes out as its
// own look-up gives it, in place or into another row, and nothing past the row is written. Every choice of
// loops.
TEST(GammaMapper, EveryPixelOfARowTakesItsColoursFromTheTableAndKeepsItsAlpha) {
    std::mt19937 rng(4099);
    std::vector<uint32_t> pixels(262);
    for (uint32_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(rng()) << 24 | ((i * 37 + 11) & 0xFF) << 16 |
                    (255 - (i & 0xFF)) << 8 | (i & 0xFF);
    std::vector<int> counts(71);
    for (int count = 0; count <= 70; ++count)
        counts[size_t(count)] = count;
    counts.push_back(256);
    counts.push_back(259);
    using Loops = sys::GammaMapper::Loops;
    for (Loops loops : {Loops::Widest, Loops::Line, Loops::OnePixel}) {
        sys::GammaMapper mapper(loops);
        for (const auto& [name, table] : Tables())
            for (int start : {0, 1, 3})
                for (int count : counts) {
                    std::vector<uint32_t> into(pixels.size(), 0x5A5A5A5Au);
                    mapper.Map(pixels.data() + start, into.data() + start, count, table.data());
                    std::vector<uint32_t> inPlace = pixels;
                    mapper.Map(inPlace.data() + start, inPlace.data() + start, count, table.data());
                    for (size_t p = 0; p < pixels.size(); ++p) {
                        const bool inRow = int(p) >= start && int(p) < start + count;
                        ASSERT_EQ(into[p], inRow ? Mapped(pixels[p], table) : 0x5A5A5A5Au)
                            << "loops " << int(loops) << ", " << name << ", row of " << count << " from "
                            << start << ", pixel " << p;
                        ASSERT_EQ(inPlace[p], inRow ? Mapped(pixels[p], table) : pixels[p])
                            << "loops " << int(loops) << " in place, " << name << ", row of " << count
                            << " from " << start << ", pixel " << p;
                    }
                }
    }
}
