/*
 * Steps a particle system on a particle list of its own, reading settings and shape from a
 * CObjParticles and drawing random numbers through RandomNext and RandomFloat. Update and Prewarm
 * cut time into Simulate calls. Simulate advances the clock, ages and retires particles, runs the
 * on/off cycle and the spawn timer, and calls Spawn, which places each new particle through
 * PlaceOrigin. Positions are never accumulated: Move recomputes each one from its origin, velocity
 * and age, so Live can report them at any time. m_free counts free pool records and bounds
 * spawning.
 */
#include "support/StepByStepParticles.h"

#include <cmath>
#include <cstdlib>

#include "core/Random.h"
#include "scene/ObjParticles.h"

namespace {

int Below(int span) {
    // A zero or negative span gives 0 without drawing, so it consumes no random number.
    return span > 0 ? RandomNext() % span : 0;
}

bool Coin() {
    return (RandomNext() & 1) != 0;
}

// A spread that is negative counts as its size.
float Spread(float value, int spread) {
    // Zero spread draws nothing. Otherwise there are two draws, the side first and then an amount
    // in 0..|spread|: value 5 with spread -3 gives one of 2..8.
    if (spread == 0)
        return value;
    const bool add = Coin();
    const int amount = RandomNext() % (std::abs(spread) + 1);
    return add ? value + float(amount) : value - float(amount);
}

// Whether every point lies on the line through the first and the farthest from it.
bool OnOneLine(const std::vector<POINT>& points) {
    if (points.empty())
        return true;
    const POINT o = points[0];
    POINT far = o;
    // The farthest point is chosen by Manhattan distance from the first, and ties keep the earlier
    // point. If every point equals the first, far stays there, every cross product below is 0, and
    // the result is true.
    for (const POINT& p : points)
        if (std::llabs(int64_t{p.x} - o.x) + std::llabs(int64_t{p.y} - o.y) >
            std::llabs(int64_t{far.x} - o.x) + std::llabs(int64_t{far.y} - o.y))
            far = p;
    // Each point must give a zero cross product against the direction from the first point to the
    // farthest. Differences are taken in 64 bits and multiplied in 128 bits so no product
    // overflows. For (0,0),(2,2),(1,1) the check is 2·1 = 2·1, so the points are on one line.
    for (const POINT& p : points)
        if (__int128{int64_t{far.x} - o.x} * (int64_t{p.y} - o.y) !=
            __int128{int64_t{far.y} - o.y} * (int64_t{p.x} - o.x))
            return false;
    return true;
}

} // namespace

StepByStepParticles::StepByStepParticles(CObjParticles& settings, size_t free)
    : m_settings(settings), m_free(free), m_flat(OnOneLine(settings.m_points)) {}

float StepByStepParticles::PhaseLength(float length, float spread) {
    // A zero, negative or NaN spread returns the length with no draw; otherwise a coin is drawn,
    // then a float in 0..spread.
    if (!(spread > 0))
        return length;
    const bool add = Coin();
    const float amount = RandomFloat(0, spread);
    return add ? length + amount : length - amount;
}

void StepByStepParticles::Reset(int mode) {
    // Birth times shift back by the old clock so each particle keeps its age while the clock
    // restarts: birth 3 at clock 5 becomes -2, which is still age 2 at clock 0.
    for (Particle& p : m_live)
        p.birthTime -= m_clock;
    m_clock = 0;
    m_paused = false;
    m_spawnTimer = m_settings.m_fInterval;
    if (m_settings.m_bCycling) {
        // A nonzero mode starts the cycle in its on phase, and the first phase's length is drawn
        // at once.
        m_onPhase = mode != 0;
        m_cycleTimer = m_onPhase ? PhaseLength(m_settings.m_fOnTime, m_settings.m_fOnSpread)
                                 : PhaseLength(m_settings.m_fOffTime, m_settings.m_fOffSpread);
    }
}

void StepByStepParticles::Prewarm() {
    const float interval = m_settings.m_fInterval;
    float remaining = m_settings.m_fPrewarm;
    // Pre-warm time goes in interval-sized slices, then the remainder: prewarm 1.0 with interval
    // 0.3 gives three updates of 0.3 and one of about 0.1.
    for (; remaining >= interval; remaining -= interval)
        Update(interval);
    if (remaining > 0)
        Update(remaining);
}

void StepByStepParticles::Update(float seconds) {
    const float prewarm = m_settings.m_fPrewarm, interval = m_settings.m_fInterval;
    // A step at least as long as the pre-warm simulates only the pre-warm's length, in interval
    // slices. With prewarm 2 and interval 0.5, Update(10) makes four Simulate(0.5) calls and moves
    // the clock by 2, not 10.
    if (prewarm > 0 && seconds >= prewarm) {
        float remaining = prewarm;
        for (; remaining >= interval; remaining -= interval)
            Simulate(interval);
        if (remaining > 0)
            Simulate(remaining);
    } else {
        Simulate(seconds);
    }
}

