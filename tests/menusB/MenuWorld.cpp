/*
 * Builds the shared menu world and undoes its global changes on destruction. The constructor
 * points the save folder at a temp directory and resets the view-layer stack to the screen layer.
 * It gives each recorded verb a handler that logs "verb word1 word2" and completes at once, mutes
 * scene audio, creates eleven fixed-width fonts and registers the dialog puzzles. Files are
 * grouped into packs named after their first folder. Mount adds those packs and loads a new file
 * cache, so files must be added before Mount. Open and Drain then drive the scene manager and the
 * interpreter.
 */
#include "MenuWorld.h"

#include "core/CommandRecord.h"
#include "core/VerbTable.h"
#include "core/ViewLayers.h"
#include "game/JournalMap.h"
#include "scene/SceneHooks.h"
#include "sys/FontFaceFixed.h"
#include "ui/Journal.h"
#include "ui/UiName.h"
#include "ui/UiProfiles.h"

#include <cstdlib>
#include <cstring>

namespace {
// Only these verbs are replaced by the recording handler; all other verbs keep their registered
// handlers.
const char* const kRecordedVerbs[] = {"scene", "fadea", "tutorial", "wait", "update"};
constexpr int kFonts = 11;

template <class T> CPuzzle* Make() {
    return new T();
}
} // namespace

MenuWorld::MenuWorld() {
    setenv("XDG_DATA_HOME", home.Str().c_str(), 1);
    g_ViewLayerStack.clear();
    PushViewLayer(VIEW_LAYER_SCREEN);
    state.SetTutorialOff(false);
    for (const char* verb : kRecordedVerbs)
        SetVerbHandler(verb, [this](CEventLoop& running, const CommandRecord& command) {
            std::string text = command.verb;
            // Empty parameters are skipped, so a close is logged as "scene close" with no trailing
            // space.
            for (const char* word : {command.param1, command.param2})
                if (*word)
                    text += std::string(" ") + word;
            ran.push_back(text);
            // Closing is real, so the commands queued behind it reach the overlay below.
            if (std::strcmp(command.verb, "scene") == 0 && std::strcmp(command.param1, "close") == 0 &&
                scenes)
                scenes->CloseScene();
            // Marking each command done at once lets the rest of the queued script run.
            running.EventDone(command.verb, nullptr);
        });
    // The play hook does nothing, so scenes make no sound.
    g_SceneHooks.audio.play = [](const char*, int, bool, bool, bool, float) {};
    fonts = std::make_unique<CFontManager>();
    for (int i = 0; i < kFonts; ++i)
        fonts->AppendFont(
            std::make_unique<CD3DFont>(std::make_unique<sys::FontFaceFixed>(kAdvance, kLineHeight), 0), 0, 1,
            0);
    CScene::RegisterPuzzle("journal", Make<CJournal>);
    CScene::RegisterPuzzle("map", Make<CJournalMap>);
    CScene::RegisterPuzzle("ui_name", Make<CUiName>);
    CScene::RegisterPuzzle("ui_profiles", Make<CUiProfiles>);
}

MenuWorld::~MenuWorld() {
    scenes.reset();
    g_pCurrentScene = nullptr;
    // Unregisters the four puzzles registered in the constructor, so later tests do not inherit
    // this world's factories.
    for (const char* word : {"journal", "map", "ui_name", "ui_profiles"})
        CScene::RegisterPuzzle(word, nullptr);
    g_SceneHooks = SceneHooks();
    ResetVerbTable();
    g_ViewLayerStack.clear();
}

std::string MenuWorld::ScenePath(const std::string& name) {
    return "scenes\\" + name.substr(0, name.find('_')) + "\\" + name + ".kvi";
}

void MenuWorld::AddScene(const std::string& name, const std::vector<uint8_t>& bytes) {
    AddFile(ScenePath(name), bytes);
}

void MenuWorld::AddFile(const std::string& path, const std::string& text) {
    AddFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void MenuWorld::AddFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The pack is named after the first path folder: "text\a.txt" goes into "text.pak", and a path
    // without a backslash names its pack after the whole path.
    m_packs[path.substr(0, path.find('\\')) + ".pak"].Add(path, bytes);
}

void MenuWorld::Mount() {
    for (const auto& [name, pack] : m_packs)
        folder.AddPack(name, pack);
    cache.reset();
    cache = std::make_unique<CFileCache>();
    cache->LoadPacks();
    // The scene manager is created only once, so Mount can be called again after more files are
    // added without losing open scenes.
    if (!scenes)
        scenes = std::make_unique<CSceneManager>();
}

CScene* MenuWorld::Open(const std::string& name, const std::string& argument) {
    // Returns null before Mount, when there is no scene manager yet, or when the scene fails to
    // open.
    if (!scenes || !scenes->OpenScene(name.c_str(), argument.c_str(), false, false))
        return nullptr;
    return g_pCurrentScene;
}

void MenuWorld::Drain() {
    // At most 100 zero-length updates, so a script that never finishes cannot hang a test.
    for (int i = 0; i < 100 && loop.IsBusy(); ++i)
        loop.Update(0);
}

void MenuWorld::AddTag(const char* name, int16_t value) {
    auto tag = std::make_unique<NodeTag>();
    std::strncpy(tag->name, name, sizeof tag->name - 1);
    tag->value = value;
    // A tag's index is its position in the node's tag list at the time it is added.
    tag->index = int16_t(node.m_tags.size());
    node.m_tags.push_back(std::move(tag));
}

std::vector<std::string> MenuWorld::Texts(CScene& scene) {
    std::vector<std::string> texts;
    for (const auto& item : scene.GetTextManager().Items())
        texts.push_back(item->text + "@" + std::to_string(item->alpha));
    return texts;
}
