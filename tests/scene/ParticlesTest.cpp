#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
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

// A record whose settings would make each update crawl: a spawn interval near 0 with a pre-warm time
// shorter than a frame, so that the load and every frame are simulated in many steps.
void ExpectBoundedWorkInEachUpdate(const ObjectRecord& common, ParticleChunk chunk, const char* what,
                                   bool spawnsInside = false) {
    chunk.interval = 1e-6f;
    chunk.prewarm = 0.05f;
    const std::vector<uint8_t> record = ObjectWriter::Particles(common, chunk);
    MemoryStream stream(std::vector<uint8_t>(record.begin() + 4, record.end()));
    CObjParticles system;
    system.Read(stream); // pre-warms
    system.m_bVisible = 1;
    for (int update = 0; update < 4; ++update) {
        if (update > 0)
            system.Update(0.1f);
        const CObjParticles::Work& work = system.LastWork();
        const std::string figures = std::string(what) + ", update " + std::to_string(update) + ": " +
                                    std::to_string(work.steps) + " steps, " + std::to_string(work.spawns) +
                                    " spawns, " + std::to_string(work.fallChecks) + " fall checks, " +
                                    std::to_string(work.polygonPoints) + " polygon points";
        // The time left over after the whole intervals is one more step.
        ASSERT_LE(work.steps, CObjParticles::kMaxStepsPerUpdate + 1) << figures;
        ASSERT_LE(work.spawns, CObjParticles::kMaxSpawnsPerUpdate) << figures;
        ASSERT_LE(work.fallChecks, CObjParticles::kMaxFallChecksPerUpdate) << figures;
        ASSERT_LE(work.polygonPoints, CObjParticles::kMaxPolygonPointsPerUpdate) << figures;
        ASSERT_LE(system.LiveParticles().size(), CObjParticles::kMaxDrawnParticles) << figures;
        if (!spawnsInside)
            continue;
        std::set<std::pair<float, float>> origins;
        for (const CPoolParticle* p : system.LiveParticles())
            origins.insert({p->originX, p->originY});
        for (const auto& [x, y] : origins)
            EXPECT_TRUE(system.PointInPolygon(int32_t(x), int32_t(y))) << figures << ": " << x << ", " << y;
    }
    // Each frame still advances by the pre-warm time, the most that one frame may.
    EXPECT_NEAR(system.GetClock(), 0.2f, 1e-3f) << what;
}

TEST_F(ParticlesTest, DamagedSettingsCostBoundedWorkInEachUpdate) {
    ParticleChunk burst; // a full system at every step, dying at the next
    burst.particles = 2048;
    burst.life = 0;
    ObjectRecord line;
    line.points = {{100, 100}, {200, 200}, {300, 300}};
    ExpectBoundedWorkInEachUpdate(line, burst, "dying at once, from a polygon on one line");

    ParticleChunk lasting = burst;
    lasting.life = 1e6f;
    ExpectBoundedWorkInEachUpdate(ObjectRecord{}, lasting, "never dying");
    lasting.deathMode = CObjParticles::kDeathByFall;
    lasting.gravity = 0;
    ExpectBoundedWorkInEachUpdate(ObjectRecord{}, lasting, "never falling");
    // Still, a hair short of the line: each may be found past it at any step.
    ObjectRecord brink;
    brink.y = 799.99f;
    ParticleChunk hovering = lasting;
    hovering.velocityY = 0;
    hovering.velocityXSpread = 0;
    ExpectBoundedWorkInEachUpdate(brink, hovering, "hovering at the line");

    // Every point on y 0 but the last: the polygon has an area, but no whole point of its bounds lies in it.
    ObjectRecord sliver;
    for (int32_t x = 0; x < 800; x += 2)
        sliver.points.push_back({x, 0});
    sliver.points.push_back({800, 1});
    ParticleChunk pulled = burst;
    pulled.particles = 16;
    pulled.attraction = 0.5f; // aimed at the polygon's centre
    ExpectBoundedWorkInEachUpdate(sliver, pulled, "from a sliver of many points, pulled to its centre");

    // As many points as a record holds, in teeth whose edges all cross every row: each point tested
    // visits most of them, yet every particle starts inside.
    ObjectRecord teeth;
    for (int32_t k = 0; k < 32767; ++k)
        teeth.points.push_back({4 * k, k % 2 == 1 ? 1000 : 0});
    ExpectBoundedWorkInEachUpdate(teeth, burst, "from inside 32767 points", true);
}

