#pragma once
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/State.h"
#include "platform/FontManager.h"

#include "support/FakeTextures.h"
#include "support/InterpreterLog.h"
#include "support/PackWriter.h"
#include "support/RecordingDevice.h"
#include "support/TempDir.h"
#include "support/TestGameFolder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the tests of the overlay screens (menus, dialogs, the journal, the map) share: a save folder, a game
// folder whose packs hold the files a test adds, the state, eleven fixed fonts of 10 by 20 pixels (so one
// line of text is 20 pixels high and a character 10 wide), fake pictures, a recording device and the main
// interpreter with the game's verbs, whose log shows what ran. The screen is the only view layer. There is
// no tutorial: "tutorial" completes at once.
//
// Two worlds add what their tests need: OneSceneWorld (tests/menus) gives an overlay the test makes itself
// one empty scene, the interface layer and the audio manager, and has no scene manager; SceneManagerWorld
// opens the overlays' scenes with the scene manager, on node data.
class OverlayWorld {
public:
    static constexpr int kAdvance = 10, kLineHeight = 20;

    OverlayWorld();
    ~OverlayWorld();
    OverlayWorld(const OverlayWorld&) = delete;
    OverlayWorld& operator=(const OverlayWorld&) = delete;

    // "scenes\<prefix>\<name>.kvi", the prefix being the name up to its first '_'.
    static std::string ScenePath(const std::string& name);
    // A scene file into the scenes pack; other files into the pack of their top folder. Mount makes them
    // readable.
    void AddScene(const std::string& name, const std::vector<uint8_t>& bytes);
    void AddFile(const std::string& path, const std::string& text);
    void AddFile(const std::string& path, const std::vector<uint8_t>& bytes);
    // Writes the packs and opens them in a fresh cache.
    void Mount();

    // What a save file holds, read without a second state (which would take the global pointer); false
    // when there is no file of the record's size.
    static bool ReadOptionsFile(OptionsBlock& out);
    static bool ReadProfileFile(int slot, ProfileRecord& out);

    TempDir home;
    TestGameFolder folder;
    std::unique_ptr<CFileCache> cache;
    CState state;
    InterpreterLog log;
    CEventLoop loop;
    FakeTextures textures;
    RecordingDevice device;
    std::unique_ptr<CFontManager> fonts;

private:
    std::map<std::string, PackWriter> m_packs;
};
