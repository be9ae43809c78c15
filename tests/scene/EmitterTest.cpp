#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "support/SceneTestWorld.h"
#include "core/Random.h"
#include "scene/CircleEmitter.h"
#include "scene/EmitterList.h"
#include "scene/SceneManager.h"

namespace {

constexpr float kPi = 3.14159265f;

class EmitterTest : public ::testing::Test {
protected:
    EmitterTest() {
        SeedRandom(5);
        world.textures.Add("glint.png", 8, 8);
        world.textures.Add("scenes\\effects\\particles\\partic19.tga", 8, 8);
        world.textures.Add("scenes\\effects\\particles\\magic02.tga", 8, 8);
    }

    // An emitter of one particle at a time, alive for life seconds, with no ramps.
    static CCircleEmitter* OneShot(float life) {
        auto* emitter = new CCircleEmitter(683, 384, 0);
        emitter->Setup("glint.png", 1, 10, 1, 0);
        emitter->SetLife(life, 0);
        emitter->Emit();
        return emitter;
    }

    static void Run(CEmitterList& list, float seconds, float step = 0.25f) {
        for (int i = 0; i < int(std::lround(seconds / step)); ++i)
            list.Update(step);
    }

    SceneTestWorld world;
};

TEST_F(EmitterTest, RingModeSpacesParticlesEvenlyAndCarriesItsAngleOn) {
    CCircleEmitter ring(683, 384, 50); // centred coordinates (0, 0)
    ring.m_bRingMode = 1;
    ASSERT_TRUE(ring.Setup("glint.png", 12, 0, 12, 0));
    ring.Emit();
    ring.Emit();
    ASSERT_EQ(ring.GetLiveCount(), 24);
    ASSERT_EQ(ring.Particles().size(), 24u);
    for (size_t i = 0; i < 24; ++i) {
        const float angle = float(i % 12) * kPi / 6;
        EXPECT_NEAR(ring.Particles()[i]->position.x, std::cos(angle) * 50, 1e-3f) << i;
        EXPECT_NEAR(ring.Particles()[i]->position.y, std::sin(angle) * 50, 1e-3f) << i;
        EXPECT_EQ(ring.Particles()[i]->position.z, 0.0f);
    }
    // The cap: an emission is cut to what fits in 1024.
    ring.Setup("glint.png", 0, 0, 1010, 0);
    ring.Emit();
    EXPECT_EQ(ring.GetLiveCount(), 1024);
    ring.Emit();
    EXPECT_EQ(ring.Particles().size(), 1024u);
}

TEST_F(EmitterTest, DiscModeScattersWithinTheRadius) {
    CCircleEmitter disc(100, 600, 30);
    ASSERT_TRUE(disc.Setup("glint.png", 1, 0, 200, 0));
    disc.Emit();
    ASSERT_EQ(disc.GetLiveCount(), 200);
    float farthest = 0;
    for (const CParticle* p : disc.Particles()) {
        const float distance = std::hypot(p->position.x - (100 - 683), p->position.y - (384 - 600));
        EXPECT_LE(distance, 30.0f + 1e-3f);
        farthest = std::max(farthest, distance);
    }
    EXPECT_GT(farthest, 20.0f);
}

TEST_F(EmitterTest, NewParticlesTakeTheirRandomParts) {
    CCircleEmitter emitter(683, 384, 0);
    ASSERT_TRUE(emitter.Setup("glint.png", 1, 0, 5, 3));
    emitter.SetLife(3, 1);
    emitter.SetSpin(2, true);
    emitter.SetScale(10, true, true, false, false);
    std::set<int> counts;
    for (int i = 0; i < 50; ++i) {
        const int before = emitter.GetLiveCount();
        emitter.Emit();
        counts.insert(emitter.GetLiveCount() - before);
    }
    EXPECT_GE(*counts.begin(), 2); // 5 +- 3, truncated toward zero
    EXPECT_LE(*counts.rbegin(), 8);
    EXPECT_GT(counts.size(), 3u);
    bool bothSpins[2] = {}, bothSizes[2] = {};
    for (const CParticle* p : emitter.Particles()) {
        EXPECT_GE(p->life, 2.0f);
        EXPECT_LE(p->life, 4.0f);
        EXPECT_LE(std::fabs(p->spin), 2.0f);
        EXPECT_LE(std::fabs(p->size), 10.0f);
        EXPECT_EQ(p->scale, 0.0f); // scaling in starts from nothing
        bothSpins[p->spin > 0] = true;
        bothSizes[p->size > 0] = true;
    }
    EXPECT_TRUE(bothSpins[0] && bothSpins[1]);
    EXPECT_TRUE(bothSizes[0] && bothSizes[1]);
}

TEST_F(EmitterTest, GlintGrowsShrinksAndIsReapedByItsScene) {
    CScene scene;
    scene.ShowGlint(300, 200);
    ASSERT_EQ(scene.GetEmitters().Emitters().size(), 1u);
    const CBaseEmitter* glint = scene.GetEmitters().Emitters()[0];
    EXPECT_FALSE(glint->IsEmitting());
    ASSERT_EQ(glint->GetLiveCount(), 1);
    const CParticle* p = glint->Particles()[0];
    EXPECT_FLOAT_EQ(p->size, 50);
    EXPECT_FLOAT_EQ(p->spin, 2);
    std::vector<float> scales;
    for (int i = 0; i < 9; ++i) {
        scene.GetEmitters().Update(0.25f);
        scales.push_back(p->scale);
    }
    // In over a second, then straight out again: the life of 3 s does not matter.
    EXPECT_EQ(scales, (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 1, 0.75f, 0.5f, 0.25f, 0}));
    EXPECT_FLOAT_EQ(p->angle, 2 * 9 * 0.25f);
    ASSERT_EQ(scene.GetEmitters().Emitters().size(), 1u); // dead, reaped on the next update
    scene.GetEmitters().Update(0.25f);
    EXPECT_TRUE(scene.GetEmitters().Emitters().empty());
}