// A busy but sound system, pre-warmed or given one long frame, ends as it would after the same steps
// taken one frame at a time: the limits on one update's work leave it alone.
TEST_F(ParticlesTest, SoundSystemsSimulateInStepsAsFrameByFrame) {
    struct State {
        size_t live;
        std::vector<std::vector<float>> particles;
    };
    const auto busy = [](int16_t deathMode) {
        auto system = StillSystem(683, 600);
        system->m_nCount = 7;
        system->m_fInterval = 1.0f / 64.0f; // 320 steps in 5 s, each time exact
        system->m_fLife = 4.0f;
        system->m_nDeathMode = deathMode;
        system->m_fGravity = 60.0f; // falling to y 800 after about 3 s
        system->m_fVelocityY = -30.0f;
        system->m_nVelocityXSpread = 40;
        system->m_nVelocityYSpread = 30;
        system->m_nAreaWidth = 400;
        system->m_fSpin = 1.5f;
        system->m_nSpinSpread = 1;
        system->m_fSwayXRate = 2.0f;
        system->m_fSwayYRate = 0.5f;
        system->m_fAttraction = 0.01f;
        system->m_fPrewarm = 5.0f;
        system->Reset(-1);
        return system;
    };
    const auto state = [](const CObjParticles& system) {
        State result{system.LiveParticles().size(), {}};
        for (const CPoolParticle* p : system.LiveParticles())
            result.particles.push_back(
                {p->x, p->y, p->originX, p->originY, p->birthTime, p->angle, p->swayPhaseX, p->swayPhaseY});
        return result;
    };
    for (int16_t deathMode : {int16_t{0}, CObjParticles::kDeathByFall}) {
        SeedRandom(5);
        auto frames = busy(deathMode);
        for (int i = 0; i < 320; ++i)
            frames->Update(frames->m_fInterval);
        const State expected = state(*frames);
        frames.reset();
        ASSERT_GT(expected.live, 1000u);
        ASSERT_LT(expected.live, 7u * 320u); // some have died
        for (bool prewarm : {true, false}) {
            SeedRandom(5);
            auto system = busy(deathMode);
            if (prewarm)
                system->Prewarm();
            else
                system->Update(5.0f); // one frame as long as the pre-warm time
            const State actual = state(*system);
            ASSERT_EQ(actual.live, expected.live) << "death mode " << deathMode << ", pre-warm " << prewarm;
            for (size_t i = 0; i < actual.particles.size(); ++i)
                for (size_t k = 0; k < actual.particles[i].size(); ++k)
                    ASSERT_NEAR(actual.particles[i][k], expected.particles[i][k], 1e-3f)
                        << "death mode " << deathMode << ", pre-warm " << prewarm << ", particle " << i
                        << ", value " << k;
        }
    }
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

// ---- The pre-warm against step by step ----------------------------------------------------------------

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

// Whether a point lies in the polygon (even-odd rule on exact coordinates) or within a pixel of its
// outline: a whole-pixel spawn on an edge may count either way.
bool InOrOnPolygon(const Outline& points, double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const double xi = points[i].first, yi = points[i].second;
        const double dx = points[j].first - xi, dy = points[j].second - yi;
        const double length2 = dx * dx + dy * dy;
        const double along =
            length2 > 0 ? std::clamp(((x - xi) * dx + (y - yi) * dy) / length2, 0.0, 1.0) : 0;
        if (std::hypot(xi + along * dx - x, yi + along * dy - y) <= 1.0)
            return true;
        if ((yi > y) != (yi + dy > y) && x < xi + (y - yi) * dx / dy)
            inside = !inside;
    }
    return inside;
}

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

// A six-armed star of 198 points around the middle of the screen.
Outline Star() {
    Outline points;
    for (int k = 0; k < 198; ++k) {
        const double angle = 2 * M_PI * k / 198, radius = 220 + 140 * std::cos(6 * angle);
        points.push_back({int32_t(std::lround(683 + radius * std::cos(angle))),
                          int32_t(std::lround(384 + radius * std::sin(angle)))});
    }
    return points;
}

// Advances a system by the pre-warm time in steps of the interval, one update each.
void StepThroughPrewarmTime(CObjParticles& system) {
    const float interval = system.m_fInterval;
    float remaining = system.m_fPrewarm;
    for (; remaining >= interval; remaining -= interval)
        system.Update(interval);
    if (remaining > 0)
        system.Update(remaining);
}

// What a pre-warm stands for: the system reset, then one update per spawn interval and one for the rest.
std::unique_ptr<CObjParticles> PrewarmedStepByStep(const std::vector<uint8_t>& record) {
    auto system = ReadSystem(record, true);
    system->Reset(-1);
    system->m_bVisible = 1;
    StepThroughPrewarmTime(*system);
    return system;
}

