// Script verbs of scenes, nodes and tags, and of the current scene's overlay screen.
#include "app/CommandWords.h"
#include "core/CommandRecord.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Inventory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kSceneNameSize = 32; // the profile's and the scene's name fields

// The scene manager opens "scenes\<prefix>\<name>.kvi", the prefix being the name up to its first
// underscore; names that do not fit its fields open nothing.
bool SceneFileExists(const char* name) {
    const char* underscore = std::strchr(name, '_');
    const size_t length = std::strlen(name);
    if (!underscore || length == 0 || length >= kSceneNameSize || !g_pFileCache)
        return false;
    char path[256];
    std::snprintf(path, sizeof path, "scenes\\%.*s\\%s.kvi", int(underscore - name), name, name);
    return g_pFileCache->FileExists(path);
}

// "last_location" stands for the scene the profile was last in.
void SceneName(const char* word, char (&out)[kSceneNameSize]) {
    out[0] = 0;
    if (IsWord(word, "last_location")) {
        if (g_pState)
            g_pState->GetSceneName(out);
        return;
    }
    CopyBounded(out, sizeof out, word ? word : "");
}

// "scene" open|change name argument, or "scene" close. The scene manager reports "scene" to the main
// interpreter. A scene that cannot open, or an unknown second word, completes at once: otherwise the
// command would wait for good with the input locked.
Ends Scene(CEventLoop& loop, const CommandRecord& c) {
    if (!g_pSceneManager)
        return Missing(c, "scene manager");
    const bool open = IsWord(c.param1, "open");
    const bool change = IsWord(c.param1, "change");
    if (IsWord(c.param1, "close")) {
        NoteMainOnlyReport(loop, c);
        g_pSceneManager->CloseScene();
        return Ends::Later;
    }
    if (!open && !change) {
        DebugLog("scene %s: unknown, done at once", c.param1);
        return Ends::Now;
    }
    char name[kSceneNameSize];
    SceneName(c.param2, name);
    if (!SceneFileExists(name)) {
        DebugLog("scene %s %s: no such scene, done at once", c.param1, name);
        // A named scene the packs lack means damaged data (an empty last location is a new profile's).
        if (name[0])
            g_pSceneManager->ReportUnreadableScene(name);
        return Ends::Now;
    }
    const char* argument = IsGiven(c.param3) ? c.param3 : "";
    NoteMainOnlyReport(loop, c);
    if (open)
        g_pSceneManager->OpenScene(name, argument, true, true);
    else
        g_pSceneManager->ChangeScene(name, argument);
    return Ends::Later;
}

// "event" scene. Any other event name was expanded when it was queued.
Ends Event(CEventLoop&, const CommandRecord& c) {
    if (IsWord(c.param1, "scene") && g_pCurrentScene)
        g_pCurrentScene->RunEnterEvent();
    return Ends::Now;
}

// A node word as a number the profile can hold, 0 (no node started yet) to kNodeLimit - 1; false with a
// log line for any other: the profile would store it and then load as damaged, the player's progress lost.
bool NodeNumber(const char* command, const char* word, int16_t& node) {
    const long value = word ? std::strtol(word, nullptr, 10) : 0;
    if (value >= 0 && value < kNodeLimit) {
        node = int16_t(value);
        return true;
    }
    LogFailure("%s %s: refused, a node number is 0 to %d", command, word, kNodeLimit - 1);
    return false;
}

// "node" set n: the profile moves to node n with its progress cleared, no table loaded.
// "node" [n] ["noevent"]: the node data starts node n, or resumes the profile's node without n (or with -1).
Ends Node(CEventLoop&, const CommandRecord& c) {
    int16_t node = -1;
    if (IsWord(c.param1, "set")) {
        if (g_pState && NodeNumber("node set", c.param2, node)) {
            g_pState->SetNode(uint8_t(node));
            g_pState->ResetProgress();
        }
        return Ends::Now;
    }
    if (!g_pNodeInfo)
        return Missing(c, "node data");
    const bool resume = !IsGiven(c.param1) || WordInt(c.param1) == -1;
    if (resume || NodeNumber("node", c.param1, node))
        g_pNodeInfo->StartNode(node, !IsWord(c.param2, "noevent"));
    return Ends::Now;
}

// "tag" name [change]: "+n" adds, "-n" subtracts, anything else is the new value; no change means 1.
Ends Tag(CEventLoop&, const CommandRecord& c) {
    if (!g_pNodeInfo)
        return Missing(c, "node data");
    int value = 1;
    if (IsGiven(c.param2)) {
        const int current = g_pNodeInfo->GetNodeTag(c.param1);
        if (c.param2[0] == '+')
            value = current + WordInt(c.param2 + 1);
        else if (c.param2[0] == '-')
            value = current - WordInt(c.param2 + 1);
        else
            value = WordInt(c.param2);
    }
    g_pNodeInfo->SetNodeTag(c.param1, int16_t(value));
    return Ends::Now;
}

CPuzzle* CurrentOverlay() {
    return g_pCurrentScene ? g_pCurrentScene->GetPuzzle() : nullptr;
}

// "action" command argument goes to the current overlay screen; "action" inv command argument to the
// inventory bar.
Ends Action(CEventLoop&, const CommandRecord& c) {
    if (IsWord(c.param1, "inv")) {
        if (!g_pInventory)
            return Missing(c, "inventory bar");
        g_pInventory->OnCommand(c.param2, c.param3);
    } else if (CPuzzle* overlay = CurrentOverlay()) {
        overlay->OnCommand(c.param1, c.param2);
    }
    return Ends::Now;
}

// "find" name: the overlay screen's "find" command.
Ends Find(CEventLoop&, const CommandRecord& c) {
    if (CPuzzle* overlay = CurrentOverlay())
        overlay->OnCommand("find", c.param1);
    return Ends::Now;
}

// "win": the overlay screen's win effect reports "win" to the main interpreter when it ends.
Ends Win(CEventLoop& loop, const CommandRecord& c) {
    CPuzzle* overlay = CurrentOverlay();
    if (!overlay)
        return Ends::Now;
    NoteMainOnlyReport(loop, c);
    overlay->StartWinEffect();
    return Ends::Later;
}

// "skip" ["reset"]: without "reset" the overlay screen is solved as if won; both empty the skip meter.
Ends Skip(CEventLoop&, const CommandRecord& c) {
    if (!IsWord(c.param1, "reset") && g_pCurrentScene)
        g_pCurrentScene->WinPuzzle();
    EmptyMeter(Meter::Skip);
    return Ends::Now;
}

} // namespace

void AddSceneVerbs(const VerbAdder& verbs) {
    verbs.Add("scene", Scene);
    verbs.Add("event", Event);
    verbs.Add("node", Node);
    verbs.Add("tag", Tag);
    verbs.Add("action", Action);
    verbs.Add("find", Find);
    verbs.Add("win", Win);
    verbs.Add("skip", Skip);
}
