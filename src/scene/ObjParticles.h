#pragma once
#include <cstdint>
#include <memory>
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
    // keep that going for ever, so after this many the particle starts at the middle of the bounds.
    static constexpr int kPolygonDraws = 64;
    // What one update (or the pre-warm at load) may cost, whatever the record says; no sound record
    // comes near, since a long run keeps only its last steps (see RunSteps) and a system holds at most
    // 2048 particles. Steps taken one by one: a run of more skips its earliest. Particles spawned: past
    // these, no more in the update. Particles checked, or scheduled to be, for a fall between the
    // steps: past these, the falls are found at the last step. Polygon points visited to place new
    // particles, an edge tested counting as a point and each point drawn as a few: past these, a new
    // particle starts where one placed earlier in the update did.
    static constexpr int kMaxStepsPerUpdate = 1 << 18;
    static constexpr int kMaxSpawnsPerUpdate = 1 << 16;
    static constexpr int kMaxFallChecksPerUpdate = 1 << 14;
    static constexpr int64_t kMaxPolygonPointsPerUpdate = int64_t{1} << 20;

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

    // What the last update (or the pre-warm at load) did.
    struct Work {
        int steps = 0;             // simulation steps taken one by one
        int spawns = 0;            // particles spawned
        int fallChecks = 0;        // particles checked, or scheduled, for a fall between the steps
        int64_t polygonPoints = 0; // polygon points visited to place new particles or aim their pull
    };
    const Work& LastWork() const { return m_work; }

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
    // The polygon's bounds, centre and whether it has no area, worked out once in each update (the
    // points do not move within one).
    struct PolygonFacts {
        bool known = false;
        bool flat = false;
        RECT bounds{};
        short centreX = 0, centreY = 0;
    };

    // The polygon's edges by bands of rows, for the tests of new particles' points.
    struct PolygonRows;

    // A particle due to be checked for a fall, by the clock.
    struct FallCheck {
        double clock = 0;
        uint32_t index = 0; // in m_live
        bool operator>(const FallCheck& other) const { return clock > other.clock; }
    };

    bool ReadSystemChunk(RecordReader& reader);
    void BeginWork();
    const PolygonFacts& Polygon();
    // Advances by total seconds in steps of the spawn interval and a last remainder; with tweens, the
    // object's own update runs at each step, as in the pre-warm.
    void RunSteps(float total, bool tweens);
    // The most steps a new particle can live, counting the one that finds it dead (infinity when that
    // has no bound).
    double LifetimeInSteps();
    // The longest a new particle can take to fall past the line (infinity when it may never).
    double FallHorizon();
    // How many steps from the next on (never the run's last) can neither spawn (the system is full or
    // paused, the pool empty, or its count never adds one) nor find a particle dead.
    int64_t StepsWithNothingToDo(double start, int64_t next, int64_t taken);
    // Passes steps whole intervals in which nothing is spawned, or nothing spawned matters at the end
    // of the run: the particles turn and sway on, the phases and the spawn timer go on; the caller
    // moves the clock.
    void PassSteps(double steps, bool tweens);
    // Goes through the phases of steps whole intervals; returns how many of them count the spawn timer
    // down (those of on phases).
    double PassPhases(double steps);
    double PhaseSteps() const;
    // One frame's step, by seconds.
    void Simulate(float seconds, bool last);
    // A step of the simulation, the clock already advanced. Particles are moved at the last step of an
    // update; at the others only the dead are dropped.
    void Step(float seconds, bool last);
    void MoveParticles(float seconds);
    void DropDead();
    // Between the steps of a run of particles that die by falling, each is checked only when it may have
    // reached the line.
    void BeginFallChecks(double runEnd);
    void ScheduleFallCheck(size_t index);
    void CheckFalls();
    void EndFallChecks();
    struct Target {
        float x = 0, y = 0;
    };
    // Where particles are pulled to (nothing when there is no pull).
    Target AttractionTarget();
    // A particle's y at age t.
    float Height(const CPoolParticle& particle, float t, float targetY) const;
    bool UpdateCycle(float seconds);
    void FlipPhase(bool playSound);
    void PlayCycleSound();
    size_t LiveCount() const { return m_live.size() - m_firstLive - m_nFallen; }
    void Spawn();
    void PlaceOrigin(CPoolParticle& particle);
    void PlaceInBox(CPoolParticle& particle, const RECT& box, bool testInside, bool truncateEllipse);
    POINT PlaceInPolygon(const RECT& box, int width, int height, POINT point);
    void PlaceAroundPosition(CPoolParticle& particle);
    float PhaseLength(float length, float spread);

    std::vector<CPoolParticle*> m_live; // oldest first
    // Within the steps of one update: the particles before this index have died of age, m_nFallen
    // others have fallen (their places hold null), and the live ones have not yet been moved by this
    // much time.
    size_t m_firstLive = 0;
    size_t m_nFallen = 0;
    float m_fUnmoved = 0;
    // The fall checks of a run, soonest first, while it checks them; the clock at its end and where the
    // particles are pulled to.
    std::vector<FallCheck> m_fallChecks;
    bool m_bCheckingFalls = false;
    double m_fallRunEnd = 0;
    float m_fFallTargetY = 0;
    // Points found inside the polygon in this update, for new particles once its tests are used up.
    std::vector<POINT> m_insidePoints;
    TextureRecord* m_pTexture = nullptr;
    float m_fClock = 0;
    float m_fSpawnTimer = 0.25f;
    float m_fCycleTimer = 0;
    uint8_t m_bOnPhase = 0;
    uint8_t m_bPaused = 0;
    Work m_work;
    PolygonFacts m_polygon;
    std::unique_ptr<PolygonRows> m_polygonRows; // made again when the points change
};
