#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/App.h"
#include "core/PathResolver.h"
#include "core/State.h"
#include "platform/Display.h"
#include "platform/WinMain.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/Clock.h"
#include "sys/HeadlessWindow.h"
#include "ui/Interface.h"
#include "ui/MenuMain.h"
#include "ui/UiOptions.h"

#include "MenuWorld.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

using sys::Event;
using sys::EventType;

// A headless window whose every empty poll is one 16 ms frame, in which the step may look at the game and
// script the next events; it closes once the step is done or after a frame limit.
class SteppedWindow : public sys::HeadlessWindow {
public:
    using Step = std::function<bool(SteppedWindow&)>; // true when done

    explicit SteppedWindow(Step step) : HeadlessWindow({1920, 1080}), m_step(std::move(step)) {}

    bool PollEvent(Event& event) override {
        if (HeadlessWindow::PollEvent(event))
            return true;
        sys::AdvanceManualClock(16);
        if (++m_frames > kFrameLimit || (!m_done && m_step(*this)))
            m_done = true;
        if (m_done && !m_closing) {
            m_closing = true;
            Push(Event{EventType::Close});
        }
        return false;
    }
    bool WaitEvent(Event& event, int) override { return PollEvent(event); }

private:
    static constexpr int kFrameLimit = 3000;
    Step m_step;
    int m_frames = 0;
    bool m_done = false;
    bool m_closing = false;
};

Event MouseEvent(EventType type, const sys::Window& window, int x, int y) {
    const sys::Size client = window.ClientSize();
    Event event{type};
    event.x = (x - g_rcVisible.left) * client.width / (g_rcVisible.right - g_rcVisible.left);
    event.y = (y - g_rcVisible.top) * client.height / (g_rcVisible.bottom - g_rcVisible.top);
    return event;
}

void Click(SteppedWindow& w, int x, int y) {
    for (EventType type : {EventType::MouseMove, EventType::LButtonDown, EventType::LButtonUp})
        w.Push(MouseEvent(type, w, x, y));
}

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
                if (dynamic_cast<CMenuMain*>(g_pCurrentScene->GetPuzzle()))
                    for (const auto& item : g_pCurrentScene->GetTextManager().Items())
                        greeting = item->text + "@" + std::to_string(item->rect.left) + "," +
                                   std::to_string(item->rect.top);
                Click(w, 683, 398);
                stage = Menu;
                return false;
            case Menu:
                if (!Ready("ui_options"))
                    return false;
                optionsOpened = dynamic_cast<CUiOptions*>(g_pCurrentScene->GetPuzzle()) != nullptr;
                Click(w, 875, 275);
                stage = Options;
                return false;
            case Options:
                Click(w, 683, 545);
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
    SetGameFolder(previousFolder);
    EXPECT_TRUE(keyPressed);
    EXPECT_EQ(greeting, "Welcome, Ada@383,220");
    EXPECT_TRUE(optionsOpened);
    EXPECT_EQ(stage, Done);
    OptionsBlock saved{};
    ASSERT_TRUE(MenuWorld::ReadOptionsFile(saved));
    EXPECT_EQ(saved.musicLevel, 10);
}
