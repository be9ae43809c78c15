/*
 * Helpers shared by the script verb groups. VerbAdder wraps each handler so that one returning
 * Ends::Now is completed through the interpreter's EventDone. The word readers, object lookups,
 * meter clearing and log helpers turn a command's words into values and targets for the handlers.
 */
#include "app/CommandWords.h"

#include "core/CommandRecord.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/StringUtil.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Inventory.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

void VerbAdder::Add(const char* verb, CommandFn handler) const {
    // The handler is moved into the wrapper, which the table's add function then stores.
    m_add(verb, [handler = std::move(handler)](CEventLoop& loop, const CommandRecord& command) {
        // A Later handler leaves the completion to the target that took the command.
        if (handler(loop, command) == Ends::Now)
            loop.EventDone(command.verb, nullptr);
    });
}

void VerbAdder::AddPair(const char* verb, PairedCommandFn handler) const {
    m_add(verb, [handler](CEventLoop& loop, const CommandRecord& command) {
        if (handler(loop, command, true) == Ends::Now)
            loop.EventDone(command.verb, nullptr);
    });
    // For example, "move" also registers "movea".
    const std::string atOnceVerb = std::string(verb) + "a";
    m_add(atOnceVerb.c_str(), [handler](CEventLoop& loop, const CommandRecord& command) {
        // The return is ignored: with waits false the wrapper completes the command itself.
        handler(loop, command, false);
        loop.EventDone(command.verb, nullptr);
    });
}

// Case is ignored, so "NULL" is not given either.
bool IsGiven(const char* word) {
    return word && word[0] && !EqualNoCase(word, "null");
}

bool IsWord(const char* word, const char* keyword) {
    return word && EqualNoCase(word, keyword);
}

int WordInt(const char* word) {
    return word ? std::atoi(word) : 0;
}

// A word that is no finite float ("nan", "inf", 1e39) would give a timer, tween or shake that never runs out;
// it counts as 0, as a word that is no number does.
float WordFloat(const char* word) {
    if (!word)
        return 0.0f;
    const double value = std::atof(word);
    // For example, "1e39" parses as a finite double but is above the float maximum of about
    // 3.4e38, so it counts as 0.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max())) {
        DebugLog("\"%s\" is no finite number; it counts as 0", word);
        return 0.0f;
    }
    return static_cast<float>(value);
}

CObj* FindSceneObject(const char* word, int16_t n, int32_t tag) {
    if (!g_pCurrentScene || !IsGiven(word))
        return nullptr;
    return g_pCurrentScene->FindObject(word, n, tag);
}

CObj* FindObjectOrThis(const CEventLoop& loop, const char* word) {
    if (!g_pCurrentScene)
        return nullptr;
    // With no this object, "this" falls through to a scene lookup by that name.
    if (IsWord(word, "this") && loop.GetThisObject())
        return loop.GetThisObject();
    return FindSceneObject(word);
}

void EmptyMeter(Meter meter) {
    if (!g_pInventory) {
        DebugLog("no inventory bar: no meter to empty");
        return;
    }
    (meter == Meter::Hint ? g_pInventory->m_fHintCharge : g_pInventory->m_fSkipCharge) = 0.0f;
}

// Any handler can end with a call to this, so a missing target completes the command at once.
Ends Missing(const CommandRecord& command, const char* target) {
    DebugLog("%s %s: no %s, done at once", command.verb, command.param1, target);
    return Ends::Now;
}

void NoteMainOnlyReport(const CEventLoop& loop, const CommandRecord& command) {
    if (&loop != g_pEventLoop)
        DebugLog("%s %s on a private interpreter: its target reports to the main one, so it waits until "
                 "cleared",
                 command.verb, command.param1);
}
