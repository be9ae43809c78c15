#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/Random.h"
#include "platform/AudioManager.h"
#include "scene/ObjParticles.h"
#include "scene/ParticlePool.h"
#include "support/AudioWorld.h"
#include "support/FakeTextures.h"
#include "support/MemoryStream.h"
#include "support/ObjectWriter.h"
#include "support/PackWriter.h"
#include "support/ParticleOutlines.h"
#include "support/ParticleRecords.h"
#include "support/StepByStepParticles.h"

namespace {

// The shared pool for the length of a test.
class ParticlesTest : public ::testing::Test {
protected:
    ParticlesTest() {
        ParticlePoolInit();
        SeedRandom(11);
    }
    ~ParticlesTest() override { ParticlePoolFree(); }

    // A visible system whose particles start exactly at its position and stay there unless a test
    // gives them motion.
    static std::unique_ptr<CObjParticles> StillSystem(float x = 100, float y = 100) {
        auto system = std::make_unique<CObjParticles>();
        system->m_bVisible = 1;
        system->m_vPos.x = x;
        system->m_vPos.y = y;
        system->m_nAreaWidth = 0;
        system->m_nVelocityXSpread = 0;
        system->m_fVelocityY = 0;
        system->m_fGravity = 0;
        system->m_fPrewarm = 0;
        return system;
    }

    static void Run(CObjParticles& system, float seconds, float step = 0.25f) {
        for (int i = 0; i < int(std::lround(seconds / step)); ++i)
            system.Update(step);
    }

