#pragma once
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "platform/FontManager.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include "support/FakeTextures.h"
#include "support/InterpreterLog.h"
#include "support/PackWriter.h"
#include "support/RecordingDevice.h"
#include "support/SceneWriter.h"
#include "support/TempDir.h"
#include "support/TestGameFolder.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// What the journal, map and profile tests share: a game folder whose packs hold the scene files and
// tables a test adds, a save folder, the state with tips on, the node data, a font table of fixed
// faces (10 pixels a character, 20 high), fake pictures, a recording device, the scene manager and
// the main interpreter with the game's verbs, whose log shows what ran. There is no tutorial: "tutorial"
// completes at once. The journal, map and dialog overlays are registered by their words.
class SceneManagerWorld {
public:
    static constexpr int kAdvance = 10, kLineHeight = 20;

    SceneManagerWorld();
    ~SceneManagerWorld();

    static std::string ScenePath(const std::string& name);
    void AddScene(const std::string& name, const std::vector<uint8_t>& bytes);
    void AddFile(const std::string& path, const std::string& text);
    void AddFile(const std::string& path, const std::vector<uint8_t>& bytes);
    // Makes the added files readable.
    void Mount();

    // Opens a scene above the current one, without fade, and makes it current.
    CScene* Open(const std::string& name, const std::string& argument = "");
    // Runs what the main interpreter has queued: the commands that need no time at once, and frames of a
    // tenth of a second (the interpreter and the scenes) while one waits, until it is idle (at most ten
    // seconds).
    void Drain();
    // A node tag row, so "tag" and the tag conditions know it.
    void AddTag(const char* name, int16_t value);
    int16_t Tag(const char* name) { return node.GetNodeTag(name); }
    // The "scene", "fadea", "tutorial", "wait" and "update" commands started since the last ClearRan, as
    // "verb param1 param2", in order.
    std::vector<std::string> Ran() const;
    void ClearRan();
    // The texts the scene queued: "text@alpha".
    static std::vector<std::string> Texts(CScene& scene);

    TempDir home;
    TestGameFolder folder;
    std::unique_ptr<CFileCache> cache;
    CState state;
    CNodeInfo node;
    InterpreterLog log;
    CEventLoop loop;
    FakeTextures textures;
    RecordingDevice device;
    std::unique_ptr<CFontManager> fonts;
    std::unique_ptr<CSceneManager> scenes;

private:
    std::map<std::string, PackWriter> m_packs;
    size_t m_ranFrom = 0;
};
