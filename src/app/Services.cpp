/*
 * Connects the seams that the lower folders declare to the app's singletons and classes. Each
 * accessor hands out a global pointer as the interface asked for, so it answers null whenever that
 * global is unset. Two factories instead allocate a new movie or scene on each call.
 * MissingServices calls the eight singleton accessors once each and names those that answer null.
 */
#include "app/Services.h"

#include "core/CoreSeams.h"
#include "game/AppScene.h"
#include "platform/GameWindow.h"
#include "scene/SceneManager.h"
#include "scene/SceneSeams.h"
#include "ui/Dialogue.h"
#include "ui/Interface.h"
#include "ui/Inventory.h"
#include "ui/Movie.h"
#include "ui/Tutorial.h"

// ---- what the script engine and the game data reach ---------------------------------------------------

IScriptInventory* ScriptInventory() {
    return g_pInventory;
}

IScriptDialogue* ScriptDialogue() {
    return g_pDialogue;
}

IScriptTutorial* ScriptTutorial() {
    return g_pTutorial;
}

IScriptScenes* ScriptScenes() {
    return g_pSceneManager;
}

void TellPlayer(const std::string& text) {
    PlayerMessageBox(text);
}

// ---- what the scenes reach -----------------------------------------------------------------------------

ISceneInterface* SceneInterface() {
    return g_pInterface;
}

ISceneBar* SceneBar() {
    return g_pInventory;
}

ISceneOverlayBox* SceneDialogueBox() {
    return g_pDialogue;
}

ISceneOverlayBox* SceneTutorialBox() {
    return g_pTutorial;
}

// Each call allocates a new CMovie and starts it before returning. The returned pointer is the
// only one kept here.
ISceneMovie* PlayFullScreenMovie(const char* name) {
    auto* movie = new CMovie;
    movie->Play(name, false);
    return movie;
}

CScene* CreateGameScene() {
    return new CAppScene;
}

// ---- the check -----------------------------------------------------------------------------------------

std::vector<std::string> MissingServices() {
    // The factories and TellPlayer are left out: they answer with no singleton, so they cannot be
    // missing.
    const struct {
        const char* name;
        bool connected;
    } seams[] = {
        {"script inventory", ScriptInventory() != nullptr},
        {"script dialogue", ScriptDialogue() != nullptr},
        {"script tutorial", ScriptTutorial() != nullptr},
        {"script scenes", ScriptScenes() != nullptr},
        {"scene interface", SceneInterface() != nullptr},
        {"scene bar", SceneBar() != nullptr},
        {"scene dialogue box", SceneDialogueBox() != nullptr},
        {"scene tutorial box", SceneTutorialBox() != nullptr},
    };
    std::vector<std::string> missing;
    for (const auto& seam : seams)
        if (!seam.connected)
            missing.emplace_back(seam.name);
    return missing;
}