    FakeTextures textures;
};

// ---- Records ----------------------------------------------------------------------------------------

TEST_F(ParticlesTest, RecordBytesMatchTheLayoutAndReadBack) {
    ObjectRecord common;
    common.fieldCount = 0;
    ParticleChunk chunk;
    chunk.count = 10;
    chunk.red = 0.5f, chunk.green = 0.25f, chunk.blue = 1.0f;
    chunk.velocityX = 2.0f, chunk.velocityY = -1.0f;
    chunk.unused6 = int32_t(0xDDCCBBAA);
    chunk.particles = 7;
    chunk.interval = 0.5f;
    chunk.areaHeight = 4, chunk.areaWidth = 300;
    const std::vector<uint8_t> expected = {
        0x54, 0x52, 0x41, 0x50, // 'PART', last character first
        0x00, 0x00,             // no common fields
        0x54, 0x53, 0x59, 0x53, // 'SYST'
        0x0A, 0x00,             // ten fields
        0x00, 0x00, 0x00, 0x3F, // red 0.5
        0x00, 0x00, 0x80, 0x3E, // green 0.25
        0x00, 0x00, 0x80, 0x3F, // blue 1
        0x00, 0x00, 0x00, 0x40, // velocity x 2
        0x00, 0x00, 0x80, 0xBF, // velocity y -1
        0xAA, 0xBB, 0xCC, 0xDD, // not read
        0x07, 0x00,             // count 7
        0x00, 0x00, 0x00, 0x3F, // interval 0.5
        0x04, 0x00,             // area height 4
        0x2C, 0x01,             // area width 300
    };
    const std::vector<uint8_t> bytes = ObjectWriter::Particles(common, chunk);
    ASSERT_EQ(bytes, expected);

    g_bDataOnlyLoad = true; // nothing spawned: only the fields are compared
    MemoryStream stream(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
    CObjParticles system;
    system.Read(stream);
    g_bDataOnlyLoad = false;
    EXPECT_EQ(stream->position, int32_t(stream.bytes.size()));
    EXPECT_FLOAT_EQ(system.m_fRed, 0.5f);
    EXPECT_FLOAT_EQ(system.m_fGreen, 0.25f);
    EXPECT_FLOAT_EQ(system.m_fBlue, 1.0f);
    EXPECT_FLOAT_EQ(system.m_fVelocityX, 2.0f);
    EXPECT_FLOAT_EQ(system.m_fVelocityY, -1.0f);
    EXPECT_EQ(system.m_nCount, 7);
    EXPECT_FLOAT_EQ(system.m_fInterval, 0.5f);
    EXPECT_EQ(system.m_nAreaHeight, 4);
    EXPECT_EQ(system.m_nAreaWidth, 300);
    // Fields after the tenth keep their defaults.
    EXPECT_FLOAT_EQ(system.m_fScale, 1.0f);
    EXPECT_FLOAT_EQ(system.m_fLife, 5.0f);
    EXPECT_TRUE(system.LiveParticles().empty());
}

TEST_F(ParticlesTest, EveryFieldLandsInItsSetting) {
    ParticleChunk c;
    c.red = 0.1f, c.green = 0.2f, c.blue = 0.3f, c.velocityX = 4, c.velocityY = 5, c.particles = 7;
    c.interval = 0.8f, c.areaHeight = 9, c.areaWidth = 10, c.scaleSpread = 0.11f, c.countSpread = 12;
    c.scale = 1.3f, c.life = 14, c.deathMode = 2, c.cycling = 1, c.onTime = 17, c.offTime = 18;
    c.blendMode = 4, c.unused20 = 0xEE, c.swayXAmplitude = 21, c.swayXRate = 22, c.gravity = 23;
    c.fadeIn = 24, c.fadeOut = 25, c.velocityXSpread = 26, c.velocityYSpread = 27, c.unused28 = -1;
    c.spin = 29, c.spinSpread = 30, c.swayYAmplitude = 31, c.swayYRate = 32, c.growTime = 33;
    c.shrinkTime = 34, c.prewarm = 35, c.onSpread = 36, c.offSpread = 37, c.spawnShape = 1;
    c.alpha = 0.39f, c.attraction = 0.4f, c.attractionX = 41, c.attractionY = 42;
    ObjectRecord common;
    common.name = "smoke";
    std::vector<uint8_t> bytes = ObjectWriter::Particles(common, c);
    ByteWriter next;
    next.PutTag("2DOB");
    bytes.insert(bytes.end(), next.Data().begin(), next.Data().end());

    g_bDataOnlyLoad = true;
    MemoryStream stream(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
    CObjParticles s;
    s.Read(stream);
    g_bDataOnlyLoad = false;
    EXPECT_EQ(stream->position, int32_t(stream.bytes.size()) - 4); // the next record's tag is left
    EXPECT_STREQ(s.GetName(), "smoke");
    const std::vector<float> floats = {
        s.m_fRed,        s.m_fGreen,          s.m_fBlue,           s.m_fVelocityX, s.m_fVelocityY,
        s.m_fInterval,   s.m_fScaleSpread,    s.m_fScale,          s.m_fLife,      s.m_fOnTime,
        s.m_fOffTime,    s.m_fSwayXAmplitude, s.m_fSwayXRate,      s.m_fGravity,   s.m_fFadeIn,
        s.m_fFadeOut,    s.m_fSpin,           s.m_fSwayYAmplitude, s.m_fSwayYRate, s.m_fGrowTime,
        s.m_fShrinkTime, s.m_fPrewarm,        s.m_fOnSpread,       s.m_fOffSpread, s.m_fAlphaFactor,
        s.m_fAttraction};
    const std::vector<float> expectedFloats = {0.1f, 0.2f, 0.3f, 4,  5,  0.8f, 0.11f, 1.3f, 14,
                                               17,   18,   21,   22, 23, 24,   25,    29,   31,
                                               32,   33,   34,   35, 36, 37,   0.39f, 0.4f};
    EXPECT_EQ(floats, expectedFloats);
    const std::vector<int> ints = {
        s.m_nCount,      s.m_nAreaHeight,  s.m_nAreaWidth,       s.m_nCountSpread,     s.m_nDeathMode,
        s.m_bCycling,    s.m_nBlendMode,   s.m_nVelocityXSpread, s.m_nVelocityYSpread, s.m_nSpinSpread,
        s.m_nSpawnShape, s.m_nAttractionX, s.m_nAttractionY};
    EXPECT_EQ(ints, (std::vector<int>{7, 9, 10, 12, 2, 1, 4, 26, 27, 30, 1, 41, 42}));
}

TEST_F(ParticlesTest, ReadingResetsAndPrewarmsUnlessOnlyDataIsWanted) {
    ObjectRecord common;
    ParticleChunk chunk;
    chunk.cycling = 1;
    chunk.prewarm = 1.0f;
    const std::vector<uint8_t> record = ObjectWriter::Particles(common, chunk);
    for (bool dataOnly : {false, true}) {
        g_bDataOnlyLoad = dataOnly;
        MemoryStream stream(std::vector<uint8_t>(record.begin() + 4, record.end()));
        CObjParticles system;
        system.Read(stream);
        g_bDataOnlyLoad = false;
        EXPECT_EQ(system.IsOnPhase(), !dataOnly);
        EXPECT_FLOAT_EQ(system.GetClock(), dataOnly ? 0.0f : 1.0f);
        EXPECT_EQ(system.LiveParticles().size(), dataOnly ? 0u : 12u); // four spawns of three
        EXPECT_FALSE(system.IsVisible());                              // only visible while pre-warming
    }
    // Without the chunk the stream is set back for the next record.
    ByteWriter bare;
    ObjectWriter::Common(bare, common);
    bare.PutTag("SPOT");
    MemoryStream stream(bare.Data());
    CObjParticles system;
    system.Read(stream);
    EXPECT_EQ(stream->position, int32_t(stream.bytes.size()) - 4);
    EXPECT_EQ(system.GetClock(), 0.0f);
}

// ---- Spawning and moving ----------------------------------------------------------------------------

TEST_F(ParticlesTest, DefaultsRiseFromALineAndSlowUnderGravity) {
    CObjParticles system;
    system.m_bVisible = 1;
    EXPECT_TRUE(system.m_bNotPickable);
    EXPECT_FLOAT_EQ(system.m_vPos.x, 683.0f);
    system.Update(0.25f);
    ASSERT_EQ(system.LiveParticles().size(), 3u);
    for (const CPoolParticle* p : system.LiveParticles()) {
        EXPECT_GE(p->originX, 678.0f);
        EXPECT_LT(p->originX, 688.0f);
        EXPECT_FLOAT_EQ(p->originY, 384.0f);
        EXPECT_LE(std::fabs(p->velocityX), 20.0f);
        EXPECT_FLOAT_EQ(p->velocityY, -75.0f);
    }
    const CPoolParticle* first = system.LiveParticles()[0];
    Run(system, 2.0f);
    const float t = 2.0f;
    EXPECT_FLOAT_EQ(first->y, 384.0f - 75.0f * t + 4.9f * t * t);
    EXPECT_FLOAT_EQ(first->x, first->originX + first->velocityX * t);
    // Three every quarter second, each living 5 s: births from 5.0 to 10.0 are alive at 10.0.
    Run(system, 7.75f);
    EXPECT_FLOAT_EQ(system.GetClock(), 10.0f);
    EXPECT_EQ(system.LiveParticles().size(), 63u);
}

TEST_F(ParticlesTest, DeathByAgeOrByFallingPastTheLine) {
    struct Case {
        int16_t deathMode;
        float diesAfter; // seconds after the spawn; the fall reaches y 800 at t = sqrt(2)
    };
    for (const Case& c : {Case{0, 0.75f}, Case{2, 1.5f}}) {
        auto system = StillSystem(100, 700);
        system->m_fGravity = 100.0f;
        system->m_fLife = 0.5f;
        system->m_nCount = 1;
        system->m_nDeathMode = c.deathMode;
        system->Update(0.25f);
        system->Pause();
        float age = 0;
        while (!system->LiveParticles().empty() && age < 5) {
            system->Update(0.25f);
            age += 0.25f;
        }
        EXPECT_FLOAT_EQ(age, c.diesAfter) << "death mode " << c.deathMode;
    }
}

TEST_F(ParticlesTest, ParticlesComeFromThePoolAndGoBack) {
    auto system = StillSystem();
    system->m_fInterval = 0.5f;
    system->m_fLife = 0.6f;
    system->Reset(0); // the spawn timer takes the new interval
    Run(*system, 0.5f);
    ASSERT_EQ(system->LiveParticles().size(), 3u);
    EXPECT_EQ(system->LiveParticles()[0], &g_particlePool[0]); // from the front, in order
    EXPECT_EQ(system->LiveParticles()[2], &g_particlePool[2]);
    Run(*system, 1.0f); // spawns at 1.0 and 1.5; the first three die at 1.25
    EXPECT_EQ(system->LiveParticles().size(), 6u);
    EXPECT_EQ(system->LiveParticles()[3], &g_particlePool[6]);
    EXPECT_EQ(g_freeParticles.size(), kParticlePoolSize - 6);
    EXPECT_EQ(g_freeParticles.back(), &g_particlePool[2]); // the dead go to the back
    system.reset();
    EXPECT_EQ(g_freeParticles.size(), kParticlePoolSize);
    std::set<CPoolParticle*> distinct(g_freeParticles.begin(), g_freeParticles.end());
    EXPECT_EQ(distinct.size(), kParticlePoolSize);
}

TEST_F(ParticlesTest, OneSystemHoldsAtMost2048AndThePoolRunsOut) {
    std::vector<std::unique_ptr<CObjParticles>> systems;
    for (int i = 0; i < 5; ++i) {
        systems.push_back(StillSystem());
        systems.back()->m_nCount = 100;
        systems.back()->m_fLife = 1000.0f;
        Run(*systems.back(), 6.0f);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(systems[size_t(i)]->LiveParticles().size(), 2048u);
    EXPECT_TRUE(systems[4]->LiveParticles().empty()); // nothing left for the fifth
    EXPECT_TRUE(g_freeParticles.empty());
    systems[0].reset();
    Run(*systems[4], 0.25f);
    EXPECT_EQ(systems[4]->LiveParticles().size(), 100u);
}

TEST_F(ParticlesTest, PausedSystemLetsItsParticlesFinish) {
    auto system = StillSystem();
    system->m_fLife = 1.0f;
    EXPECT_TRUE(system->IsFinished()); // nothing spawned yet and no cycling
    Run(*system, 0.5f);
    system->Pause();
    EXPECT_FALSE(system->IsFinished());
    Run(*system, 0.75f);
    EXPECT_FALSE(system->IsFinished());
    Run(*system, 0.5f);
    EXPECT_TRUE(system->IsFinished());
    system->Resume();
    Run(*system, 0.25f);
    EXPECT_EQ(system->LiveParticles().size(), 3u);
}

TEST_F(ParticlesTest, LongFramesAdvanceByThePrewarmTimeAtMost) {
    struct Case {
        float interval, prewarm, frame, advance;
    };
    for (const Case& c :
         {Case{0.25f, 1.0f, 3.0f, 1.0f}, Case{0.25f, 1.0f, 0.5f, 0.5f}, Case{0.0f, 1.0f, 3.0f, 1.0f},
          Case{-1.0f, 1.0f, 3.0f, 1.0f}, Case{1e-7f, 1.0f, 3.0f, 1.0f}, Case{0.25f, 0.0f, 3.0f, 3.0f}}) {
        auto system = StillSystem();
        system->m_fInterval = c.interval;
        system->m_fPrewarm = c.prewarm;
        system->m_fLife = 100.0f;
        system->Update(c.frame);
        EXPECT_NEAR(system->GetClock(), c.advance, 1e-3f) << "interval " << c.interval;
        EXPECT_LE(system->LiveParticles().size(), 2048u);
    }
    auto hidden = StillSystem();
    hidden->m_bVisible = 0;
    hidden->Update(0.5f);
    EXPECT_EQ(hidden->GetClock(), 0.0f);
}

TEST_F(ParticlesTest, NewParticlesSpreadTheirVelocitySpinAndScale) {
    auto system = StillSystem();
    system->m_nCount = 200;
    system->m_fVelocityX = 10;
    system->m_nVelocityXSpread = 5;
    system->m_nVelocityYSpread = -3; // taken as 3
    system->m_fSpin = 2.0f;
    system->m_nSpinSpread = 1;
    system->m_fScaleSpread = 0.5f;
    system->m_fLife = 100;
    Run(*system, 1.0f);
    std::set<int> directions;
    for (const CPoolParticle* p : system->LiveParticles()) {
        EXPECT_GE(p->velocityX, 5.0f);
        EXPECT_LE(p->velocityX, 15.0f);
        EXPECT_LE(std::fabs(p->velocityY), 3.0f);
        EXPECT_GE(p->spinSpeed, 1.0f);
        EXPECT_LE(p->spinSpeed, 3.0f);
        EXPECT_GE(p->scale, 0.5f);
        EXPECT_LE(p->scale, 1.5f);
        EXPECT_FLOAT_EQ(p->angle,
                        p->spinSpeed * (system->GetClock() - p->birthTime) * float(p->spinDirection));
        EXPECT_FLOAT_EQ(p->swayPhaseX, p->birthTime); // the clock at the spawn
        directions.insert(p->spinDirection);
    }
    EXPECT_EQ(directions, (std::set<int>{-1, 1}));
}

TEST_F(ParticlesTest, AttractionPullsHarderWithAge) {
    auto system = StillSystem(100, 100);
    system->m_nCount = 1;
    system->m_fAttraction = 0.25f;
    system->m_nAttractionX = 20;
    system->Update(0.25f);
    system->Pause();
    const CPoolParticle* p = system->LiveParticles()[0];
    Run(*system, 1.0f);
    EXPECT_FLOAT_EQ(p->x, 100.0f + 20.0f * 0.25f * 1.0f);
    EXPECT_FLOAT_EQ(p->y, 100.0f);
    // With a hit rectangle the pull goes to its centre (plus the offset).
    system->m_rcHit = RECT{0, 0, 60, 40};
    Run(*system, 1.0f);
    EXPECT_FLOAT_EQ(p->x, 100.0f + (50.0f - 100.0f) * 0.25f * 2.0f);
    EXPECT_FLOAT_EQ(p->y, 100.0f + (20.0f - 100.0f) * 0.25f * 2.0f);
}

TEST_F(ParticlesTest, ResetAndMovesKeepParticlesWhereTheyAre) {
    auto system = StillSystem(100, 100);
    system->m_nCount = 1;
    system->m_fVelocityX = 10;
    system->m_fLife = 2.0f;
    system->Update(0.25f);
    system->Pause();
    const CPoolParticle* p = system->LiveParticles()[0];
    Run(*system, 1.0f);
    EXPECT_FLOAT_EQ(p->x, 110.0f);
    system->Reset(-1);
    EXPECT_EQ(system->GetClock(), 0.0f);
    EXPECT_FALSE(system->IsPaused());
    system->Pause();
    system->Update(0.25f);
    EXPECT_FLOAT_EQ(p->x, 112.5f); // its age went on from 1.0
    system->MoveBy(-50, 30);
    system->Update(0.25f);
    EXPECT_FLOAT_EQ(p->x, 65.0f);
    EXPECT_FLOAT_EQ(p->y, 130.0f);
    EXPECT_FLOAT_EQ(system->m_vPos.x, 50.0f);
    Run(*system, 0.75f); // dies at age 2, on time
    EXPECT_TRUE(system->LiveParticles().empty());
}
// ---- The pre-warm and updates against step by step --------------------------------------------------

// A record read as a scene reads it: reset and pre-warmed, unless only its data is wanted.
std::unique_ptr<CObjParticles> ReadSystem(const std::vector<uint8_t>& record, bool dataOnly = false) {
    g_bDataOnlyLoad = dataOnly;
    MemoryStream stream(std::vector<uint8_t>(record.begin() + 4, record.end()));
    auto system = std::make_unique<CObjParticles>();
    system->Read(stream);
    g_bDataOnlyLoad = false;
    return system;
}

using Outline = std::vector<std::pair<int32_t, int32_t>>;

// The corners joined by edges each cut into ten points.
Outline CutEdges(const Outline& corners) {
    Outline points;
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto [x0, y0] = corners[i];
        const auto [x1, y1] = corners[(i + 1) % corners.size()];
        for (int k = 0; k < 10; ++k)
            points.push_back({x0 + (x1 - x0) * k / 10, y0 + (y1 - y0) * k / 10});
    }
    return points;
}

using ParticleOutlines::Grass;
using ParticleOutlines::Star;

// A comb of teeth standing up from one base: tooth k from x = left + period k, width wide and height
// tall, four points each, closed along the base's foot: 4 teeth + 3 points.
Outline Comb(int teeth, int32_t left, int32_t period, int32_t width, int32_t height) {
    Outline points;
    for (int k = 0; k < teeth; ++k) {
        const int32_t x = left + period * k;
        points.push_back({x, 700});
        points.push_back({x, 700 - height});
        points.push_back({x + width, 700 - height});
        points.push_back({x + width, 700});
    }
    points.push_back({left + period * teeth, 700});
    points.push_back({left + period * teeth, 710});
    points.push_back({left, 710});
    return points;
}

// Teeth from one edge of the screen to the other, whose bounds are the screen's.
Outline TeethAcrossTheScreen() {
    Outline points;
    for (int32_t x = 0; x < 1366; x += 20)
        points.insert(points.end(), {{x, 767}, {x + 10, 0}});
    points.push_back({1365, 767});
    return points;
}

// Grass of thin blades, two points each, of uneven heights 0.6 pixels apart: blades + 3 points.
Outline ThinGrass(int blades) {
    Outline points;
    for (int k = 0; k < blades; ++k) {
        points.push_back({50 + 3 * k / 5, 700});
        points.push_back({51 + 3 * k / 5, 640 - 3 * (k % 7)});
    }
    points.push_back({1300, 700});
    points.push_back({1300, 740});
    points.push_back({50, 740});
    return points;
}

// What a system holds at one moment.
struct Snapshot {
    float clock = 0;
    bool onPhase = false;
    std::vector<StepByStepParticles::Particle> particles;
};

Snapshot Take(const CObjParticles& system) {
    Snapshot snapshot{system.GetClock(), system.IsOnPhase(), {}};
    for (const CPoolParticle* p : system.LiveParticles())
        snapshot.particles.push_back({p->x, p->y, p->originX, p->originY, p->velocityX, p->velocityY,
                                      p->spinSpeed, p->angle, p->spinDirection, p->birthTime, p->swayPhaseX,
                                      p->swayPhaseY, p->scale});
    return snapshot;
}

Snapshot Take(const StepByStepParticles& system) {
    return Snapshot{system.Clock(), system.OnPhase(), system.Live()};
}

// The frames a record is looked at after its load: a second at 60 a second, one frame as long as the
// pre-warm time (a step per interval), then half a second at 30 a second.
std::vector<float> FramesAfterLoad(float prewarm) {
    std::vector<float> frames(60, 1.0f / 60.0f);
    frames.push_back(prewarm);
    frames.insert(frames.end(), 15, 1.0f / 30.0f);
    return frames;
}

struct Record {
    std::string what;
    ObjectRecord common;
    ParticleChunk chunk;
    size_t held = 0; // pool records held by other systems
};

void PrintTo(const Record& record, std::ostream* out) {
    *out << record.what;
}

// The same particles, one by one: as many, each where the other is and as old, within a hundredth,
// and turned and swayed as far, to the bit.
void ExpectSameParticles(const Snapshot& actual, const Snapshot& expected, const std::string& what) {
    ASSERT_EQ(actual.particles.size(), expected.particles.size()) << what;
    EXPECT_EQ(actual.clock, expected.clock) << what;
    EXPECT_EQ(actual.onPhase, expected.onPhase) << what;
    for (size_t i = 0; i < actual.particles.size(); ++i) {
        const StepByStepParticles::Particle& a = actual.particles[i];
        const StepByStepParticles::Particle& e = expected.particles[i];
        const float age = expected.clock - e.birthTime;
        const bool same = std::fabs(a.x - e.x) <= 0.01f && std::fabs(a.y - e.y) <= 0.01f &&
                          std::fabs((actual.clock - a.birthTime) - age) <= 0.01f && a.angle == e.angle &&
                          a.swayPhaseX == e.swayPhaseX && a.swayPhaseY == e.swayPhaseY;
        ASSERT_TRUE(same) << what << ", particle " << i << " of " << actual.particles.size() << ": at ("
                          << a.x << ", " << a.y << ") aged " << actual.clock - a.birthTime << ", turned "
                          << a.angle << ", swayed " << a.swayPhaseX << " " << a.swayPhaseY
                          << "; step by step at (" << e.x << ", " << e.y << ") aged " << age << ", turned "
                          << e.angle << ", swayed " << e.swayPhaseX << " " << e.swayPhaseY;
    }
}

// Loads the record and runs the frames after it, both as the game does and step by step, from the same
// random numbers, and compares them at the load and after every frame. A frame as long as the pre-warm
// starts from a full system, so it may cost more than the load: when beyondBudget allows it, the frames
// are compared up to the first that went beyond its budget.
void ExpectSameAsStepByStep(const Record& record, bool beyondBudget = false) {
    const std::vector<uint8_t> bytes = ObjectWriter::Particles(record.common, record.chunk);
    const std::vector<float> frames = FramesAfterLoad(record.chunk.prewarm);
    std::vector<CPoolParticle*> held(g_freeParticles.begin(), g_freeParticles.begin() + long(record.held));
    g_freeParticles.erase(g_freeParticles.begin(), g_freeParticles.begin() + long(record.held));

    std::vector<Snapshot> actual;
    SeedRandom(17);
    auto system = ReadSystem(bytes);
    EXPECT_FALSE(system->LastWork().Bounded()) << record.what << ": its load went beyond its budget";
    actual.push_back(Take(*system));
    system->m_bVisible = 1;
    for (float frame : frames) {
        system->Update(frame);
        if (system->LastWork().Bounded()) {
            EXPECT_TRUE(beyondBudget)
                << record.what << ": frame " << actual.size() << " went beyond its budget";
            break;
        }
        actual.push_back(Take(*system));
    }
    system.reset();
    g_freeParticles.insert(g_freeParticles.end(), held.begin(), held.end());

    SeedRandom(17);
    auto settings = ReadSystem(bytes, true);
    StepByStepParticles steps(*settings, kParticlePoolSize - record.held);
    steps.Reset(-1);
    steps.Prewarm();
    ExpectSameParticles(actual[0], Take(steps), record.what + ", loaded");
    for (size_t frame = 0; frame + 1 < actual.size(); ++frame) {
        steps.Update(frames[frame]);
        ExpectSameParticles(actual[frame + 1], Take(steps),
                            record.what + ", frame " + std::to_string(frame + 1) + " of " +
                                std::to_string(frames[frame]) + " s");
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

std::vector<Record> RecordsAuthorsWrite() {
    std::vector<Record> records;
    const auto add = [&](std::string what, float x, float y, const auto& set) {
        Record r{std::move(what), {}, {}};
        r.common.x = x, r.common.y = y;
        set(r.common, r.chunk);
        records.push_back(r);
    };
    // Rain across the screen pulled toward a line 500 pixels down, dying as it falls.
    const auto pulledRain = [](ObjectRecord&, ParticleChunk& p) {
        p.deathMode = CObjParticles::kDeathByFall, p.particles = 10, p.interval = 0.01f, p.velocityY = 300;
        p.velocityXSpread = 0, p.velocityYSpread = 100, p.areaWidth = 1366, p.gravity = 0;
        p.attraction = 0.01f, p.attractionY = 500, p.life = 100, p.prewarm = 20;
    };
    add("heavy rain pulled toward its line", 683, 0, pulledRain);
    add("heavier rain pulled toward its line", 683, 0, [&](ObjectRecord& r, ParticleChunk& p) {
        pulledRain(r, p);
        p.particles = 20;
    });
    add("light rain pulled toward its line", 683, 0, [&](ObjectRecord& r, ParticleChunk& p) {
        pulledRain(r, p);
        p.particles = 5;
    });
    add("heavy rain, not pulled", 683, 0, [&](ObjectRecord& r, ParticleChunk& p) {
        pulledRain(r, p);
        p.attraction = 0, p.velocityY = 600, p.velocityYSpread = 590, p.prewarm = 40;
    });
    add("rain that fills the screen", 683, 0, [](ObjectRecord&, ParticleChunk& p) {
        p.areaWidth = 1366, p.particles = 10, p.interval = 0.01f, p.velocityY = 500;
        p.deathMode = CObjParticles::kDeathByFall, p.life = 100, p.prewarm = 5;
    });
    add("cycling on half a second and off two", 683, 384, [](ObjectRecord&, ParticleChunk& p) {
        p.particles = 200, p.interval = 0.1f, p.velocityY = -80, p.velocityXSpread = 80, p.life = 1.5f;
        p.cycling = 1, p.onTime = 0.5f, p.offTime = 2, p.prewarm = 12;
    });
    add("cycling in phases of a few intervals, spread", 400, 600, [](ObjectRecord&, ParticleChunk& p) {
        p.particles = 5, p.interval = 0.02f, p.velocityY = -200, p.life = 2, p.gravity = 100;
        p.cycling = 1, p.onTime = 0.05f, p.offTime = 0.07f, p.onSpread = 0.03f, p.offSpread = 0.05f;
        p.prewarm = 30;
    });
    const auto fountain = [](ObjectRecord&, ParticleChunk& p) {
        p.particles = 30, p.interval = 0.01f, p.velocityY = -300, p.velocityXSpread = 60, p.life = 1;
        p.gravity = 300, p.prewarm = 10;
    };
    add("a fountain held full", 683, 700, fountain);
    add("a fountain that is not full", 683, 700, [&](ObjectRecord& r, ParticleChunk& p) {
        fountain(r, p);
        p.particles = 10, p.life = 1.5f, p.prewarm = 9;
    });
    add("a fountain dying as it falls back past the line", 683, 700, [&](ObjectRecord& r, ParticleChunk& p) {
        fountain(r, p);
        p.deathMode = CObjParticles::kDeathByFall, p.velocityYSpread = 150;
    });
    add("a fountain short of records", 683, 700, fountain);
    records.back().held = kParticlePoolSize - 1000;
    add("a mist thrown down, pulled back before the line", 683, 700, [](ObjectRecord&, ParticleChunk& p) {
        p.deathMode = CObjParticles::kDeathByFall, p.particles = 4, p.interval = 0.02f, p.velocityY = 150;
        p.velocityYSpread = 100, p.velocityXSpread = 30, p.areaWidth = 600, p.gravity = 0;
        p.attraction = 0.05f, p.attractionY = -100, p.prewarm = 15;
    });
    add("every millisecond, living 300 s, pre-warmed 600 s", 683, 384,
        [](ObjectRecord&, ParticleChunk& p) { p.interval = 0.001f, p.life = 300, p.prewarm = 600; });
    add("long-lived particles and a long pre-warm", 683, 384, [](ObjectRecord&, ParticleChunk& p) {
        p.particles = 1, p.interval = 0.01f, p.life = 100, p.prewarm = 120;
    });
    add("grass of 603 points", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        r.points = Grass();
        p.particles = 20, p.interval = 0.01f, p.life = 1, p.prewarm = 4;
    });
    add("inside an L of 60 points", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        r.points = CutEdges({{200, 200}, {800, 200}, {800, 300}, {300, 300}, {300, 600}, {200, 600}});
        p.particles = 20, p.interval = 0.05f, p.prewarm = 5;
    });
    add("inside a star of 198 points, spinning", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        r.points = Star();
        p.particles = 20, p.interval = 0.05f, p.prewarm = 5, p.spin = 2, p.spinSpread = 1;
    });
    // Just inside the limits of one update: a run of nearly as many steps as it may take (1039360 of
    // 2^20), one of nearly as much work, one in a polygon of 3000 points.
    add("cycling briefly among a million steps", 683, 384, [](ObjectRecord&, ParticleChunk& p) {
        p.interval = 1 / 1024.0f, p.particles = 5, p.life = 1, p.cycling = 1, p.onTime = 0.05f;
        p.offTime = 100, p.prewarm = 1015;
    });
    add("rain pre-warmed two minutes and more", 683, 0, [&](ObjectRecord& r, ParticleChunk& p) {
        pulledRain(r, p);
        p.attraction = 0, p.velocityY = 600, p.velocityYSpread = 590, p.prewarm = 130;
    });
    add("inside a wavy ring of 3000 points", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        for (int k = 0; k < 3000; ++k) {
            const double angle = 2 * M_PI * k / 3000, radius = 300 + 40 * std::sin(50 * angle);
            r.points.push_back({int32_t(std::lround(683 + radius * std::cos(angle))),
                                int32_t(std::lround(384 + radius * std::sin(angle)))});
        }
        p.particles = 40, p.interval = 0.01f, p.life = 0.6f, p.prewarm = 6;
    });
    // Polygons of thousands of points, some of whose edges cross hundreds of rows.
    add("inside a comb of 200 teeth", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        r.points = Comb(200, 100, 4, 2, 400);
        p.particles = 20, p.interval = 0.01f, p.velocityY = 0, p.life = 1, p.prewarm = 4;
    });
    add("inside grass of 2000 thin blades", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        r.points = ThinGrass(2000);
        p.particles = 8, p.interval = 0.02f, p.velocityY = -15, p.velocityXSpread = 5, p.gravity = -3;
        p.life = 3, p.prewarm = 20;
    });
    add("inside a comb of 750 teeth a pixel wide", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        r.points = Comb(750, -100, 2, 1, 400);
        p.particles = 10, p.interval = 0.01f, p.life = 0.5f, p.prewarm = 5;
    });
    add("inside a comb of as many points as an author draws", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        r.points = Comb((CObjParticles::kMostDrawnPoints - 3) / 4, -200, 2, 1, 600);
        p.particles = 10, p.interval = 0.01f, p.life = 0.5f, p.prewarm = 5;
    });
    // The shortest interval with the longest pre-warm: a step a millisecond for five minutes.
    const auto everyMillisecond = [](ObjectRecord&, ParticleChunk& p) {
        p.particles = 2, p.interval = 0.001f, p.life = 1, p.prewarm = 300;
    };
    add("two a millisecond for five minutes, spinning and swaying", 683, 384,
        [&](ObjectRecord& r, ParticleChunk& p) {
            everyMillisecond(r, p);
            p.spin = 2.5f, p.spinSpread = 1, p.swayXRate = 1.5f, p.swayYRate = 2;
        });
    // Snow whose turns and sways pass 8192 radians, where a float's unit is 2^-10.
    add("snow spinning at 50 and swaying at 30 a millisecond at a time for five minutes", 683, 384,
        [&](ObjectRecord& r, ParticleChunk& p) {
            everyMillisecond(r, p);
            p.life = 400, p.spin = 50, p.spinSpread = 1, p.swayXRate = 30, p.swayYRate = 2;
        });
    add("two a millisecond for five minutes inside a star", 0, 0, [&](ObjectRecord& r, ParticleChunk& p) {
        everyMillisecond(r, p);
        r.points = Star();
    });
    // A spin with no spread draws one coin: each particle's draws are odd in number, so that the points of
    // one particle start where the draws of the one before ended, one place along.
    add("two a millisecond for a minute inside teeth across the screen, spinning", 0, 0,
        [&](ObjectRecord& r, ParticleChunk& p) {
            everyMillisecond(r, p);
            r.points = TeethAcrossTheScreen();
            p.prewarm = 60, p.spin = 1.5f;
        });
    add("rain of two a millisecond for five minutes", 683, 0, [&](ObjectRecord& r, ParticleChunk& p) {
        everyMillisecond(r, p);
        p.deathMode = CObjParticles::kDeathByFall, p.velocityY = 500, p.velocityYSpread = 400;
        p.areaWidth = 1366, p.life = 100;
    });
    add("one a millisecond for five minutes from grass, falling", 0, 0,
        [&](ObjectRecord& r, ParticleChunk& p) {
            everyMillisecond(r, p);
            r.points = Grass();
            p.particles = 1, p.deathMode = CObjParticles::kDeathByFall, p.velocityY = 150,
            p.velocityYSpread = 100;
        });
    // Draws between the spawns' particles: the phases' lengths, or each spawn's count.
    add("two a millisecond for five minutes from grass, falling, in phases of drawn lengths", 0, 0,
        [&](ObjectRecord& r, ParticleChunk& p) {
            everyMillisecond(r, p);
            r.points = Grass();
            p.deathMode = CObjParticles::kDeathByFall, p.velocityY = 150, p.velocityYSpread = 100;
            p.cycling = 1, p.onTime = 0.02f, p.offTime = 0.01f, p.onSpread = 0.01f, p.offSpread = 0.005f;
        });
    add("a drawn count a millisecond for a minute from grass, falling", 0, 0,
        [&](ObjectRecord& r, ParticleChunk& p) {
            everyMillisecond(r, p);
            r.points = Grass();
            p.countSpread = 3, p.prewarm = 60;
            p.deathMode = CObjParticles::kDeathByFall, p.velocityY = 150, p.velocityYSpread = 100;
        });
    // Each way of placing a particle, with every spread drawn, and most dying before the load ends.
    add("on the edge of a rectangle, every spread", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        r.left = 300, r.top = 200, r.right = 700, r.bottom = 500;
        p.spawnShape = CObjParticles::ShapeEdge, p.particles = 6, p.countSpread = 3, p.interval = 0.03f;
        p.scaleSpread = 0.4f, p.velocityYSpread = 25, p.spin = 1.5f, p.spinSpread = 2, p.swayXRate = 1.2f;
        p.swayYRate = 0.7f, p.life = 0.8f, p.prewarm = 6;
    });
    add("on an ellipse around the position", 683, 384, [](ObjectRecord&, ParticleChunk& p) {
        p.spawnShape = CObjParticles::ShapeEllipse, p.areaWidth = 300, p.areaHeight = 120, p.particles = 8;
        p.interval = 0.02f, p.velocityYSpread = 10, p.life = 0.5f, p.prewarm = 8;
    });
    add("on the ellipse in a polygon's bounds", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        r.points = Star();
        p.spawnShape = CObjParticles::ShapeEllipse, p.particles = 8, p.interval = 0.02f, p.life = 0.5f;
        p.prewarm = 8;
    });
    add("on the edge of a polygon", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        r.points = Star();
        p.spawnShape = CObjParticles::ShapeEdge, p.particles = 8, p.interval = 0.02f, p.life = 0.5f;
        p.prewarm = 8;
    });
    add("along a polygon on one line", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        r.points = {{100, 100}, {500, 300}, {900, 500}};
        p.particles = 8, p.interval = 0.02f, p.life = 0.5f, p.areaHeight = 40, p.prewarm = 8;
    });
    add("in a whole area around the position", 683, 384, [](ObjectRecord&, ParticleChunk& p) {
        p.areaWidth = 500, p.areaHeight = 200, p.particles = 8, p.interval = 0.02f, p.life = 0.5f;
        p.prewarm = 8;
    });
    // The sample game's systems that pre-warm.
    add("the pond's bubbles", 683, 660, [](ObjectRecord& r, ParticleChunk& p) {
        r.left = 100, r.top = 600, r.right = 1260, r.bottom = 660;
        p.particles = 1, p.interval = 0.3f, p.velocityY = -60, p.velocityXSpread = 10, p.velocityYSpread = 20;
        p.life = 9, p.gravity = -4, p.swayXAmplitude = 8, p.swayXRate = 1.5f, p.prewarm = 6;
    });
    add("the hall's sparks", 170, 530, [](ObjectRecord&, ParticleChunk& p) {
        p.particles = 2, p.interval = 0.15f, p.velocityY = -70, p.velocityXSpread = 25;
        p.velocityYSpread = 20, p.areaWidth = 120, p.life = 2.2f, p.gravity = -10, p.prewarm = 1;
    });
    add("the hall's dust", 520, 300, [](ObjectRecord& r, ParticleChunk& p) {
        r.left = 400, r.top = 160, r.right = 640, r.bottom = 460;
        p.particles = 1, p.interval = 0.4f, p.velocityX = 4, p.velocityY = 6, p.velocityXSpread = 6;
        p.velocityYSpread = 4, p.life = 6, p.gravity = 0, p.swayXAmplitude = 6, p.swayXRate = 0.8f;
        p.swayYAmplitude = 3, p.swayYRate = 0.5f, p.prewarm = 4;
    });
    // Falls that search for where they reach the line, and falls that never reach it.
    const auto shared = [&](std::string what, const ParticleRecords::System& system) {
        records.push_back(Record{std::move(what), system.common, system.chunk});
    };
    shared("leaves pulled up, two a millisecond for two minutes",
           ParticleRecords::PulledLeaves(0.001f, 2, 120));
    shared("leaves pulled up, twenty every 10 ms for two minutes",
           ParticleRecords::PulledLeaves(0.01f, 20, 120));
    shared("bubbles rising every 10 ms for five minutes", ParticleRecords::RisingBubbles(0.01f, 300));
    shared("bubbles rising every 5 ms for two and a half minutes",
           ParticleRecords::RisingBubbles(0.005f, 150));
    // Edges that cross 4,194,280 rows in all, of the 2^22 a mask is made for: its making and the run fit.
    shared("sparks from a sawtooth just inside a mask's most rows",
           ParticleRecords::SawtoothSparks(8162, 10));
    return records;
}

