#pragma once
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "scene/ObjItem.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Inventory.h"

#include "support/FakeTextures.h"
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

// The bar as far as the game uses it: the penalty fields, the hint charge and the "underwater" answer.
class HogBar : public CInventory {
public:
    bool TestCondition(const char* word, const char*) override {
        return underwater && std::string(word) == "underwater";
    }
    bool underwater = false;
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
// the node tables (the game "hog_test" is puzzle 2, with "1" and "2" events) and the find effects, the
// main interpreter with "move", "wait" and "say" recorded and "action" recorded and then carried out,
// the bar, fake pictures for the items and a current scene. Sounds are logged.
class HogWorld {
public:
    explicit HogWorld(bool withEffects = true);
    ~HogWorld();

    // A findable item with a 20 by 20 picture at (x, y).
    CObjItem* AddItem(HostScene& scene, const ItemSpec& spec);
    // "item0".."item<n-1>" labelled "Label0".., 30 pixels apart on rows of ten.
    void AddItems(HostScene& scene, int n);
    // Runs the interpreter until its queue is empty (or a step limit).
    void RunScripts();
    void SetMode(uint8_t mode) { state->GetCurrentProfile().mode = mode; }
    std::vector<uint8_t> SavedList(int16_t game = 2) const;
    std::vector<uint8_t> SavedFound(int16_t game = 2) const;

    std::vector<std::string> sounds;  // "play <name>" and "stop <name>"
    std::vector<std::string> started; // recorded commands, "verb param1 param2 ..."

    // First in, last out: the scene's particle objects give their particles back on deletion.
    struct Pool {
        Pool();
        ~Pool();
    } pool;
    TempDir home;
    TestGameFolder folder;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CState> state;
    CEventLoop loop;
    CNodeInfo nodes;
    FakeTextures textures;
    HogBar bar;
    HostScene scene;

private:
    std::map<std::string, PackWriter> m_packs;
};
