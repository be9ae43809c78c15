#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CObjParticles;

// A particle system simulated the plain way, one step at a time with every particle moved at every
// step, on particles of its own: what a particle system's pre-warm and updates must come to. It takes
// its settings and its shape (position, hit rectangle, polygon) from a system read with data only, and
// draws from the game's random numbers in the same order, so that with the same seed both make the
// same particles.
class StepByStepParticles {
public:
    struct Particle {
        float x = 0, y = 0, originX = 0, originY = 0, velocityX = 0, velocityY = 0;
        float spinSpeed = 0, angle = 0;
        int32_t spinDirection = 1;
        float birthTime = 0, swayPhaseX = 0, swayPhaseY = 0, scale = 1;
    };

    // free: the pool's records not held by other systems.
    StepByStepParticles(CObjParticles& settings, size_t free);

    void Reset(int mode);
    void Prewarm();
    void Update(float seconds);

    // The live particles, oldest first, where the last step put them.
    std::vector<Particle> Live() const;
    float Clock() const { return m_clock; }
    bool OnPhase() const { return m_onPhase; }
    int64_t Steps() const { return m_steps; }

private:
    struct Target {
        float x = 0, y = 0;
    };
    Target AttractionTarget() const;
    void Move(Particle& p, const Target& target) const;
    void Simulate(float seconds);
    void Spawn();
    void PlaceOrigin(Particle& p);
    float PhaseLength(float length, float spread);

    CObjParticles& m_settings;
    std::vector<Particle> m_live;
    size_t m_free;
    bool m_flat; // the polygon lies on one line: no point is inside it
    float m_clock = 0, m_spawnTimer = 0, m_cycleTimer = 0;
    bool m_onPhase = false, m_paused = false, m_visible = true;
    int64_t m_steps = 0;
};
