#pragma once
#include <vector>

#include "platform/RenderDevice.h"
#include "scene/Obj.h"

class CObjParticles;

// The drawing half of a particle-system object: every frame it writes one quad per live particle
// into its buffer (fades, growth, sway, spin, colour and blend of the system) and hands the batch to
// the drawing device in one call. The buffer is the device resource of the object: released when the
// device is lost and made again on reset.
class CObjParticlesOS : public CObj {
public:
    static constexpr size_t kMaxDrawnParticles = 2048;

    CObjParticlesOS();
    ~CObjParticlesOS() override;

    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    virtual void RenderParticles(CObjParticles* system);
    // Virtual-screen point to centred coordinates with y up.
    virtual void ScreenToWorld(float x, float y, float* outX, float* outY);

    bool HasBuffer() const { return !m_buffer.empty(); }

private:
    std::vector<TexturedQuad> m_buffer;
};
