/*
 * Tests CAppScene's choice of music half from the scene name and depth, and its puzzle factory.
 * The factory maps the scene's puzzle word to a game class, to the map screen, or to the engine's
 * own CPuzzle. Each music case builds its own GameTestWorld, so no half carries over from one case
 * to the next.
 */
#include "GameTestWorld.h"

#include "game/JournalMap.h"
#include "platform/AudioManager.h"
#include "scene/Puzzle.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace {

TEST(AppSceneMusicTest, BottomScenesChooseTheHalfOfTheMusic) {
    const struct {
        const char* scene;
        int16_t depth;
        int startHalf;
        int half;
    } cases[] = {
        {"menu_main", 0, 1, 0}, {"uw_cave", 0, 1, 0},    {"room_hall", 0, 0, 1},
        {"MENU_Main", 0, 1, 0}, {"room_menu_", 0, 1, 0}, {"menu_pause", 1, 1, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.scene);
        GameTestWorld world;
        world.audio->SetMusicHalf(test.startHalf);
        CAppScene& scene = world.Enter(SceneWriter().Scen("stored").Done(), test.depth, test.scene);
        EXPECT_EQ(world.audio->GetMusicHalf(), test.half);
        EXPECT_NE(std::string(scene.GetPath()).find(test.scene), std::string::npos)
            << "the path keeps its case";
    }
}

TEST(AppSceneFactoryTest, OtherWordsGoToTheEnginesFactory) {
    GameTestWorld world;
    // Only the first word names the puzzle; a second CreatePuzzle keeps the same object, and a
    // scene without a puzzle word has none.
    CAppScene& scene = world.Enter(SceneWriter().Puzz("puz_unknown extra").Done());
    ASSERT_NE(scene.GetPuzzle(), nullptr);
    EXPECT_STREQ(scene.GetPuzzle()->GetName(), "puz_unknown");
    CPuzzle* first = scene.GetPuzzle();
    scene.CreatePuzzle();
    EXPECT_EQ(scene.GetPuzzle(), first);

    EXPECT_EQ(world.Enter(SceneWriter().Done()).GetPuzzle(), nullptr);
}

} // namespace

namespace {

TEST(AppSceneFactoryTest, TheWinCommandPlaysTheEffectOfEveryMiniGameWithoutSolvingIt) {
    GameTestWorld world;
    // A chest board without a shape is always solved; this one has one, away from home.
    world.AddImage("tile", 10, 10);
    SceneWriter chest;
    // The line piece is placed at cell (1,1) and is not at its home, so the chest board starts
    // unsolved.
    chest.Object(GameTestWorld::Sprite("tile", "piece_line", 0, 0, 100, {{"x", "1"}, {"y", "1"}}));
    chest.Object(GameTestWorld::Sprite("tile", "0_square", 10, 0, 100, {{"x", "2"}, {"y", "1"}}));
    for (const char* word : {"puz_bar", "puz_chest", "puz_clock", "puz_darts"}) {
        SCOPED_TRACE(word);
        world.Enter(
            (std::string(word) == "puz_chest" ? SceneWriter(chest) : SceneWriter()).Puzz(word).Done());
        ASSERT_NE(world.Overlay(), nullptr);
        // typeid of the dereferenced pointer gives the dynamic type, so a plain CPuzzle fails
        // here.
        ASSERT_NE(typeid(*world.Overlay()), typeid(CPuzzle)) << "built by the game's factory";
        // "action win" must set the win state to 1 and still leave each game unsolved.
        world.Script("action win");
        EXPECT_EQ(world.Overlay()->GetWinState(), 1);
        EXPECT_FALSE(world.Overlay()->IsSolved());
    }
}

} // namespace

namespace {

TEST(AppSceneFactoryTest, TheMapWordBuildsTheMapScreen) {
    GameTestWorld world;
    CAppScene& scene = world.Enter(SceneWriter().Puzz("map").Done());
    ASSERT_NE(scene.GetPuzzle(), nullptr);
    // The "map" word builds a CJournalMap.
    EXPECT_NE(dynamic_cast<CJournalMap*>(scene.GetPuzzle()), nullptr);
}

} // namespace
