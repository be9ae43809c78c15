/*
 * Owns the shared particle records and a free list of pointers into them; init fills both once,
 * and free empties both.
 */
#include "scene/ParticlePool.h"

std::vector<CPoolParticle> g_particlePool;
std::deque<CPoolParticle*> g_freeParticles;

void ParticlePoolInit() {
    if (!g_particlePool.empty())
        return;
    g_particlePool.resize(kParticlePoolSize);
    g_freeParticles.clear();
    for (CPoolParticle& particle : g_particlePool)
        g_freeParticles.push_back(&particle);
}

void ParticlePoolFree() {
    g_freeParticles.clear();
    g_particlePool.clear();
    // clear alone keeps the capacity; this also gives back the records' memory.
    g_particlePool.shrink_to_fit();
}
