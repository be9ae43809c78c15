#pragma once
#include "core/ProfileRecord.h"
#include "support/GameLooks.h"
#include "support/ScopedEnv.h"
#include "support/SteppedWindow.h"
#include "support/TempDir.h"
#include "support/TestGameFolder.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A small game of a test's own, played through the entry point: a game folder whose packs hold the
// interface table, the scenes, tables, pictures and sounds a test adds, and a temporary save folder. The
// game opens "menu_splash" as it starts; unless the test adds its own, this one has no logos. Without a
// player its entry script starts node 0 afresh and changes to the room the test names; with one it goes
// to a main menu that loads the saved profiles and continues the player's node where the profile says.
// Run starts the game through WinMain on a headless window, with headless sound, whose step function
// acts between frames, on the manual clock.
class TestGame {
public:
    static constexpr const char* kTitle = "Test Game"; // names the save folder

    explicit TestGame(const std::string& firstRoom);

    // "scenes\<prefix>\<name>.kvi".
    void AddScene(const std::string& name, const std::vector<uint8_t>& bytes);
    // "text\<name>.txt", header row first.
    void AddTable(const std::string& name, const std::string& text);
    // An opaque picture of that size, a PNG in the pack of its top folder.
    void AddImage(const std::string& path, int width, int height);
    // A short tone.
    void AddSound(const std::string& path);
    // A file in the pack of its top folder; a second file at the same path replaces the first.
    void AddFile(const std::string& path, const std::vector<uint8_t>& bytes);
    // The inventory bar's panel scene (support/BarScene.h) with the given objects on it, and pictures of
    // its art.
    void AddBar(const std::vector<std::vector<uint8_t>>& moreObjects = {});
    // A player saved in the first slot before the next run starts, chosen in the options, in node 1 and the
    // first room; the runs after find whatever the game saved.
    ProfileRecord& AddPlayer(const char* name);

    // Writes the packs and the saves and plays until the step says it is done; the exit status of WinMain.
    int Run(SteppedWindow::Step step);

    // The saved profile of a slot as a fresh state reads it from the save folder after the game.
    ProfileRecord SavedProfile(int slot = 0) const;

    TempDir saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Str()};
    TestGameFolder folder;

private:
    void AddStartScenes();
    void WritePacks();
    void WritePlayer();

    std::string m_firstRoom;
    std::map<std::string, std::vector<uint8_t>> m_files;
    std::optional<ProfileRecord> m_player; // until it is written
    bool m_withMenu = false;
};

// The scene's file name (and its path as the scene stores it): "scenes\<prefix>\<name>.kvi".
std::string ScenePathOf(const std::string& name);
