#include "support/TestGame.h"

#include "app/WinMain.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/AudioWorld.h"
#include "support/BarScene.h"
#include "support/ImageWriter.h"
#include "support/SceneWriter.h"
#include "sys/Clock.h"
#include "ui/Interface.h"

namespace {

const char kInterfaceTable[] = "key\ttext\n"
                               "title\tTest Game\n"
                               "error1\tTest Game\n"
                               "pause1\tPaused\n"
                               "pause2\tClick to go on\n";

} // namespace

std::string ScenePathOf(const std::string& name) {
    return "scenes\\" + name.substr(0, name.find('_')) + "\\" + name + ".kvi";
}

TestGame::TestGame(const std::string& firstRoom) {
    AddTable("interface", kInterfaceTable);
    AddScene("menu_splash", SceneWriter()
                                .Scen(ScenePathOf("menu_splash"))
                                .Evnt({{"1", "scene change " + firstRoom}})
                                .Done()
                                .Bytes());
}

void TestGame::AddScene(const std::string& name, const std::vector<uint8_t>& bytes) {
    AddFile(ScenePathOf(name), bytes);
}

void TestGame::AddTable(const std::string& name, const std::string& text) {
    AddFile("text\\" + name + ".txt", std::vector<uint8_t>(text.begin(), text.end()));
}

bool SceneReady(const char* name) {
    return g_pCurrentScene && std::string(g_pCurrentScene->GetPath()).find(name) != std::string::npos &&
           !g_pCurrentScene->IsFadingIn() && g_pInterface && g_pInterface->IsInputAllowed();
}

void TestGame::AddBar(const std::vector<std::vector<uint8_t>>& moreObjects) {
    AddFile("interface\\uibar.kvi", InventoryBarScene(moreObjects));
    AddImage("interface\\uibar.png", 750, 98);
    AddImage("interface\\uibar_wheel_full.png", 80, 80);
    AddImage("interface\\uibar_handle.png", 40, 40);
}

void TestGame::AddImage(const std::string& path, int width, int height) {
    AddFile(path, EncodePng(SolidImage(width, height, 0xFF808080u)));
}

void TestGame::AddSound(const std::string& path) {
    AddFile(path, ToneOgg(AudioWorld::kRate / 10));
}

void TestGame::AddFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    m_packs[path.substr(0, path.find('\\')) + ".pak"].Add(path, bytes);
}

int TestGame::Run(SteppedWindow::Step step) {
    for (const auto& [name, pack] : m_packs)
        folder.AddPack(name, pack);
    sys::SetManualClock(true, 1000);
    SteppedWindow window(std::move(step));
    window.Script({sys::Event{sys::EventType::FocusGained}, sys::Event{sys::EventType::MouseMove, 683, 384}});
    const int status = WinMain(window);
    sys::SetManualClock(false);
    return status;
}