// Records drawn at random from the ranges authors use, a few seeds' worth: counts, intervals, lives and
// pre-warms, both deaths, gravity, pull, cycles, sway, spin and every shape, with and without a polygon.
std::vector<Record> RandomRecords() {
    std::vector<Record> records;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        std::mt19937 draw(seed);
        const auto real = [&](float low, float high) {
            return std::uniform_real_distribution<float>(low, high)(draw);
        };
        const auto whole = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(draw);
        };
        Record r{"random record " + std::to_string(seed), {}, {}};
        r.common.x = real(0, 1366), r.common.y = real(0, 768);
        ParticleChunk& p = r.chunk;
        p.particles = int16_t(whole(1, 30)), p.countSpread = int16_t(whole(0, 5));
        p.interval = real(0.005f, 0.3f), p.life = real(0.3f, 8), p.prewarm = real(0, 20);
        p.velocityX = real(-200, 200), p.velocityY = real(-400, 400);
        p.velocityXSpread = int16_t(whole(0, 200)), p.velocityYSpread = int16_t(whole(0, 200));
        p.gravity = whole(0, 1) ? real(-100, 400) : 0;
        p.deathMode = int16_t(whole(0, 1) ? CObjParticles::kDeathByFall : 0);
        if (whole(0, 2) == 0)
            p.attraction = real(0.001f, 0.03f), p.attractionX = int16_t(whole(-300, 300)),
            p.attractionY = int16_t(whole(-300, 500));
        if (whole(0, 2) == 0)
            p.cycling = 1, p.onTime = real(0.1f, 3), p.offTime = real(0.1f, 3), p.onSpread = real(0, 0.5f),
            p.offSpread = real(0, 0.5f);
        p.swayXAmplitude = real(0, 10), p.swayXRate = real(0, 2), p.swayYAmplitude = real(0, 10),
        p.swayYRate = real(0, 2);
        p.spin = real(0, 3), p.spinSpread = int16_t(whole(0, 90));
        p.spawnShape = int16_t(whole(0, 2));
        p.areaWidth = int16_t(whole(0, 800)), p.areaHeight = int16_t(whole(0, 300));
        if (whole(0, 3) == 0)
            r.common.points = Star();
        records.push_back(r);
    }
    // Then records of the shortest intervals and longer pre-warms, falling more often than not, from
    // polygons of many kinds; the last two seeds drew records whose first deaths, worked out before the
    // steps, once looked like a run going on far beyond its budget.
    std::vector<uint32_t> shortSeeds(16);
    std::iota(shortSeeds.begin(), shortSeeds.end(), 101u);
    shortSeeds.insert(shortSeeds.end(), {7021u, 7055u});
    for (const uint32_t seed : shortSeeds) {
        std::mt19937 draw(seed);
        const auto real = [&](float low, float high) {
            return std::uniform_real_distribution<float>(low, high)(draw);
        };
        const auto whole = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(draw);
        };
        Record r{"random record of a short interval " + std::to_string(seed), {}, {}};
        r.common.x = real(0, 1366), r.common.y = real(0, 768);
        ParticleChunk& p = r.chunk;
        p.particles = int16_t(whole(1, 4)), p.countSpread = int16_t(whole(0, 2));
        p.interval = real(0.001f, 0.004f), p.life = real(0.2f, 3), p.prewarm = real(20, 60);
        p.velocityX = real(-100, 100), p.velocityY = real(-100, 600);
        p.velocityXSpread = int16_t(whole(0, 100)), p.velocityYSpread = int16_t(whole(0, 300));
        p.gravity = whole(0, 2) ? real(0, 300) : real(-50, 0);
        p.deathMode = int16_t(whole(0, 3) ? CObjParticles::kDeathByFall : 0);
        if (whole(0, 3) == 0)
            p.attraction = real(0.001f, 0.02f), p.attractionY = int16_t(whole(-300, 500));
        p.spin = real(0, 3), p.spinSpread = int16_t(whole(0, 20)), p.swayXRate = real(0, 2);
        p.spawnShape = int16_t(whole(0, 2));
        p.areaWidth = int16_t(whole(0, 1366)), p.areaHeight = int16_t(whole(0, 100));
        switch (whole(0, 3)) {
            case 0:
                r.common.points = Star();
                break;
            case 1:
                r.common.points = Grass();
                break;
            case 2:
                r.common.points = Comb(100, 200, 8, 3, 300);
                break;
            default:
                break;
        }
        records.push_back(r);
    }
    return records;
}

