#pragma once
#include <cstdint>

// The game's one source of random numbers: a seedable generator yielding 15-bit values (0 to 32767), the
// range the game's arithmetic was designed around. Start-up seeds it from the clock; tests seed it to
// repeat a sequence. Code that needs "rand() % n" calls RandomNext() % n.
constexpr int kRandomMax = 32767;

void SeedRandom(uint32_t seed);

namespace random_detail {

// splitmix64: cheap, well mixed, and every seed (including 0) gives a full-period sequence. Inline, so
// that loops of draws cost no calls.
constexpr uint64_t kIncrement = 0x9E3779B97F4A7C15ull;
inline uint64_t g_state = kIncrement;

inline uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline uint64_t NextRaw() {
    g_state += kIncrement;
    return Mix(g_state);
}

} // namespace random_detail

// The next value, uniform over 0..kRandomMax.
inline int RandomNext() {
    return int(random_detail::NextRaw() >> 49);
}

// A uniform whole number from min to max, both included; min itself when max <= min.
int RandomInt(int min, int max);

// min plus a uniform fraction of (max - min): from min to max, both reachable.
float RandomFloat(float min, float max);

// Moves the sequence on as if RandomNext had been called draws times, without making the values: the
// state only counts up, so n draws are one multiple (mod 2^64).
inline void SkipRandom(uint64_t draws) {
    random_detail::g_state += draws * random_detail::kIncrement;
}

// Where the sequence stands, to go back to it.
inline uint64_t RandomState() {
    return random_detail::g_state;
}
inline void SetRandomState(uint64_t state) {
    random_detail::g_state = state;
}
