/*
 * Builds a test's game data in memory and writes it out before a run. The Add methods fill a map
 * from path to bytes. Run adds the start scenes, groups the files into one pack per top folder,
 * sets the game title, saves any pending player and plays through the entry point. SavedProfile
 * afterwards reads a profile back with a fresh state.
 */
#include "support/TestGame.h"

#include "core/AppGlobals.h"
#include "core/State.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/AudioWorld.h"
#include "support/BarScene.h"
#include "support/ImageWriter.h"
#include "support/PackWriter.h"
#include "support/SceneWriter.h"
#include "ui/Interface.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Tab-separated with the header row first; the constructor adds it, so a later
// AddTable("interface", ...) replaces it.
const char kInterfaceTable[] = "key\ttext\n"
                               "title\tTest Game\n"
                               "error1\tTest Game\n"
                               "pause1\tPaused\n"
                               "pause2\tClick to go on\n";

void UseTitle() {
    std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", TestGame::kTitle);
}

} // namespace

std::string ScenePathOf(const std::string& name) {
    // The folder is the part of the name before the first underscore, or the whole name if there
    // is none: "menu_splash" gives "scenes\menu\menu_splash.kvi".
    return "scenes\\" + name.substr(0, name.find('_')) + "\\" + name + ".kvi";
}

TestGame::TestGame(const std::string& firstRoom) : m_firstRoom(firstRoom) {
    AddTable("interface", kInterfaceTable);
}

void TestGame::AddScene(const std::string& name, const std::vector<uint8_t>& bytes) {
    AddFile(ScenePathOf(name), bytes);
}

void TestGame::AddTable(const std::string& name, const std::string& text) {
    AddFile("text\\" + name + ".txt", std::vector<uint8_t>(text.begin(), text.end()));
}

void TestGame::AddImage(const std::string& path, int width, int height) {
    AddFile(path, EncodePng(SolidImage(width, height, 0xFF808080u)));
}

void TestGame::AddSound(const std::string& path) {
    AddFile(path, ToneOgg(AudioWorld::kRate / 10));
}

void TestGame::AddFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    m_files[path] = bytes;
}

void TestGame::AddBar(const std::vector<std::vector<uint8_t>>& moreObjects) {
    AddFile("interface\\uibar.kvi", InventoryBarScene(moreObjects));
    AddImage("interface\\uibar.png", 750, 98);
    AddImage("interface\\uibar_wheel_full.png", 80, 80);
    AddImage("interface\\uibar_handle.png", 40, 40);
}

ProfileRecord& TestGame::AddPlayer(const char* name) {
    m_withMenu = true;
    // A second call replaces the earlier player; the returned reference stays valid until Run
    // writes the player and drops it.
    m_player.emplace();
    m_player->Clear();
    std::snprintf(m_player->name, sizeof m_player->name, "%s", name);
    m_player->node = 1;
    std::snprintf(m_player->sceneName, sizeof m_player->sceneName, "%s", m_firstRoom.c_str());
    return *m_player;
}

int TestGame::Run(SteppedWindow::Step step) {
    // The start scenes are added first so they go into the packs. The title is set before the
    // player is saved because it names the save folder.
    AddStartScenes();
    WritePacks();
    UseTitle();
    WritePlayer();
    return PlayThroughEntryPoint(std::move(step));
}

// The splash, unless the test has its own, and with a player the main menu that loads the profiles.
void TestGame::AddStartScenes() {
    const std::string toRoom = "node 0 noevent, scene change " + m_firstRoom;
    // A splash the test added is kept. Otherwise the generated splash goes straight to the first
    // room, or to the menu when there is a player.
    if (!m_files.count(ScenePathOf("menu_splash"))) {
        const std::string next = m_withMenu ? "scene change menu_main" : toRoom;
        AddScene("menu_splash",
                 SceneWriter().Scen(ScenePathOf("menu_splash")).Evnt({{"1", next}}).Done().Bytes());
    }
    if (m_withMenu && !m_files.count(ScenePathOf("menu_main")))
        AddScene("menu_main", SceneWriter()
                                  .Scen(ScenePathOf("menu_main"))
                                  .Puzz("menu_main")
                                  .Evnt({{"1", "action profiles, node"}})
                                  .Done()
                                  .Bytes());
}

void TestGame::WritePacks() {
    std::map<std::string, PackWriter> packs;
    for (const auto& [path, bytes] : m_files)
        packs[path.substr(0, path.find('\\')) + ".pak"].Add(path, bytes);
    for (const auto& [name, pack] : packs)
        folder.AddPack(name, pack);
}

void TestGame::WritePlayer() {
    if (!m_player)
        return;
    CState state;
    state.GetCurrentProfile() = *m_player;
    state.SaveProfile();
    state.SaveOptions();
    // Cleared after saving so that a later Run leaves what the game saved untouched.
    m_player.reset();
}

ProfileRecord TestGame::SavedProfile(int slot) const {
    // Setting the title makes the state look in the same save folder; the options are loaded
    // before the slot is overridden.
    UseTitle();
    CState state;
    state.LoadOptions();
    state.m_options.currentProfile = uint8_t(slot);
    state.LoadProfile();
    return state.GetCurrentProfile();
}