TEST_F(EmitterTest, FadesAndShrinkingEndParticles) {
    CCircleEmitter emitter(683, 384, 0);
    ASSERT_TRUE(emitter.Setup("glint.png", 1, 0, 2, 0));
    emitter.SetLife(3, 0);
    emitter.Emit();
    CParticle* fading = emitter.Particles()[0];
    fading->fadeOut = 1;
    CParticle* appearing = emitter.Particles()[1];
    appearing->fadingIn = 1;
    appearing->alpha = 0;
    std::vector<float> alphas, rising;
    for (int i = 0; i < 15; ++i) {
        emitter.Update(0.25f);
        alphas.push_back(fading->alpha);
        rising.push_back(appearing->alpha);
        if (!fading->alive)
            break;
    }
    // Full until its life is reached, then down at one per second.
    EXPECT_EQ(alphas, (std::vector<float>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f, 0}));
    EXPECT_FALSE(fading->alive);
    EXPECT_EQ(std::vector<float>(rising.begin(), rising.begin() + 5),
              (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 1}));
    // Additive particles end by shrinking once their life is over.
    CCircleEmitter additive(683, 384, 0);
    ASSERT_TRUE(additive.Setup("glint.png", 1, 0, 1, 0));
    additive.SetModes(true, false, true);
    additive.SetLife(1, 0);
    additive.Emit();
    const CParticle* shrinking = additive.Particles()[0];
    std::vector<float> scales;
    for (int i = 0; i < 8 && shrinking->alive; ++i) {
        additive.Update(0.25f);
        scales.push_back(shrinking->scale);
    }
    EXPECT_EQ(scales, (std::vector<float>{1, 1, 1, 0.75f, 0.5f, 0.25f, 0}));
    EXPECT_FALSE(shrinking->alive);
}

TEST_F(EmitterTest, TheListDeletesWhatHasFinishedUnlessKept) {
    CEmitterList list;
    list.Add(nullptr);
    CCircleEmitter* shortLived = OneShot(0.5f);
    CCircleEmitter* switchedOff = OneShot(100);
    CCircleEmitter* kept = OneShot(0.5f);
    kept->m_bKeepWhenFinished = 1;
    CCircleEmitter* emitting = OneShot(0.5f);
    emitting->SetEmitting(true);
    for (CCircleEmitter* emitter : {shortLived, switchedOff, kept, emitting})
        list.Add(emitter);
    ASSERT_EQ(list.Emitters().size(), 4u);

    switchedOff->m_bActive = 0;
    list.Update(0.25f);
    EXPECT_EQ(list.Emitters(), (std::vector<CBaseEmitter*>{shortLived, kept, emitting}));
    Run(list, 0.75f); // the short lives end at 0.5 and are reaped the update after
    EXPECT_EQ(list.Emitters(), (std::vector<CBaseEmitter*>{kept, emitting}));
    EXPECT_TRUE(kept->IsFinished());
    list.Clear();
    EXPECT_TRUE(list.Emitters().empty());
}

