#include "app/CommandWords.h"

#include "core/CommandRecord.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/StringUtil.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Inventory.h"

#include <cstdlib>
#include <string>

void VerbAdder::Add(const char* verb, CommandFn handler) const {
    m_add(verb, [handler = std::move(handler)](CEventLoop& loop, const CommandRecord& command) {
        if (handler(loop, command) == Ends::Now)
            loop.EventDone(command.verb, nullptr);
    });
}

void VerbAdder::AddPair(const char* verb, PairedCommandFn handler) const {
    m_add(verb, [handler](CEventLoop& loop, const CommandRecord& command) {
        if (handler(loop, command, true) == Ends::Now)
            loop.EventDone(command.verb, nullptr);
    });
    const std::string atOnceVerb = std::string(verb) + "a";
    m_add(atOnceVerb.c_str(), [handler](CEventLoop& loop, const CommandRecord& command) {
        handler(loop, command, false);
        loop.EventDone(command.verb, nullptr);
    });
}

bool IsGiven(const char* word) {
    return word && word[0] && !EqualNoCase(word, "null");
}

bool IsWord(const char* word, const char* keyword) {
    return word && EqualNoCase(word, keyword);
}

int WordInt(const char* word) {
    return word ? std::atoi(word) : 0;
}

float WordFloat(const char* word) {
    return word ? static_cast<float>(std::atof(word)) : 0.0f;
}

CObj* FindSceneObject(const char* word, int16_t n, int32_t tag) {
    if (!g_pCurrentScene || !IsGiven(word))
        return nullptr;
    return g_pCurrentScene->FindObject(word, n, tag);
}

CObj* FindObjectOrThis(const CEventLoop& loop, const char* word) {
    if (!g_pCurrentScene)
        return nullptr;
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
