#include "support/SceneTestWorld.h"

#include "core/CommandRecord.h"
#include "core/DebugLog.h"
#include "core/VerbTable.h"
#include "core/ViewLayers.h"

#include <cstdlib>

namespace {
const char* const kAwaitedVerbs[] = {"scene", "win", "movie", "shake"};
const char* const kRecordedVerbs[] = {"say", "hint", "conv", "skip"};
} // namespace

SceneTestWorld::SceneTestWorld() {
    setenv("XDG_DATA_HOME", home.Str().c_str(), 1);
    // The screen layer stays at the bottom of the stack, as after start-up.
    g_ViewLayerStack.clear();
    PushViewLayer(VIEW_LAYER_SCREEN);
    state = std::make_unique<CState>();
    for (const char* verb : kAwaitedVerbs)
        SetVerbHandler(verb, [](CEventLoop&, const CommandRecord&) {}); // waits for its report
    for (const char* verb : kRecordedVerbs)
        SetVerbHandler(verb, [this](CEventLoop& loop, const CommandRecord& command) {
            std::string text = command.verb;
            for (const char* word : {command.param1, command.param2, command.param3})
                if (*word)
                    text += std::string(" ") + word;
            started.push_back(text);
            loop.EventDone(command.verb, nullptr);
        });
    SetDebugLogSink([this](const std::string& line) { logLines.push_back(line); });
}

SceneTestWorld::~SceneTestWorld() {
    g_SceneHooks = SceneHooks();
    ResetVerbTable();
    g_ViewLayerStack.clear();
    SetDebugLogSink(nullptr);
}

std::string SceneTestWorld::ScenePath(const std::string& name) {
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
    cache.reset();
    cache = std::make_unique<CFileCache>();
    cache->LoadPacks();
}

void SceneTestWorld::Await(const char* verb, int count) {
    for (int i = 0; i < count; ++i)
        loop.QueueCommand(verb);
    Pump();
}

int SceneTestWorld::Reports(const char* verb) {
    // The interpreter logs every report it receives, whether or not a command waits for it.
    const std::string prefix = std::string("event done: ") + verb + " ";
    int count = 0;
    for (const std::string& line : logLines)
        count += line.compare(0, prefix.size(), prefix) == 0;
    return count;
}

CObjSprite* SceneTestWorld::AddSprite(CScene& scene, const char* name, float x, float y, float z, int width,
                                      int height) {
    auto* sprite = static_cast<CObjSprite*>(scene.GetObjects()->CreateObject(ObjTag::Sprite));
    if (width > 0 && height > 0)
        textures.Add(name, width, height);
    sprite->Load(name);
    sprite->m_vPos = Vec3{x, y, z};
    sprite->m_bVisible = 1;
    return sprite;
}
