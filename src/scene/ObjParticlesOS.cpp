#include "scene/ObjParticlesOS.h"

#include <algorithm>
#include <cmath>

#include "platform/ParticleQuads.h"
#include "scene/ObjParticles.h"

namespace {

// The alpha (or size) ramp of a particle at an age: up over the in-time from its birth, down over the
// out-time before the end of its life, 1 between. A particle past its life (one that dies only by
// falling) would ramp below 0 and a particle of negative age below 0 too: both stay at 0.
float Ramp(float age, float in, float out, float life) {
    float value = 1.0f;
    if (in != 0 && !(in < age))
        value = age / in;
    else if (out != 0 && age >= life - out)
        value = (out - (age - (life - out))) / out;
    return std::max(value, 0.0f);
}

BlendState ParticleBlend(int16_t mode) {
    // Particles test the screen bit before the multiply bit, unlike sprites.
    if (mode & 1)
        return BlendState::Additive;
    if (mode & 4)
        return BlendState::Screen;
    if (mode & 2)
        return BlendState::Multiply;
    return BlendState::Alpha;
}

} // namespace

CObjParticlesOS::CObjParticlesOS() : m_buffer(kMaxDrawnParticles) {}

CObjParticlesOS::~CObjParticlesOS() = default;

void CObjParticlesOS::ReleaseDeviceObjects() {
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

void CObjParticlesOS::RestoreDeviceObjects() {
    if (m_buffer.empty())
        m_buffer.resize(kMaxDrawnParticles);
}

void CObjParticlesOS::ScreenToWorld(float x, float y, float* outX, float* outY) {
    ScreenToCentred(x, y, outX, outY);
}

void CObjParticlesOS::RenderParticles(CObjParticles* system) {
    const TextureRecord* texture = system ? system->GetTexture() : nullptr;
    if (!texture || !texture->texture || m_buffer.empty() || !g_pRenderDevice)
        return;
    const CObjParticles& s = *system;
    const float alphaCap = s.m_nAlpha != 255 ? float(s.m_nAlpha) / 255.0f : 1.0f;
    const bool premultiply = s.m_nBlendMode > 0;
    const float objectAngle = s.m_vRot[0].z;
    const float clock = s.GetClock();

    size_t count = 0;
    for (const CPoolParticle* p : s.LiveParticles()) {
        if (count == m_buffer.size())
            break;
        float x = 0, y = 0;
        system->ScreenToWorld(p->x, p->y, &x, &y);
        if (s.m_fSwayXAmplitude > 0)
            x += std::sin(p->swayPhaseX) * s.m_fSwayXAmplitude;
        if (s.m_fSwayYAmplitude > 0)
            y += std::sin(p->swayPhaseY) * s.m_fSwayYAmplitude;
        const float age = clock - p->birthTime;
        float alpha = std::min(Ramp(age, s.m_fFadeIn, s.m_fFadeOut, s.m_fLife), alphaCap);
        const float size = Ramp(age, s.m_fGrowTime, s.m_fShrinkTime, s.m_fLife);
        alpha *= s.m_fAlphaFactor;
        const uint32_t colour =
            premultiply ? ParticleColour(s.m_fRed * alpha, s.m_fGreen * alpha, s.m_fBlue * alpha, alpha)
                        : ParticleColour(s.m_fRed, s.m_fGreen, s.m_fBlue, alpha);
        const float angle = objectAngle != 0 ? objectAngle : p->angle;
        BuildParticleQuad(m_buffer[count++], x, y, float(s.m_nWidth) * p->scale * size,
                          float(s.m_nHeight) * p->scale * size, angle, colour);
    }
    if (count > 0)
        g_pRenderDevice->DrawQuads(*texture, m_buffer.data(), count, ParticleBlend(s.m_nBlendMode));
}
