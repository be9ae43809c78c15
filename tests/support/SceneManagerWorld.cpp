/*
 * A test world in which scenes open through a real scene manager and the main interpreter runs
 * until it is idle. The constructor registers the overlay puzzles by word and the destructor takes
 * them back, with the scene manager and the current-scene global. Ran and ClearRan read the
 * interpreter log from a saved offset.
 */
#include "support/SceneManagerWorld.h"

#include "game/JournalMap.h"
#include "ui/Journal.h"
#include "ui/UiName.h"
#include "ui/UiProfiles.h"

#include <cstring>

namespace {
constexpr float kFrame = 0.1f;

template <class T> CPuzzle* Make() {
    return new T();
}
} // namespace

SceneManagerWorld::SceneManagerWorld() {
    state.SetTutorialOff(false);
    CScene::RegisterPuzzle("journal", Make<CJournal>);
    CScene::RegisterPuzzle("map", Make<CJournalMap>);
    CScene::RegisterPuzzle("ui_name", Make<CUiName>);
    CScene::RegisterPuzzle("ui_profiles", Make<CUiProfiles>);
}

SceneManagerWorld::~SceneManagerWorld() {
    // Queued events go before the scene manager does, and the current-scene global is cleared so
    // nothing later sees a scene of this world.
    loop.ClearEvents();
    scenes.reset();
    g_pCurrentScene = nullptr;
    for (const char* word : {"journal", "map", "ui_name", "ui_profiles"})
        CScene::RegisterPuzzle(word, nullptr);
}

void SceneManagerWorld::Mount() {
    OverlayWorld::Mount();
    if (!scenes)
        scenes = std::make_unique<CSceneManager>();
}

CScene* SceneManagerWorld::Open(const std::string& name, const std::string& argument) {
    if (!scenes || !scenes->OpenScene(name.c_str(), argument.c_str(), false, false))
        return nullptr;
    return g_pCurrentScene;
}

void SceneManagerWorld::Drain() {
    for (int frame = 0; frame < 100 && loop.IsBusy(); ++frame) {
        // The commands that need no time run first, one per update.
        for (int i = 0; i < 16 && loop.IsBusy(); ++i)
            loop.Update(0);
        if (!loop.IsBusy())
            return;
        // The running command waits for time or for its target: a frame passes.
        loop.Update(kFrame);
        if (scenes)
            scenes->Update(kFrame);
    }
}

std::vector<std::string> SceneManagerWorld::Ran() const {
    std::vector<std::string> ran;
    const std::vector<std::string> started = log.Started({"scene", "fadea", "tutorial", "wait", "update"});
    for (size_t i = m_ranFrom; i < started.size(); ++i) {
        // "verb param1 param2": the words after them do not matter here.
        std::string text;
        size_t at = 0;
        for (int word = 0; word < 3 && at != std::string::npos; ++word) {
            const size_t end = started[i].find(' ', at);
            // E.g. "scene room_hall 1 extra" becomes "scene room_hall 1"; a command with fewer
            // words keeps what it has.
            text += (word ? " " : "") + started[i].substr(at, end == std::string::npos ? end : end - at);
            at = end == std::string::npos ? end : end + 1;
        }
        ran.push_back(text);
    }
    return ran;
}

void SceneManagerWorld::ClearRan() {
    // Ran starts at this count, so only commands logged after now are returned.
    m_ranFrom = log.Started({"scene", "fadea", "tutorial", "wait", "update"}).size();
}

void SceneManagerWorld::AddTag(const char* name, int16_t value) {
    auto tag = std::make_unique<NodeTag>();
    std::strncpy(tag->name, name, sizeof tag->name - 1);
    tag->value = value;
    // The index is the tag's position in the list.
    tag->index = int16_t(node.m_tags.size());
    node.m_tags.push_back(std::move(tag));
}

std::vector<std::string> SceneManagerWorld::Texts(CScene& scene) {
    std::vector<std::string> texts;
    for (const auto& item : scene.GetTextManager().Items())
        texts.push_back(item->text + "@" + std::to_string(item->alpha));
    return texts;
}
