/*
 * Sets up the world each hog test runs in. It redirects the data home so profile saves go to a
 * private folder, resets the view layers, mouse and current scene, and creates a profile named
 * "tester". It then packs the text tables, the two find effects, a cave scene and four short tones
 * into in-memory packs, loads them into a file cache and the node tables, and starts headless
 * audio. Helpers add items, run queued scripts, list started lines and sounds, and read back the
 * saved list and found arrays.
 */
#include "HogWorld.h"

#include "core/CommandRecord.h"
#include "core/ViewLayers.h"
#include "scene/ObjectTable.h"
#include "scene/ParticlePool.h"
#include "scene/Puzzle.h"
#include "scene/SceneManager.h"

#include "support/AudioWorld.h"
#include "support/HeadlessAudio.h"
#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"

#include <cstdlib>
#include <cstring>

namespace {

// The string's bytes, without a terminator.
std::vector<uint8_t> Text(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A particle object with a life of 1 and no prewarm, so a paused copy can finish within the tests'
// update loops.
std::vector<uint8_t> Effect(const char* name) {
    ObjectRecord record;
    record.name = name;
    ParticleChunk chunk;
    chunk.life = 1;
    chunk.prewarm = 0;
    return ObjectWriter::Particles(record, chunk);
}

// Every sound the tests listen for; each gets a tone a tenth of AudioWorld::kRate long.
const char* const kSounds[] = {"sounds\\hog_find.ogg", "sounds\\hog_win.ogg", "sounds\\hog_miss.ogg",
                               "sounds\\demon_short.ogg"};

} // namespace

// The particle pool lasts as long as the world.
HogWorld::Pool::Pool() {
    ParticlePoolInit();
}

HogWorld::Pool::~Pool() {
    ParticlePoolFree();
}

HogWorld::HogWorld(bool withEffects) {
    // Profile saves and loads go under the world's own home folder.
    setenv("XDG_DATA_HOME", home.Str().c_str(), 1);
    g_ViewLayerStack.clear();
    PushViewLayer(VIEW_LAYER_SCREEN);
    state = std::make_unique<CState>();
    std::strcpy(state->GetCurrentProfile().name, "tester");
    g_pCurrentScene = &scene;
    g_MouseX = 0;
    g_MouseY = 0;

    // The last column of a puzzle row is its save slot, 2 or 3. The event rows are the game name
    // plus 1 or 2, and each tag row starts at 0.
    m_packs["text.pak"]
        .Add("text\\puzzles.txt", Text("puzzles\nhog_test\thog\t0\t2\nhog_other\thog\t0\t3\n"))
        .Add("text\\events.txt", Text("events\nhog_test1\tsay first\nhog_test2\tsay "
                                      "again\nhog_untagged1\tsay first\nhog_untagged2\tsay again\n"))
        .Add("text\\tags.txt", Text("tags\n0\thog_test\n0\thog_other\n"));
    if (withEffects)
        m_packs["scenes.pak"]
            .Add("scenes\\objects\\uw_hog_find_layer_one.kvo", Effect("fx_one"))
            .Add("scenes\\objects\\uw_hog_find_layer_two.kvo", Effect("fx_two"));
    // The scene that GoUnderwater opens.
    m_packs["scenes.pak"].Add("scenes\\uw\\uw_cave.kvi",
                              SceneWriter().Scen("scenes\\uw\\uw_cave.kvi").Done().Bytes());
    for (const char* sound : kSounds)
        m_packs["sounds.pak"].Add(sound, ToneOgg(AudioWorld::kRate / 10));
    // The packs are added to the folder before the cache loads them, and the tables are read after
    // that.
    for (const auto& [name, pack] : m_packs)
        folder.AddPack(name, pack);
    cache = std::make_unique<CFileCache>();
    cache->LoadPacks();
    for (const char* table : {"text\\events.txt", "text\\tags.txt", "text\\puzzles.txt"})
        nodes.LoadTable(table);

    audio = MakeHeadlessAudio();
}

// Queued events are cleared before the scene manager goes, and the globals are reset after.
HogWorld::~HogWorld() {
    loop.ClearEvents();
    scenes.reset();
    g_pCurrentScene = nullptr;
    g_ViewLayerStack.clear();
}

std::vector<std::string> HogWorld::Sounds() const {
    return TrackNames(*audio, AUDIO_CHANNEL_EFFECTS);
}

// A new audio engine starts with an empty track list.
void HogWorld::ClearSounds() {
    audio.reset();
    audio = MakeHeadlessAudio();
}

// Only the move, wait, say and action lines are listed.
std::vector<std::string> HogWorld::Started() const {
    return log.Started({"move", "wait", "say", "action"});
}

void HogWorld::GoUnderwater() {
    scenes = std::make_unique<CSceneManager>();
    scenes->OpenScene("uw_cave", "", false, false);
    // Opening the cave may change the current scene; this puts the test's scene back.
    g_pCurrentScene = &scene;
}

CObjItem* HogWorld::AddItem(HostScene& host, const ItemSpec& spec) {
    auto* item = static_cast<CObjItem*>(host.GetObjects()->CreateObject(ObjTag::Item));
    // Registering a 20 by 20 texture under the item's name before Load gives every item that size.
    textures.Add(spec.name, 20, 20);
    item->Load(spec.name.c_str());
    item->m_defaultLabel = spec.label;
    item->m_vPos = Vec3{spec.x, spec.y, 100};
    item->m_nMultiPart = spec.multiPart;
    item->m_nAlwaysListed = spec.alwaysListed;
    item->m_bVisible = spec.visible ? 1 : 0;
    return item;
}

void HogWorld::AddItems(HostScene& host, int n) {
    // Rows of ten, 30 apart: for example, item 13 sits at (90, 30) and carries "Label13".
    for (int i = 0; i < n; ++i)
        AddItem(host, {"item" + std::to_string(i), "Label" + std::to_string(i), float(30 * (i % 10)),
                       float(30 * (i / 10))});
}

void HogWorld::RunScripts() {
    // Fifty ticks of 0.1 s run five seconds of scripts. The qualified CObj::Update call advances
    // each object's fades and moves through the base class's Update.
    for (int i = 0; i < 50; ++i) {
        loop.Update(0.1f);
        if (g_pCurrentScene && g_pCurrentScene->GetObjects())
            for (CObj* object : g_pCurrentScene->GetObjects()->Objects())
                object->CObj::Update(0.1f);
    }
}

std::vector<uint8_t> HogWorld::SavedList(int16_t game) const {
    // Always fifteen bytes, whatever the list's length.
    std::vector<uint8_t> list(15);
    state->GetHogList(game, list.data());
    return list;
}

std::vector<uint8_t> HogWorld::SavedFound(int16_t game) const {
    std::vector<uint8_t> found(15);
    state->GetHogFound(game, found.data());
    return found;
}
