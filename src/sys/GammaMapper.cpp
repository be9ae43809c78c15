#include "sys/GammaMapper.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sys {
namespace {

constexpr uint32_t kNoSlope = 0;

uint32_t OnTheLine(uint32_t entry, uint32_t slope) {
    return std::min<uint32_t>(entry * slope >> 8, 255);
}

// The slope of the line a table follows (entry i being min(i * slope / 256, 255), rounded down), or kNoSlope.
// Each entry short of 255 bounds the slope from both sides, each entry of 255 from below: the least slope
// within every bound is taken, and the whole table checked against it.
uint32_t SlopeOf(const uint8_t* gamma) {
    if (gamma[0] != 0)
        return kNoSlope;
    uint32_t least = 1, most = 65535;
    for (uint32_t i = 1; i < 256; ++i) {
        least = std::max(least, (gamma[i] * 256u + i - 1) / i);
        if (gamma[i] < 255)
            most = std::min(most, ((gamma[i] + 1u) * 256u + i - 1) / i - 1);
    }
    if (least > most)
        return kNoSlope;
    for (uint32_t i = 0; i < 256; ++i)
        if (OnTheLine(i, least) != gamma[i])
            return kNoSlope;
    return least;
}

void MapOnePixelAtATime(const uint32_t* from, uint32_t* to, int x, int count, const uint8_t* gamma) {
    for (; x < count; ++x) {
        const uint32_t p = from[x];
        to[x] = (p & 0xFF000000u) | uint32_t{gamma[(p >> 16) & 0xFF]} << 16 |
                uint32_t{gamma[(p >> 8) & 0xFF]} << 8 | gamma[p & 0xFF];
    }
}

#if defined(__x86_64__)
bool HasAvx512Vbmi() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Pixels [0, count) sixteen at a time; the pixel the loop stopped at. Each byte is looked up in both halves
// of the table (its low seven bits pick one of 128 entries from two registers), its top bit picks the half,
// and the alpha bytes are put back.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int MapAvx512(const uint32_t* from, uint32_t* to,
                                                                     int count, const uint8_t* gamma) {
    const __m512i first = _mm512_loadu_si512(gamma), second = _mm512_loadu_si512(gamma + 64);
    const __m512i third = _mm512_loadu_si512(gamma + 128), fourth = _mm512_loadu_si512(gamma + 192);
    constexpr __mmask64 kAlphaBytes = 0x8888888888888888ull;
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m512i pixels = _mm512_loadu_si512(from + x);
        const __m512i low = _mm512_permutex2var_epi8(first, pixels, second);
        const __m512i high = _mm512_permutex2var_epi8(third, pixels, fourth);
        const __m512i mapped = _mm512_mask_blend_epi8(_mm512_movepi8_mask(pixels), low, high);
        _mm512_storeu_si512(to + x, _mm512_mask_blend_epi8(kAlphaBytes, mapped, pixels));
    }
    return x;
}

// Sixteen channels times the slope over 256: the product fits 24 bits, so it is its upper 16 bits less the
// top 8 of them. Past 255 it is cut off when packed back into bytes.
__attribute__((target("avx2"))) inline __m256i OnTheLineAvx2(__m256i channels, __m256i slope) {
    const __m256i low = _mm256_mullo_epi16(channels, slope);
    const __m256i high = _mm256_mulhi_epu16(channels, slope);
    return _mm256_or_si256(_mm256_slli_epi16(high, 8), _mm256_srli_epi16(low, 8));
}

// Pixels [0, count) of a straight table eight at a time; the pixel the loop stopped at.
__attribute__((target("avx2"))) int MapLineAvx2(const uint32_t* from, uint32_t* to, int count,
                                                uint32_t slope) {
    const __m256i factor = _mm256_set1_epi16(static_cast<short>(slope));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
        // Unpacked and packed again within each 128-bit lane: the bytes come back in their places, each at
        // most 255 (the products over 256 are below 32768).
        const __m256i mapped = _mm256_packus_epi16(OnTheLineAvx2(_mm256_unpacklo_epi8(pixels, zero), factor),
                                                   OnTheLineAvx2(_mm256_unpackhi_epi8(pixels, zero), factor));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), _mm256_blendv_epi8(mapped, pixels, alpha));
    }
    return x;
}
#endif

} // namespace

void GammaMapper::Learn(const uint8_t* gamma) {
    if (m_learnt && std::memcmp(m_table.data(), gamma, m_table.size()) == 0)
        return;
    std::memcpy(m_table.data(), gamma, m_table.size());
    m_slope = SlopeOf(gamma);
    m_learnt = true;
}

void GammaMapper::Map(const uint32_t* from, uint32_t* to, int count, const uint8_t* gamma) {
    int x = 0;
#if defined(__x86_64__)
    if (m_loops == Loops::Widest && HasAvx512Vbmi()) {
        x = MapAvx512(from, to, count, gamma);
    } else if (m_loops != Loops::OnePixel && HasAvx2()) {
        Learn(gamma);
        if (m_slope != kNoSlope)
            x = MapLineAvx2(from, to, count, m_slope);
    }
#endif
    MapOnePixelAtATime(from, to, x, count, gamma);
}

} // namespace sys
