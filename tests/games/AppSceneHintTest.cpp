/*
 * Tests how a CAppScene places its hint sparkle and its glint. The fixture adds the hint and glint
 * object files, loads a separate scene as the inventory bar and sets hooks that log the highlight
 * and particle-count requests, the sparkles that get paused and the reply to the question of where
 * the highlighted item is. Each test shows hints or glints on targets built by Target and checks
 * the object's position and hit box, how many copies are in the scene, and the calls logged. A
 * world without the object files must place nothing.
 */
#include "GameTestWorld.h"

#include "scene/Obj.h"
#include "scene/ObjectTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes the position truncated to whole pixels and the hit box as "x,y [l,t,r,b]", or "none" for
// null, so a placement is compared as one string.
std::string Describe(const CObj* object) {
    if (!object)
        return "none";
    const RECT& r = object->m_rcHit;
    return std::to_string(int(object->m_vPos.x)) + "," + std::to_string(int(object->m_vPos.y)) + " [" +
           std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
}

// Adds one for each object whose name equals the given name, which shows whether an older sparkle
// was left behind.
int CountNamed(const CScene& scene, const char* name) {
    int count = 0;
    for (const CObj* object : scene.GetObjects()->Objects())
        count += std::string(object->GetName()) == name;
    return count;
}

// A game scene with the hint and glint object files (sprites standing in for particle systems), an inventory
// bar scene and hooks that record what the scene asks of the bar and the particles.
class AppSceneHintTest : public ::testing::Test {
protected:
    AppSceneHintTest() {
        world.AddImage("sparkle", 8, 8);
        world.AddImage("twinkle", 8, 8);
        world.AddImage("chest", 31, 250);
        world.base.AddFile("scenes\\objects\\hint.kvo", GameTestWorld::Sprite("sparkle", "", 0, 0));
        world.base.AddFile("scenes\\objects\\glint.kvo", GameTestWorld::Sprite("twinkle", "", 0, 0));
        bar.Load(nullptr);
        g_SceneHooks.inventory.ownScene = [this] { return &bar; };
        g_SceneHooks.inventory.setHighlight = [this](const char* item) {
            calls.push_back(std::string("highlight ") + item);
        };
        g_SceneHooks.inventory.clearHighlight = [this] { calls.push_back("clear highlight"); };
        // Reports a fixed slot at 600,700 and returns itemOnShow, so a test can make the item's
        // slot count as hidden.
        g_AppSceneHooks.highlightedItemPos = [this](short* x, short* y) {
            *x = 600;
            *y = 700;
            return itemOnShow;
        };
        g_AppSceneHooks.setParticleCount = [this](CObj* object, int count) {
            calls.push_back(std::string("count ") + object->GetName() + " " + std::to_string(count));
        };
        g_AppSceneHooks.pauseParticles = [this](CObj* object) { paused.push_back(object); };
        scene = &world.Enter(SceneWriter().Done());
    }
    // Adds a 31 by 250 "chest" sprite, then sets its hit box and polygon; when both are left
    // empty, the picture itself is the box.
    CObj* Target(float x, float y, RECT hit = {}, std::vector<POINT> points = {}) {
        CObj* target = world.base.AddSprite(*scene, "chest", x, y, 100, 31, 250);
        target->m_rcHit = hit;
        target->m_points = points;
        return target;
    }

    GameTestWorld world;
    CScene bar;
    CAppScene* scene = nullptr;
    std::vector<std::string> calls;
    std::vector<CObj*> paused;
    bool itemOnShow = true;
};

