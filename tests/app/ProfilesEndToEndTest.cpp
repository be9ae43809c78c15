#include "app/WinMain.h"
#include "core/AppGlobals.h"
#include "core/EventLoop.h"
#include "core/PathResolver.h"
#include "core/State.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/Clock.h"
#include "sys/SoundDevice.h"
#include "ui/Interface.h"
#include "ui/Inventory.h"

#include "support/ScopedEnv.h"
#include "support/SteppedWindow.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Saved players of the sample game, in slots 0..: a name and a hint meter each; the first is current.
void SavePlayers(std::initializer_list<std::pair<const char*, uint8_t>> players) {
    CState state;
    int slot = 0;
    for (const auto& [name, hint] : players) {
        state.m_options.currentProfile = uint8_t(slot++);
        state.NewGame();
        std::snprintf(state.GetCurrentProfile().name, kProfileNameSize, "%s", name);
        state.GetCurrentProfile().hintCharge = hint;
        state.SaveProfile();
    }
    state.m_options.currentProfile = 0;
    state.SaveOptions();
}

ProfileRecord Saved(int slot) {
    CState state;
    state.m_options.currentProfile = uint8_t(slot);
    state.LoadProfile();
    return state.GetCurrentProfile();
}

} // namespace

// On the sample game, the current player deletes their own profile from the profile list and confirms;
// the next player moves up and becomes current, with their own hint meter on the bar, and so the save at
// quit keeps that player's meter rather than the deleted one's.
TEST(ProfilesEndToEnd, DeletingTheCurrentPlayerLoadsTheNextOne) {
    sys::SetManualClock(true, 1000);
    TempDir saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Str()};
    std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
    SavePlayers({{"Ada", 5}, {"Bob", 90}});
    const std::string previousFolder = GetGameFolder();
    SetGameFolder(SAMPLE_GAME_DIR);

    enum Stage { Splash, Menu, List, Question, Deleted, Done } stage = Splash;
    std::string currentName;
    float barHint = -1;
    sys::SetHeadlessSound(true);
    SteppedWindow window([&](SteppedWindow& w) {
        switch (stage) {
            case Splash:
                if (!SceneReady("menu_splash") || !g_pInterface->IsNotFading())
                    return false;
                w.Push(sys::Event{sys::EventType::Char, 0, 0, ' '});
                stage = Menu;
                return false;
            case Menu:
                if (!SceneReady("menu_main") || g_pEventLoop->IsBusy())
                    return false;
                // The sample's menu has no button for the list; the test opens it as a button would.
                g_pEventLoop->RunScript("scene open ui_profiles", nullptr);
                stage = List;
                return false;
            case List:
                if (!SceneReady("ui_profiles"))
                    return false;
                w.Click(833, 525); // delete
                stage = Question;
                return false;
            case Question:
                if (!SceneReady("ui_yesno"))
                    return false;
                w.Click(533, 525); // yes
                stage = Deleted;
                return false;
            case Deleted: {
                if (!SceneReady("ui_profiles") || g_pEventLoop->IsBusy())
                    return false;
                currentName = g_pState->GetCurrentProfile().name;
                float skip = 0;
                g_pInventory->GetMeterCharges(barHint, skip);
                stage = Done;
                return true;
            }
            case Done:
                return true;
        }
        return true;
    });
    window.Script({sys::Event{sys::EventType::FocusGained}, sys::Event{sys::EventType::MouseMove, 683, 384}});
    EXPECT_EQ(WinMain(window), 0);
    sys::SetHeadlessSound(false);
    sys::SetManualClock(false);
    SetGameFolder(previousFolder);

    ASSERT_EQ(stage, Done);
    EXPECT_EQ(currentName, "Bob");
    EXPECT_EQ(barHint, 90);
    const ProfileRecord first = Saved(0);
    EXPECT_STREQ(first.name, "Bob");
    EXPECT_EQ(first.hintCharge, 90) << "the deleted player's meter was saved into the next one's profile";
}
