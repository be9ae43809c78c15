/*
 * Runs the particle life cycle: each update reaps the particles that died in the previous move,
 * moves the rest and lets the interval timer call Emit. Emit makes particles at the emitter
 * position with random velocity, life, spin and size. m_nLiveCount rises on emission, falls on
 * reaping and caps each emission at kMaxParticles. The texture is a counted reference from
 * g_pTextureSource, given back on reload and in the destructor.
 */
#include "scene/BaseEmitter.h"

#include <algorithm>
#include <cmath>

#include "core/MathUtil.h"
#include "core/Random.h"
#include "platform/TextureSource.h"

namespace {
// With the step cap, one call advances at most 1000 s (100000 steps of 0.01); the rest of a longer
// span is lost.
constexpr float kFixedStep = 0.01f;
constexpr int kMaxFixedSteps = 100000;
} // namespace

CBaseEmitter::CBaseEmitter() = default;

CBaseEmitter::~CBaseEmitter() {
    Clear();
    if (m_pTexture && g_pTextureSource)
        g_pTextureSource->Release(m_pTexture);
    m_pTexture = nullptr;
}

float CBaseEmitter::RandSigned() {
    // The first draw over kRandomMax is the magnitude, and the low bit of a second draw is the
    // sign.
    const float value = float(RandomNext()) / float(kRandomMax);
    return (RandomNext() & 1) ? value : -value;
}

float CBaseEmitter::RandScaled(float x) {
    return x * float(RandomNext()) / float(kRandomMax);
}

bool CBaseEmitter::LoadTexture(const char* file) {
    // A second load gives the first image back rather than keeping a reference for ever.
    if (m_pTexture && g_pTextureSource)
        g_pTextureSource->Release(m_pTexture);
    // The old texture has already been given back, so a failed load leaves none and returns false.
    m_pTexture = g_pTextureSource && file ? g_pTextureSource->Load(file) : nullptr;
    return m_pTexture != nullptr;
}

bool CBaseEmitter::Setup(const char* textureFile, int16_t, float interval, float countBase,
                         float countRandom) {
    if (!LoadTexture(textureFile))
        return false;
    m_fInterval = interval;
    m_fCountBase = countBase;
    m_fCountRandom = countRandom;
    return true;
}

void CBaseEmitter::SetPosition(float x, float y) {
    ScreenToWorld(x, y, &m_vPosition.x, &m_vPosition.y);
    m_vPosition.z = 0;
}

void CBaseEmitter::SetModes(bool additive, bool scaleIn, bool scaleOut) {
    m_bAdditive = additive;
    m_bScaleIn = scaleIn;
    m_bScaleOut = scaleOut;
    // Particles made after this call neither fade in nor fade out.
    m_bFadeIn = 0;
    m_bFadeOut = 0;
}

void CBaseEmitter::SetSpin(float speed, bool random) {
    m_fSpinSpeed = speed;
    m_bRandomSpin = random;
}

void CBaseEmitter::SetScale(float size, bool random, bool scaleIn, bool scaleOut, bool dieWhenShrunk) {
    m_fSize = size;
    m_bRandomSize = random;
    m_bScaleIn = scaleIn;
    m_bScaleOut = scaleOut;
    m_bDieWhenShrunk = dieWhenShrunk;
}

void CBaseEmitter::SetLife(float base, float random) {
    m_fLifeBase = base;
    m_fLifeRandom = random;
}

void CBaseEmitter::Render() {
    if (m_bActive)
        DrawParticles(this);
}

bool CBaseEmitter::IsFinished() const {
    // The live count still includes particles that died in the last move until the next Reap.
    return !(m_bActive && (m_bEmitting || m_nLiveCount > 0));
}

void CBaseEmitter::Clear() {
    for (CParticle* particle : m_particles)
        delete particle;
    m_particles.clear();
    m_nLiveCount = 0;
}

int CBaseEmitter::EmitCount() const {
    // Base 3, random 2 and a draw of -0.5 give 2. With 1023 live, the cap cuts any count to 1, and
    // a result of zero or less makes Emit do nothing.
    int n = TruncateTo<int>(m_fCountBase + RandSigned() * m_fCountRandom);
    if (n > kMaxParticles - m_nLiveCount)
        n = kMaxParticles - m_nLiveCount;
    return n;
}

void CBaseEmitter::InitParticle(CParticle& p) const {
    p.alive = 1;
    p.alpha = 1;
    p.scale = 1;
    p.angle = 0;
    p.age = 0;
    // The defaults give lives of 0.5 to 1.5 s. A random size or spin multiplies the whole value by
    // -1..1, so it can be negative.
    p.life = m_fLifeBase + RandSigned() * m_fLifeRandom;
    p.spin = m_bRandomSpin ? RandSigned() * m_fSpinSpeed : m_fSpinSpeed;
    p.size = m_bRandomSize ? RandSigned() * m_fSize : m_fSize;
    p.fadingIn = m_bFadeIn;
    p.fadeOut = m_bFadeOut;
    p.scalingIn = m_bScaleIn;
    p.scalingOut = m_bScaleOut;
    p.dieWhenShrunk = m_bDieWhenShrunk;
    if (p.fadingIn)
        p.alpha = 0;
    if (p.scalingIn)
        p.scale = 0;
}

