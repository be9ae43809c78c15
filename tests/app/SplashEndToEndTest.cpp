#include "app/WinMain.h"
#include "core/AppGlobals.h"
#include "core/PathResolver.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/Clock.h"
#include "sys/SoundDevice.h"
#include "ui/Interface.h"

#include "support/ScopedEnv.h"
#include "support/SteppedWindow.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool InScene(const char* name) {
    return g_pCurrentScene && std::string(g_pCurrentScene->GetPath()).find(name) != std::string::npos;
}

// The scenes open, bottom first, by the name in their path.
std::vector<std::string> Stack() {
    std::vector<std::string> names;
    for (size_t i = 0; g_pSceneManager && i < g_pSceneManager->GetSceneCount(); ++i) {
        const std::string path = g_pSceneManager->GetScene(i)->GetPath();
        const size_t slash = path.rfind('\\');
        names.push_back(path.substr(slash + 1, path.rfind('.') - slash - 1));
    }
    return names;
}

} // namespace

// On the sample game without a profile, a player impatient at the splash presses key after key: the first
// moves on to the main menu, the others fall on a splash that is already leaving. The menu asks for the
// first player's name once.
TEST(SplashEndToEnd, KeysWhileTheSplashLeavesOpenTheFirstNameFormOnce) {
    sys::SetManualClock(true, 1000);
    TempDir saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Str()};
    std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
    const std::string previousFolder = GetGameFolder();
    SetGameFolder(SAMPLE_GAME_DIR);

    int keys = 0, settled = 0;
    std::vector<std::string> stack;
    sys::SetHeadlessSound(true);
    SteppedWindow window([&](SteppedWindow& w) {
        if (InScene("menu_splash")) {
            if (SceneReady("menu_splash") && g_pInterface->IsNotFading())
                keys = std::max(keys, 1);
            if (keys > 0 && w.Frames() % 5 == 0) {
                w.Push(sys::Event{sys::EventType::Char, 0, 0, ' '});
                ++keys;
            }
            return false;
        }
        if (!SceneReady("ui_name"))
            return false;
        // A second form would open within these two seconds.
        if (++settled < 120)
            return false;
        stack = Stack();
        return true;
    });
    window.Script({sys::Event{sys::EventType::FocusGained}, sys::Event{sys::EventType::MouseMove, 683, 384}});
    EXPECT_EQ(WinMain(window), 0);
    sys::SetHeadlessSound(false);
    sys::SetManualClock(false);
    SetGameFolder(previousFolder);

    EXPECT_GT(keys, 2) << "keys pressed while the splash was leaving";
    EXPECT_EQ(stack, (std::vector<std::string>{"menu_main", "ui_name"}));
}
