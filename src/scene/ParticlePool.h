#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// One particle of a particle-system object. Its path is closed-form: the position is worked out
// afresh each step from the origin, the velocity and the age.
struct CPoolParticle {
    float x = 0, y = 0;                   // virtual-screen pixels
    float originX = 0, originY = 0;       // spawn point; moves with the system
    float velocityX = 0, velocityY = 0;   // pixels per second
    float spinSpeed = 0;                  // radians per second, 0 for none
    float angle = 0;                      // radians
    int32_t spinDirection = 1;            // +1 or -1
    float birthTime = 0;                  // the system's clock at the spawn
    float swayPhaseX = 0, swayPhaseY = 0; // radians
    float scale = 1;
};

// Every particle system draws its particles from one shared pool: the records, and the records not in
// use. A system takes from the front of the free list and gives dead ones back at its end; it never
// allocates particles itself.
constexpr size_t kParticlePoolSize = 8192;

extern std::vector<CPoolParticle> g_particlePool;
extern std::deque<CPoolParticle*> g_freeParticles;

// Sizes the pool and lists every record as free, in index order. Called once at start-up; a second
// call while systems hold particles would hand their records out twice, so it starts afresh only
// from an empty pool.
void ParticlePoolInit();
// Empties both. Last at shutdown, after every scene (and so every system) is gone.
void ParticlePoolFree();
