#include "InventoryWorld.h"

#include "core/CommandHooks.h"
#include "core/EngineHooks.h"
#include "core/ViewLayers.h"
#include "scene/Obj.h"
#include "scene/SceneHooks.h"
#include "scene/SceneManager.h"
#include "ui/InterfaceHooks.h"

#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::vector<uint8_t> BarScene() {
    ObjectRecord art;
    art.name = "interface\\uibar.png";
    art.x = 308, art.y = 670;
    art.left = 308, art.top = 670, art.right = 1058, art.bottom = 768;
    ObjectRecord full;
    full.name = "interface\\uibar_wheel_full.png";
    full.x = 930, full.y = 680, full.z = 10;
    full.visibleIf = "action inv hint";
    ObjectRecord handle;
    handle.name = "interface\\uibar_handle.png";
    handle.label = "wheel_handle";
    handle.x = 940, handle.y = 690, handle.z = 20;
    ObjectRecord left;
    left.name = "btn_scroll_left";
    left.left = 260, left.top = 690, left.right = 300, left.bottom = 740, left.z = 30;
    left.action = "action inv scroll_left";
    return SceneWriter()
        .Scrl(1)
        .Object(ObjectWriter::Sprite(art))
        .Object(ObjectWriter::Sprite(full))
        .Object(ObjectWriter::Sprite(handle))
        .Object(ObjectWriter::HotSpot(left))
        .Done()
        .Bytes();
}

std::vector<uint8_t> TakeEffect(const char* name) {
    ObjectRecord record;
    record.name = name;
    return ObjectWriter::Sprite(record);
}

} // namespace

InventoryWorld::InventoryWorld() {
    setenv("XDG_DATA_HOME", home.Str().c_str(), 1);
    g_ViewLayerStack.clear();
    PushViewLayer(VIEW_LAYER_SCREEN);
    state = std::make_unique<CState>();
    std::strcpy(state->GetCurrentProfile().name, "tester");
    g_pCurrentScene = &scene;
    g_MouseX = 0;
    g_MouseY = 0;

    g_SceneHooks.audio.play = [this](const char* name, int, bool, bool, bool, float) {
        sounds.push_back(std::string("play ") + name);
    };
    g_SceneHooks.audio.stopByName = [this](const char* name, float) {
        sounds.push_back(std::string("stop ") + name);
    };
    g_CommandHooks.objects.pauseParticles = [this](CObj* o) {
        particles.push_back(std::string("pause ") + o->GetName());
    };
    g_CommandHooks.objects.resetParticles = [this](CObj* o, int phase) {
        particles.push_back(std::string("reset ") + o->GetName() + " " + std::to_string(phase));
    };
    g_CommandHooks.objects.particlesFinished = [this](CObj*) { return particlesFinished; };
    g_Hooks.dialogueInTalkMode = [this] { return talkMode; };

    for (const char* name :
         {"interface\\uibar.png", "interface\\uibar_wheel_full.png", "interface\\uibar_handle.png",
          "interface\\cur_back1.png", "interface\\uibar_hint_charge.png"})
        textures.Add(name, 80, 80);
    m_packs["interface.pak"].Add("interface\\uibar.kvi", BarScene());
    m_packs["scenes.pak"]
        .Add("scenes\\objects\\uw_take_item.kvo", TakeEffect("uw_take"))
        .Add("scenes\\objects\\fb_take_item.kvo", TakeEffect("fb_take"));
}

InventoryWorld::~InventoryWorld() {
    bar.reset();
    g_pCurrentScene = nullptr;
    g_SceneHooks = SceneHooks();
    g_CommandHooks = CommandHooks();
    g_Hooks = EngineHooks();
    g_InterfaceHooks = InterfaceHooks();
    g_ViewLayerStack.clear();
}

void InventoryWorld::Start(bool withBarScene, bool withTakeEffects) {
    if (!withBarScene)
        m_packs.erase("interface.pak");
    if (!withTakeEffects)
        m_packs.erase("scenes.pak");
    // Every item's alternate icon exists only where a test adds it to this pack.
    m_packs["inventory.pak"].Add("inventory\\ring_alt.png", std::string_view("x"));
    for (const auto& [name, pack] : m_packs)
        folder.AddPack(name, pack);
    cache = std::make_unique<CFileCache>();
    cache->LoadPacks();
    bar = std::make_unique<CAppInventory>();
    // Entering a scene refreshes the bar's objects with it.
    scene.RefreshObjects();
}

InventoryItem* InventoryWorld::AddItem(const char* name, int16_t itemState, int16_t partCount, uint32_t mask,
                                       const char* text) {
    textures.Add(std::string("inventory\\") + name + ".png", 256, 260);
    auto* item = new InventoryItem();
    std::strncpy(item->name, name, sizeof item->name - 1);
    item->text = text ? text : name;
    item->index = m_nextIndex;
    m_nextIndex = int16_t(m_nextIndex + (partCount > 8 ? (partCount + 7) / 8 : 1));
    item->state = itemState;
    item->partCount = partCount;
    item->partsMask = mask;
    state->SetItem(item->index, itemState, mask, partCount);
    bar->AddNodeItem(item);
    return item;
}

void InventoryWorld::FillBar(int n) {
    for (int i = 1; i <= n; ++i)
        AddItem(("item" + std::to_string(i)).c_str(), int16_t(i));
}

void InventoryWorld::Run(float seconds, float dt) {
    const int steps = int(seconds / dt + 0.5f);
    for (int i = 0; i < steps; ++i)
        Frame(dt);
}

std::vector<IconDraw> InventoryWorld::DrawIcons() {
    device.Clear();
    bar->Render(&scene);
    std::vector<IconDraw> icons;
    for (const DrawCall& call : device.Draws()) {
        if (call.texture.rfind("inventory\\", 0) != 0)
            continue;
        IconDraw icon;
        icon.texture = call.texture;
        // Icons are 256 by 260, except where a test says otherwise through the texture's name.
        float w = 256, h = 260;
        if (call.texture.find("_alt") != std::string::npos)
            w = h = 64;
        call.transform.Apply(w / 2, h / 2, icon.centreX, icon.centreY);
        icon.scale =
            std::sqrt(call.transform.m11 * call.transform.m11 + call.transform.m12 * call.transform.m12);
        icon.alpha = call.Alpha();
        icons.push_back(icon);
    }
    return icons;
}

std::vector<uint8_t> InventoryWorld::SavedProfile() const {
    std::ifstream file(CState::GetProfilePath(0), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
