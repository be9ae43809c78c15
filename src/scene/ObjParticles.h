#pragma once
#include <cstdint>
#include <vector>

#include "scene/ObjParticlesOS.h"
#include "scene/ParticlePool.h"

struct TextureRecord;
class RecordReader;

// A scene object that keeps spawning small textured particles from a point, an area, a polygon or an
// ellipse and moves them on closed-form paths (velocity, gravity, an optional pull toward a point,
// sway, spin). It can run continuously or cycle between on and off phases, be paused, and is
// pre-warmed at load. Its particles come from the shared pool.
class CObjParticles : public CObjParticlesOS {
public:
    static constexpr int kChunkFieldCount = 42;
    // Particles die by age, or in this mode only when they fall to this line.
    static constexpr int16_t kDeathByFall = 2;
    static constexpr float kFallLine = 800.0f;
    // A polygon spawn draws points in its bounds until one lands inside; a sliver of a polygon could
    // keep that going for ever, so the last draw is kept after this many.
    static constexpr int kPolygonDraws = 64;

    enum SpawnShape : int16_t { ShapeInside = 0, ShapeEdge = 1, ShapeEllipse = 2 };

    CObjParticles();
    ~CObjParticles() override;

    bool Load(const char* name) override;
    void Render() override;
    void Update(float seconds) override;
    bool HitTestImage(short, short, bool, bool) override { return false; }
    bool Read(FileStream* stream) override;
    void ReleaseDeviceObjects() override { CObjParticlesOS::ReleaseDeviceObjects(); }
    void RestoreDeviceObjects() override { CObjParticlesOS::RestoreDeviceObjects(); }
    void MoveBy(short dx, short dy) override;
    void ScreenToWorld(float x, float y, float* outX, float* outY) override {
        CObjParticlesOS::ScreenToWorld(x, y, outX, outY);
    }

    void SetDefaults();
    // mode not 0 starts a cycling system in its on phase, 0 in its off phase.
    void Reset(int mode);
    void Prewarm();
    void Simulate(float seconds);
    void Pause() { m_bPaused = 1; }
    void Resume() { m_bPaused = 0; }
    bool IsFinished() const { return !m_bOnPhase && m_live.empty(); }
    void ReleaseParticles();

    const std::vector<CPoolParticle*>& LiveParticles() const { return m_live; }
    TextureRecord* GetTexture() const { return m_pTexture; }
    float GetClock() const { return m_fClock; }
    bool IsPaused() const { return m_bPaused != 0; }
    bool IsOnPhase() const { return m_bOnPhase != 0; }
    float GetCycleTimer() const { return m_fCycleTimer; }
    float GetSpawnTimer() const { return m_fSpawnTimer; }

    // The system's settings ('SYST' chunk field numbers in brackets).
    int16_t m_nCount = 3;                                    // (7) particles per spawn
    float m_fVelocityX = 0, m_fVelocityY = -75;              // (4, 5) pixels per second
    float m_fInterval = 0.25f;                               // (8) seconds between spawns
    float m_fScale = 1.0f;                                   // (13)
    int16_t m_nAreaWidth = 10, m_nAreaHeight = 0;            // (10, 9)
    float m_fRed = 1, m_fGreen = 1, m_fBlue = 1;             // (1-3) 0..1
    float m_fAlphaFactor = 1.0f;                             // (39)
    float m_fLife = 5.0f;                                    // (14) seconds
    int16_t m_nDeathMode = 0;                                // (15)
    float m_fGravity = 9.8f;                                 // (23) pixels per second squared, y down
    float m_fSwayXAmplitude = 0, m_fSwayXRate = 0;           // (21, 22) pixels, radians per second
    uint8_t m_bCycling = 0;                                  // (16)
    float m_fOnTime = 3.0f, m_fOffTime = 5.0f;               // (17, 18) seconds
    int16_t m_nVelocityXSpread = 20, m_nVelocityYSpread = 0; // (26, 27) whole pixels per second
    float m_fSpin = 0;                                       // (29) radians per second
    int16_t m_nSpinSpread = 0;                               // (30)
    int16_t m_nAttractionX = 0, m_nAttractionY = 0;          // (41, 42) relative to the object
    float m_fAttraction = 0;                                 // (40)
    float m_fFadeIn = 1.0f, m_fFadeOut = 1.0f;               // (24, 25) seconds
    float m_fSwayYAmplitude = 0, m_fSwayYRate = 0;           // (31, 32)
    float m_fGrowTime = 0, m_fShrinkTime = 0;                // (33, 34) seconds
    float m_fPrewarm = 1.0f;                                 // (35) seconds; also one frame's cap
    int16_t m_nCountSpread = 0;                              // (12)
    float m_fScaleSpread = 0;                                // (11)
    float m_fOnSpread = 0, m_fOffSpread = 0;                 // (36, 37) seconds
    int16_t m_nSpawnShape = ShapeInside;                     // (38)

private:
    bool ReadSystemChunk(RecordReader& reader);
    // Advances by total seconds in steps of the spawn interval and a last remainder.
    void SimulateInSteps(float total);
    bool UpdateCycle(float seconds);
    void Spawn();
    void PlaceOrigin(CPoolParticle& particle);
    void PlaceInBox(CPoolParticle& particle, const RECT& box, bool polygon, bool truncateEllipse);
    void PlaceAroundPosition(CPoolParticle& particle);
    float PhaseLength(float length, float spread);

    std::vector<CPoolParticle*> m_live; // oldest first
    TextureRecord* m_pTexture = nullptr;
    float m_fClock = 0;
    float m_fSpawnTimer = 0.25f;
    float m_fCycleTimer = 0;
    uint8_t m_bOnPhase = 0;
    uint8_t m_bPaused = 0;
};
