#include "core/Random.h"

#include <cstdint>

namespace {

using random_detail::g_state;
using random_detail::kIncrement;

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

float RandomFloat(float min, float max) {
    return min + (float(RandomNext()) / float(kRandomMax)) * (max - min);
}
