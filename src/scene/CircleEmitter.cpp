#include "scene/CircleEmitter.h"

#include <cmath>

namespace {
constexpr float kTwoPi = 6.2831853f;
} // namespace

CCircleEmitter::CCircleEmitter(float x, float y, float radius) : m_fRadius(radius) {
    SetPosition(x, y);
    m_fRingAngle = 0;
    m_bRingMode = 0;
}

void CCircleEmitter::Update(float seconds) {
    if (!m_bActive)
        return;
    Reap();
    MoveParticles(seconds);
    if (TimerRanOut(seconds, true) && m_bEmitting)
        Emit();
}

void CCircleEmitter::Emit() {
    const int n = EmitCount();
    if (n <= 0)
        return;
    m_nLiveCount += n;
    const float step = kTwoPi / float(n);
    for (int i = 0; i < n; ++i) {
        auto* particle = new CParticle;
        InitParticle(*particle);
        float dx = 0, dy = 0;
        if (m_bRingMode) {
            dx = std::cos(m_fRingAngle) * m_fRadius;
            dy = std::sin(m_fRingAngle) * m_fRadius;
        } else {
            const float angle = RandScaled(kTwoPi);
            const float distance = RandSigned() * m_fRadius;
            dx = std::cos(angle) * distance;
            dy = std::sin(angle) * distance;
        }
        particle->position = Vec3{m_vPosition.x + dx, m_vPosition.y + dy, 0};
        particle->previousPosition = particle->position;
        particle->velocity = Vec3{};
        Append(particle);
        // Wrapped by a whole turn, not to 0: a ring that ends a hair below 2 pi would otherwise
        // start the next emission with two particles on the same spot.
        m_fRingAngle += step;
        if (m_fRingAngle > kTwoPi)
            m_fRingAngle -= kTwoPi;
    }
}
