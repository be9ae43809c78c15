#include "CommandTestWorld.h"

#include "core/CommandHooks.h"
#include "core/DebugLog.h"
#include "core/EngineHooks.h"
#include "core/StateHooks.h"
#include "core/ViewLayers.h"
#include "scene/ObjectTable.h"
#include "scene/Scene.h"
#include "scene/SceneHooks.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

std::string Args(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// ---- Recording object ---------------------------------------------------------------------------------

RecordingObject::RecordingObject(CallLog& log, const char* name, int32_t tag) : m_log(log) {
    std::snprintf(m_szName, sizeof m_szName, "%s", name);
    m_nTag = tag;
    m_bVisible = 1;
}

void RecordingObject::MoveTo(CEventLoop* loop, short x, short y, float seconds, bool relative, float bend) {
    m_log.Add(
        m_szName, "MoveTo",
        Args("%s %d %d %g %s %g", m_log.Name(loop).c_str(), x, y, seconds, relative ? "rel" : "abs", bend));
}

void RecordingObject::FollowPath(CEventLoop* loop, float seconds, bool curve) {
    std::string points;
    for (const Vec3& point : m_pathPoints)
        points += Args(" %g,%g", point.x, point.y);
    m_log.Add(m_szName, "FollowPath",
              Args("%s %g %s", m_log.Name(loop).c_str(), seconds, curve ? "curve" : "straight") + points);
}

void RecordingObject::RotateTo(CEventLoop* loop, bool channel0, bool clockwise, float degrees, short pivotX,
                               short pivotY, float seconds) {
    m_log.Add(m_szName, "RotateTo",
              Args("%s ch%d %s %g %d %d %g", m_log.Name(loop).c_str(), channel0 ? 0 : 1,
                   clockwise ? "cw" : "ccw", degrees, pivotX, pivotY, seconds));
}

void RecordingObject::ScaleTo(CEventLoop* loop, bool channel0, float sx, float sy, short pivotX, short pivotY,
                              float seconds) {
    m_log.Add(m_szName, "ScaleTo",
              Args("%s ch%d %g %g %d %d %g", m_log.Name(loop).c_str(), channel0 ? 0 : 1, sx, sy, pivotX,
                   pivotY, seconds));
}

void RecordingObject::FadeTo(CEventLoop* loop, float alpha, float seconds) {
    m_log.Add(m_szName, "FadeTo", Args("%s %g %g", m_log.Name(loop).c_str(), alpha, seconds));
}

void RecordingObject::FadeIn(CEventLoop* loop) {
    m_log.Add(m_szName, "FadeIn", m_log.Name(loop));
}

void RecordingObject::FadeOut(CEventLoop* loop) {
    m_log.Add(m_szName, "FadeOut", m_log.Name(loop));
}

void RecordingObject::DiffuseTo(CEventLoop* loop, float r, float g, float b, float a, float seconds) {
    m_log.Add(m_szName, "DiffuseTo",
              Args("%s %g %g %g %g %g", m_log.Name(loop).c_str(), r, g, b, a, seconds));
}

void RecordingObject::Hide() {
    m_bVisible = 0;
    m_log.Add(m_szName, "Hide");
}

void RecordingObject::Show() {
    m_bVisible = 1;
    m_log.Add(m_szName, "Show");
}

// ---- Recording overlay screen -------------------------------------------------------------------------

CallLog* RecordingPuzzle::s_log = nullptr;
CObj* RecordingPuzzle::s_hintObject = nullptr;

void RecordingPuzzle::OnCommand(const char* command, const char* argument) {
    if (s_log)
        s_log->Add("puzzle", "OnCommand", Args("%s %s", command, argument));
}

void RecordingPuzzle::Win() {
    if (s_log)
        s_log->Add("puzzle", "Win");
}

// ---- World --------------------------------------------------------------------------------------------

namespace {

bool Contains(const std::vector<std::string>& names, const char* name) {
    return std::any_of(names.begin(), names.end(),
                       [name](const std::string& held) { return strcasecmp(held.c_str(), name) == 0; });
}

} // namespace

CommandTestWorld::CommandTestWorld() {
    setenv("XDG_DATA_HOME", home.Str().c_str(), 1);
    g_ViewLayerStack.clear();
    PushViewLayer(VIEW_LAYER_SCREEN);
    state.SetTutorialOff(false);
    SetDebugLogSink([this](const std::string& line) { logLines.push_back(line); });

    RecordingPuzzle::s_log = &log;
    CScene::RegisterPuzzle(RecordingPuzzle::kSpec, [] { return static_cast<CPuzzle*>(new RecordingPuzzle); });

    CommandHooks::Interface& ui = g_CommandHooks.ui;
    ui.fadeMode = [this] { return fadeMode; };
    ui.fadeAlpha = [this] { return fadeAlpha; };
    ui.startFade = [this](int16_t mode, CEventLoop* listener, float rate) {
        log.Add("ui", "StartFade", Args("%d %s %g", mode, log.Name(listener).c_str(), rate));
    };
    ui.setFadeAlpha = [this](int alpha) { log.Add("ui", "SetFadeAlpha", Args("%d", alpha)); };
    ui.setFadeWhite = [this](bool white) { log.Add("ui", "SetFadeWhite", white ? "white" : "black"); };
    ui.setLetterboxListener = [this](int16_t state, CEventLoop* listener) {
        log.Add("ui", "SetLetterboxListener", Args("%d %s", state, log.Name(listener).c_str()));
    };
    ui.setLetterbox = [this](int16_t state) { log.Add("ui", "SetLetterbox", Args("%d", state)); };

    CommandHooks::Inventory& bar = g_CommandHooks.inventory;
    bar.takeItem = [this](const char* item, CEventLoop* loop, bool show, int16_t x, int16_t y, int16_t part) {
        log.Add(
            "bar", "TakeItem",
            Args("%s %s %s %d %d %d", item, log.Name(loop).c_str(), show ? "show" : "noshow", x, y, part));
    };
    bar.useItem = [this](const char* item) { log.Add("bar", "UseItem", item); };
    bar.unuseItem = [this](const char* item) { log.Add("bar", "UnuseItem", item); };
    bar.dropHeldItem = [this] { log.Add("bar", "DropHeldItem"); };
    bar.onCommand = [this](const char* command, const char* argument) {
        log.Add("bar", "OnCommand", Args("%s %s", command, argument));
    };
    g_StateHooks.inventoryHasItem = [this](const char* item, int16_t) { return Contains(heldItems, item); };
    g_StateHooks.getMeterCharges = [this](float& hint, float& skip) {
        hint = hintCharge;
        skip = skipCharge;
        return true;
    };
    g_StateHooks.setMeterCharges = [this](float hint, float skip) {
        hintCharge = hint;
        skipCharge = skip;
        log.Add("bar", "SetMeters", Args("%g %g", hint, skip));
    };

    g_CommandHooks.dialogue.start = [this](const char* id, bool talkMode, float seconds) {
        log.Add("dialogue", "Start", Args("%s %s %g", id, talkMode ? "talk" : "text", seconds));
        return Contains(conversations, id);
    };
    g_CommandHooks.tutorial.show = [this](const char* key, bool force) {
        log.Add("tutorial", "Show", Args("%s %s", key, force ? "force" : "-"));
        return true;
    };
    g_CommandHooks.tutorial.tipShowing = [this] { return tipShowing; };

    CommandHooks::Objects& objects = g_CommandHooks.objects;
    objects.playAnimation = [this](CObj* object) { log.Add(object->GetName(), "Play"); };
    objects.pauseParticles = [this](CObj* object) { log.Add(object->GetName(), "PauseParticles"); };
    objects.resumeParticles = [this](CObj* object) { log.Add(object->GetName(), "ResumeParticles"); };
    objects.pauseMovie = [this](CObj* object) { log.Add(object->GetName(), "PauseMovie"); };
    objects.playMovie = [this](CObj* object) { log.Add(object->GetName(), "PlayMovie"); };
    g_CommandHooks.destroyMainWindow = [this] { log.Add("window", "Destroy"); };

    g_SceneHooks.audio.play = [this](const char* name, int channel, bool, bool, bool, float) {
        log.Add("audio", "Play", Args("%s %d", name, channel));
    };
    g_Hooks.setGammaLevel = [this](int level) { log.Add("device", "SetGamma", Args("%d", level)); };
}

CommandTestWorld::~CommandTestWorld() {
    loop.ClearEvents();
    RecordingPuzzle::s_log = nullptr;
    RecordingPuzzle::s_hintObject = nullptr;
    g_CommandHooks = CommandHooks();
    g_StateHooks = StateHooks();
    g_SceneHooks = SceneHooks();
    g_Hooks = EngineHooks();
    g_ViewLayerStack.clear();
    SetDebugLogSink(nullptr);
}

void CommandTestWorld::AddScene(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string prefix = name.substr(0, name.find('_'));
    m_packs["scenes.pak"].Add("scenes\\" + prefix + "\\" + name + ".kvi", bytes);
}

void CommandTestWorld::AddTable(const std::string& name, const std::string& text) {
    m_packs["text.pak"].Add("text\\" + name + ".txt", text);
}

void CommandTestWorld::Mount() {
    for (const auto& [name, pack] : m_packs)
        folder.AddPack(name, pack);
    cache = std::make_unique<CFileCache>();
    cache->LoadPacks();
    node.LoadNode();
}

RecordingObject* CommandTestWorld::AddRecorder(const char* name, int32_t tag) {
    auto* object = new RecordingObject(log, name, tag);
    // The table's factory builds only the classes of the object files; a test object joins its list
    // directly, and the table deletes it with the others.
    auto& objects = const_cast<std::vector<CObj*>&>(g_pCurrentScene->GetObjects()->Objects());
    objects.push_back(object);
    return object;
}

void CommandTestWorld::Run(const char* line, CObj* thisObject) {
    loop.RunScript(line, thisObject);
    loop.Update(0);
}

void CommandTestWorld::Frames(int count, float seconds) {
    for (int i = 0; i < count; ++i) {
        loop.Update(seconds);
        manager.Update(seconds);
    }
}

bool CommandTestWorld::LogHas(const std::string& part) const {
    return std::any_of(logLines.begin(), logLines.end(),
                       [&part](const std::string& line) { return line.find(part) != std::string::npos; });
}
