#include "InterfaceWorld.h"

#include "core/CommandRecord.h"
#include "core/EngineHooks.h"
#include "core/StateHooks.h"
#include "core/VerbTable.h"
#include "core/ViewLayers.h"
#include "platform/WinMain.h"
#include "scene/ObjectTable.h"
#include "scene/SceneHooks.h"
#include "scene/SceneManager.h"
#include "ui/InterfaceHooks.h"

#include "support/PackWriter.h"
#include "sys/FontFaceFixed.h"

#include <cstdio>
#include <cstdlib>

const std::string InterfaceWorld::kDefaultTable = "key\ttext\n"
                                                  "pause1\tPaused\n"
                                                  "pause2\tClick to go on\n"
                                                  "door\t\"The \"\"red\"\" door\"\n"
                                                  "lamp\tAn old lamp\n";

namespace {

std::string Words(const CommandRecord& command) {
    std::string text = command.verb;
    for (const char* word : {command.param1, command.param2, command.param3})
        if (*word)
            text += std::string(" ") + word;
    return text;
}

} // namespace

InterfaceWorld::InterfaceWorld() {
    setenv("XDG_DATA_HOME", home.Str().c_str(), 1);
    g_ViewLayerStack.clear();
    PushViewLayer(VIEW_LAYER_SCREEN);
    state = std::make_unique<CState>();
    // "act" and "scene" end at once; "conv" waits for its report, as a conversation line does.
    for (const char* verb : {"act", "scene", "use"})
        SetVerbHandler(verb, [this](CEventLoop& running, const CommandRecord& command) {
            log.push_back(Words(command));
            running.EventDone(command.verb, nullptr);
        });
    SetVerbHandler("conv",
                   [this](CEventLoop&, const CommandRecord& command) { log.push_back(Words(command)); });
    g_Hooks.dialogueWaitsInTextMode = [this] { return dialogueWaitsInTextMode; };
    g_SceneHooks.audio.play = [this](const char* name, int, bool, bool, bool, float) {
        log.push_back(std::string("sound ") + name);
    };

    auto& bar = g_InterfaceHooks.inventory;
    bar.hitTest = [this](int16_t, int16_t) { return overBar; };
    bar.beginDrag = [this](int16_t x, int16_t y) {
        log.push_back("bar drag " + std::to_string(x) + "," + std::to_string(y));
        return true;
    };
    bar.drop = [this](int16_t, int16_t) {
        log.push_back("bar drop");
        return false;
    };
    bar.mouseDown = [this](int16_t, int16_t, CScene*) {
        if (barTakes)
            log.push_back("bar took the click");
        return barTakes;
    };
    bar.onChar = [this](int ch) { log.push_back("bar char " + std::to_string(ch)); };
    bar.dropHeldItem = [this] {
        log.push_back("item back");
        itemHeld = false;
    };
    bar.hasHeldItem = [this] { return itemHeld; };
    g_StateHooks.heldItemName = [this]() -> const char* { return itemHeld ? "key" : nullptr; };
    g_Hooks.dialogueClick = [this](short x, short y) {
        log.push_back("dialogue click " + std::to_string(x) + "," + std::to_string(y));
    };
    g_InterfaceHooks.tutorialShowsTips = [this] { return tutorialTips; };

    g_pCurrentScene = &scene;
    g_MouseX = 0;
    g_MouseY = 0;
    g_bDragging = false;
    g_bMouseOutside = 0;
}

InterfaceWorld::~InterfaceWorld() {
    ui.reset();
    fonts.reset();
    g_pCurrentScene = nullptr;
    g_InterfaceHooks = InterfaceHooks();
    g_SceneHooks = SceneHooks();
    g_Hooks = EngineHooks();
    g_StateHooks = StateHooks();
    ResetVerbTable();
    g_ViewLayerStack.clear();
    g_bDragging = false;
    g_bMouseOutside = 0;
}

void InterfaceWorld::Start(const std::string& table) {
    PackWriter text;
    text.Add("text\\interface.txt", table);
    audio.AddPack("text.pak", text);
    PackWriter sounds;
    sounds.Add("sounds\\inv_use.ogg", ToneOgg(4410));
    audio.AddPack("sounds.pak", sounds);
    const char* const cursors[] = {"cursor01",       "cursor_look", "cursor_take",  "cursor_forward",
                                   "cursor_back",    "cursor_left", "cursor_right", "cursor_upleft",
                                   "cursor_upright", "cursor_use",  "cursor_puz",   "cursor_up",
                                   "cursor_down",    "cursor_talk", "cursor_app"};
    for (const char* name : cursors)
        textures.Add(std::string("interface\\") + name + ".png", 32, 32);
    textures.Add("interface\\cur_back1.png", 117, 30);
    fonts = std::make_unique<CFontManager>();
    for (int i = 0; i < 5; ++i)
        fonts->AppendFont(std::make_unique<CD3DFont>(std::make_unique<sys::FontFaceFixed>(10, 20), 0), 0, 1,
                          0);
    ui = std::make_unique<CInterface>();
}

std::vector<TextItem> InterfaceWorld::Texts() const {
    std::vector<TextItem> texts;
    for (const auto& item : ui->GetTextQueue().Items())
        texts.push_back(*item);
    return texts;
}

CObjHotSpot* InterfaceWorld::AddSpot(const char* name, RECT hit, const char* action, float z) {
    auto* spot = static_cast<CObjHotSpot*>(scene.GetObjects()->CreateObject(ObjTag::HotSpot));
    std::snprintf(spot->m_szName, sizeof spot->m_szName, "%s", name);
    spot->m_rcHit = hit;
    spot->m_vPos.z = z;
    if (action)
        spot->m_defaultAction = action;
    spot->Show();
    return spot;
}

void InterfaceWorld::Pump() {
    for (int i = 0; i < 8; ++i)
        loop.Update(0);
}

void InterfaceWorld::StartWaitingConversation() {
    dialogueWaitsInTextMode = true;
    loop.RunScript("conv talk line1", nullptr);
    Pump();
}

LoggingOverlay& InterfaceWorld::AddOverlay() {
    overlay = new LoggingOverlay(log);
    scene.SetOverlay(overlay);
    return *overlay;
}
