#include "core/EventLoop.h"
#include "core/State.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Interface.h"
#include "ui/Inventory.h"

#include "support/SampleGame.h"
#include "support/SteppedWindow.h"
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
    SampleGame game;
    SavePlayers({{"Ada", 5}, {"Bob", 90}});

    enum Stage { Splash, Menu, List, Question, Deleted, Done } stage = Splash;
    std::string currentName;
    float barHint = -1;
    EXPECT_EQ(game.Run([&](SteppedWindow& w) {
        switch (stage) {
            case Splash:
                if (!Ready("menu_splash") || !g_pInterface->IsNotFading())
                    return false;
                w.Push(sys::Event{sys::EventType::Char, 0, 0, ' '});
                stage = Menu;
                return false;
            case Menu:
                if (!Ready("menu_main") || g_pEventLoop->IsBusy())
                    return false;
                w.Click(683, 608); // the menu's "Players" button
                stage = List;
                return false;
            case List:
                if (!Ready("ui_profiles"))
                    return false;
                w.Click(833, 525); // delete
                stage = Question;
                return false;
            case Question:
                if (!Ready("ui_yesno"))
                    return false;
                w.Click(533, 525); // yes
                stage = Deleted;
                return false;
            case Deleted: {
                if (!Ready("ui_profiles") || g_pEventLoop->IsBusy())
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
    }),
              0);

    ASSERT_EQ(stage, Done);
    EXPECT_EQ(currentName, "Bob");
    EXPECT_EQ(barHint, 90);
    const ProfileRecord first = Saved(0);
    EXPECT_STREQ(first.name, "Bob");
    EXPECT_EQ(first.hintCharge, 90) << "the deleted player's meter was saved into the next one's profile";
}
