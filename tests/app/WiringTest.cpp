#include "app/App.h"
#include "app/Services.h"
#include "core/CoreSeams.h"
#include "game/AppScene.h"
#include "scene/SceneManager.h"
#include "scene/SceneSeams.h"
#include "ui/Dialogue.h"
#include "ui/Interface.h"
#include "ui/Inventory.h"
#include "ui/Movie.h"
#include "ui/Tutorial.h"

#include "support/SampleGame.h"
#include "support/SteppedWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the seams of the lower folders answer while the game runs, read inside a frame.
struct Seams {
    std::vector<std::string> missing;
    bool scriptInventory = false, scriptDialogue = false, scriptTutorial = false, scriptScenes = false;
    bool sceneInterface = false, sceneBar = false, sceneDialogue = false, sceneTutorial = false;
    bool gameScene = false, movie = false;
};

Seams ReadSeams() {
    Seams seams;
    seams.missing = MissingServices();
    // Each seam leads to the singleton that gives the service, not to some other object.
    seams.scriptInventory = ScriptInventory() == static_cast<IScriptInventory*>(g_pInventory);
    seams.scriptDialogue = ScriptDialogue() == static_cast<IScriptDialogue*>(g_pDialogue);
    seams.scriptTutorial = ScriptTutorial() == static_cast<IScriptTutorial*>(g_pTutorial);
    seams.scriptScenes = ScriptScenes() == static_cast<IScriptScenes*>(g_pSceneManager);
    seams.sceneInterface = SceneInterface() == static_cast<ISceneInterface*>(g_pInterface);
    seams.sceneBar = SceneBar() == static_cast<ISceneBar*>(g_pInventory);
    seams.sceneDialogue = SceneDialogueBox() == static_cast<ISceneOverlayBox*>(g_pDialogue);
    seams.sceneTutorial = SceneTutorialBox() == static_cast<ISceneOverlayBox*>(g_pTutorial);
    // The scenes the manager opens are the game's; the movies they play are the full-screen player's.
    seams.gameScene = dynamic_cast<CAppScene*>(g_pCurrentScene) != nullptr;
    std::unique_ptr<ISceneMovie> movie(PlayFullScreenMovie("none_such"));
    seams.movie = dynamic_cast<CMovie*>(movie.get()) != nullptr;
    return seams;
}

// The game started through its entry point on the sample game: once the splash scene is open, every seam
// through which a lower folder reaches a higher one is connected to the live singleton; after the game has
// ended none leads anywhere.
TEST(Wiring, TheRunningGameHasEverySeamConnected) {
    SampleGame game;
    Seams seen;
    bool read = false;
    EXPECT_EQ(game.Run([&](SteppedWindow&) {
        if (!g_pCurrentScene)
            return false;
        seen = ReadSeams();
        read = true;
        return true;
    }),
              0);

    ASSERT_TRUE(read) << "the splash scene never opened";
    EXPECT_EQ(seen.missing, std::vector<std::string>{});
    EXPECT_TRUE(seen.scriptInventory);
    EXPECT_TRUE(seen.scriptDialogue);
    EXPECT_TRUE(seen.scriptTutorial);
    EXPECT_TRUE(seen.scriptScenes);
    EXPECT_TRUE(seen.sceneInterface);
    EXPECT_TRUE(seen.sceneBar);
    EXPECT_TRUE(seen.sceneDialogue);
    EXPECT_TRUE(seen.sceneTutorial);
    EXPECT_TRUE(seen.gameScene);
    EXPECT_TRUE(seen.movie);
    EXPECT_EQ(MissingServices().size(), 8u) << "after shutdown no seam may lead into a deleted singleton";
}

} // namespace
