/*
 * Fills particle system records with fixed positions and chunk settings for the shared heavy
 * pre-warm cases. Every field not set here keeps the record's default.
 */
#include "support/ParticleRecords.h"

#include "scene/ObjParticles.h"
#include "support/ParticleOutlines.h"

namespace ParticleRecords {

System PulledLeaves(float interval, int16_t count, float prewarm) {
    System s;
    // The emitter sits at the screen's horizontal middle, 683 of 1366.
    s.common.x = 683, s.common.y = 600;
    ParticleChunk& p = s.chunk;
    p.areaWidth = 1000, p.particles = count, p.interval = interval, p.velocityY = 50, p.velocityYSpread = 100;
    p.deathMode = CObjParticles::kDeathByFall, p.gravity = 20, p.prewarm = prewarm;
    // attractionY is an offset from the emitter: 600 - 1100 gives the -500.
    p.attraction = 0.02f, p.attractionY = -1100; // from the position: toward y -500
    return s;
}

System RisingBubbles(float interval, float prewarm) {
    System s;
    s.common.x = 683, s.common.y = 700;
    ParticleChunk& p = s.chunk;
    p.areaWidth = 600, p.particles = 1, p.interval = interval, p.velocityY = -20, p.velocityYSpread = 10;
    // Start speed and gravity both point up, with y growing downward, so a bubble only ever moves
    // away from the line it dies at.
    p.deathMode = CObjParticles::kDeathByFall, p.gravity = -50, p.prewarm = prewarm;
    return s;
}

System TriangleRain(float prewarm) {
    System s;
    // Spawns come from this polygon rather than from an area width.
    s.common.points = {{400, 100}, {1000, 100}, {700, 300}};
    ParticleChunk& p = s.chunk;
    // Two particles every 0.001 s make 2,000 spawns for each second of pre-warm.
    p.particles = 2, p.interval = 0.001f, p.velocityY = 500, p.velocityYSpread = 400;
    p.deathMode = CObjParticles::kDeathByFall, p.prewarm = prewarm;
    return s;
}

System SawtoothSparks(int points, float prewarm) {
    System s;
    s.common.points = ParticleOutlines::Sawtooth(points);
    ParticleChunk& p = s.chunk;
    // With life 1, a spark lasts a second. At 10 particles every 10 ms, about 1,000 are alive at
    // once after warming.
    p.particles = 10, p.interval = 0.01f, p.velocityY = -20, p.velocityXSpread = 5, p.gravity = 0, p.life = 1;
    p.prewarm = prewarm;
    return s;
}

} // namespace ParticleRecords
