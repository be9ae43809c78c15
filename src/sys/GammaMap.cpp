#include "sys/GammaMap.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sys {
namespace {

#if defined(__x86_64__)
bool HasAvx512Vbmi() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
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
#endif

} // namespace

void MapThroughGamma(const uint32_t* from, uint32_t* to, int count, const uint8_t* gamma, bool wide) {
    int x = 0;
#if defined(__x86_64__)
    if (wide && HasAvx512Vbmi())
        x = MapAvx512(from, to, count, gamma);
#else
    (void)wide;
#endif
    for (; x < count; ++x) {
        const uint32_t p = from[x];
        to[x] = (p & 0xFF000000u) | uint32_t{gamma[(p >> 16) & 0xFF]} << 16 |
                uint32_t{gamma[(p >> 8) & 0xFF]} << 8 | gamma[p & 0xFF];
    }
}

} // namespace sys