TEST_F(AppSceneHintTest, TheSparkleCoversTheTargetsBoxAtLeastAHundredWide) {
    const struct {
        const char* what;
        CObj* target;
        const char* sparkle;
    } cases[] = {
        {"hit area", Target(0, 0, {200, 100, 240, 130}), "220,115 [170,65,270,165]"},
        {"polygon over hit area", Target(0, 0, {0, 0, 10, 10}, {{300, 300}, {560, 420}, {310, 400}}),
         "430,360 [300,300,560,420]"},
        {"picture", Target(10.7f, 20.2f), "25,145 [-25,20,75,270]"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        scene->ShowHint(test.target, "");
        EXPECT_EQ(Describe(scene->GetSceneHintObject()), test.sparkle);
        EXPECT_EQ(CountNamed(*scene, "sparkle"), 1) << "the last hint's object goes";
        EXPECT_EQ(world.Sounds().back(), "sounds\\hint.ogg");
    }
}

TEST_F(AppSceneHintTest, AnItemHintMarksTheItemOnTheBarUntilTheNextHint) {
    CObj* target = Target(0, 0, {200, 100, 240, 130});
    scene->ShowHint(target, "key");
    // The bar sparkle sits at the slot given by the hook, and its 8 by 8 box is widened to 100:
    // [550,650,650,750].
    EXPECT_EQ(Describe(scene->GetBarHintObject()), "600,700 [550,650,650,750]");
    EXPECT_EQ(CountNamed(bar, "sparkle"), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"clear highlight", "highlight key", "count sparkle 4"}));

    calls.clear();
    CObj* first = scene->GetSceneHintObject();
    CObj* firstOnBar = scene->GetBarHintObject();
    scene->ShowHint(target, "");
    // The next hint pauses both earlier sparkles, scene's then bar's, before it replaces them.
    EXPECT_EQ(paused, (std::vector<CObj*>{first, firstOnBar})) << "cleared before they go";
    EXPECT_EQ(scene->GetBarHintObject(), nullptr);
    EXPECT_EQ(CountNamed(bar, "sparkle"), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"clear highlight"});

    // When the slot is hidden the item is still highlighted, but only the scene sparkle is placed.
    itemOnShow = false; // the item is not in a visible slot
    scene->ShowHint(target, "lamp");
    EXPECT_EQ(calls.back(), "highlight lamp");
    EXPECT_EQ(scene->GetBarHintObject(), nullptr);
    EXPECT_NE(scene->GetSceneHintObject(), nullptr);
}

TEST_F(AppSceneHintTest, ClearingPausesTheSparklesAndLeavesThemInPlace) {
    scene->ShowHint(Target(0, 0, {200, 100, 240, 130}), "key");
    paused.clear();
    scene->ClearHint();
    EXPECT_EQ(paused, (std::vector<CObj*>{scene->GetSceneHintObject(), scene->GetBarHintObject()}));
    EXPECT_EQ(calls.back(), "clear highlight");
    EXPECT_EQ(CountNamed(*scene, "sparkle"), 1);
    EXPECT_EQ(CountNamed(bar, "sparkle"), 1);

    // Leaving the scene removes the bar's sparkle, which pausing had left in place.
    world.Leave();
    EXPECT_EQ(CountNamed(bar, "sparkle"), 0) << "the scene takes its mark off the bar as it goes";
}

TEST_F(AppSceneHintTest, AGlintReplacesTheLastAndGoesOnceItsParticlesAreDone) {
    bool finished = false;
    // The hook decides when the glint's particles are done, and UpdateGlint removes the glint only
    // after that.
    g_AppSceneHooks.particlesFinished = [&](CObj*) { return finished; };
    scene->ShowGlint(300, 200);
    scene->ShowGlint(310, 210);
    // Only the second glint remains; a glint gets no hit box.
    EXPECT_EQ(Describe(scene->GetGlintObject()), "310,210 [0,0,0,0]");
    EXPECT_EQ(CountNamed(*scene, "twinkle"), 1);
    scene->UpdateGlint(0.1f);
    EXPECT_NE(scene->GetGlintObject(), nullptr);
    finished = true;
    scene->UpdateGlint(0.1f);
    EXPECT_EQ(scene->GetGlintObject(), nullptr);
    EXPECT_EQ(CountNamed(*scene, "twinkle"), 0);
}

TEST(AppSceneHintFilesTest, WithoutTheObjectFilesNothingIsPlaced) {
    GameTestWorld bare;
    CAppScene& plain = bare.Enter(SceneWriter().Done());
    CObj* target = bare.base.AddSprite(plain, "box", 0, 0, 100, 10, 10);
    plain.ShowHint(target, "key");
    plain.ShowGlint(5, 5);
    EXPECT_EQ(plain.GetSceneHintObject(), nullptr);
    EXPECT_EQ(plain.GetBarHintObject(), nullptr);
    EXPECT_EQ(plain.GetGlintObject(), nullptr);
    // A null target must simply return.
    plain.ShowHint(nullptr, "key");
}

} // namespace
