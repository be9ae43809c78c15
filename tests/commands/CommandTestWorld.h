#pragma once
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "game/AppInventory.h"
#include "platform/AudioManager.h"
#include "scene/Obj.h"
#include "scene/SceneManager.h"
#include "ui/Dialogue.h"
#include "ui/Interface.h"
#include "ui/Tutorial.h"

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

// What the command tests share: the game's services the verbs reach, real and made as the game makes them,
// on a game folder whose packs hold the scene files and text tables a test adds. A save folder, the state,
// the node data, the main interpreter (its log shows what it started and what reached it), the scene
// manager, the interface layer (the screen held black, as after start-up), the game's inventory bar, the
// main dialogue box, the tutorial and the audio manager on the headless output, fake pictures and a
// recording device. The node's tables hold the conversations "intro" and "intro1" to "intro3", the tip
// "tip_door", and the items "key" (not taken) and "lamp" (in the bar); the sounds a test names are short
// tones. The log sink and the view layers are reset at the end.
class CommandTestWorld {
public:
    CommandTestWorld();
    ~CommandTestWorld();
    CommandTestWorld(const CommandTestWorld&) = delete;
    CommandTestWorld& operator=(const CommandTestWorld&) = delete;

    // "scenes\<prefix>\<name>.kvi" into the scenes pack; "text\<name>.txt" into the text pack; a short tone
    // into the sounds pack. Mount makes them readable, loads the node's tables and makes the bar.
    void AddScene(const std::string& name, const std::vector<uint8_t>& bytes);
    void AddTable(const std::string& name, const std::string& text);
    void AddSound(const std::string& path);
    void Mount();

    // Runs the line on the main interpreter and starts its first command.
    void Run(const char* line, CObj* thisObject = nullptr);
    // Frames of the given length: the interpreter, the scenes, the dialogue box, the tutorial, the interface.
    void Frames(int count, float seconds);
    bool LogHas(const std::string& part) const { return log.Has(part); }
    // The sounds started on the effects channel, oldest first.
    std::vector<std::string> Sounds() const;

    TempDir home;
    TestGameFolder folder;
    std::unique_ptr<CFileCache> cache;
    CState state;
    CNodeInfo node;
    InterpreterLog log;
    CEventLoop loop;
    FakeTextures textures;
    RecordingDevice device;
    CSceneManager manager;
    CInterface ui;
    std::unique_ptr<CAudioManager> audio;
    std::unique_ptr<CAppInventory> bar;
    std::unique_ptr<CDialogue> box;
    std::unique_ptr<CTutorial> tutorial;

private:
    std::map<std::string, PackWriter> m_packs;
};
