/*
 * Checks how particle systems and the circle emitter turn their live particles into textured
 * quads, one batch per render on a recording device. The tests compare corner positions, texture
 * coordinates, colour, alpha and blend state against worked values. Each test starts with a fresh
 * particle pool and the random seed fixed at 3, and fake pictures are registered by name. System
 * builds a paused, motionless system whose particles sit at its position, so tests can change
 * fields and render without the simulation moving anything. The last test draws through a software
 * device and reads pixels back, to compare the batch path with quad-by-quad drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Random.h"
#include "platform/DeviceRenderer.h"
#include "scene/CircleEmitter.h"
#include "scene/ObjParticles.h"
#include "scene/ParticlePool.h"
#include "support/FakeTextures.h"
#include "support/RecordingDevice.h"
#include "sys/Device.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr float kPi = 3.14159265f;

class ParticleDrawTest : public ::testing::Test {
protected:
    // The pool is set up before any system is built and freed in the destructor. The fixed seed
    // keeps spawn values the same from run to run.
    ParticleDrawTest() {
        ParticlePoolInit();
        SeedRandom(3);
        textures.Add("spark.png", 32, 16);
        textures.Add("glint.png", 8, 8);
    }
    ~ParticleDrawTest() override { ParticlePoolFree(); }

    // A visible system with the 32 x 16 picture whose particles start still at its position: count of
    // them after the first quarter second, none after.
    std::unique_ptr<CObjParticles> System(int count, float x = 683, float y = 384,
                                          const char* picture = "spark.png") {
        auto system = std::make_unique<CObjParticles>();
        system->Load(picture);
        system->m_bVisible = 1;
        system->m_vPos.x = x;
        system->m_vPos.y = y;
        // Zero area width, horizontal spread, vertical velocity and gravity keep every particle
        // exactly at the system's position.
        system->m_nAreaWidth = 0;
        system->m_nVelocityXSpread = 0;
        system->m_fVelocityY = 0;
        system->m_fGravity = 0;
        // With no prewarm, only the single 0.25 s update below spawns particles.
        system->m_fPrewarm = 0;
        system->m_nCount = int16_t(count);
        system->Update(0.25f);
        // Pausing stops further spawning while later updates still age the existing particles,
        // which the fade tests depend on.
        system->Pause();
        return system;
    }

    // The one batch drawn since the last clear.
    DrawCall DrawnBatch() {
        // Expects exactly one batch and clears the device so the next render starts empty; if
        // nothing was drawn, an empty DrawCall is returned.
        std::vector<DrawCall> batches = device.QuadBatches();
        EXPECT_EQ(batches.size(), 1u);
        device.Clear();
        return batches.empty() ? DrawCall{} : batches[0];
    }

    // Measures the top edge, from corner 1 to corner 2.
    static float Width(const TexturedQuad& quad) { return quad.corner[2].x - quad.corner[1].x; }

    FakeTextures textures;
    RecordingDevice device;
};

TEST_F(ParticleDrawTest, ParticleAtTheScreenCentreIsDrawnThereUpright) {
    auto system = System(1);
    system->Render();
    DrawCall batch = DrawnBatch();
    EXPECT_EQ(batch.texture, "spark.png");
    EXPECT_EQ(batch.blend, BlendState::Alpha);
    ASSERT_EQ(batch.quads.size(), 1u);
    const TexturedQuad& quad = batch.quads[0];
    // The 32 x 16 picture centred at (683, 384) has half sizes 16 and 8, which give x 667..699 and
    // y 376..392. Corner 0 is lower left with v 1, and the image is drawn upright.
    const float expected[4][4] = {{667, 392, 0, 1}, {667, 376, 0, 0}, {699, 376, 1, 0}, {699, 392, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad.corner[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(quad.corner[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(quad.corner[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(quad.corner[i].v, expected[i][3]) << i;
    }
    // Sway moves the quad by sin(phase) times the amplitude; x to the right, y up the screen.
    system->m_fSwayXAmplitude = 10;
    system->m_fSwayYAmplitude = 4;
    system->LiveParticles()[0]->swayPhaseX = kPi / 2;
    system->LiveParticles()[0]->swayPhaseY = kPi / 2;
    system->LiveParticles()[0]->scale = 2;
    system->Render();
    const TexturedQuad moved = DrawnBatch().quads.at(0);
    // Scale 2 doubles the half sizes to 32 and 16. Sway of 10 to the right gives 683+10-32 = 661,
    // and sway of 4 up in screen y gives 384-4+16 = 396.
    EXPECT_NEAR(moved.corner[0].x, 683 + 10 - 32, 1e-3f);
    EXPECT_NEAR(moved.corner[0].y, 384 - 4 + 16, 1e-3f);
}

TEST_F(ParticleDrawTest, FadesAndGrowthFollowTheParticlesAge) {
    struct Case {
        float fadeIn, fadeOut, grow, shrink;
        float age; // life 5
        int alpha;
        float width;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 0.5f, 128, 32},  // half way through the fade-in (0.5 rounds to 0x80)
        {1, 1, 0, 0, 4.75f, 64, 32},  // a quarter second before the end of a one-second fade-out
        {1, 1, 0, 0, 2.0f, 255, 32},  // between the ramps
        {0, 0, 1, 1, 0.5f, 255, 16},  // half grown
        {0, 0, 1, 1, 4.75f, 255, 8},  // shrinking
        {0, 0, 0, 0, 4.75f, 255, 32}, // no ramps: full size until it dies
        {0, 2, 0, 0, 0.0f, 255, 32},  // born: no fade-in time means no ramp
        {0.5f, 0, 0, 0, 0.0f, 0, 32}, // born with a fade-in: invisible
    };
    for (const Case& c : cases) {
        auto system = System(1);
        system->m_fFadeIn = c.fadeIn;
        system->m_fFadeOut = c.fadeOut;
        system->m_fGrowTime = c.grow;
        system->m_fShrinkTime = c.shrink;
        // Ages the particle in quarter-second steps, for example 19 updates to reach age 4.75. The
        // particle has age 0 right after System's spawn.
        for (float age = 0; age < c.age; age += 0.25f)
            system->Update(0.25f);
        ASSERT_EQ(system->LiveParticles().size(), 1u);
        system->Render();
        const TexturedQuad quad = DrawnBatch().quads.at(0);
        // With a fade-in of 1 at age 0.5, alpha is 0.5*255 = 127.5, which rounds to 128. Growth
        // scales the 32-wide quad: half grown gives 16, and a quarter second left of a one-second
        // shrink gives 8.
        EXPECT_EQ(int(quad.argb >> 24), c.alpha) << "age " << c.age;
        EXPECT_FLOAT_EQ(Width(quad), c.width) << "age " << c.age;
    }
}

TEST_F(ParticleDrawTest, PastItsLifeAFallingParticleStaysInvisibleNotInverted) {
    auto system = System(1, 683, 100);
    // Dying by fall keeps the particle alive past its life. At age 2, with life 1 and shrink 0.5,
    // both alpha and width come out at 0, never below.
    system->m_nDeathMode = CObjParticles::kDeathByFall;
    system->m_fLife = 1.0f;
    system->m_fShrinkTime = 0.5f;
    for (int i = 0; i < 8; ++i)
        system->Update(0.25f); // age 2, a second past its life
    system->Render();
    const TexturedQuad quad = DrawnBatch().quads.at(0);
    EXPECT_EQ(quad.argb >> 24, 0u);
    EXPECT_FLOAT_EQ(Width(quad), 0.0f);
}

TEST_F(ParticleDrawTest, BlendModesAndPremultipliedColour) {
    struct Case {
        int16_t mode;
        BlendState blend;
        uint32_t argb;
    };
    // Colour (1, 0.5, 0) at alpha 0.5; any mode above 0 premultiplies. The screen bit wins over
    // the multiply bit. Channels round to the nearest step: 0.5 is 0x80, 0.25 is 0x40.
    const Case cases[] = {{0, BlendState::Alpha, 0x80FF8000},    {1, BlendState::Additive, 0x80804000},
                          {2, BlendState::Multiply, 0x80804000}, {4, BlendState::Screen, 0x80804000},
                          {6, BlendState::Screen, 0x80804000},   {3, BlendState::Additive, 0x80804000}};
    for (const Case& c : cases) {
        auto system = System(1);
        // Green 0.5 and alpha 0.5 give 0x80 unpremultiplied; premultiplying gives red 0x80 and
        // green 0x40.
        system->m_nBlendMode = c.mode;
        system->m_fGreen = 0.5f;
        system->m_fBlue = 0;
        system->m_fAlphaFactor = 0.5f;
        system->m_fFadeIn = 0;
        system->Render();
        const DrawCall batch = DrawnBatch();
        EXPECT_EQ(batch.blend, c.blend) << "mode " << c.mode;
        EXPECT_EQ(batch.quads.at(0).argb, c.argb) << "mode " << c.mode;
    }
    // The object's own alpha caps the particles' alpha.
    auto system = System(1);
    system->m_fFadeIn = 0;
    // The object alpha is 51 of 255, and the check allows one step for rounding.
    system->m_nAlpha = 51;
    system->Render();
    EXPECT_NEAR(int(DrawnBatch().quads.at(0).argb >> 24), 51, 1);
}

TEST_F(ParticleDrawTest, ObjectRotationTurnsEveryParticleToOneAngle) {
    auto system = System(2);
    system->LiveParticles()[0]->angle = 0.3f;
    system->LiveParticles()[1]->angle = -1.0f;
    // A quarter-turn z rotation on the object replaces the particles' own angles (0.3 and -1.0),
    // so both quads get the same corners.
    system->m_vRot[0].z = kPi / 2;
    system->Render();
    const DrawCall batch = DrawnBatch();
    ASSERT_EQ(batch.quads.size(), 2u);
    for (const TexturedQuad& quad : batch.quads) {
        // Corner (-16, -8) turned a quarter counter-clockwise with y up is (8, -16).
        EXPECT_NEAR(quad.corner[0].x, 683 + 8, 1e-3f);
        EXPECT_NEAR(quad.corner[0].y, 384 + 16, 1e-3f);
    }
    system->m_vRot[0].z = 0; // each particle's own angle again
    system->Render();
    const DrawCall own = DrawnBatch();
    // With the object rotation back at 0, the two different own angles put the first corners in
    // different places.
    EXPECT_NE(own.quads.at(0).corner[0].x, own.quads.at(1).corner[0].x);
}

TEST_F(ParticleDrawTest, NothingIsDrawnWithoutPictureBufferOrVisibility) {
    auto system = System(2);
    system->ReleaseDeviceObjects();
    // Releasing or restoring twice in a row must leave the system in a consistent state. Render
    // draws nothing while released or hidden, and draws again after a restore.
    system->ReleaseDeviceObjects(); // safe to repeat
    system->Render();
    EXPECT_TRUE(device.QuadBatches().empty());
    system->RestoreDeviceObjects();
    system->RestoreDeviceObjects();
    system->Render();
    EXPECT_EQ(DrawnBatch().quads.size(), 2u);
    system->Hide();
    system->Render();
    EXPECT_TRUE(device.QuadBatches().empty());
    CObjParticles missing;
    missing.m_bVisible = 1;
    EXPECT_FALSE(missing.Load("nothing.png"));
    // With its picture missing, the system still spawns particles (3 with the settings here) but
    // draws no batch.
    missing.Update(0.25f); // it simulates all the same
    EXPECT_EQ(missing.LiveParticles().size(), 3u);
    missing.Render();
    EXPECT_TRUE(device.QuadBatches().empty());
}

TEST_F(ParticleDrawTest, EmitterDrawsWhiteSquaresWithTheirAlpha) {
    CCircleEmitter emitter(100, 200, 0);
    // The emitter centred at (100, 200) draws three particles at scale 50. Each is opaque white
    // with corner 0 at (75, 225) and width 50.
    ASSERT_TRUE(emitter.Setup("glint.png", 1, 0, 3, 0));
    emitter.SetScale(50, false, false, false, false);
    emitter.SetLife(10, 0);
    emitter.Emit();
    emitter.Render();
    DrawCall batch = DrawnBatch();
    EXPECT_EQ(batch.blend, BlendState::Alpha);
    ASSERT_EQ(batch.quads.size(), 3u);
    for (const TexturedQuad& quad : batch.quads) {
        EXPECT_EQ(quad.argb, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(quad.corner[0].x, 75);
        EXPECT_FLOAT_EQ(quad.corner[0].y, 225);
        EXPECT_FLOAT_EQ(Width(quad), 50);
    }
    // Setting the first mode switches the batch to additive blending. Releasing device objects or
    // clearing m_bActive stops drawing.
    emitter.SetModes(true, false, false);
    emitter.Render();
    EXPECT_EQ(DrawnBatch().blend, BlendState::Additive);
    emitter.ReleaseDeviceObjects();
    emitter.Render();
    EXPECT_TRUE(device.QuadBatches().empty());
    emitter.RestoreDeviceObjects();
    emitter.m_bActive = 0;
    emitter.Render();
    EXPECT_TRUE(device.QuadBatches().empty());
    emitter.m_bActive = 1;
    emitter.Render();
    EXPECT_EQ(DrawnBatch().quads.size(), 3u);
}

// The software device with the seam's own quad drawing (one textured draw per quad) in place of
// the device's batch call.
class QuadByQuadRenderer : public CDeviceRenderer {
public:
    using CDeviceRenderer::CDeviceRenderer;
    void DrawQuads(const TextureRecord& texture, const TexturedQuad* quads, size_t count,
                   BlendState blend) override {
        // Calls the interface's own DrawQuads and bypasses CDeviceRenderer's batch override.
        IRenderDevice::DrawQuads(texture, quads, count, blend);
    }
};

TEST_F(ParticleDrawTest, AdditiveBatchAddsUpOnTheSoftwareDevice) {
    textures.Add("white", 8, 8);
    // A tolerance of 2 per channel absorbs rounding differences between the two drawing paths.
    auto near = [](uint32_t pixel, int r, int g, int b) {
        return std::abs(int(pixel >> 16 & 0xFF) - r) <= 2 && std::abs(int(pixel >> 8 & 0xFF) - g) <= 2 &&
               std::abs(int(pixel & 0xFF) - b) <= 2;
    };
    for (bool batch : {true, false}) {
        sys::Device target(nullptr);
        // Clearing to opaque black makes each additive result equal to the sum of the colours
        // added.
        target.Clear(0xFF000000u);
        std::unique_ptr<CDeviceRenderer> renderer =
            batch ? std::make_unique<CDeviceRenderer>(target) : std::make_unique<QuadByQuadRenderer>(target);
        // Orange at half alpha, premultiplied: each particle adds (127, 63, 0).
        for (auto& system : {System(2, 100, 100, "white"), System(1, 300, 100, "white")}) {
            system->m_nBlendMode = 1;
            system->m_fGreen = 0.5f;
            system->m_fBlue = 0;
            system->m_fAlphaFactor = 0.5f;
            system->m_fFadeIn = 0;
            system->Render();
        }
        const struct {
            int x, y, r, g, b;
        } probes[] = {{100, 100, 254, 126, 0}, {96, 103, 254, 126, 0}, {300, 100, 127, 63, 0},
                      {95, 100, 0, 0, 0},      {104, 100, 0, 0, 0},    {200, 100, 0, 0, 0}};
        for (const auto& probe : probes)
            EXPECT_TRUE(near(target.ReadPixel(probe.x, probe.y), probe.r, probe.g, probe.b))
                << (batch ? "batch " : "one by one ") << probe.x << ", " << probe.y << ": " << std::hex
                << target.ReadPixel(probe.x, probe.y);
    }
}

} // namespace
