#pragma once
#include "support/PackWriter.h"
#include "support/ScopedEnv.h"
#include "support/SteppedWindow.h"
#include "support/TempDir.h"
#include "support/TestGameFolder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A small game of a test's own, played through the entry point: a game folder whose packs hold the
// interface table, the scenes, tables, pictures and sounds a test adds, and a temporary save folder. The
// game opens "menu_splash" as it starts; this one has no logos: its entry script goes on to the room the
// test names. Run starts the game through WinMain on a headless window
// whose step function acts between frames, on the manual clock.
class TestGame {
public:
    explicit TestGame(const std::string& firstRoom);

    // "scenes\<prefix>\<name>.kvi".
    void AddScene(const std::string& name, const std::vector<uint8_t>& bytes);
    // "text\<name>.txt", header row first.
    void AddTable(const std::string& name, const std::string& text);
    // An opaque picture of that size, a PNG in the pack of its top folder.
    void AddImage(const std::string& path, int width, int height);
    // A short tone.
    void AddSound(const std::string& path);
    void AddFile(const std::string& path, const std::vector<uint8_t>& bytes);
    // The inventory bar's panel scene (support/BarScene.h) with the given objects on it, and pictures of
    // its art.
    void AddBar(const std::vector<std::vector<uint8_t>>& moreObjects = {});

    // Writes the packs and plays until the step says it is done; the exit status of WinMain.
    int Run(SteppedWindow::Step step);

    TempDir saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Str()};
    TestGameFolder folder;

private:
    std::map<std::string, PackWriter> m_packs;
};

// The scene's file name (and its path as the scene stores it): "scenes\<prefix>\<name>.kvi".
std::string ScenePathOf(const std::string& name);

// The current scene's path holds the name, it has faded in, and the interface takes the player's input.
bool SceneReady(const char* name);
