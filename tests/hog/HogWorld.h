#pragma once
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "game/AppInventory.h"
#include "platform/AudioManager.h"
#include "scene/ObjItem.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include "support/FakeTextures.h"
#include "support/InterpreterLog.h"
#include "support/PackWriter.h"
#include "support/TempDir.h"
#include "support/TestGameFolder.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A scene that hosts the overlay a test gives it (or builds one from an overlay spec).
class HostScene : public CScene {
public:
    HostScene() { Load(nullptr); }
    void Adopt(CPuzzle* puzzle, const char* name) {
        delete m_pPuzzle;
        m_pPuzzle = puzzle;
        puzzle->Init(name, this);
    }
    void BuildFromSpec(const char* spec) {
        std::snprintf(m_szPuzzleSpec, sizeof m_szPuzzleSpec, "%s", spec);
        CreatePuzzle();
    }
};

struct ItemSpec {
    std::string name;
    std::string label;
    float x = 0, y = 0;
    int16_t multiPart = 0;
    int16_t alwaysListed = 0;
    bool visible = true;
};

// What the hidden-object tests share: a named profile in a temporary save folder, a game folder with
// the node tables (the game "hog_test" is puzzle 2, with "1" and "2" events), the find effects and the
// game's sounds, the main interpreter (its log shows the commands it started), the game's inventory bar,
// fake pictures for the items, a current scene, and the audio manager on the headless output.
class HogWorld {
public:
    explicit HogWorld(bool withEffects = true);
    ~HogWorld();

    // A findable item with a 20 by 20 picture at (x, y).
    CObjItem* AddItem(HostScene& scene, const ItemSpec& spec);
    // "item0".."item<n-1>" labelled "Label0".., 30 pixels apart on rows of ten.
    void AddItems(HostScene& scene, int n);
    // Runs the interpreter for five seconds in steps of a tenth, the scene's objects' tweens with it.
    void RunScripts();
    // The top scene of the stack becomes an underwater one ("uw_cave"): the bar answers "underwater".
    void GoUnderwater();
    void SetMode(uint8_t mode) { state->GetCurrentProfile().mode = mode; }
    std::vector<uint8_t> SavedList(int16_t game = 2) const;
    std::vector<uint8_t> SavedFound(int16_t game = 2) const;

    // The sounds started on the effects channel since the last ClearSounds, oldest first.
    std::vector<std::string> Sounds() const;
    void ClearSounds();
    // The "move", "wait", "say" and "action" commands started, "verb param1 ...".
    std::vector<std::string> Started() const;
    void ClearStarted() { log.Clear(); }

    // First in, last out: the scene's particle objects give their particles back on deletion.
    struct Pool {
        Pool();
        ~Pool();
    } pool;
    TempDir home;
    TestGameFolder folder;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CState> state;
    InterpreterLog log;
    CEventLoop loop;
    CNodeInfo nodes;
    FakeTextures textures;
    CAppInventory bar;
    HostScene scene;
    std::unique_ptr<CAudioManager> audio;
    std::unique_ptr<CSceneManager> scenes;

private:
    std::map<std::string, PackWriter> m_packs;
};
