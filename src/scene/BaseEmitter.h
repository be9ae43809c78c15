#pragma once
#include <cstdint>
#include <vector>

#include "scene/BaseEmitterOS.h"
#include "scene/Particle.h"

struct TextureRecord;

// A short-lived particle effect that code makes on the fly (not a scene object): it owns its
// particles, emits them on a timer or on demand, moves, spins, fades and scales them, and kills them
// at the end of their life. Works in centred coordinates with y up; sizes in pixels, times in seconds.
class CBaseEmitter : public CBaseEmitterOS {
public:
    static constexpr int kMaxParticles = 1024;

    CBaseEmitter();
    ~CBaseEmitter() override;

    void ReleaseDeviceObjects() override { CBaseEmitterOS::ReleaseDeviceObjects(); }
    void RestoreDeviceObjects() override { CBaseEmitterOS::RestoreDeviceObjects(); }
    void ScreenToWorld(float x, float y, float* outX, float* outY) override {
        CBaseEmitterOS::ScreenToWorld(x, y, outX, outY);
    }
    // Loads the particle image; false when it does not load, and then the three values stay as they were.
    virtual bool Setup(const char* textureFile, int16_t unused, float interval, float countBase,
                       float countRandom);
    virtual void Render();
    // Advances in steps of 0.01 s (the last one shorter); with skipMove the particles are not moved.
    virtual void UpdateFixedStep(float seconds, bool skipMove);
    virtual void Update(float seconds);
    virtual bool LoadTexture(const char* file);
    virtual bool IsFinished() const;
    virtual void Emit();
    virtual void Clear();

    // A virtual-screen point becomes the centre.
    void SetPosition(float x, float y);
    void SetEmitting(bool on) { m_bEmitting = on; }
    // Also ends fading in and out.
    void SetModes(bool additive, bool scaleIn, bool scaleOut);
    void SetSpin(float speed, bool random);
    void SetScale(float size, bool random, bool scaleIn, bool scaleOut, bool dieWhenShrunk);
    void SetLife(float base, float random);

    // -1..1: a 15-bit fraction, signed by a second draw (odd: plus).
    static float RandSigned();
    // x times a 15-bit fraction.
    static float RandScaled(float x);

    TextureRecord* GetTexture() const { return m_pTexture; }
    int32_t GetLiveCount() const { return m_nLiveCount; }
    const std::vector<CParticle*>& Particles() const { return m_particles; }
    bool IsAdditive() const { return m_bAdditive != 0; }
    bool IsEmitting() const { return m_bEmitting != 0; }
    float GetInterval() const { return m_fInterval; }
    float GetCountBase() const { return m_fCountBase; }

    Vec3 m_vPosition;
    Vec3 m_vGravity;
    uint8_t m_bActive = 1;           // an inactive emitter neither moves, emits nor draws
    uint8_t m_bKeepWhenFinished = 0; // the scene's list keeps it after it has finished
    float m_fSpeed = 0;              // initial speed of the base emission

protected:
    // Particles this emission may add: the count with its random part, cut to what fits.
    int EmitCount() const;
    void InitParticle(CParticle& particle) const;
    void MoveParticles(float seconds);
    void MoveParticle(CParticle& particle, float seconds) const;
    // Deletes the particles that died in the last move.
    void Reap();
    // One step of the timer; true when it ran out (and was restarted).
    bool TimerRanOut(float seconds, bool strictlyPast);
    void Append(CParticle* particle);

    TextureRecord* m_pTexture = nullptr;
    uint8_t m_bEmitting = 0;
    uint8_t m_bAdditive = 0;
    uint8_t m_bFadeIn = 0, m_bFadeOut = 0;
    uint8_t m_bScaleIn = 0, m_bScaleOut = 0, m_bDieWhenShrunk = 0;
    float m_fTimer = 0;
    float m_fInterval = 0;
    float m_fCountBase = 1.0f, m_fCountRandom = 0;
    float m_fLifeBase = 1.0f, m_fLifeRandom = 0.5f;
    float m_fSpinSpeed = 0;
    float m_fRingAngle = 0;
    uint8_t m_bRandomSpin = 0;
    float m_fSize = 1.0f;
    uint8_t m_bRandomSize = 0;
    int32_t m_nLiveCount = 0;
    std::vector<CParticle*> m_particles; // owned, in emission order
};