TEST_F(EmitterTest, TimersEmitOnlyWhenTheyHaveRunOut) {
    CCircleEmitter circle(683, 384, 0);
    ASSERT_TRUE(circle.Setup("glint.png", 1, 0.5f, 2, 0));
    circle.SetLife(100, 0);
    circle.Update(0.5f);
    circle.Update(0.25f);
    EXPECT_EQ(circle.GetLiveCount(), 0); // the timer ran out, but it is not emitting
    circle.SetEmitting(true);
    circle.Update(0.25f);
    circle.Update(0.25f);
    EXPECT_EQ(circle.GetLiveCount(), 0); // a circle emits once the timer is past the interval
    circle.Update(0.25f);
    EXPECT_EQ(circle.GetLiveCount(), 2);

    // The base emits at the interval whether emitting or not, from its centre with a random speed,
    // and moves its particles under gravity.
    CBaseEmitter base;
    ASSERT_TRUE(base.Setup("glint.png", 1, 0.5f, 3, 0));
    base.SetLife(100, 0);
    base.m_fSpeed = 40;
    base.m_vGravity = Vec3{0, -10, 0};
    base.Update(0.25f);
    base.Update(0.25f);
    ASSERT_EQ(base.GetLiveCount(), 3);
    for (const CParticle* p : base.Particles()) {
        EXPECT_EQ(p->position.x, 0.0f);
        EXPECT_LE(std::fabs(p->velocity.x), 40.0f);
        EXPECT_EQ(p->velocity.z, 0.0f);
    }
    const CParticle* p = base.Particles()[0];
    const Vec3 start = p->velocity;
    base.Update(0.5f);
    EXPECT_FLOAT_EQ(p->velocity.y, start.y - 5);
    EXPECT_FLOAT_EQ(p->position.y, (start.y - 5) * 0.5f);
    EXPECT_FLOAT_EQ(p->previousPosition.y, 0.0f);
    // Fixed steps of a hundredth.
    base.Clear();
    base.UpdateFixedStep(0.55f, true); // fifty-five of them: the timer runs out once
    ASSERT_EQ(base.GetLiveCount(), 3);
    EXPECT_EQ(base.Particles()[0]->position.y, 0.0f); // not moved
}

TEST_F(EmitterTest, TextureThatDoesNotLoadKeepsTheStartValues) {
    CCircleEmitter emitter(683, 384, 0);
    EXPECT_FALSE(emitter.Setup("missing.png", 1, 7, 9, 0));
    EXPECT_EQ(emitter.GetInterval(), 0.0f);
    EXPECT_EQ(emitter.GetCountBase(), 1.0f);
    emitter.Emit();
    EXPECT_EQ(emitter.GetLiveCount(), 1);
    // Loading again gives the earlier picture back.
    ASSERT_TRUE(emitter.LoadTexture("glint.png"));
    ASSERT_TRUE(emitter.LoadTexture("glint.png"));
    EXPECT_EQ(world.textures.RefCount("glint.png"), 1);
}

TEST_F(EmitterTest, HintRingIsForgottenWhenItsSceneDeletesIt) {
    world.AddScene("room_hall", SceneWriter().Show(1).Done().Bytes());
    world.Mount();
    CSceneManager manager;
    ASSERT_TRUE(manager.OpenScene("room_hall", "", false, false));
    // The manager opens game scenes, whose hint is a particle object; the engine's ring is asked for here.
    CScene* scene = g_pCurrentScene;
    CObjSprite* target = world.AddSprite(*scene, "lamp", 100, 100, 0, 40, 40);
    scene->CScene::ShowHint(target, "");
    CCircleEmitter* ring = scene->GetHintSparkle();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->IsAdditive());
    EXPECT_EQ(ring->m_bRingMode, 1);
    EXPECT_FALSE(ring->IsEmitting());
    EXPECT_EQ(ring->GetLiveCount(), 13); // a third of the radius, 40
    EXPECT_EQ(world.textures.RefCount("scenes\\effects\\particles\\magic02.tga"), 1);

    ring->Clear(); // finished: not emitting, nothing alive
    scene->Update(0.1f);
    EXPECT_EQ(scene->GetHintSparkle(), nullptr);
    EXPECT_TRUE(scene->GetEmitters().Emitters().empty());
    EXPECT_EQ(world.textures.RefCount("scenes\\effects\\particles\\magic02.tga"), 0);

    // Cleared hints switch the ring off; the next update deletes it, particles and all.
    scene->CScene::ShowHint(target, "");
    scene->CScene::ClearHint();
    EXPECT_EQ(scene->GetEmitters().Emitters().size(), 1u);
    scene->Update(0.1f);
    EXPECT_TRUE(scene->GetEmitters().Emitters().empty());
    // A scene that goes takes its emitters with it.
    {
        CScene doomed;
        doomed.ShowGlint(10, 10);
        EXPECT_EQ(world.textures.RefCount("scenes\\effects\\particles\\partic19.tga"), 1);
    }
    EXPECT_EQ(world.textures.RefCount("scenes\\effects\\particles\\partic19.tga"), 0);
}

TEST_F(EmitterTest, SceneOffTheStackForgetsItsDeletedRingToo) {
    ASSERT_EQ(g_pSceneManager, nullptr);
    CScene scene;
    scene.Load(nullptr);
    CObjSprite* target = world.AddSprite(scene, "lamp", 100, 100, 0, 40, 40);
    scene.ShowHint(target, "");
    ASSERT_NE(scene.GetHintSparkle(), nullptr);
    scene.GetHintSparkle()->Clear();
    scene.Update(0.1f);
    EXPECT_EQ(scene.GetHintSparkle(), nullptr);
    scene.ClearHint(); // nothing left to switch off
}

} // namespace
