/*
 * Builds the world for the menu and dialog tests. The constructor points the save folder at a
 * temporary home and sets up view layers, art and fonts; tests then register text tables and
 * scenes, which Start writes into packs before it creates the interface and loads the scene.
 * RunScripts drives the event loop and interface, TakeCommands reports the interpreter commands
 * started since its last call, and the static readers decode save files straight from disk.
 */
#include "MenuWorld.h"

#include "core/ViewLayers.h"
#include "scene/Obj.h"
#include "scene/ObjectTable.h"
#include "sys/FontFaceFixed.h"

#include "support/PackWriter.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Each scripted frame is a tenth of a second, and at most 100 are run, ten seconds in all.
constexpr float kFrame = 0.1f;
constexpr int kFrameLimit = 100;

} // namespace

MenuWorld::MenuWorld() {
    // Save paths follow XDG_DATA_HOME, so profiles and options land in the temporary home.
    setenv("XDG_DATA_HOME", home.Str().c_str(), 1);
    // The layer stack is global, so it is cleared and given only the screen layer for each new
    // world.
    g_ViewLayerStack.clear();
    PushViewLayer(VIEW_LAYER_SCREEN);
    g_MouseX = 0;
    g_MouseY = 0;
    textures.Add("scenes\\ui\\art\\slider.png", kKnobWidth, 30);
    textures.Add("scenes\\ui\\art\\check.png", 24, 24);
    fonts = std::make_unique<CFontManager>();
    // Eleven identical fonts, 10 wide and kLineHeight high, so whichever font index a menu picks,
    // a line is 20 pixels high.
    for (int i = 0; i < 11; ++i)
        fonts->AppendFont(
            std::make_unique<CD3DFont>(std::make_unique<sys::FontFaceFixed>(10, kLineHeight), 0), 0, 1, 0);
}

MenuWorld::~MenuWorld() {
    // Queued events are dropped before the members go, and the global layer stack is emptied for
    // the next world.
    loop.ClearEvents();
    g_ViewLayerStack.clear();
}

void MenuWorld::AddText(const std::string& name, const std::string& contents) {
    m_texts.emplace_back("text\\" + name + ".txt", contents);
}

void MenuWorld::AddScene(const std::string& name, const std::vector<uint8_t>& bytes) {
    m_scenes.emplace_back("scenes\\" + name.substr(0, name.find('_')) + "\\" + name + ".kvi", bytes);
}

void MenuWorld::Start(const char* argument) {
    // The scenes pack is written only when a scene was added; the text pack always is, even when
    // empty.
    if (!m_scenes.empty()) {
        PackWriter scenes;
        for (const auto& [path, bytes] : m_scenes)
            scenes.Add(path, bytes);
        audio.AddPack("scenes.pak", scenes);
    }
    PackWriter text;
    for (const auto& [path, contents] : m_texts)
        text.Add(path, contents);
    audio.AddPack("text.pak", text);
    PackWriter sounds;
    // The clank is a tone of a tenth of a second's worth of samples.
    sounds.Add("sounds\\anchorclank.ogg", ToneOgg(AudioWorld::kRate / 10));
    audio.AddPack("sounds.pak", sounds);
    // The interface is created after the packs so that it finds the text table.
    ui = std::make_unique<CInterface>();
    scene.Load(nullptr);
    scene.SetArgument(argument);
}

CObj* MenuWorld::AddBox(const char* name, const char* label, RECT rect) {
    CObj* object = scene.GetObjects()->CreateObject(ObjTag::HotSpot);
    object->Load(name);
    if (label)
        object->m_defaultLabel = label;
    object->m_rcHit = rect;
    object->m_bVisible = 1;
    return object;
}

void MenuWorld::RunScripts() {
    for (int i = 0; i < kFrameLimit && loop.IsBusy(); ++i) {
        loop.Update(kFrame);
        if (ui)
            ui->Update(kFrame);
    }
}

std::vector<std::string> MenuWorld::TakeCommands() {
    RunScripts();
    const std::vector<std::string> started =
        log.Started({"scene", "fade", "action", "wait", "quit", "skip", "tutorial", "options"});
    // m_taken counts the commands already returned, and min keeps the start within the list; with
    // 4 logged on the first call and 6 on the next, the second call returns the last 2.
    std::vector<std::string> taken(started.begin() + std::ptrdiff_t(std::min(m_taken, started.size())),
                                   started.end());
    m_taken = started.size();
    return taken;
}

namespace {
bool ReadRecord(const std::string& path, size_t size, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    // The whole file is read; a missing file gives no bytes and so fails the exact size check.
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return bytes.size() == size;
}
} // namespace

bool MenuWorld::ReadOptionsFile(OptionsBlock& out) {
    std::vector<uint8_t> bytes;
    if (!ReadRecord(CState::GetOptionsPath(), OptionsBlock::kFileSize, bytes))
        return false;
    out.Decode(bytes.data());
    return true;
}

bool MenuWorld::ReadProfileFile(int slot, ProfileRecord& out) {
    std::vector<uint8_t> bytes;
    if (!ReadRecord(CState::GetProfilePath(slot), ProfileRecord::kFileSize, bytes))
        return false;
    out.Decode(bytes.data());
    return true;
}

std::vector<std::string> MenuWorld::SceneTexts() const {
    std::vector<std::string> texts;
    // Const is cast away to reach the scene's text manager from this const method.
    for (const auto& item : const_cast<CScene&>(scene).GetTextManager().Items())
        texts.push_back(std::to_string(item->font) + ":" + item->text + "@" +
                        std::to_string(item->rect.left) + "," + std::to_string(item->rect.top));
    return texts;
}
