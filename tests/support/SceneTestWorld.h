#pragma once
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/State.h"
#include "scene/Obj.h"
#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "scene/Scene.h"
#include "scene/SceneHooks.h"

#include "support/FakeTextures.h"
#include "support/PackWriter.h"
#include "support/RecordingDevice.h"
#include "support/SceneWriter.h"
#include "support/TempDir.h"
#include "support/TestGameFolder.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// What the scene tests share: a game folder whose packs hold the scene files a test adds, a save folder,
// the state, the main interpreter with waiting verbs that count the completion reports scenes send, fake
// textures and a recording device. Scene hooks, verbs and the log sink are reset at the end.
class SceneTestWorld {
public:
    SceneTestWorld();
    ~SceneTestWorld();

    // "scenes\<prefix>\<name>.kvi" into the scenes pack; other files into the pack of their top folder.
    // Mount makes the added files readable.
    void AddScene(const std::string& name, const std::vector<uint8_t>& bytes);
    void AddFile(const std::string& path, const std::vector<uint8_t>& bytes);
    void Mount();
    static std::string ScenePath(const std::string& name);

    // Queues count commands of the verb, each waiting for its report (they start one per Pump).
    void Await(const char* verb, int count = 1);
    // One interpreter update, so the next waiting command starts.
    void Pump() { loop.Update(0); }
    // Reports of the verb the main interpreter received so far.
    int Reports(const char* verb);

    // The commands "say", "hint", "conv" and "skip" the interpreter ran, as "verb param1 ...".
    std::vector<std::string> started;
    std::vector<std::string> logLines;

    // A sprite in the scene's table with a fake picture of that size (no picture for 0 x 0).
    CObjSprite* AddSprite(CScene& scene, const char* name, float x, float y, float z, int width = 10,
                          int height = 10);

    TempDir home;
    TestGameFolder folder;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CState> state;
    CEventLoop loop;
    FakeTextures textures;
    RecordingDevice device;

private:
    std::map<std::string, PackWriter> m_packs;
};