// Records an author would write, pre-warmed at load and run through frames after it, hold the same
// particles as the same time simulated step by step.
class ParticlesStepByStep : public ParticlesTest, public ::testing::WithParamInterface<Record> {};

TEST_P(ParticlesStepByStep, PrewarmAndUpdatesGiveTheSameParticles) {
    ExpectSameAsStepByStep(GetParam());
}

// The test's name: the record's description in words, each begun with a capital.
std::string RecordName(const ::testing::TestParamInfo<Record>& info) {
    std::string name;
    bool wordStarts = true;
    for (char c : info.param.what) {
        const auto letter = static_cast<unsigned char>(c);
        if (std::isalnum(letter))
            name += wordStarts ? char(std::toupper(letter)) : c;
        wordStarts = !std::isalnum(letter);
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(RecordsAuthorsWrite, ParticlesStepByStep, ::testing::ValuesIn(RecordsAuthorsWrite()),
                         RecordName);
INSTANTIATE_TEST_SUITE_P(RandomRecords, ParticlesStepByStep, ::testing::ValuesIn(RandomRecords()),
                         RecordName);

// A kind of record whose work grows with one figure: the record at a figure, one the budget holds and
// one it does not.
struct HeavierRecords {
    std::string what;
    Record (*make)(double figure);
    double held, past;
};

void PrintTo(const HeavierRecords& kind, std::ostream* out) {
    *out << kind.what;
}

Record HeavierRecord(std::string what, double x, double y, const ParticleChunk& chunk, Outline points = {}) {
    Record r{std::move(what), {}, chunk};
    r.common.x = float(x), r.common.y = float(y), r.common.points = std::move(points);
    return r;
}

// Falling from grass, two at each step of figure milliseconds, for five minutes.
Record GrassFallingEvery(double milliseconds) {
    ParticleChunk p;
    p.particles = 2, p.interval = float(milliseconds / 1000), p.life = 1, p.prewarm = 300;
    p.deathMode = CObjParticles::kDeathByFall, p.velocityY = 150, p.velocityYSpread = 100;
    return HeavierRecord("grass falling every " + std::to_string(milliseconds) + " ms", 0, 0, p, Grass());
}

// Falling from grass three a millisecond, more than the system holds, pre-warmed figure seconds.
Record GrassFillingFor(double seconds) {
    ParticleChunk p;
    p.particles = 3, p.interval = 0.001f, p.life = 1, p.prewarm = float(seconds);
    p.deathMode = CObjParticles::kDeathByFall, p.velocityY = 150, p.velocityYSpread = 100;
    return HeavierRecord("grass filling the system for " + std::to_string(seconds) + " s", 0, 0, p, Grass());
}

// Rain pulled toward a line two a millisecond, pre-warmed figure seconds.
Record PulledRainFor(double seconds) {
    ParticleChunk p;
    p.deathMode = CObjParticles::kDeathByFall, p.particles = 2, p.interval = 0.001f, p.velocityY = 600;
    p.velocityXSpread = 0, p.velocityYSpread = 590, p.areaWidth = 1366, p.gravity = 0;
    p.attraction = 0.01f, p.attractionY = 500, p.life = 100, p.prewarm = float(seconds);
    return HeavierRecord("rain pulled toward its line for " + std::to_string(seconds) + " s", 683, 0, p);
}

class ParticlesAtTheBudget : public ParticlesTest, public ::testing::WithParamInterface<HeavierRecords> {};

// What a load may spend: its pre-warm's share, with looking at its polygon and making its mask or lists
// (among the edges' work it did) on top, up to the most.
int64_t LoadBudget(const Record& record, const ParticleWork& done) {
    const int64_t polygon = done.UnitsOf(ParticleWork::Edge);
    const int64_t look = ParticleWork::kCost[ParticleWork::Edge] * CObjParticles::kLookingEdges *
                         int64_t(record.common.points.size());
    return std::min(CObjParticles::RunBudget(record.chunk.prewarm) + polygon,
                    CObjParticles::kMostRunWork + look);
}

// Of each kind, the heaviest record the budget holds (found by halving the figure between one it holds
// and one it does not) loads exactly, having used most of what being exact may take; the next one goes
// past its budget, and costs no more than the whole of it, give or take a spawn.
TEST_P(ParticlesAtTheBudget, TheHeaviestRecordItHoldsIsExactAndTheNextCostsLittleMore) {
    const HeavierRecords& kind = GetParam();
    const auto load = [&](double figure) {
        const Record record = kind.make(figure);
        SeedRandom(17);
        return ReadSystem(ObjectWriter::Particles(record.common, record.chunk))->LastWork();
    };
    double held = kind.held, past = kind.past;
    ASSERT_FALSE(load(held).Bounded()) << kind.make(held).what;
    ASSERT_TRUE(load(past).Bounded()) << kind.make(past).what;
    for (int halving = 0; halving < 10; ++halving) {
        const double middle = (held + past) / 2;
        (load(middle).Bounded() ? past : held) = middle;
    }
    const Record heaviest = kind.make(held), next = kind.make(past);
    const ParticleWork work = load(held), over = load(past);
    const int64_t spawn = int64_t(CObjParticles::kMaxDrawnParticles) * 256;
    EXPECT_GE(work.Units(), ParticleWork::ExactShare(LoadBudget(heaviest, work)) * 9 / 10)
        << heaviest.what << " used " << work.Units() << " of " << LoadBudget(heaviest, work);
    EXPECT_LE(over.Units(), LoadBudget(next, over) + spawn)
        << next.what << " used " << over.Units() << " of " << LoadBudget(next, over);
    ExpectSameAsStepByStep(heaviest, true);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ParticlesAtTheBudget,
    ::testing::Values(HeavierRecords{"GrassFallingEveryFewMilliseconds", GrassFallingEvery, 2.0, 0.5},
                      HeavierRecords{"GrassFillingTheSystem", GrassFillingFor, 20, 300},
                      HeavierRecords{"RainPulledTowardItsLine", PulledRainFor, 60, 1000}),
    [](const ::testing::TestParamInfo<HeavierRecords>& info) { return info.param.what; });

// The ages of a system's particles, youngest first.
std::vector<float> SortedAges(const Snapshot& snapshot) {
    std::vector<float> ages;
    for (const StepByStepParticles::Particle& p : snapshot.particles)
        ages.push_back(snapshot.clock - p.birthTime);
    std::sort(ages.begin(), ages.end());
    return ages;
}

// How unlike two spreads of ages are: the largest difference, at any age, between the shares of each
// that are no older (0 when they are spread alike, 1 when every age of one is below every age of the
// other).
double AgesApart(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.empty() || b.empty())
        return a.empty() && b.empty() ? 0 : 1;
    double apart = 0;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const float age = std::min(a[i], b[j]);
        while (i < a.size() && a[i] <= age)
            ++i;
        while (j < b.size() && b[j] <= age)
            ++j;
        apart = std::max(apart, std::fabs(double(i) / double(a.size()) - double(j) / double(b.size())));
    }
    return apart;
}