StepByStepParticles::Target StepByStepParticles::AttractionTarget() const {
    const CObjParticles& s = m_settings;
    Target target;
    if (s.m_fAttraction == 0)
        return target;
    RECT box = s.m_rcHit;
    // A polygon's bounds replace the hit rectangle.
    if (!s.m_points.empty())
        m_settings.GetPolygonBounds(&box);
    if (!s.m_points.empty() || (box.right > box.left && box.bottom > box.top)) {
        // The middle is computed in 64 bits and then narrowed to short: left 10 and right 31 give
        // 21/2 + 10 = 20.
        target.x = float(short((int64_t{box.right} - box.left) / 2 + box.left));
        target.y = float(short((int64_t{box.bottom} - box.top) / 2 + box.top));
    } else {
        target.x = float(int(s.m_vPos.x));
        target.y = float(int(s.m_vPos.y));
    }
    target.x += s.m_nAttractionX;
    target.y += s.m_nAttractionY;
    return target;
}

void StepByStepParticles::Move(Particle& p, const Target& target) const {
    const CObjParticles& s = m_settings;
    const float t = m_clock - p.birthTime;
    float x = p.velocityX * t + p.originX;
    // Gravity adds ½·g·t² to the straight-line path from the origin.
    float y = p.velocityY * t + p.originY + s.m_fGravity * 0.5f * t * t;
    if (s.m_fAttraction != 0) {
        // The pull covers attraction·t of the remaining gap to the target: attraction 0.5 at age 1
        // puts the particle halfway there.
        x += (target.x - x) * s.m_fAttraction * t;
        y += (target.y - y) * s.m_fAttraction * t;
    }
    p.x = x;
    p.y = y;
}

std::vector<StepByStepParticles::Particle> StepByStepParticles::Live() const {
    // Where the last step put them: their paths are worked out afresh from the clock at each step.
    std::vector<Particle> live = m_live;
    // Only the copies are moved, so looking leaves m_live unchanged.
    const Target target = AttractionTarget();
    for (Particle& p : live)
        Move(p, target);
    return live;
}

// Every particle turned, swayed and moved, the dead taken out (a particle's place matters only for
// its death until it is looked at, so only one that dies by falling is moved here), then the phase
// counted and particles spawned.
void StepByStepParticles::Simulate(float dt) {
    const CObjParticles& s = m_settings;
    ++m_steps;
    // The clock advances before deaths are judged, so this step's dt counts in every age.
    m_clock += dt;
    const Target target = AttractionTarget();
    const bool byFall = s.m_nDeathMode == CObjParticles::kDeathByFall;
    const bool spins = s.m_fSpin > 0, sways = s.m_fSwayXRate != 0 || s.m_fSwayYRate != 0;
    size_t kept = 0;
    // Survivors are compacted in place, which keeps them oldest first.
    for (size_t i = 0; i < m_live.size(); ++i) {
        Particle& p = m_live[i];
        if (spins && p.spinSpeed > 0)
            p.angle += p.spinSpeed * dt * float(p.spinDirection);
        if (sways) {
            p.swayPhaseX += dt * s.m_fSwayXRate;
            p.swayPhaseY += dt * s.m_fSwayYRate;
        }
        bool dead = false;
        if (byFall) {
            Move(p, target);
            // A falling particle dies once its recomputed y reaches 800; otherwise a particle dies
            // when its age strictly exceeds m_fLife.
            dead = p.y >= 800.0f;
        } else {
            dead = s.m_fLife < m_clock - p.birthTime;
        }
        if (dead) {
            // The dead particle's record goes back to the pool that Spawn draws from.
            ++m_free;
            continue;
        }
        if (kept != i)
            m_live[kept] = p;
        ++kept;
    }
    m_live.resize(kept);

    if (s.m_bCycling) {
        m_cycleTimer -= dt;
        // The phase flips when its timer reaches zero and a fresh length is drawn, with any
        // overshoot below zero dropped.
        if (m_cycleTimer <= 0) {
            m_onPhase = !m_onPhase;
            m_cycleTimer = m_onPhase ? PhaseLength(s.m_fOnTime, s.m_fOnSpread)
                                     : PhaseLength(s.m_fOffTime, s.m_fOffSpread);
        }
        // In the off phase the spawn timer is not counted down, so it resumes where it stopped.
        if (!m_onPhase)
            return;
    }
    m_spawnTimer -= dt;
    if (m_spawnTimer > 0)
        return;
    // The timer restarts at a full interval, dropping any overshoot, so there is at most one spawn
    // burst per step.
    m_spawnTimer = s.m_fInterval;
    if (!m_paused)
        Spawn();
}

