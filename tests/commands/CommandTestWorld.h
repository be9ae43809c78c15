#pragma once
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "scene/Obj.h"
#include "scene/Puzzle.h"
#include "scene/SceneManager.h"

#include "support/FakeTextures.h"
#include "support/PackWriter.h"
#include "support/TempDir.h"
#include "support/TestGameFolder.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Every call the verbs make on a recording object, a recording overlay screen or a fake target, as
// "target.Operation(arguments)". Interpreters show as "main", "none" or "private".
class CallLog {
public:
    explicit CallLog(const CEventLoop& main) : m_main(main) {}
    void Add(const std::string& target, const std::string& operation, const std::string& arguments = "") {
        calls.push_back(target + "." + operation + "(" + arguments + ")");
    }
    std::string Name(const CEventLoop* loop) const {
        return !loop ? "none" : loop == &m_main ? "main" : "private";
    }

    std::vector<std::string> calls;

private:
    const CEventLoop& m_main;
};

std::string Args(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A scene object that records the tweens, showing and hiding it is asked for, without running them.
class RecordingObject : public CObj {
public:
    RecordingObject(CallLog& log, const char* name, int32_t tag);

    void MoveTo(CEventLoop* loop, short x, short y, float seconds, bool relative, float bend) override;
    void FollowPath(CEventLoop* loop, float seconds, bool curve) override;
    void RotateTo(CEventLoop* loop, bool channel0, bool clockwise, float degrees, short pivotX, short pivotY,
                  float seconds) override;
    void ScaleTo(CEventLoop* loop, bool channel0, float sx, float sy, short pivotX, short pivotY,
                 float seconds) override;
    void FadeTo(CEventLoop* loop, float alpha, float seconds) override;
    void FadeIn(CEventLoop* loop) override;
    void FadeOut(CEventLoop* loop) override;
    void DiffuseTo(CEventLoop* loop, float r, float g, float b, float a, float seconds) override;
    void Hide() override;
    void Show() override;

private:
    CallLog& m_log;
};

// An overlay screen that records its commands and wins, and names a hint object.
class RecordingPuzzle : public CPuzzle {
public:
    static constexpr const char* kSpec = "recorder";
    static CallLog* s_log;
    static CObj* s_hintObject;

    void OnCommand(const char* command, const char* argument) override;
    void Win() override;
    CObj* GetHintObject() override { return s_hintObject; }
};

// A game folder with scene files and text tables in its packs, a save folder, the state, the node data,
// the main interpreter, the scene manager and fake textures; every hook of the verbs' later targets is
// a recording fake. Hooks, the log sink and the view layers are reset at the end.
class CommandTestWorld {
public:
    CommandTestWorld();
    ~CommandTestWorld();
    CommandTestWorld(const CommandTestWorld&) = delete;
    CommandTestWorld& operator=(const CommandTestWorld&) = delete;

    // "scenes\<prefix>\<name>.kvi" into the scenes pack; "text\<name>.txt" into the text pack. Mount makes
    // them readable and loads the node's tables.
    void AddScene(const std::string& name, const std::vector<uint8_t>& bytes);
    void AddTable(const std::string& name, const std::string& text);
    void Mount();

    // A recording object in the current scene's table, which owns it from then on.
    RecordingObject* AddRecorder(const char* name, int32_t tag = ObjTag::Sprite);

    // Runs the line on the main interpreter and starts its first command.
    void Run(const char* line, CObj* thisObject = nullptr);
    // Interpreter and scene-manager updates of the given length.
    void Frames(int count, float seconds);
    bool LogHas(const std::string& part) const;

    TempDir home;
    TestGameFolder folder;
    std::unique_ptr<CFileCache> cache;
    CState state;
    CNodeInfo node;
    CEventLoop loop;
    CallLog log{loop};
    FakeTextures textures;
    CSceneManager manager;
    std::vector<std::string> logLines;

    // What the fakes answer.
    int fadeMode = 1, fadeAlpha = 255; // the screen is held black, as after start-up
    float hintCharge = 60, skipCharge = 40;
    std::vector<std::string> heldItems{"lamp"};
    std::vector<std::string> conversations{"intro", "intro1", "intro2", "intro3"};
    bool tipShowing = false;

private:
    std::map<std::string, PackWriter> m_packs;
};
