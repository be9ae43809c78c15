/*
 * Sets up and tears down the shared scene-test fixture: the data home in a temporary folder, a
 * reset view-layer stack, and added files gathered into one pack per top folder, which Mount gives
 * to the game folder before it builds a new file cache. Audio, interface and node data are built
 * on demand by their own methods.
 */
#include "support/SceneTestWorld.h"

#include "core/CommandRecord.h"
#include "core/StringUtil.h"
#include "core/ViewLayers.h"
#include "support/HeadlessAudio.h"

#include <algorithm>
#include <cstdlib>

SceneTestWorld::SceneTestWorld() {
    // Anything that finds its data folder through XDG_DATA_HOME lands in the temporary home.
    setenv("XDG_DATA_HOME", home.Str().c_str(), 1);
    // The screen layer stays at the bottom of the stack, as after start-up.
    g_ViewLayerStack.clear();
    PushViewLayer(VIEW_LAYER_SCREEN);
    state = std::make_unique<CState>();
}

SceneTestWorld::~SceneTestWorld() {
    loop.ClearEvents();
    g_ViewLayerStack.clear();
}

int SceneTestWorld::CountStarted(const std::string& command) const {
    const std::vector<std::string> started = Started();
    return int(std::count(started.begin(), started.end(), command));
}

CAudioManager& SceneTestWorld::StartAudio() {
    audio = MakeHeadlessAudio();
    return *audio;
}

bool SceneTestWorld::Playing(const char* name) const {
    return audio && audio->IsPlaying(name);
}

std::vector<std::string> SceneTestWorld::Tracks(int channel) const {
    return audio ? TrackNames(*audio, channel) : std::vector<std::string>();
}

CInterface& SceneTestWorld::StartInterface() {
    ui = std::make_unique<CInterface>();
    return *ui;
}

CNodeInfo& SceneTestWorld::LoadNode() {
    if (!node)
        node = std::make_unique<CNodeInfo>();
    node->LoadNode();
    return *node;
}

std::vector<int> SceneTestWorld::BlackQuadAlphas() const {
    std::vector<int> alphas;
    // Only fills with zero colour bits and a positive alpha count, so transparent or coloured
    // fills are left out.
    for (const DrawCall& call : device.calls)
        if (call.kind == DrawCall::Fill && (call.argb & 0xFFFFFFu) == 0 && call.Alpha() > 0)
            alphas.push_back(call.Alpha());
    return alphas;
}

std::string SceneTestWorld::ScenePath(const std::string& name) {
    // E.g. "room_hall" gives "scenes\room\room_hall.kvi"; a name with no underscore is its own
    // folder.
    const std::string prefix = name.substr(0, name.find('_'));
    return "scenes\\" + prefix + "\\" + name + ".kvi";
}

void SceneTestWorld::AddScene(const std::string& name, const std::vector<uint8_t>& bytes) {
    AddFile(ScenePath(name), bytes);
}

void SceneTestWorld::AddFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A pack answers for the paths under the folder it is named after.
    m_packs[path.substr(0, path.find('\\')) + ".pak"].Add(path, bytes);
}

void SceneTestWorld::Mount() {
    for (const auto& [name, pack] : m_packs)
        folder.AddPack(name, pack);
    // The old cache is destroyed before the new one is built, and LoadPacks reads whatever packs
    // the folder holds now.
    cache.reset();
    cache = std::make_unique<CFileCache>();
    cache->LoadPacks();
}

CObjSprite* SceneTestWorld::AddSprite(CScene& scene, const char* name, float x, float y, float z, int width,
                                      int height) {
    auto* sprite = static_cast<CObjSprite*>(scene.GetObjects()->CreateObject(ObjTag::Sprite));
    // A 0 x 0 size registers no fake texture, so Load finds no picture.
    if (width > 0 && height > 0)
        textures.Add(name, width, height);
    sprite->Load(name);
    sprite->m_vPos = Vec3{x, y, z};
    sprite->m_bVisible = 1;
    return sprite;
}