void StepByStepParticles::Spawn() {
    const CObjParticles& s = m_settings;
    // The target is the live count plus m_nCount, moved up to m_nCountSpread either way: 10 live,
    // count 5 and spread 2 give 13..17.
    int target = int(m_live.size()) + s.m_nCount;
    if (s.m_nCountSpread > 0) {
        const bool add = Coin();
        const int amount = RandomNext() % (s.m_nCountSpread + 1);
        target += add ? amount : -amount;
    }
    // Spawning stops at the target, at 2048 live particles, or when the pool is empty.
    while (m_live.size() < 8192 && int(m_live.size()) < target && m_live.size() < 2048 && m_free > 0) {
        --m_free;
        Particle p;
        p.scale = s.m_fScale;
        if (s.m_fScaleSpread > 0) {
            const bool add = Coin();
            const float amount = RandomFloat(0, s.m_fScaleSpread);
            p.scale += add ? amount : -amount;
        }
        p.swayPhaseX = p.swayPhaseY = m_clock;
        // The origin is drawn after the scale and before the velocities; this order of draws is
        // what keeps the random sequence aligned.
        PlaceOrigin(p);
        p.x = p.originX;
        p.y = p.originY;
        p.velocityX = Spread(s.m_fVelocityX, s.m_nVelocityXSpread);
        p.velocityY = Spread(s.m_fVelocityY, s.m_nVelocityYSpread);
        p.birthTime = m_clock;
        p.spinSpeed = s.m_fSpin;
        // A spin direction is drawn only when the system spins; otherwise it stays 1.
        if (s.m_fSpin > 0) {
            if (s.m_nSpinSpread > 0)
                p.spinSpeed = Spread(s.m_fSpin, s.m_nSpinSpread);
            p.spinDirection = Coin() ? 1 : -1;
        }
        m_live.push_back(p);
    }
}

void StepByStepParticles::PlaceOrigin(Particle& p) {
    CObjParticles& s = m_settings;
    const bool ellipse = s.m_nSpawnShape == CObjParticles::ShapeEllipse;
    const bool edge = s.m_nSpawnShape == CObjParticles::ShapeEdge;
    const bool polygon = !s.m_points.empty();
    // Particles spawn within the bounds when there is a polygon or a hit rectangle of positive
    // size, and around m_vPos otherwise.
    if (polygon || (s.m_rcHit.right > s.m_rcHit.left && s.m_rcHit.bottom > s.m_rcHit.top)) {
        RECT box = s.m_rcHit;
        if (polygon)
            s.GetPolygonBounds(&box);
        const int width = box.right - box.left, height = box.bottom - box.top;
        // The ellipse shape puts the particle on the outline, not inside it, with integer half
        // sizes as radii: a box 0..11 wide gives centre 5 and radius 5.
        if (ellipse) {
            const float angle = RandomFloat(0, 6.2831853f);
            float x = float(box.left + width / 2) + std::cos(angle) * float(width / 2);
            float y = float(box.top + height / 2) + std::sin(angle) * float(height / 2);
            if (polygon) {
                x = float(int(x));
                y = float(int(y));
            }
            p.originX = x;
            p.originY = y;
            return;
        }
        // Below gives 0..span-1, so the right and bottom edges are never drawn here.
        POINT point{box.left + Below(width), box.top + Below(height)};
        // Points are drawn until one lies inside; where none can (a polygon on one line, a single
        // row) or none is found in so many draws, the particle starts at the middle of the bounds.
        if (polygon && !edge && !m_flat) {
            // draws already counts the first point, so at most kPolygonDraws points are tried.
            for (int draws = 1; !s.PointInPolygon(point.x, point.y); ++draws) {
                if (height <= 1 || draws == CObjParticles::kPolygonDraws) {
                    point = POINT{box.left + width / 2, box.top + height / 2};
                    break;
                }
                point = POINT{box.left + Below(width), box.top + Below(height)};
            }
        }
        if (edge) {
            // One draw picks the side: 0 left, 1 top, 2 right, otherwise bottom. Only that
            // coordinate snaps to the side; the other stays as drawn.
            switch (Below(4)) {
                case 0:
                    point.x = box.left;
                    break;
                case 1:
                    point.y = box.top;
                    break;
                case 2:
                    point.x = box.right;
                    break;
                default:
                    point.y = box.bottom;
                    break;
            }
        }
        p.originX = float(point.x);
        p.originY = float(point.y);
        return;
    }
    const int halfWidth = s.m_nAreaWidth / 2, halfHeight = s.m_nAreaHeight / 2;
    if (ellipse) {
        const float angle = RandomFloat(0, 6.2831853f);
        p.originX = s.m_vPos.x + std::cos(angle) * float(halfWidth);
        p.originY = s.m_vPos.y + std::sin(angle) * float(halfHeight);
        return;
    }
    float x = s.m_vPos.x, y = s.m_vPos.y;
    // A zero or negative size leaves that coordinate at the position; width 10 at x 100 gives
    // 95..104.
    if (s.m_nAreaWidth > 0)
        x = s.m_vPos.x - float(halfWidth) + float(Below(s.m_nAreaWidth));
    if (s.m_nAreaHeight > 0)
        y = s.m_vPos.y - float(halfHeight) + float(Below(s.m_nAreaHeight));
    if (edge) {
        switch (Below(4)) {
            case 0:
                x = s.m_vPos.x - float(halfWidth);
                break;
            case 1:
                y = s.m_vPos.y - float(halfHeight);
                break;
            case 2:
                x = s.m_vPos.x + float(halfWidth);
                break;
            default:
                y = s.m_vPos.y + float(halfHeight);
                break;
        }
    }
    p.originX = x;
    p.originY = y;
}
