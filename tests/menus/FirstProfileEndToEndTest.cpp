#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/App.h"
#include "app/WinMain.h"
#include "core/EventLoop.h"
#include "core/PathResolver.h"
#include "core/State.h"
#include "platform/Display.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/Clock.h"
#include "sys/SoundDevice.h"
#include "ui/Interface.h"
#include "ui/UiName.h"

#include "support/ScopedEnv.h"
#include "support/SteppedWindow.h"
#include "support/TempDir.h"

namespace {

using sys::Event;
using sys::EventType;

void Key(SteppedWindow& w, int key) {
    Event event{EventType::Char};
    event.key = key;
    w.Push(event);
}

bool Ready(const char* name) {
    return g_pCurrentScene && std::string(g_pCurrentScene->GetPath()).find(name) != std::string::npos &&
           g_pInterface && g_pInterface->IsInputAllowed() && !g_pCurrentScene->IsFadingIn();
}

// Plays the sample game through WinMain on the window, on the manual clock, with the headless sound device
// or else SDL's output as the environment names it; WinMain's status. The caller's save folder is empty.
int PlaySample(SteppedWindow& window, bool headlessSound) {
    sys::SetManualClock(true, 1000);
    sys::SetHeadlessSound(headlessSound);
    std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
    const std::string previousFolder = GetGameFolder();
    SetGameFolder(SAMPLE_GAME_DIR);
    window.Script({Event{EventType::FocusGained}, Event{EventType::MouseMove, 683, 384}});
    const int status = WinMain(window);
    sys::SetHeadlessSound(false);
    sys::SetManualClock(false);
    SetGameFolder(previousFolder);
    return status;
}

} // namespace

// The sample game without any profile: past the splash, the main menu asks for the first player's name;
// the name with its blank, typed key by key, and the expert mode land in the first profile's file.
TEST(FirstProfileEndToEnd, MainMenuAsksForTheFirstNameAndSavesTheProfile) {
    TempDir saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Str()};

    enum Stage { Splash, Name, Closing, Done } stage = Splash;
    bool keyPressed = false;
    SteppedWindow window([&](SteppedWindow& w) {
        switch (stage) {
            case Splash:
                if (!keyPressed && Ready("menu_splash") && g_pInterface->IsNotFading()) {
                    Key(w, ' ');
                    keyPressed = true;
                }
                if (!Ready("ui_name") || !dynamic_cast<CUiName*>(g_pCurrentScene->GetPuzzle()))
                    return false;
                for (char c : std::string(" Ann  Lee"))
                    Key(w, c);
                w.Click(803, 380); // the expert box
                stage = Name;
                return false;
            case Name:
                // Enter once the dialog takes input again: the click's script has run.
                if (!Ready("ui_name"))
                    return false;
                Key(w, 13);
                stage = Closing;
                return false;
            case Closing:
                if (!Ready("menu_main"))
                    return false;
                stage = Done;
                return true;
            case Done:
                return true;
        }
        return true;
    });
    EXPECT_EQ(PlaySample(window, true), 0); // a machine without sound would first say so
    EXPECT_EQ(stage, Done);
    CState saved;
    saved.m_options.currentProfile = 0;
    ASSERT_EQ(saved.LoadProfile(), 0);
    EXPECT_STREQ(saved.GetCurrentProfile().name, "Ann Lee");
    EXPECT_EQ(saved.GetCurrentProfile().mode, 1);
}

namespace {

// Some open scene that is not on its way out, the current one or one below it, was loaded from a file whose
// path holds the name.
bool AnyOpen(const char* name) {
    for (size_t i = 0; i < g_pSceneManager->GetSceneCount(); ++i) {
        const CScene* scene = g_pSceneManager->GetScene(i);
        if (!scene->IsLeaving() && std::string(scene->GetPath()).find(name) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

// On a machine without a sound device and without a profile, the main menu says so before it asks for the
// first name: the message comes up first, on its own, and the name dialog, once the message is closed, has
// nothing under it.
TEST(FirstProfileEndToEnd, WithoutSoundTheMessageComesBeforeTheFirstName) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    TempDir saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Str()};

    enum Stage { Splash, Message, Name, Closing, Done } stage = Splash;
    bool keyPressed = false, messageBeforeName = false, messageUnderName = false, messageAfterName = false;
    auto idle = [](const char* name) { return Ready(name) && g_pEventLoop && !g_pEventLoop->IsBusy(); };
    SteppedWindow window([&](SteppedWindow& w) {
        if (stage >= Closing && AnyOpen("ui_ok"))
            messageAfterName = true;
        switch (stage) {
            case Splash:
                if (!keyPressed && Ready("menu_splash") && g_pInterface->IsNotFading()) {
                    Key(w, ' ');
                    keyPressed = true;
                }
                if (idle("ui_ok")) {
                    messageBeforeName = true;
                    Key(w, 13);
                    stage = Message;
                } else if (idle("ui_name")) {
                    stage = Message;
                }
                return w.Frames() > 2000;
            case Message:
                if (idle("ui_ok"))
                    Key(w, 13); // shown after all: closed to get on
                if (!idle("ui_name"))
                    return w.Frames() > 2000;
                messageUnderName = AnyOpen("ui_ok");
                for (char c : std::string("Ann"))
                    Key(w, c);
                Key(w, 13);
                stage = Name;
                return false;
            case Name:
                if (!AnyOpen("ui_name"))
                    stage = Closing;
                return w.Frames() > 2000;
            case Closing:
                if (idle("ui_ok"))
                    Key(w, 13);
                if (!idle("menu_main"))
                    return w.Frames() > 2000;
                stage = Done;
                return true;
            case Done:
                return true;
        }
        return true;
    });
    EXPECT_EQ(PlaySample(window, false), 0);
    EXPECT_EQ(stage, Done);
    EXPECT_TRUE(messageBeforeName) << "the message about the sound came up only after the name was given";
    EXPECT_FALSE(messageUnderName) << "the message about the sound lay under the name dialog";
    EXPECT_FALSE(messageAfterName);
}