// Records whose runs go past their budget: the sawtooth has no mask, so placing a particle in it is dear;
// the triangle's rain falls from many heights at many speeds, each drop's fall worked out; the outline's
// pre-warm is shorter than a frame, so that every frame is such a run.
std::vector<Record> RecordsPastTheirBudget() {
    const auto record = [](std::string what, const ParticleRecords::System& system) {
        return Record{std::move(what), system.common, system.chunk};
    };
    Record outline = record("a spark a millisecond from an outline of 20000 points, pre-warmed 15 ms",
                            ParticleRecords::SawtoothSparks(20000, 0.015f));
    outline.chunk.particles = 1, outline.chunk.interval = 0.001f, outline.chunk.life = 1.4f;
    return {record("sparks from a sawtooth of 8190 points", ParticleRecords::SawtoothSparks(8190, 10)),
            record("rain from a triangle for five minutes", ParticleRecords::TriangleRain(300)), outline};
}

class ParticlesPastTheirBudget : public ParticlesTest, public ::testing::WithParamInterface<Record> {};

// A run past its budget is not the step-by-step run, but it looks like it: it holds as many particles
// within a tenth, their ages spread alike, at the load and after two seconds of frames.
TEST_P(ParticlesPastTheirBudget, LookLikeTheStepByStepRun) {
    const Record& c = GetParam();
    const std::vector<float> frames(120, 1.0f / 60.0f);
    const std::vector<uint8_t> bytes = ObjectWriter::Particles(c.common, c.chunk);
    SeedRandom(17);
    auto system = ReadSystem(bytes);
    bool pastBudget = system->LastWork().Bounded();
    std::vector<Snapshot> actual{Take(*system)};
    system->m_bVisible = 1;
    for (float frame : frames) {
        system->Update(frame);
        pastBudget = pastBudget || system->LastWork().Bounded();
    }
    actual.push_back(Take(*system));
    system.reset();
    EXPECT_TRUE(pastBudget) << c.what << ": never past its budget";

    SeedRandom(17);
    auto settings = ReadSystem(bytes, true);
    StepByStepParticles steps(*settings, kParticlePoolSize);
    steps.Reset(-1);
    steps.Prewarm();
    std::vector<Snapshot> expected{Take(steps)};
    for (float frame : frames)
        steps.Update(frame);
    expected.push_back(Take(steps));

    for (size_t k = 0; k < actual.size(); ++k) {
        const std::string when = c.what + (k == 0 ? ", at the load" : ", two seconds later");
        const double live = double(actual[k].particles.size()),
                     reference = double(expected[k].particles.size());
        EXPECT_NEAR(live, reference, reference / 10) << when;
        EXPECT_LE(AgesApart(SortedAges(actual[k]), SortedAges(expected[k])), 0.1) << when;
    }
}

