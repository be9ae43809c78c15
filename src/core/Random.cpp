#include "core/Random.h"

#include <cstdint>

namespace {

// splitmix64: cheap, well mixed, and every seed (including 0) gives a full-period sequence.
constexpr uint64_t kIncrement = 0x9E3779B97F4A7C15ull;
uint64_t g_state = kIncrement;

uint64_t NextRaw() {
    g_state += kIncrement;
    uint64_t z = g_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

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

int RandomNext() {
    return int(NextRaw() >> 49);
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

void SkipRandom(uint64_t draws) {
    g_state += draws * kIncrement; // the state only counts up, so n draws are one multiple (mod 2^64)
}

uint64_t RandomState() {
    return g_state;
}

void SetRandomState(uint64_t state) {
    g_state = state;
}
