#pragma once
#include <cstdint>

// The game's one source of random numbers: a seedable generator yielding 15-bit values (0 to 32767), the
// range the game's arithmetic was designed around. Start-up seeds it from the clock; tests seed it to
// repeat a sequence. Code that needs "rand() % n" calls RandomNext() % n.
constexpr int kRandomMax = 32767;

void SeedRandom(uint32_t seed);

// The next value, uniform over 0..kRandomMax.
int RandomNext();

// A uniform whole number from min to max, both included; min itself when max <= min.
int RandomInt(int min, int max);

// min plus a uniform fraction of (max - min): from min to max, both reachable.
float RandomFloat(float min, float max);

// Moves the sequence on as if RandomNext had been called draws times, without making the values.
void SkipRandom(uint64_t draws);

// Where the sequence stands, to go back to it.
uint64_t RandomState();
void SetRandomState(uint64_t state);
