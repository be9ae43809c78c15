// Script verbs of the inventory, conversations, tutorial tips, waiting, the profile and the program.
#include "app/CommandWords.h"
#include "core/CommandRecord.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/NodeInfo.h"
#include "core/Random.h"
#include "core/State.h"
#include "platform/GameWindow.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Dialogue.h"
#include "ui/Inventory.h"
#include "ui/Tutorial.h"

#include <cstdio>

namespace {

constexpr int16_t kScreenCentreX = 683;
constexpr int16_t kScreenCentreY = 384;

// "take" item [x y | part] ["noshow"]: the item flies into the bar from the point, from the this
// object's centre, or from the middle of the screen.
Ends Take(CEventLoop& loop, const CommandRecord& c) {
    if (!g_pInventory)
        return Missing(c, "inventory bar");
    int16_t x = kScreenCentreX, y = kScreenCentreY, part = 0;
    if (CObj* self = loop.GetThisObject())
        self->GetCenter(&x, &y);
    bool show = true;
    if (IsWord(c.param2, "noshow")) {
        show = false;
    } else if (IsGiven(c.param2) && IsGiven(c.param3) && !IsWord(c.param3, "noshow")) {
        x = int16_t(WordInt(c.param2));
        y = int16_t(WordInt(c.param3));
        show = !IsWord(c.param4, "noshow");
    } else if (IsGiven(c.param2)) {
        part = int16_t(WordInt(c.param2));
        show = !IsWord(c.param3, "noshow");
    }
    if (g_pInventory->HasItem(c.param1, part))
        return Ends::Now;
    g_pInventory->TakeItem(c.param1, &loop, show, x, y, part);
    return show ? Ends::Later : Ends::Now;
}

Ends Use(CEventLoop&, const CommandRecord& c) {
    if (!g_pInventory)
        return Missing(c, "inventory bar");
    g_pInventory->UseItem(c.param1);
    return Ends::Now;
}

Ends Unuse(CEventLoop&, const CommandRecord& c) {
    if (!g_pInventory)
        return Missing(c, "inventory bar");
    g_pInventory->UnuseItem(c.param1);
    return Ends::Now;
}

Ends Clear(CEventLoop&, const CommandRecord& c) {
    if (!g_pInventory)
        return Missing(c, "inventory bar");
    g_pInventory->DropHeldItem();
    return Ends::Now;
}

// "conv" id ["show" [seconds]] ["rand" n]: "rand" picks one of the conversations id1 to idn.
Ends Conv(CEventLoop& loop, const CommandRecord& c) {
    if (!g_pDialogue)
        return Missing(c, "dialogue box");
    const bool talkMode = IsWord(c.param2, "show");
    const float seconds = talkMode ? WordFloat(c.param3) : 0.0f;
    const char* count = IsWord(c.param2, "rand") ? c.param3 : IsWord(c.param3, "rand") ? c.param4 : nullptr;
    char id[sizeof c.param1 + 12];
    if (count) {
        // A count below 1 would divide by zero; it picks the first conversation.
        const int n = WordInt(count) < 1 ? 1 : WordInt(count);
        std::snprintf(id, sizeof id, "%s%d", c.param1, RandomNext() % n + 1);
    } else {
        std::snprintf(id, sizeof id, "%s", c.param1);
    }
    if (!g_pDialogue->Start(id, talkMode, seconds, &loop))
        return Ends::Now;
    return Ends::Later;
}

bool TipsOff() {
    return g_pState && g_pState->IsTutorialOff();
}

// "tutorial" on|off switches tips; "tutorial" key ["force"] shows a tip, which reports "tutorial" to
// the interpreter that showed it as it closes.
Ends Tutorial(CEventLoop& loop, const CommandRecord& c) {
    if (IsWord(c.param1, "on") || IsWord(c.param1, "off")) {
        if (g_pState)
            g_pState->SetTutorialOff(IsWord(c.param1, "off"));
        return Ends::Now;
    }
    // What an instruction tip shows is not known: it shows nothing.
    if (IsWord(c.param2, "instruct"))
        return Ends::Now;
    const bool force = IsWord(c.param2, "force") || IsWord(c.param3, "force");
    if (TipsOff() && !force)
        return Ends::Now;
    if (!g_pTutorial)
        return Missing(c, "tutorial");
    if (!g_pTutorial->Show(c.param1, force, &loop))
        return Ends::Now;
    return Ends::Later;
}

// "waitfor" take|tutorial|movieobj. Waiting for a tip ends at once when none is on screen, else when
// the tutorial reports "waitfor" with "tutorial" as the tip closes.
Ends WaitFor(CEventLoop& loop, const CommandRecord& c) {
    if (IsWord(c.param1, "take"))
        return Ends::Now;
    if (IsWord(c.param1, "tutorial")) {
        if (TipsOff() || !g_pTutorial || !g_pTutorial->IsActive())
            return Ends::Now;
        NoteMainOnlyReport(loop, c);
        return Ends::Later;
    }
    if (IsWord(c.param1, "movieobj")) {
        NoteMainOnlyReport(loop, c);
        return Ends::Later;
    }
    // Nothing would ever report it, and the input stays locked while the main interpreter waits.
    DebugLog("waitfor %s: nothing to wait for, done at once", c.param1);
    return Ends::Now;
}

Ends Save(CEventLoop&, const CommandRecord&) {
    if (g_pState)
        g_pState->SaveProfile();
    return Ends::Now;
}

Ends Reset(CEventLoop&, const CommandRecord&) {
    if (g_pState)
        g_pState->NewGame();
    return Ends::Now;
}

// "update" journal re-pages the journal; "update" with anything else refreshes what the current
// scene shows.
Ends Update(CEventLoop&, const CommandRecord& c) {
    if (IsWord(c.param1, "journal")) {
        if (g_pNodeInfo)
            g_pNodeInfo->UpdateJournal();
    } else if (g_pCurrentScene) {
        g_pCurrentScene->RefreshObjects();
    }
    return Ends::Now;
}

Ends Options(CEventLoop&, const CommandRecord& c) {
    if (IsWord(c.param1, "toggle_drag_offset_side") && g_pState)
        g_pState->m_options.dragOffsetSide = g_pState->m_options.dragOffsetSide ? 0 : 1;
    return Ends::Now;
}

Ends Quit(CEventLoop&, const CommandRecord&) {
    DestroyMainWindow();
    return Ends::Now;
}

Ends Nop(CEventLoop&, const CommandRecord&) {
    return Ends::Now;
}

} // namespace

void AddStateVerbs(const VerbAdder& verbs) {
    verbs.Add("take", Take);
    verbs.Add("use", Use);
    verbs.Add("unuse", Unuse);
    verbs.Add("clear", Clear);
    verbs.Add("conv", Conv);
    verbs.Add("tutorial", Tutorial);
    verbs.Add("waitfor", WaitFor);
    verbs.Add("save", Save);
    verbs.Add("reset", Reset);
    verbs.Add("update", Update);
    verbs.Add("options", Options);
    verbs.Add("quit", Quit);
    verbs.Add("nop", Nop);
}
