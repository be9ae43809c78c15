#pragma once
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "core/ViewLayers.h"
#include "game/AppInventory.h"
#include "platform/AudioManager.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "ui/Dialogue.h"

#include "support/FakeTextures.h"
#include "support/InterpreterLog.h"
#include "support/PackWriter.h"
#include "support/RecordingDevice.h"
#include "support/TempDir.h"
#include "support/TestGameFolder.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// An overlay screen whose kind a test sets: a puzzle, a hidden-object game, one excluded from skipping
// or one that blocks the skip.
class TestOverlay : public CPuzzle {
public:
    TestOverlay(const char* name, bool hiddenObjectGame = false, bool skipExcluded = false) {
        Init(name, nullptr);
        m_bHiddenObjectGame = hiddenObjectGame;
        m_bSkipExcluded = skipExcluded;
    }
    bool IsSkipBlocked() override { return skipBlocked; }
    bool IsDragging() override { return dragging; }
    void Win() override { ++wins; }
    bool skipBlocked = false;
    bool dragging = false;
    int wins = 0;
};

// A scene that shows the bar, with an overlay a test puts in.
class TestScene : public CScene {
public:
    TestScene() { Load(nullptr); }
    TestOverlay& SetOverlay(TestOverlay* overlay) {
        delete m_pPuzzle;
        m_pPuzzle = overlay;
        return *overlay;
    }
};

// One icon draw, as a player would see it: where its centre lands, at what scale and alpha.
struct IconDraw {
    std::string texture;
    float centreX = 0, centreY = 0;
    float scale = 0;
    int alpha = 0;
};

// What the bar tests share: a game folder whose packs hold the bar scene (the bar art over the bar
// rectangle, a wheel handle, a full-wheel picture, two buttons) and the take effects, fake pictures for
// the item icons (256 by 260, as the game's), a named profile in a temporary save folder, the main
// interpreter, the node data, a recording device, a current scene that shows the bar, and the audio
// manager on the headless output with the bar's sounds in the packs.
class InventoryWorld {
public:
    InventoryWorld();
    ~InventoryWorld();

    // A file for the packs, written by Start (into the pack of its top folder).
    void AddFile(const std::string& path, const std::vector<uint8_t>& bytes);
    // Creates the bar once the packs are written (a test may leave out the bar scene or the effects).
    void Start(bool withBarScene = true, bool withTakeEffects = true);
    // An item row of the node, handed to the bar as the node loader does.
    InventoryItem* AddItem(const char* name, int16_t state, int16_t partCount = 1, uint32_t mask = 0,
                           const char* text = nullptr);
    // n items "item1".."itemn" in places 1..n.
    void FillBar(int n);
    // Bar updates of dt for the given time, on the current scene.
    void Run(float seconds, float dt);
    void Frame(float dt) { bar->Update(dt, &scene); }
    // Runs the interpreter once, so a queued command starts.
    void Pump() { loop.Update(0); }
    // Draws the bar and returns the icon draws (textures under "inventory\").
    std::vector<IconDraw> DrawIcons();
    // The profile file's bytes as saved.
    std::vector<uint8_t> SavedProfile() const;

    // The sounds started on the effects channel, oldest first.
    std::vector<std::string> Sounds() const;
    // The main dialogue box plays a talk-mode conversation, or none.
    void Talk(bool on);

    TempDir home;
    TestGameFolder folder;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CState> state;
    InterpreterLog log;
    CEventLoop loop;
    CNodeInfo nodes;
    FakeTextures textures;
    RecordingDevice device;
    TestScene scene;
    std::unique_ptr<CAppInventory> bar;
    std::unique_ptr<CAudioManager> audio;
    std::unique_ptr<CDialogue> box;

private:
    std::map<std::string, PackWriter> m_packs;
    int16_t m_nextIndex = 0;
};