void CBaseEmitter::Append(CParticle* particle) {
    m_particles.push_back(particle);
}

void CBaseEmitter::Reap() {
    size_t kept = 0;
    for (CParticle* particle : m_particles) {
        if (particle->alive) {
            m_particles[kept++] = particle;
        } else {
            delete particle;
            --m_nLiveCount;
        }
    }
    m_particles.resize(kept);
}

void CBaseEmitter::MoveParticles(float seconds) {
    for (CParticle* particle : m_particles)
        MoveParticle(*particle, seconds);
}

// Every fade and scale ramp runs at 1 per second. Without additive mode a particle that scales out
// shrinks from the moment it has grown, not only at the end of its life.
void CBaseEmitter::MoveParticle(CParticle& p, float dt) const {
    p.previousPosition = p.position;
    p.velocity.x += m_vGravity.x * dt;
    p.velocity.y += m_vGravity.y * dt;
    p.velocity.z += m_vGravity.z * dt;
    p.position.x += p.velocity.x * dt;
    p.position.y += p.velocity.y * dt;
    p.position.z += p.velocity.z * dt;
    p.angle += p.spin * dt;

    if (!m_bAdditive) {
        // While fading in, the age stands still, so life counts from the end of the fade.
        if (p.fadingIn) {
            p.alpha += dt;
            if (p.alpha > 1) {
                p.alpha = 1;
                p.fadingIn = 0;
            }
        } else {
            p.age += dt;
            // Past its life, a fading-out particle loses alpha at 1 per second and dies at 0; one
            // that dies when shrunk waits for its scale, and any other dies at once.
            if (p.age >= p.life) {
                if (p.fadeOut) {
                    p.alpha -= dt;
                    if (p.alpha <= 0) {
                        p.alpha = 0;
                        p.alive = 0;
                    }
                } else if (!p.dieWhenShrunk) {
                    p.alive = 0;
                }
            }
            if (!p.scalingIn && p.scalingOut) {
                p.scale -= dt;
                if (p.scale <= 0) {
                    p.scale = 0;
                    if (p.dieWhenShrunk)
                        p.alive = 0;
                }
            }
        }
    } else if (!p.scalingIn) {
        // In additive mode fading is ignored. Ageing waits until any scale-in is done, and past
        // its life a particle shrinks to 0 at 1 per second or dies at once.
        p.age += dt;
        if (p.age >= p.life) {
            if (p.scalingOut) {
                p.scale -= dt;
                if (p.scale <= 0) {
                    p.scale = 0;
                    p.alive = 0;
                }
            } else {
                p.alive = 0;
            }
        }
    }

    if (p.scalingIn) {
        p.scale += dt;
        if (p.scale > 1) {
            p.scale = 1;
            p.scalingIn = 0;
        }
    }
}

bool CBaseEmitter::TimerRanOut(float seconds, bool strictlyPast) {
    m_fTimer += seconds;
    // The remainder is dropped: interval 0.5 and steps of 0.3 emit at 0.6 and 1.2, not at 0.5 and
    // 1.0. With the non-strict test, an interval of 0 or less runs out on every call.
    if (strictlyPast ? !(m_fTimer > m_fInterval) : !(m_fTimer >= m_fInterval))
        return false;
    m_fTimer = 0;
    return true;
}

void CBaseEmitter::Update(float seconds) {
    if (!m_bActive)
        return;
    Reap();
    MoveParticles(seconds);
    // The base emits whenever its timer runs out, emitting or not.
    if (TimerRanOut(seconds, false))
        Emit();
}

void CBaseEmitter::UpdateFixedStep(float seconds, bool skipMove) {
    if (!m_bActive || !(seconds > 0))
        return;
    // Counted in whole steps: subtracting 0.01 from a large float can leave it unchanged.
    const int steps = int(std::min(std::ceil(seconds / kFixedStep), float(kMaxFixedSteps)));
    float left = seconds;
    for (int i = 0; i < steps && left > 0; ++i) {
        const float step = std::min(left, kFixedStep);
        left -= step;
        Reap();
        // With skipMove, particles are still reaped and emitted but never age, so new ones pile up
        // at the emitter position until the cap.
        if (!skipMove)
            MoveParticles(step);
        if (TimerRanOut(step, false))
            Emit();
    }
}

void CBaseEmitter::Emit() {
    const int n = EmitCount();
    if (n <= 0)
        return;
    m_nLiveCount += n;
    for (int i = 0; i < n; ++i) {
        auto* particle = new CParticle;
        InitParticle(*particle);
        particle->position = m_vPosition;
        particle->previousPosition = m_vPosition;
        particle->velocity = Vec3{RandSigned() * m_fSpeed, RandSigned() * m_fSpeed, 0};
        Append(particle);
    }
}
