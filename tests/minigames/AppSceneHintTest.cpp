/*
 * Tests CAppScene's hint effects. ShowHint puts a sparkle particle object over a target in the
 * scene. When given an item name, it also marks that item's place on the inventory bar and
 * highlights the item. ClearHint pauses both sparkles, and ShowGlint places a twinkle that
 * UpdateGlint removes once its particles are done. The fixture sets up the particle pool, the
 * images and object files, and the inventory bar, then enters an empty scene; the destructor
 * undoes this in reverse order. Describe and CountNamed turn the results into strings and counts
 * for the expectations.
 */
#include "GameTestWorld.h"

#include "game/AppInventory.h"
#include "scene/Obj.h"
#include "scene/ObjParticles.h"
#include "scene/ObjectTable.h"
#include "scene/ParticlePool.h"

#include "support/BarScene.h"
#include "support/HintObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Formats an object as "x,y [left,top,right,bottom]" with the position cut to int, or "none" for
// null; e.g. "220,115 [170,65,270,165]".
std::string Describe(const CObj* object) {
    if (!object)
        return "none";
    const RECT& r = object->m_rcHit;
    return std::to_string(int(object->m_vPos.x)) + "," + std::to_string(int(object->m_vPos.y)) + " [" +
           std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
}

// Counts objects by exact name; the tests use it to see that a new hint replaces the old object
// instead of adding one.
int CountNamed(const CScene& scene, const char* name) {
    int count = 0;
    for (const CObj* object : scene.GetObjects()->Objects())
        count += std::string(object->GetName()) == name;
    return count;
}

// A game scene with the hint and glint object files (particle systems) and the game's inventory bar, whose
// panel scene is in the packs and whose "key" lies in its first place.
class AppSceneHintTest : public ::testing::Test {
protected:
    AppSceneHintTest() {
        // The pool is set up before any particle object can exist and freed last in the
        // destructor.
        ParticlePoolInit();
        world.AddImage("sparkle", 8, 8);
        world.AddImage("twinkle", 8, 8);
        world.AddImage("chest", 31, 250);
        world.AddImage("inventory\\key.png", 256, 260);
        world.AddImage("inventory\\lamp.png", 256, 260);
        AddInventoryBarArt(world.base.textures);
        world.base.AddFile("scenes\\objects\\hint.kvo", HintSparkle("sparkle"));
        world.base.AddFile("scenes\\objects\\glint.kvo", GlintTwinkle("twinkle"));
        world.base.AddFile("interface\\uibar.kvi", InventoryBarScene());
        world.base.Mount();
        bar = std::make_unique<CAppInventory>();
        AddItem("key", 1);
        AddItem("lamp", 12); // in the bar, beyond the eight places on show
        scene = &world.Enter(SceneWriter().Done());
    }
    ~AppSceneHintTest() override {
        // The scene leaves while the bar still exists: leaving takes the scene's sparkle off the
        // bar (see the last check of ClearingPausesTheSparklesAndLeavesThemInPlace).
        world.Leave();
        bar.reset();
        ParticlePoolFree();
    }
    // state holds the bar place, and index is the item count before adding, so the key gets 0 and
    // the lamp 1.
    void AddItem(const char* name, int16_t place) {
        auto* item = new InventoryItem();
        std::strcpy(item->name, name);
        item->state = place;
        item->index = int16_t(bar->Items().size());
        bar->AddNodeItem(item);
    }
    // A 31x250 "chest" sprite at (x, y); with the hit box and points left empty, the hint falls
    // back to the picture.
    CObj* Target(float x, float y, RECT hit = {}, std::vector<POINT> points = {}) {
        CObj* target = world.base.AddSprite(*scene, "chest", x, y, 100, 31, 250);
        target->m_rcHit = hit;
        target->m_points = points;
        return target;
    }
    // Null and objects other than particle systems both count as not paused.
    static bool Paused(CObj* object) {
        return object && object->GetTag() == ObjTag::Particles &&
               static_cast<CObjParticles*>(object)->IsPaused();
    }
    std::string Highlight() const { return bar->GetHighlightedItem() ? bar->GetHighlightedItem()->name : ""; }
    CScene& BarScene() const { return *bar->m_pBarScene; }

    GameTestWorld world;
    std::unique_ptr<CAppInventory> bar;
    CAppScene* scene = nullptr;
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
        // Damaged data: a box as wide as the int range, and a picture placed beyond it, whose edges stay
        // in the range.
        {"hit area spanning the int range", Target(0, 0, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}),
         "-1,-1 [-2147483648,-2147483648,2147483646,2147483646]"},
        {"picture beyond the int range", Target(-3e30f, 20.2f),
         "-2147483648,145 [-2147483648,20,-2147483598,270]"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // An empty item name leaves the bar alone; every hint plays "sounds\\hint.ogg".
        scene->ShowHint(test.target, "");
        EXPECT_EQ(Describe(scene->GetSceneHintObject()), test.sparkle);
        EXPECT_EQ(CountNamed(*scene, "sparkle"), 1) << "the last hint's object goes";
        EXPECT_EQ(world.Sounds().back(), "sounds\\hint.ogg");
    }
}

