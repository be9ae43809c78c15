/*
 * Fills one quad per particle into a buffer of kMaxDrawnParticles slots and hands the filled part
 * to the render device in a single call. ReleaseDeviceObjects frees the buffer,
 * RestoreDeviceObjects makes it again, and DrawParticles does nothing while it is empty.
 */
#include "scene/BaseEmitterOS.h"

#include "platform/ParticleQuads.h"
#include "scene/BaseEmitter.h"

CBaseEmitterOS::CBaseEmitterOS() : m_buffer(kMaxDrawnParticles) {}

CBaseEmitterOS::~CBaseEmitterOS() = default;

void CBaseEmitterOS::ReleaseDeviceObjects() {
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

void CBaseEmitterOS::RestoreDeviceObjects() {
    if (m_buffer.empty())
        m_buffer.resize(kMaxDrawnParticles);
}

void CBaseEmitterOS::ScreenToWorld(float x, float y, float* outX, float* outY) {
    ScreenToCentred(x, y, outX, outY);
}

void CBaseEmitterOS::DrawParticles(CBaseEmitter* emitter) {
    const TextureRecord* texture = emitter ? emitter->GetTexture() : nullptr;
    if (m_buffer.empty() || !texture || !texture->texture || emitter->GetLiveCount() <= 0 || !g_pRenderDevice)
        return;
    size_t count = 0;
    for (const CParticle* p : emitter->Particles()) {
        // Particles beyond the buffer's slots go undrawn this frame.
        if (count == m_buffer.size())
            break;
        // The quads are square: size 8 at scale 0.5 gives a 4-unit edge.
        const float edge = p->size * p->scale;
        BuildParticleQuad(m_buffer[count++], p->position.x, p->position.y, edge, edge, p->angle,
                          ParticleColour(1, 1, 1, p->alpha));
    }
    if (count > 0)
        g_pRenderDevice->DrawQuads(*texture, m_buffer.data(), count,
                                   emitter->IsAdditive() ? BlendState::Additive : BlendState::Alpha);
}
