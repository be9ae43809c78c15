/*
 * Builds a small game for the inventory tests. The constructor points the data folder at this
 * world's temporary directory, makes a named profile and fills pack writers with the bar scene,
 * two take effects and two sounds. Start then copies those packs into the game folder, loads them
 * through a new file cache and only then creates the bar, so AddFile and any change to the packs
 * must come before Start, and AddItem must come after it. AddItem registers an icon texture,
 * writes the profile entry and hands the record to the bar. The destructor releases the dialogue
 * box and the bar before it clears the globals the constructor set.
 */
#include "InventoryWorld.h"

#include "core/NodeRowHolders.h"
#include "core/ViewLayers.h"
#include "scene/Obj.h"
#include "scene/SceneManager.h"

#include "support/AudioWorld.h"
#include "support/BarScene.h"
#include "support/HeadlessAudio.h"
#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// A short burst: half a second of emitting, then a long pause.
std::vector<uint8_t> TakeEffect(const char* name) {
    ObjectRecord record;
    record.name = name;
    ParticleChunk burst;
    burst.cycling = 1;
    burst.onTime = 0.5f;
    burst.offTime = 100;
    burst.life = 0.2f;
    burst.prewarm = 0;
    return ObjectWriter::Particles(record, burst);
}

} // namespace

InventoryWorld::InventoryWorld() {
    // Set before CState is created below, so the profile built from it uses this world's
    // directory; SavedProfile later reads from there.
    setenv("XDG_DATA_HOME", home.Str().c_str(), 1);
    // Clearing first means each world starts with exactly one screen layer, whatever an earlier
    // test left on the stack.
    g_ViewLayerStack.clear();
    PushViewLayer(VIEW_LAYER_SCREEN);
    state = std::make_unique<CState>();
    std::strcpy(state->GetCurrentProfile().name, "tester");
    // The global points at a member, so the destructor must reset it before the scene goes away
    // with the world.
    g_pCurrentScene = &scene;
    g_MouseX = 0;
    g_MouseY = 0;

    audio = MakeHeadlessAudio();
    AddInventoryBarArt(textures);
    m_packs["interface.pak"].Add("interface\\uibar.kvi", InventoryBarScene());
    m_packs["scenes.pak"]
        .Add("scenes\\objects\\uw_take_item.kvo", TakeEffect("uw_take"))
        .Add("scenes\\objects\\fb_take_item.kvo", TakeEffect("fb_take"));
    for (const char* sound : {"sounds\\inv_take.ogg", "sounds\\demon_short.ogg"})
        m_packs["sounds.pak"].Add(sound, ToneOgg(AudioWorld::kRate / 10));
}

InventoryWorld::~InventoryWorld() {
    // Queued events go first, then the dialogue box and the bar, and only after those are the
    // globals reset.
    loop.ClearEvents();
    box.reset();
    bar.reset();
    g_pCurrentScene = nullptr;
    g_ViewLayerStack.clear();
}

std::vector<std::string> InventoryWorld::Sounds() const {
    return TrackNames(*audio, AUDIO_CHANNEL_EFFECTS);
}

void InventoryWorld::Talk(bool on) {
    // Any earlier box is dropped first, so Talk(false) just ends the conversation.
    box.reset();
    if (!on)
        return;
    // The "chat" line is added only once, so repeated Talk(true) calls reuse the row and never
    // stack duplicate lines.
    if (!FindNthRow(nodes.m_dialogue, "chat", 0,
                    [](const DialogueLine& line) { return line.conversationId; })) {
        auto line = std::make_unique<DialogueLine>();
        std::strcpy(line->conversationId, "chat");
        std::strcpy(line->character, "mate");
        line->text = "Aye.";
        nodes.m_dialogue.push_back(std::move(line));
    }
    box = std::make_unique<CDialogue>(false);
    box->Start("chat", true, 0);
}

void InventoryWorld::Start(bool withBarScene, bool withTakeEffects) {
    // Erased before the folder receives the packs, so such a test finds no pack of that name at
    // all, not an empty one.
    if (!withBarScene)
        m_packs.erase("interface.pak");
    if (!withTakeEffects)
        m_packs.erase("scenes.pak");
    // Every item's alternate icon exists only where a test adds it to this pack.
    m_packs["inventory.pak"].Add("inventory\\ring_alt.png", std::string_view("x"));
    for (const auto& [name, pack] : m_packs)
        folder.AddPack(name, pack);
    // The cache reads the packs only after all of them are in the folder, and the bar is created
    // only once the cache holds them.
    cache = std::make_unique<CFileCache>();
    cache->LoadPacks();
    bar = std::make_unique<CAppInventory>();
    // Entering a scene refreshes the bar's objects with it.
    scene.RefreshObjects();
}

void InventoryWorld::AddFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The pack is named after the first folder: "scenes\objects\a.kvo" goes to "scenes.pak". A
    // path without a backslash gives npos, so substr keeps the whole path and "readme" goes to
    // "readme.pak".
    m_packs[path.substr(0, path.find('\\')) + ".pak"].Add(path, bytes);
}

InventoryItem* InventoryWorld::AddItem(const char* name, int16_t itemState, int16_t partCount, uint32_t mask,
                                       const char* text) {
    textures.Add(std::string("inventory\\") + name + ".png", 256, 260);
    auto* item = new InventoryItem();
    std::strncpy(item->name, name, sizeof item->name - 1);
    item->text = text ? text : name;
    item->index = m_nextIndex;
    // Items with more than 8 parts take one profile slot per 8 parts, rounded up: 32 parts take
    // (32 + 7) / 8 = 4 slots and 9 parts take 2. Any count up to 8, zero or negative included,
    // takes 1, so the indexes never overlap.
    m_nextIndex = int16_t(m_nextIndex + (partCount > 8 ? (partCount + 7) / 8 : 1));
    item->state = itemState;
    item->partCount = partCount;
    item->partsMask = mask;
    // The profile gets the raw values, a negative part count included, before the bar sees the
    // record.
    state->SetItem(item->index, itemState, mask, partCount);
    // The bar takes the raw record; ClearItems deletes it.
    bar->AddNodeItem(item);
    return item;
}

void InventoryWorld::FillBar(int n) {
    for (int i = 1; i <= n; ++i)
        AddItem(("item" + std::to_string(i)).c_str(), int16_t(i));
}

void InventoryWorld::Run(float seconds, float dt) {
    // Rounds to the nearest step count: 1 s at 0.3 gives 3.83, so 3 frames, and a quotient that
    // lands just under 10 still gives 10.
    const int steps = int(seconds / dt + 0.5f);
    for (int i = 0; i < steps; ++i)
        Frame(dt);
}

std::vector<IconDraw> InventoryWorld::DrawIcons() {
    device.Clear();
    bar->Render(&scene);
    std::vector<IconDraw> icons;
    for (const DrawCall& call : device.Draws()) {
        // rfind at position 0 tests for the prefix only, so bar art and other textures are
        // skipped.
        if (call.texture.rfind("inventory\\", 0) != 0)
            continue;
        IconDraw icon;
        icon.texture = call.texture;
        // Icons are 256 by 260, except where a test says otherwise through the texture's name.
        float w = 256, h = 260;
        if (call.texture.find("_alt") != std::string::npos)
            w = h = 64;
        // The scale is the length of the transform's first row, so a rotation leaves it unchanged.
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
    // A profile that was never saved opens as a failed stream and yields an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
