#include "core/Random.h"

#include <cstdint>

#include "core/WideIntrinsics.h"

namespace {

using random_detail::g_state;
using random_detail::kIncrement;
using random_detail::kMixFirst;
using random_detail::kMixSecond;

#if defined(__x86_64__)
// The wide loops do Mix lane for lane. The value is the top 15 bits of the mix, where its last step (z ^ z
// >> 31) changes nothing, so it is left out.

// a * b modulo 2^64 in each lane, b given as its low and high 32 bits, from 32 by 32 bit products.
__attribute__((target("avx2"))) inline __m256i TimesAvx2(__m256i a, __m256i bLow, __m256i bHigh) {
    const __m256i low = _mm256_mul_epu32(a, bLow);
    const __m256i cross =
        _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), bLow), _mm256_mul_epu32(a, bHigh));
    return _mm256_add_epi64(low, _mm256_slli_epi64(cross, 32));
}

__attribute__((target("avx2"))) inline __m256i ValuesAvx2(__m256i z) {
    const __m256i firstLow = _mm256_set1_epi64x(int64_t(kMixFirst & 0xFFFFFFFF));
    const __m256i firstHigh = _mm256_set1_epi64x(int64_t(kMixFirst >> 32));
    const __m256i secondLow = _mm256_set1_epi64x(int64_t(kMixSecond & 0xFFFFFFFF));
    const __m256i secondHigh = _mm256_set1_epi64x(int64_t(kMixSecond >> 32));
    z = TimesAvx2(_mm256_xor_si256(z, _mm256_srli_epi64(z, 30)), firstLow, firstHigh);
    z = TimesAvx2(_mm256_xor_si256(z, _mm256_srli_epi64(z, 27)), secondLow, secondHigh);
    return _mm256_srli_epi64(z, 49);
}

// Eight values a turn: the draws of odd places in one register and of even places in the other, so that
// their 32-bit halves interleave into the eight in order.
__attribute__((target("avx2"))) size_t AheadAvx2(uint64_t state, uint32_t* values, size_t count) {
    const auto at = [state](uint64_t k) { return int64_t(state + k * kIncrement); };
    __m256i odd = _mm256_set_epi64x(at(7), at(5), at(3), at(1));
    __m256i even = _mm256_set_epi64x(at(8), at(6), at(4), at(2));
    const __m256i step = _mm256_set1_epi64x(int64_t(8 * kIncrement));
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i eight =
            _mm256_blend_epi32(ValuesAvx2(odd), _mm256_slli_epi64(ValuesAvx2(even), 32), 0xAA);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + i), eight);
        odd = _mm256_add_epi64(odd, step);
        even = _mm256_add_epi64(even, step);
    }
    return i;
}

// Sixteen a turn, the same way, with whole 64-bit products.
__attribute__((target("avx512f,avx512dq"))) inline __m512i ValuesAvx512(__m512i z) {
    z = _mm512_mullo_epi64(_mm512_xor_si512(z, _mm512_srli_epi64(z, 30)),
                           _mm512_set1_epi64(int64_t(kMixFirst)));
    z = _mm512_mullo_epi64(_mm512_xor_si512(z, _mm512_srli_epi64(z, 27)),
                           _mm512_set1_epi64(int64_t(kMixSecond)));
    return _mm512_srli_epi64(z, 49);
}

__attribute__((target("avx512f,avx512dq"))) size_t AheadAvx512(uint64_t state, uint32_t* values,
                                                               size_t count) {
    const auto at = [state](uint64_t k) { return int64_t(state + k * kIncrement); };
    __m512i odd = _mm512_set_epi64(at(15), at(13), at(11), at(9), at(7), at(5), at(3), at(1));
    __m512i even = _mm512_add_epi64(odd, _mm512_set1_epi64(int64_t(kIncrement)));
    const __m512i step = _mm512_set1_epi64(int64_t(16 * kIncrement));
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i sixteen =
            _mm512_mask_blend_epi32(0xAAAA, ValuesAvx512(odd), _mm512_slli_epi64(ValuesAvx512(even), 32));
        _mm512_storeu_si512(values + i, sixteen);
        odd = _mm512_add_epi64(odd, step);
        even = _mm512_add_epi64(even, step);
    }
    return i;
}
#endif

// Uniform over 0..span-1 for 1 <= span <= 2^32, built from 15-bit draws with rejection so that no value is
// favoured (a plain modulo would favour the low values of most spans).
uint64_t UniformBelow(uint64_t span) {
    int draws = 1;
    uint64_t range = uint64_t(kRandomMax) + 1;
    while (range < span) {
        range <<= 15;
        ++draws;
    }
    const uint64_t limit = range - range % span;
    for (;;) {
        uint64_t r = 0;
        for (int i = 0; i < draws; ++i)
            r = r << 15 | uint64_t(RandomNext());
        if (r < limit)
            return r % span;
    }
}

} // namespace

void SeedRandom(uint32_t seed) {
    g_state = seed;
}

int RandomInt(int min, int max) {
    if (max <= min)
        return min;
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min)) + 1;
    return int(int64_t(min) + int64_t(UniformBelow(span)));
}

void RandomAhead(uint64_t state, uint32_t* values, size_t count, Lanes lanes) {
    size_t done = 0;
#if defined(__x86_64__)
    if (RunsAvx512(lanes))
        done = AheadAvx512(state, values, count);
    else if (RunsAvx2(lanes))
        done = AheadAvx2(state, values, count);
#endif
    for (size_t i = done; i < count; ++i)
        values[i] = uint32_t(RandomAt(state, i));
}

float RandomFloat(float min, float max) {
    return min + (float(RandomNext()) / float(kRandomMax)) * (max - min);
}
