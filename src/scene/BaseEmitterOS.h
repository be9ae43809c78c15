#pragma once
#include <vector>

#include "platform/RenderDevice.h"

class CBaseEmitter;

// The drawing half of an emitter: one quad per particle, white with the particle's alpha, drawn as
// one batch, additively or alpha-blended. The buffer is the emitter's device resource: released when
// the device is lost and made again on reset.
class CBaseEmitterOS {
public:
    static constexpr size_t kMaxDrawnParticles = 1024;

    CBaseEmitterOS();
    virtual ~CBaseEmitterOS();
    CBaseEmitterOS(const CBaseEmitterOS&) = delete;
    CBaseEmitterOS& operator=(const CBaseEmitterOS&) = delete;

    virtual void DrawParticles(CBaseEmitter* emitter);
    virtual void ReleaseDeviceObjects();
    virtual void RestoreDeviceObjects();
    // Virtual-screen point to centred coordinates with y up.
    virtual void ScreenToWorld(float x, float y, float* outX, float* outY);

    bool HasBuffer() const { return !m_buffer.empty(); }

private:
    std::vector<TexturedQuad> m_buffer;
};
