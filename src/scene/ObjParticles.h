#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Random.h"
#include "scene/ObjParticlesOS.h"
#include "scene/ParticlePool.h"
#include "scene/ParticleWork.h"
#include "scene/PolygonRows.h"

class InsideDraws;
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
    // The most points of a polygon an author draws: a spawn from inside a polygon of up to so many
    // points on the screen, its edges crossing up to 500 rows each, is tested in one look, in a mask
    // made once when the points change.
    static constexpr int kMostDrawnPoints = 8192;
    // What one update, or the pre-warm at load, may cost, in units of about a nanosecond of one core
    // (ParticleWork): a run of steps gets this much for each second it simulates, on top of a little, up
    // to a most that takes a system's load to at most 20 ms wherever its work goes. Every record an
    // author would write that the tests hold stays inside, and is simulated exactly as its steps taken
    // one by one would; beyond, a run goes on past its budget (ParticleRun). An ordinary frame's step may
    // spend so much placing new particles in a polygon by its tests; past that, they start where earlier
    // ones did.
    static constexpr int64_t kRunWorkBase = int64_t{1} << 15;
    static constexpr int64_t kRunWorkPerSecond = int64_t{1} << 20;
    static constexpr int64_t kMostRunWork = int64_t{1} << 24;
    static constexpr int64_t kStepWork = int64_t{1} << 17;
    static int64_t RunBudget(float seconds);
    // An update looks at a polygon's points (their bounds, centre and line test, and whether they are
    // those its mask was made of) in so many passes, each point of a pass an edge's work.
    static constexpr int64_t kLookingEdges = 4;
    int64_t LookingCost() const {
        return ParticleWork::kCost[ParticleWork::Edge] * kLookingEdges * int64_t(m_points.size());
    }

    enum SpawnShape : int16_t { ShapeInside = 0, ShapeEdge = 1, ShapeEllipse = 2 };

    // A remainder to draw by, rand() % divisor, without a division: 0 draws nothing.
    struct Remainder {
        uint32_t divisor = 0;
        uint64_t factor = 0;
    };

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
    const ParticleWork& LastWork() const { return m_work; }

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
    friend class ParticleRun;

    // The polygon's bounds, centre and whether it has no area, worked out once in each update (the
    // points do not move within one).
    struct PolygonFacts {
        bool known = false;
        bool flat = false;
        RECT bounds{};
        short centreX = 0, centreY = 0;
        // The bounds' width and height (at least 1), and the factors that take a remainder by them.
        uint32_t width = 1, height = 1;
        uint64_t widthFactor = 0, heightFactor = 0;
    };
    // The random draws of a new particle, part by part (-1: as many as it takes), worked out once in
    // each update.
    struct DrawPlan {
        bool known = false;
        int before = 0, origin = 0, velocityX = 0, velocityY = 0, spin = 0;
        // The remainders the spreads and the area around the position are drawn by.
        Remainder spreadX, spreadY, spinSpread, areaWidth, areaHeight;
    };
    struct Target {
        float x = 0, y = 0;
    };

    bool ReadSystemChunk(RecordReader& reader);
    void BeginWork(int64_t budget);
    const PolygonFacts& Polygon() { return m_polygon.known ? m_polygon : LookAtPolygon(); }
    const PolygonFacts& LookAtPolygon();
    // Advances by total seconds in steps of the spawn interval and a last remainder, as one update per
    // step would; with tweens, the object's own update runs at each step, as in the pre-warm.
    void RunSteps(float total, bool tweens);
    // One step of the simulation, every particle moved, as an ordinary frame takes it.
    void Simulate(float seconds);
    // Where particles are pulled to (nothing when there is no pull).
    Target AttractionTarget();
    // Moves a particle to where the clock puts it; true when it is dead there.
    bool Place(CPoolParticle& particle, const Target& target) const;
    // Counts the phase down by seconds and flips it at its end; false while the system is in an off
    // phase. entered is set when an on phase starts.
    bool CountPhase(float seconds, float& cycleTimer, uint8_t& onPhase, bool& entered);
    void FlipPhase(float& cycleTimer, uint8_t& onPhase);
    void PlayCycleSound();
    // How many particles a spawn adds to a system of live ones with free records left, drawing the
    // count's spread; wanted, if given, is how many it would add with no most and records enough.
    int SpawnCount(size_t live, size_t free, int* wanted = nullptr);
    // Makes a new particle born at clock: its random draws, in their order.
    void MakeParticle(CPoolParticle& particle, float clock);
    // How many random draws MakeParticle takes, or -1 when that depends on what is drawn; with the draws
    // of the origin given, how many it takes with those.
    int DrawsPerParticle(int origin = -1);
    const DrawPlan& Draws() { return m_draws.known ? m_draws : PlanDraws(); }
    const DrawPlan& PlanDraws();
    int DrawsOfOrigin();
    void PlaceOrigin(CPoolParticle& particle);
    void PlaceInBox(CPoolParticle& particle, const RECT& box, bool testInside, bool truncateEllipse);
    POINT PlaceInPolygon(const RECT& box, int width, int height, POINT point);
    POINT DrawInsideMask(const RECT& box, int width, int height, POINT point);
    POINT PointInsideMask();
    // The polygon's points drawn inside its mask, for the runs (its mask made).
    InsideDraws& Inside();
    // Whether the random draws of a particle can be passed over without making it: their number is
    // fixed, or its point is drawn in a polygon's mask.
    bool CanPassOver();
    // What the draws of a particle passed over tell of it.
    struct FallStart {
        uint64_t state = 0;  // the random state before its draws
        float originY = 0;   // the height it starts at
        int spreadDrawn = 0; // the amount drawn for its velocity y's spread, less than 0 when taken off
        int points = 0;      // points drawn for it inside the polygon's mask
    };
    // Takes the random draws of count particles from the random state `state` on (and leaves it after
    // them), as MakeParticle would, without making them, keeping the state before each and the points it
    // drew, and with falls, what tells each one's fall. The work of each particle is the caller's to add.
    void PassOverKeepingStarts(uint64_t& state, FallStart* starts, int count, bool falls);
    float VelocityYSpreadBy(int spreadDrawn) const {
        return spreadDrawn >= 0 ? m_fVelocityY + float(spreadDrawn) : m_fVelocityY - float(-spreadDrawn);
    }
    // Whether every new particle starts at the position's height, drawing a fixed number of draws.
    bool StartsAtOneHeight();
    // Between which heights new particles start.
    struct StartRange {
        float top = 0, bottom = 0;
    };
    StartRange StartHeights();
    void PlaceAroundPosition(CPoolParticle& particle);
    float PhaseLength(float length, float spread);
    std::vector<CPoolParticle*> m_live; // oldest first
    // Points found inside the polygon by its tests, for new particles once an update may test no more.
    std::vector<POINT> m_insidePoints;
    TextureRecord* m_pTexture = nullptr;
    float m_fClock = 0;
    float m_fSpawnTimer = 0.25f;
    float m_fCycleTimer = 0;
    uint8_t m_bOnPhase = 0;
    uint8_t m_bPaused = 0;
    ParticleWork m_work;
    int64_t m_placeUntil = 0; // the work up to which new particles are placed in a polygon by its tests
    PolygonFacts m_polygon;
    DrawPlan m_draws;
    std::unique_ptr<PolygonRows> m_polygonRows; // made again when the points change
    std::unique_ptr<InsideDraws> m_insideDraws; // of m_polygonRows, made when a run first passes a point over
};

inline int CObjParticles::SpawnCount(size_t live, size_t free, int* wanted) {
    int64_t target = int64_t(live) + m_nCount;
    if (m_nCountSpread > 0) {
        const bool add = (RandomNext() & 1) != 0;
        const int amount = RandomNext() % (m_nCountSpread + 1);
        target += add ? amount : -amount;
    }
    if (wanted)
        *wanted = int(std::max<int64_t>(target - int64_t(live), 0));
    // One at a time while the system is short of the target, of its most and of the pool's size, and
    // a record is free.
    const int64_t most = std::min<int64_t>({target, int64_t(kMaxDrawnParticles), int64_t(kParticlePoolSize)});
    return int(std::clamp<int64_t>(most - int64_t(live), 0, int64_t(free)));
}