INSTANTIATE_TEST_SUITE_P(Records, ParticlesPastTheirBudget, ::testing::ValuesIn(RecordsPastTheirBudget()),
                         RecordName);

// Each kind of work that can grow with a run counts toward its budget: a record whose work is much of one
// kind, past its budget, stops at it, having spent at least a fifth of it on that kind. The searches of
// pulled falls that start at many heights and speeds; the heights of falls whose velocity is no number,
// looked at every step; where the parabolas of rain from a triangle reach the line; the edges of a
// sawtooth with no mask; the points drawn ahead in a star, and the particles passed over with them; and
// particles made, pulled falls that cannot be passed over.
TEST_F(ParticlesTest, EachKindOfWorkCountsTowardTheBudget) {
    struct Case {
        ParticleWork::Kind kind;
        ParticleRecords::System system;
    };
    // Leaves from 400 rows: their falls' searches are seldom shared.
    ParticleRecords::System leaves = ParticleRecords::PulledLeaves(0.001f, 4, 300);
    leaves.chunk.areaHeight = 400;
    ParticleRecords::System noNumber;
    noNumber.chunk.particles = 2048, noNumber.chunk.interval = 1e-6f, noNumber.chunk.life = 1e6f;
    noNumber.chunk.deathMode = CObjParticles::kDeathByFall, noNumber.chunk.velocityY = std::nanf("");
    noNumber.chunk.prewarm = 30;
    ParticleRecords::System star;
    star.common.points = Star();
    star.chunk.particles = 8, star.chunk.interval = 0.001f, star.chunk.life = 0.1f, star.chunk.prewarm = 300;
    const std::vector<Case> cases = {
        {ParticleWork::Evaluation, leaves},
        {ParticleWork::Height, noNumber},
        {ParticleWork::Reach, ParticleRecords::TriangleRain(300)},
        {ParticleWork::Edge, ParticleRecords::SawtoothSparks(8190, 10)},
        {ParticleWork::Ahead, star},
        {ParticleWork::PassedOver, star},
        {ParticleWork::Made, ParticleRecords::PulledLeaves(0.001f, 4, 300)},
    };
    for (const Case& c : cases) {
        const ParticleWork work =
            ReadSystem(ObjectWriter::Particles(c.system.common, c.system.chunk))->LastWork();
        EXPECT_TRUE(work.Bounded());
        EXPECT_GE(5 * work.UnitsOf(c.kind), work.Units());
        EXPECT_LE(work.Units(),
                  CObjParticles::kMostRunWork + int64_t(CObjParticles::kMaxDrawnParticles) * 256);
    }
}

