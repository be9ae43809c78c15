/*
 * Tests of entering a CAppScene: its name and depth choose which half of the music plays, and the
 * first word of its puzzle line goes to the engine's factory.
 */
#include "GameTestWorld.h"

#include "platform/AudioManager.h"
#include "scene/Puzzle.h"

#include <gtest/gtest.h>

#include <string>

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
    // Only the word before the space names the puzzle, and a second CreatePuzzle keeps the first.
    CAppScene& scene = world.Enter(SceneWriter().Puzz("puz_unknown extra").Done());
    ASSERT_NE(scene.GetPuzzle(), nullptr);
    EXPECT_STREQ(scene.GetPuzzle()->GetName(), "puz_unknown");
    CPuzzle* first = scene.GetPuzzle();
    scene.CreatePuzzle();
    EXPECT_EQ(scene.GetPuzzle(), first);

    // A scene with no puzzle line gets no puzzle.
    EXPECT_EQ(world.Enter(SceneWriter().Done()).GetPuzzle(), nullptr);
}

} // namespace