// The sparkle on the bar sits on the item's place: the first place's centre is (352, 711).
TEST_F(AppSceneHintTest, AnItemHintMarksTheItemOnTheBarUntilTheNextHint) {
    CObj* target = Target(0, 0, {200, 100, 240, 130});
    scene->ShowHint(target, "key");
    // The bar box is the first place's centre (352,711) widened by 50 on each side.
    EXPECT_EQ(Describe(scene->GetBarHintObject()), "352,711 [302,661,402,761]");
    EXPECT_EQ(CountNamed(BarScene(), "sparkle"), 1);
    EXPECT_EQ(Highlight(), "key");
    ASSERT_EQ(scene->GetBarHintObject()->GetTag(), ObjTag::Particles);
    EXPECT_EQ(static_cast<CObjParticles*>(scene->GetBarHintObject())->m_nCount, CAppScene::kBarHintParticles);

    // A hint without an item takes the bar sparkle and the highlight away, and the scene keeps a
    // single sparkle.
    scene->ShowHint(target, "");
    EXPECT_EQ(scene->GetBarHintObject(), nullptr);
    EXPECT_EQ(CountNamed(BarScene(), "sparkle"), 0);
    EXPECT_EQ(CountNamed(*scene, "sparkle"), 1);
    EXPECT_EQ(Highlight(), "");

    // The lamp sits in place 12, which the bar does not show, so it is highlighted but gets no bar
    // sparkle; the scene sparkle is still placed.
    scene->ShowHint(target, "lamp"); // in the bar, but not in a place on show
    EXPECT_EQ(Highlight(), "lamp");
    EXPECT_EQ(scene->GetBarHintObject(), nullptr);
    EXPECT_NE(scene->GetSceneHintObject(), nullptr);
}

TEST_F(AppSceneHintTest, ClearingPausesTheSparklesAndLeavesThemInPlace) {
    scene->ShowHint(Target(0, 0, {200, 100, 240, 130}), "key");
    ASSERT_FALSE(Paused(scene->GetSceneHintObject()));
    // ClearHint pauses both sparkles without removing them and clears the highlight.
    scene->ClearHint();
    EXPECT_TRUE(Paused(scene->GetSceneHintObject()));
    EXPECT_TRUE(Paused(scene->GetBarHintObject()));
    EXPECT_EQ(Highlight(), "");
    EXPECT_EQ(CountNamed(*scene, "sparkle"), 1);
    EXPECT_EQ(CountNamed(BarScene(), "sparkle"), 1);

    world.Leave();
    EXPECT_EQ(CountNamed(BarScene(), "sparkle"), 0) << "the scene takes its mark off the bar as it goes";
}

TEST_F(AppSceneHintTest, AGlintReplacesTheLastAndGoesOnceItsParticlesAreDone) {
    scene->ShowGlint(300, 200);
    scene->ShowGlint(310, 210);
    // The later glint replaces the first, at the given point with an empty hit box.
    EXPECT_EQ(Describe(scene->GetGlintObject()), "310,210 [0,0,0,0]");
    EXPECT_EQ(CountNamed(*scene, "twinkle"), 1);
    // UpdateGlint removes the glint only after world.Run has let its particles finish: at 0.1 s
    // the burst is still going, and after another 0.5 s it is gone.
    world.Run(0.1f);
    scene->UpdateGlint(0.1f);
    EXPECT_NE(scene->GetGlintObject(), nullptr) << "its burst is still on";
    world.Run(0.5f);
    scene->UpdateGlint(0.1f);
    EXPECT_EQ(scene->GetGlintObject(), nullptr);
    EXPECT_EQ(CountNamed(*scene, "twinkle"), 0);
}

TEST(AppSceneHintFilesTest, WithoutTheObjectFilesNothingIsPlaced) {
    GameTestWorld bare;
    CAppScene& plain = bare.Enter(SceneWriter().Done());
    CObj* target = bare.base.AddSprite(plain, "box", 0, 0, 100, 10, 10);
    // Without the hint and glint files no object is made, whatever the call; the last call passes
    // a null target and only has to return.
    plain.ShowHint(target, "key");
    plain.ShowGlint(5, 5);
    EXPECT_EQ(plain.GetSceneHintObject(), nullptr);
    EXPECT_EQ(plain.GetBarHintObject(), nullptr);
    EXPECT_EQ(plain.GetGlintObject(), nullptr);
    plain.ShowHint(nullptr, "key");
}

} // namespace