// Records no author would write cost a bounded amount of work in each update: a spawn interval near 0
// with a pre-warm shorter than a frame (so the load and every frame are runs of many steps), a pre-warm
// of days, particles that never die or hover at the line they die at, polygons of as many points as a
// record holds, a velocity that is no number. Each update stays within its budget and what one spawn
// may add to it, the system within its most, and every particle of a polygon starts inside it.
TEST_F(ParticlesTest, DamagedRecordsCostBoundedWorkInEachUpdate) {
    struct Case {
        std::string what;
        ObjectRecord common;
        ParticleChunk chunk;
        float frame = 0.1f;
        bool spawnsInside = false;
    };
    std::vector<Case> cases;
    ParticleChunk burst; // a full system at every step, dying at the next
    burst.particles = 2048, burst.life = 0, burst.interval = 1e-6f, burst.prewarm = 0.05f;
    Case line{"dying at once, from a polygon on one line", {}, burst};
    line.common.points = {{100, 100}, {200, 200}, {300, 300}};
    cases.push_back(line);
    ParticleChunk lasting = burst;
    lasting.life = 1e6f;
    cases.push_back({"never dying", {}, lasting});
    ParticleChunk days = lasting;
    days.interval = 0.001f, days.prewarm = 3e5f, days.life = 0.5f;
    cases.push_back({"a pre-warm of days", {}, days});
    ParticleChunk falling = lasting;
    falling.deathMode = CObjParticles::kDeathByFall, falling.gravity = 0;
    cases.push_back({"never falling", {}, falling});
    // Still, a hair short of the line: each may be found past it at any step.
    Case hovering{"hovering at the line", {}, falling};
    hovering.common.y = 799.99f;
    hovering.chunk.velocityY = 0, hovering.chunk.velocityXSpread = 0;
    cases.push_back(hovering);
    ParticleChunk noNumber = burst;
    noNumber.deathMode = CObjParticles::kDeathByFall, noNumber.velocityY = std::nanf(""),
    noNumber.prewarm = 30;
    cases.push_back({"falling at a velocity that is no number, for half a minute", {}, noNumber});
    ParticleChunk seldom = burst;
    seldom.particles = 0, seldom.countSpread = 1, seldom.life = 1e-4f, seldom.cycling = 1;
    seldom.onTime = 1e-5f, seldom.offTime = 3e-5f;
    cases.push_back({"seldom spawning, in short phases", {}, seldom});
    // Every point on y 0 but the last: the polygon has an area, but no whole point of its bounds lies in
    // it.
    Case sliver{"from a sliver of many points, pulled to its centre", {}, burst};
    for (int32_t x = 0; x < 800; x += 2)
        sliver.common.points.push_back({x, 0});
    sliver.common.points.push_back({800, 1});
    sliver.chunk.particles = 16, sliver.chunk.attraction = 0.5f;
    cases.push_back(sliver);
    // As many points as a record holds, in teeth whose edges all cross every row: a point tested away
    // from the rows' tables visits most of them, yet every particle starts inside.
    Case teeth{"from inside 32767 points", {}, burst, 0.1f, true};
    for (int32_t k = 0; k < 32767; ++k)
        teeth.common.points.push_back({4 * k, k % 2 == 1 ? 1000 : 0});
    cases.push_back(teeth);
    Case teethInFrames = teeth;
    teethInFrames.what += ", a step a frame";
    teethInFrames.chunk.interval = 0.01f, teethInFrames.chunk.prewarm = 10, teethInFrames.frame = 1 / 60.0f;
    cases.push_back(teethInFrames);

    for (const Case& c : cases) {
        const std::vector<uint8_t> record = ObjectWriter::Particles(c.common, c.chunk);
        auto system = ReadSystem(record);
        system->m_bVisible = 1;
        // What the update may spend: the load as any (LoadBudget), a frame as long as the pre-warm its
        // seconds' share, another frame an ordinary step's, each with the look at the polygon on top; the
        // last spawn may pass it by what its particles cost, up to their falls' searches.
        const int64_t look = ParticleWork::kCost[ParticleWork::Edge] * CObjParticles::kLookingEdges *
                             int64_t(c.common.points.size());
        const int64_t spawn = int64_t(CObjParticles::kMaxDrawnParticles) * 256;
        for (int update = 0; update < 4; ++update) {
            if (update > 0)
                system->Update(c.frame);
            const ParticleWork& work = system->LastWork();
            const int64_t budget = c.frame >= c.chunk.prewarm ? CObjParticles::RunBudget(c.chunk.prewarm)
                                                              : CObjParticles::kStepWork;
            const int64_t allowed =
                (update == 0 ? LoadBudget(Record{c.what, c.common, c.chunk}, work) : budget + look) + spawn;
            const std::string figures = c.what + ", update " + std::to_string(update) + ": " +
                                        std::to_string(work.Units()) + " units of " +
                                        std::to_string(allowed) + ", " +
                                        std::to_string(work.Done(ParticleWork::Step)) + " steps, " +
                                        std::to_string(work.Done(ParticleWork::Made)) + " particles made";
            EXPECT_LE(work.Units(), allowed) << figures;
            EXPECT_LE(system->LiveParticles().size(), CObjParticles::kMaxDrawnParticles) << figures;
            if (!c.spawnsInside)
                continue;
            std::set<std::pair<float, float>> origins;
            for (const CPoolParticle* p : system->LiveParticles())
                origins.insert({p->originX, p->originY});
            for (const auto& [x, y] : origins)
                ASSERT_TRUE(system->PointInPolygon(int32_t(x), int32_t(y)))
                    << figures << ": " << x << ", " << y;
        }
    }
}

// A pre-warm that passes the start of an on phase leaves the system's sound playing, as its updates
// one interval at a time would; one that passes none leaves it silent.
TEST_F(ParticlesTest, PrewarmPlaysTheSoundOfAnOnPhaseItPasses) {
    AudioWorld audio;
    audio.AddPack("sounds.pak", PackWriter().Add("sounds\\puff.ogg", ToneOgg(4410)));
    ObjectRecord common;
    common.sound = "sounds\\puff.ogg";
    ParticleChunk chunk;
    chunk.cycling = 1; // on 3 s, off 5 s: the next on phase starts at 8 s
    chunk.life = 0.5f;
    for (float prewarm : {6.0f, 10.0f}) {
        chunk.prewarm = prewarm;
        const auto system = ReadSystem(ObjectWriter::Particles(common, chunk));
        EXPECT_EQ(audio.Manager().IsPlaying("sounds\\puff.ogg"), prewarm > 8) << "pre-warm " << prewarm;
    }
}