// The two systems look alike: as many particles (within a few percent, their random draws being
// others), in the same on or off phase, at the same time; and each spawned in a polygon inside it.
void ExpectAlike(const CObjParticles& actual, const CObjParticles& expected, const Outline& polygon,
                 const std::string& what) {
    const size_t live = actual.LiveParticles().size(), wanted = expected.LiveParticles().size();
    EXPECT_NEAR(double(live), double(wanted), std::max(2.0, 0.03 * double(wanted)))
        << what << ": " << live << " live, " << wanted << " step by step";
    EXPECT_EQ(actual.IsOnPhase(), expected.IsOnPhase()) << what;
    EXPECT_NEAR(actual.GetClock(), expected.GetClock(), 1e-3f * expected.GetClock()) << what;
    if (polygon.empty())
        return;
    int outside = 0;
    for (const CPoolParticle* p : actual.LiveParticles())
        outside += !InOrOnPolygon(polygon, p->originX, p->originY);
    EXPECT_EQ(outside, 0) << what << ": of " << live << " particles";
}

// Valid records pre-warmed at load look as they would after the same time simulated step by step, and
// so do they after a frame as long as the pre-warm time (a step per interval too).
TEST_F(ParticlesTest, PrewarmedRecordsLookAsIfSimulatedStepByStep) {
    struct Case {
        const char* what;
        ObjectRecord common;
        ParticleChunk chunk;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* what, float x, float y, const auto& set) {
        Case c{what, {}, {}};
        c.common.x = x, c.common.y = y;
        set(c.common, c.chunk);
        cases.push_back(c);
    };
    const auto fountain = [](ObjectRecord&, ParticleChunk& p) {
        p.particles = 30, p.interval = 0.01f, p.velocityY = -300, p.velocityXSpread = 60, p.life = 1;
        p.gravity = 300, p.prewarm = 10;
    };
    add("a fountain that fills the system", 683, 700, fountain);
    add("a fountain that does not", 683, 700, [&](ObjectRecord& r, ParticleChunk& p) {
        fountain(r, p);
        p.particles = 10, p.life = 1.5f, p.prewarm = 9;
    });
    add("rain across the screen, dying as it falls past the line", 683, 0,
        [](ObjectRecord&, ParticleChunk& p) {
            p.areaWidth = 1366, p.particles = 10, p.interval = 0.01f, p.velocityY = 500;
            p.deathMode = CObjParticles::kDeathByFall, p.life = 100, p.prewarm = 5;
        });
    add("long-lived particles and a long pre-warm", 683, 384, [](ObjectRecord&, ParticleChunk& p) {
        p.particles = 1, p.interval = 0.01f, p.life = 100, p.prewarm = 120;
    });
    add("from inside an L of 60 points", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        r.points = CutEdges({{200, 200}, {800, 200}, {800, 300}, {300, 300}, {300, 600}, {200, 600}});
        p.particles = 20, p.interval = 0.05f, p.prewarm = 5;
    });
    add("from inside a star of 198 points", 0, 0, [](ObjectRecord& r, ParticleChunk& p) {
        r.points = Star();
        p.particles = 20, p.interval = 0.05f, p.prewarm = 5;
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
    // Cycling: on 2 s, off 3 s from the reset on.
    const auto cycling = [](ObjectRecord&, ParticleChunk& p) {
        p.particles = 5, p.interval = 0.02f, p.velocityY = -200, p.life = 1.5f, p.gravity = 100;
        p.cycling = 1, p.onTime = 2, p.offTime = 3;
    };
    add("cycling, ending in an on phase", 400, 600, [&](ObjectRecord& r, ParticleChunk& p) {
        cycling(r, p);
        p.prewarm = 21.5f;
    });
    add("cycling, ending in an off phase", 400, 600, [&](ObjectRecord& r, ParticleChunk& p) {
        cycling(r, p);
        p.prewarm = 22.5f;
    });
    add("cycling in phases of a few intervals", 400, 600, [&](ObjectRecord& r, ParticleChunk& p) {
        cycling(r, p);
        p.onTime = 0.05f, p.offTime = 0.07f, p.life = 2, p.prewarm = 30;
    });

    for (const Case& c : cases) {
        const std::vector<uint8_t> record = ObjectWriter::Particles(c.common, c.chunk);
        SeedRandom(3);
        const auto expected = PrewarmedStepByStep(record);
        SeedRandom(4);
        const auto actual = ReadSystem(record);
        ExpectAlike(*actual, *expected, c.common.points, std::string(c.what) + ", pre-warmed");

        StepThroughPrewarmTime(*expected);
        actual->m_bVisible = 1;
        actual->Update(actual->m_fPrewarm);
        ExpectAlike(*actual, *expected, c.common.points, std::string(c.what) + ", then a long frame");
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
