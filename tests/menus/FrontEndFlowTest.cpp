#include "platform/AudioManager.h"

#include "sys/SoundDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/App.h"
#include "app/WinMain.h"
#include "core/PathResolver.h"
#include "core/State.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/Clock.h"
#include "ui/Interface.h"
#include "ui/MenuMain.h"
#include "ui/UiOptions.h"

#include "support/OverlayWorld.h"
#include "support/ScopedEnv.h"
#include "support/SteppedWindow.h"
#include "support/TempDir.h"

namespace {

using sys::Event;
using sys::EventType;

bool InScene(const char* name) {
    return g_pCurrentScene && std::string(g_pCurrentScene->GetPath()).find(name) != std::string::npos;
}

bool Ready(const char* name) {
    return InScene(name) && g_pInterface && g_pInterface->IsInputAllowed() && !g_pCurrentScene->IsFadingIn();
}

} // namespace

// The sample game from start-up: a key on the splash hands over to the main menu, which greets the saved
// player; its options button opens the options dialog, where the music slider is dragged to the top and
// "done" saves the options and goes back to the menu.
TEST(FrontEndFlow, SplashMainMenuAndOptions) {
    sys::SetManualClock(true, 1000);
    TempDir saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Str()};
    // The save folder is named after the game's title.
    std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
    {
        CState state;
        std::strcpy(state.GetCurrentProfile().name, "Ada");
        state.SaveProfile();
        state.SaveOptions();
    }
    const std::string previousFolder = GetGameFolder();
    SetGameFolder(SAMPLE_GAME_DIR);

    enum Stage { Splash, Menu, Options, Back, Done } stage = Splash;
    std::string greeting;
    bool optionsOpened = false;
    bool keyPressed = false;
    std::string music;
    sys::SetHeadlessSound(true);
    SteppedWindow window([&](SteppedWindow& w) {
        switch (stage) {
            case Splash:
                // A key once the splash has faded in moves on without waiting out the logo.
                if (!keyPressed && Ready("menu_splash") && g_pInterface->IsNotFading()) {
                    Event key{EventType::Char};
                    key.key = ' ';
                    w.Push(key);
                    keyPressed = true;
                }
                if (!Ready("menu_main"))
                    return false;
                if (const char* name = g_pAudioManager->GetTrackName(AUDIO_CHANNEL_MUSIC, 0))
                    music = name;
                if (dynamic_cast<CMenuMain*>(g_pCurrentScene->GetPuzzle()))
                    for (const auto& item : g_pCurrentScene->GetTextManager().Items())
                        greeting = item->text + "@" + std::to_string(item->rect.left) + "," +
                                   std::to_string(item->rect.top);
                w.Click(683, 398);
                stage = Menu;
                return false;
            case Menu:
                if (!Ready("ui_options"))
                    return false;
                optionsOpened = dynamic_cast<CUiOptions*>(g_pCurrentScene->GetPuzzle()) != nullptr;
                w.Click(875, 275);
                stage = Options;
                return false;
            case Options:
                w.Click(683, 550);
                stage = Back;
                return false;
            case Back:
                if (!Ready("menu_main"))
                    return false;
                stage = Done;
                return true;
            case Done:
                return true;
        }
        return true;
    });
    window.Script({Event{EventType::FocusGained}, Event{EventType::MouseMove, 683, 384}});

    EXPECT_EQ(WinMain(window), 0);

    sys::SetManualClock(false);
    sys::SetHeadlessSound(false);
    SetGameFolder(previousFolder);
    EXPECT_TRUE(keyPressed);
    // The main menu starts the music playlist: one of the sample's tracks plays.
    EXPECT_EQ(music.rfind("streams\\music\\track_", 0), 0u) << music;
    EXPECT_EQ(greeting, "Welcome, Ada@383,220");
    EXPECT_TRUE(optionsOpened);
    EXPECT_EQ(stage, Done);
    OptionsBlock saved{};
    ASSERT_TRUE(OverlayWorld::ReadOptionsFile(saved));
    EXPECT_EQ(saved.musicLevel, 10);
}
