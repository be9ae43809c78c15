#pragma once
#include <cstdint>

#include "support/ObjectWriter.h"

// Particle systems heavy to pre-warm, as authors write them, that the tests and the benchmark share.
namespace ParticleRecords {

struct System {
    ObjectRecord common;
    ParticleChunk chunk;
};

// Leaves falling from an area 1000 pixels wide at y 600, pulled up toward y -500 harder with age: count a
// spawn every interval, pre-warmed prewarm seconds. Some reach the line at 800 within a few seconds, some
// after twenty, and some never.
System PulledLeaves(float interval, int16_t count, float prewarm);
// Bubbles rising from a line 600 pixels wide at y 700, one every interval, pre-warmed prewarm seconds:
// none ever falls to the line they die at, so the system fills and stays full.
System RisingBubbles(float interval, float prewarm);
// Rain of two drops a millisecond from inside a triangle, dying as it falls, pre-warmed prewarm seconds.
System TriangleRain(float prewarm);
// Ten particles every 10 ms from inside a sawtooth of `points` points (ParticleOutlines::Sawtooth), each
// living a second, pre-warmed prewarm seconds.
System SawtoothSparks(int points, float prewarm);

} // namespace ParticleRecords
