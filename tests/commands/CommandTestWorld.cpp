/*
 * Builds the services that the command tests reach and prepares a game folder for them. The
 * constructor points XDG_DATA_HOME at a temporary home, resets the view layers to the screen
 * layer, holds the screen black, starts headless audio, queues the text tables and registers fake
 * item pictures. AddScene, AddTable and AddSound only record files into in-memory packs by name.
 * Mount then writes those packs into the folder, loads the file cache, makes the bar, dialogue box
 * and tutorial when absent, and loads the node, so every Add call must come before Mount. The
 * destructor clears pending events before dropping those three objects.
 */
#include "CommandTestWorld.h"

#include "core/ViewLayers.h"
#include "scene/Scene.h"

#include "support/AudioWorld.h"
#include "support/HeadlessAudio.h"

#include <cstdlib>

namespace {

const char kDialogue[] = "dialogue\n"
                         "intro\t1\tMara\tHello.\t0\t0\t0\n"
                         "intro1\t1\tMara\tHi.\t0\t0\t0\n"
                         "intro2\t1\tMara\tHey.\t0\t0\t0\n"
                         "intro3\t1\tMara\tYo.\t0\t0\t0\n";
const char kTutorial[] = "tutorial\ntip_door\t-1\t100 100\tThe door is locked.\n";
const char kInventory[] = "inventory\n0\tkey\tA key\n0\tlamp\tA lamp\n";

} // namespace

CommandTestWorld::CommandTestWorld() {
    setenv("XDG_DATA_HOME", home.Str().c_str(), 1);
    g_ViewLayerStack.clear();
    PushViewLayer(VIEW_LAYER_SCREEN);
    state.SetTutorialOff(false);
    state.GetCurrentProfile().itemStates[1] = 1; // the lamp lies in the bar's first place, whole
    state.GetCurrentProfile().itemValues[1] = 1;
    // The screen is held black, as after start-up.
    ui.m_nFadeMode = 1;
    ui.m_fFadeAlpha = 255;
    audio = MakeHeadlessAudio();
    AddTable("dialogue", kDialogue);
    AddTable("tutorial", kTutorial);
    AddTable("inventory", kInventory);
    for (const char* name : {"inventory\\key.png", "inventory\\lamp.png"})
        textures.Add(name, 256, 260);
}

CommandTestWorld::~CommandTestWorld() {
    loop.ClearEvents();
    tutorial.reset();
    box.reset();
    bar.reset();
    g_ViewLayerStack.clear();
}

void CommandTestWorld::AddScene(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The folder is the text before the first '_': "room_hall" goes to
    // "scenes\room\room_hall.kvi". A name with no '_' uses itself whole, because substr up to npos
    // takes everything.
    const std::string prefix = name.substr(0, name.find('_'));
    m_packs["scenes.pak"].Add("scenes\\" + prefix + "\\" + name + ".kvi", bytes);
}

void CommandTestWorld::AddTable(const std::string& name, const std::string& text) {
    m_packs["text.pak"].Add("text\\" + name + ".txt", text);
}

void CommandTestWorld::AddSound(const std::string& path) {
    m_packs["sounds.pak"].Add(path, ToneOgg(AudioWorld::kRate / 10));
}

void CommandTestWorld::Mount() {
    for (const auto& [name, pack] : m_packs)
        folder.AddPack(name, pack);
    cache = std::make_unique<CFileCache>();
    cache->LoadPacks();
    // Only missing services are made, so a second Mount keeps the existing ones.
    if (!bar)
        bar = std::make_unique<CAppInventory>();
    if (!box)
        box = std::make_unique<CDialogue>(false);
    if (!tutorial)
        tutorial = std::make_unique<CTutorial>();
    node.LoadNode();
}

void CommandTestWorld::Run(const char* line, CObj* thisObject) {
    loop.RunScript(line, thisObject);
    // The zero-length update starts the line's first command without advancing time.
    loop.Update(0);
}

void CommandTestWorld::Frames(int count, float seconds) {
    // Each frame passes the same length to the interpreter, the scenes, the dialogue box, the
    // tutorial, the interface and the audio, in that order.
    for (int i = 0; i < count; ++i) {
        loop.Update(seconds);
        manager.Update(seconds);
        box->Update(seconds);
        tutorial->Update(seconds);
        ui.Update(seconds);
        RunAudio(*audio, seconds);
    }
}

std::vector<std::string> CommandTestWorld::Sounds() const {
    return TrackNames(*audio, AUDIO_CHANNEL_EFFECTS);
}
