#pragma once
#include <cstddef>
#include <cstdint>

#include "core/WideLoops.h"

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

// The inverse of the increment modulo 2^64 (it is odd), by Newton's steps, each doubling the bits that are
// right: the draws between two states are their difference times it.
constexpr uint64_t InverseOf(uint64_t odd) {
    uint64_t inverse = odd; // right in its lowest three bits
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - odd * inverse;
    return inverse;
}
constexpr uint64_t kIncrementInverse = InverseOf(kIncrement);
static_assert(kIncrement * kIncrementInverse == 1);

constexpr uint64_t kMixFirst = 0xBF58476D1CE4E5B9ull, kMixSecond = 0x94D049BB133111EBull;

inline uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * kMixFirst;
    z = (z ^ (z >> 27)) * kMixSecond;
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

// The state draws after `state`.
inline uint64_t StateAfter(uint64_t state, uint64_t draws) {
    return state + draws * random_detail::kIncrement;
}

// The value of the draw `ahead` places after the state `state` (0: the next), without moving the sequence.
inline int RandomAt(uint64_t state, uint64_t ahead) {
    return int(random_detail::Mix(StateAfter(state, ahead + 1)) >> 49);
}

// How many draws lead from the state `from` to the state `to` (modulo 2^64: a state before `from` gives a
// number beyond any run of draws).
inline uint64_t DrawsBetween(uint64_t from, uint64_t to) {
    return (to - from) * random_detail::kIncrementInverse;
}

// The values the count calls of RandomNext after the state `state` would give, without moving the
// sequence: the state only counts up, so the draws ahead can be worked out many at a time.
void RandomAhead(uint64_t state, uint32_t* values, size_t count, Lanes lanes = Lanes::Widest);

// Where the sequence stands, to go back to it.
inline uint64_t RandomState() {
    return random_detail::g_state;
}
inline void SetRandomState(uint64_t state) {
    random_detail::g_state = state;
}
