#pragma once
#include <array>
#include <cstdint>

namespace sys {

// Maps the colour bytes of pixels (0xAARRGGBB) each through a gamma table of 256 bytes, keeping the alpha
// byte. The widest loops the processor runs: bytes permuted over 512-bit vectors, sixteen pixels at a time,
// for any table (AVX-512 VBMI); elsewhere, where the table is a straight line from 0 cut off at 255 (as the
// device's brightness ramps are), the line worked out for eight pixels at a time (AVX2); otherwise one
// pixel at a time. Every choice gives the same pixels; tests compare them.
class GammaMapper {
public:
    // Line: the eight-pixel loop of a straight table, even where the processor permutes bytes.
    enum class Loops { Widest, Line, OnePixel };

    explicit GammaMapper(Loops loops = Loops::Widest) : m_loops(loops) {}

    // `count` pixels from `from` into `to`, which may be the same row.
    void Map(const uint32_t* from, uint32_t* to, int count, const uint8_t* gamma);

private:
    // Takes in a table other than the last one: whether it is a straight line, and its slope.
    void Learn(const uint8_t* gamma);

    Loops m_loops;
    std::array<uint8_t, 256> m_table{};
    bool m_learnt = false;
    // Entry i of the table is min(i * m_slope / 256, 255); 0 when the table is no such line.
    uint32_t m_slope = 0;
};

} // namespace sys