// ---- Spawn shapes -------------------------------------------------------------------------------------

TEST_F(ParticlesTest, EdgeOfALineStartsAtItsEndsOrAlongIt) {
    auto system = StillSystem(300, 200);
    system->m_nSpawnShape = CObjParticles::ShapeEdge;
    system->m_nAreaWidth = 200;
    system->m_nCount = 400;
    system->m_fLife = 100;
    system->Update(0.25f);
    int atEnds = 0;
    for (const CPoolParticle* p : system->LiveParticles()) {
        EXPECT_FLOAT_EQ(p->originY, 200.0f);
        EXPECT_GE(p->originX, 200.0f);
        EXPECT_LE(p->originX, 400.0f);
        atEnds += p->originX == 200.0f || p->originX == 400.0f;
    }
    EXPECT_GT(atEnds, 150); // sides 0 and 2 of four
    EXPECT_LT(atEnds, 250);
}

// A triangle whose first corner is repeated 30000 times: each test of a point visits them all.
std::vector<POINT> ManyPointTriangle() {
    std::vector<POINT> points = {{0, 0}, {100, 0}, {0, 100}};
    points.insert(points.end(), 30000, POINT{0, 0});
    return points;
}

TEST_F(ParticlesTest, ShapesPlaceOriginsInTheirArea) {
    struct Case {
        const char* what;
        int16_t shape;
        RECT hit;
        std::vector<POINT> polygon;
        // Whether an origin is where the shape puts it.
        bool (*fits)(float x, float y);
        bool onePlace; // every origin is the same point; else they spread
    };
    const std::vector<Case> cases = {
        {"ellipse around the position",
         CObjParticles::ShapeEllipse,
         RECT{},
         {},
         [](float x, float y) {
             return std::fabs(std::pow((x - 300) / 100, 2.0f) + std::pow((y - 200) / 25, 2.0f) - 1) < 1e-3f;
         },
         false},
        {"inside a rectangle",
         CObjParticles::ShapeInside,
         RECT{10, 20, 30, 60},
         {},
         [](float x, float y) { return x >= 10 && x < 30 && y >= 20 && y < 60 && x == std::floor(x); },
         false},
        {"edge of a rectangle",
         CObjParticles::ShapeEdge,
         RECT{10, 20, 30, 60},
         {},
         [](float x, float y) { return x == 10 || x == 30 || y == 20 || y == 60; },
         false},
        {"ellipse in a rectangle",
         CObjParticles::ShapeEllipse,
         RECT{10, 20, 30, 60},
         {},
         [](float x, float y) {
             return std::fabs(std::pow((x - 20) / 10, 2.0f) + std::pow((y - 40) / 20, 2.0f) - 1) < 1e-3f;
         },
         false},
        {"inside a triangle",
         CObjParticles::ShapeInside,
         RECT{},
         {{0, 0}, {100, 0}, {0, 100}},
         [](float x, float y) { return x >= 0 && y >= 0 && x + y <= 100; },
         false},
        {"ellipse in a polygon's bounds, whole pixels",
         CObjParticles::ShapeEllipse,
         RECT{},
         {{0, 0}, {100, 0}, {0, 100}},
         [](float x, float y) { return x == std::floor(x) && y == std::floor(y); },
         false},
        {"a polygon with no area: along its line",
         CObjParticles::ShapeInside,
         RECT{},
         {{50, 10}, {50, 90}},
         [](float x, float y) { return x == 50 && y >= 10 && y < 90 && y == std::floor(y); },
         false},
        {"a flat triangle: anywhere in its bounds",
         CObjParticles::ShapeInside,
         RECT{},
         {{0, 0}, {40, 40}, {100, 100}},
         [](float x, float y) { return x >= 0 && x < 100 && y >= 0 && y < 100; },
         false},
        {"a sliver that holds no whole point: the middle of its bounds",
         CObjParticles::ShapeInside,
         RECT{},
         {{0, 0}, {1000, 1}, {1000, 0}},
         [](float x, float y) { return x == 500 && y == 0; },
         true},
        {"a triangle of 30003 points: inside it all the same", CObjParticles::ShapeInside, RECT{},
         ManyPointTriangle(), [](float x, float y) { return x >= 0 && y >= 0 && x + y <= 100; }, false},
        {"inside an L beyond the 16-bit range",
         CObjParticles::ShapeInside,
         RECT{},
         {{100000, 0}, {100100, 0}, {100100, 10}, {100010, 10}, {100010, 100}, {100000, 100}},
         [](float x, float y) {
             return x >= 100000 && y >= 0 && ((x <= 100100 && y <= 10) || (x <= 100010 && y <= 100));
         },
         false},
        {"a polygon of one point",
         CObjParticles::ShapeEdge,
         RECT{},
         {{7, 8}},
         [](float x, float y) { return x == 7 && y == 8; },
         true},
    };
    for (const Case& c : cases) {
        auto system = StillSystem(300, 200);
        system->m_nSpawnShape = c.shape;
        system->m_nAreaWidth = 200;
        system->m_nAreaHeight = 50;
        system->m_rcHit = c.hit;
        system->m_points = c.polygon;
        system->m_nCount = 50;
        system->Update(0.25f);
        ASSERT_EQ(system->LiveParticles().size(), 50u) << c.what;
        std::set<std::pair<float, float>> places;
        for (const CPoolParticle* p : system->LiveParticles()) {
            EXPECT_TRUE(c.fits(p->originX, p->originY)) << c.what << ": " << p->originX << ", " << p->originY;
            places.insert({p->originX, p->originY});
        }
        if (c.onePlace)
            EXPECT_EQ(places.size(), 1u) << c.what;
        else
            EXPECT_GE(places.size(), 20u) << c.what; // spread over the shape
    }
}

// New particles of a polygon start at the whole points of its bounds that the object's own hit test
// holds: all of them in time, and no other.
TEST_F(ParticlesTest, PolygonSpawnsReachExactlyThePointsTheHitTestHolds) {
    struct Case {
        const char* what;
        std::vector<POINT> polygon;
    };
    const std::vector<Case> cases = {
        {"an L", {{0, 0}, {12, 0}, {12, 3}, {3, 3}, {3, 12}, {0, 12}}},
        {"a diamond with corners between rows", {{10, 0}, {20, 9}, {10, 19}, {0, 9}}},
        {"a zigzag whose edges all cross every row",
         {{0, 0}, {3, 40}, {6, 0}, {9, 40}, {12, 0}, {15, 40}, {18, 0}, {21, 40}, {24, 0}}},
        {"a quadrilateral left and above the origin, edges of every slope",
         {{-37, -25}, {13, -21}, {4, 17}, {-30, 9}}},
        {"a pentagram, whose middle its edges cross twice", {{0, 10}, {30, 10}, {5, 30}, {15, 0}, {25, 30}}},
    };
    for (const Case& c : cases) {
        auto system = StillSystem();
        system->m_points = c.polygon;
        system->m_nCount = 2048;
        system->m_fLife = 0; // each update's particles are gone at the next
        RECT bounds{};
        system->GetPolygonBounds(&bounds);
        std::set<std::pair<int, int>> held, reached;
        for (int y = bounds.top; y < bounds.bottom; ++y)
            for (int x = bounds.left; x < bounds.right; ++x)
                if (system->PointInPolygon(x, y))
                    held.insert({x, y});
        for (int update = 0; update < 20; ++update) {
            system->Update(0.25f);
            for (const CPoolParticle* p : system->LiveParticles())
                reached.insert({int(p->originX), int(p->originY)});
        }
        EXPECT_EQ(reached, held) << c.what;
    }
}

// ---- On and off phases ------------------------------------------------------------------------------

TEST_F(ParticlesTest, CyclingSpawnsInOnPhasesAndPlaysItsSoundAtEachStart) {
    AudioWorld audio;
    audio.AddPack("sounds.pak", PackWriter().Add("sounds\\puff.ogg", ToneOgg(4410))); // 0.1 s
    auto system = StillSystem();
    system->m_bCycling = 1;
    system->m_fLife = 0.5f;
    system->m_sound = "sounds\\puff.ogg";
    system->Reset(-1);
    EXPECT_TRUE(system->IsOnPhase());
    EXPECT_FLOAT_EQ(system->GetCycleTimer(), 3.0f);

    std::string phases, spawning, sounding, finished;
    for (int step = 0; step < 32; ++step) { // 16 s: on 3, off 5, on 3, off 5
        system->Update(0.5f);
        const auto& live = system->LiveParticles();
        const bool spawned = std::any_of(live.begin(), live.end(), [&](const CPoolParticle* p) {
            return p->birthTime == system->GetClock();
        });
        phases += system->IsOnPhase() ? 'o' : '-';
        spawning += spawned ? 's' : '-';
        sounding += audio.Manager().IsPlaying("sounds\\puff.ogg") ? 'p' : '-';
        finished += system->IsFinished() ? 'f' : '-';
        audio.Run(0.5f);
    }
    EXPECT_EQ(phases, "ooooo----------oooooo----------o");
    EXPECT_EQ(spawning, "sssss----------ssssss----------s");
    EXPECT_EQ(sounding, "---------------p---------------p"); // not at the reset, once per on phase
    EXPECT_EQ(finished, "------fffffffff-------fffffffff-");
}

} // namespace
