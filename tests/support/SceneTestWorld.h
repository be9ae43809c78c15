#pragma once
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "platform/AudioManager.h"
#include "scene/Obj.h"
#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "scene/Scene.h"
#include "ui/Interface.h"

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

// What the scene tests share: a game folder whose packs hold the scene files a test adds, a save folder,
// the state, the main interpreter (with the game's verbs), fake textures and a recording device. The
// interpreter's log tells which commands ran and which completion reports arrived. The log sink and the
// view layers are reset at the end.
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

    // One interpreter update, so the next queued command starts.
    void Pump() { loop.Update(0); }
    // Reports of the verb the main interpreter received so far, whether or not a command waited for it.
    int Reports(const char* verb) const { return log.Reports(verb); }
    // The commands "say", "hint", "conv" and "skip" the interpreter started, as "verb param1 ...".
    std::vector<std::string> Started() const { return log.Started({"say", "hint", "conv", "skip"}); }
    // How many of those were the command.
    int CountStarted(const std::string& command) const;

    InterpreterLog log;

    // A sprite in the scene's table with a fake picture of that size (no picture for 0 x 0).
    CObjSprite* AddSprite(CScene& scene, const char* name, float x, float y, float z, int width = 10,
                          int height = 10);

    // The game's audio manager on the headless sound output; sounds come from the packs, streams from
    // loose files of the folder.
    CAudioManager& StartAudio();
    // Whether the audio manager plays the file (any case); the names of the tracks of a channel.
    bool Playing(const char* name) const;
    std::vector<std::string> Tracks(int channel) const;
    // The interface layer, without text table or cursors: the scenes' input gate, fade test and dimming.
    CInterface& StartInterface();
    // The node data from the tables added under "text\" (Mount first).
    CNodeInfo& LoadNode();
    // The alphas of the full-screen black quads drawn so far (the interface's fades and dimming).
    std::vector<int> BlackQuadAlphas() const;

    TempDir home;
    TestGameFolder folder;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CState> state;
    CEventLoop loop;
    FakeTextures textures;
    RecordingDevice device;
    std::unique_ptr<CNodeInfo> node;
    std::unique_ptr<CInterface> ui;
    std::unique_ptr<CAudioManager> audio;

private:
    std::map<std::string, PackWriter> m_packs;
};
