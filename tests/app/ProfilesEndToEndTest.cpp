#include "core/EventLoop.h"
#include "core/State.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Inventory.h"
#include "ui/UiName.h"
#include "ui/UiProfiles.h"

#include "support/FileRights.h"
#include "support/GameLooks.h"
#include "support/SampleGame.h"
#include "support/SamplePlay.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

int SavedCurrentPlayer() {
    CState state;
    state.LoadOptions();
    return state.m_options.currentProfile;
}

// From the start of the sample game to the players' list, by the main menu's "Players" button. True once
// the list takes input.
struct ToThePlayersList {
    ToTheMainMenu toMenu;
    bool clicked = false;
    bool operator()(SteppedWindow& w) {
        if (!clicked) {
            clicked = toMenu(w);
            if (clicked)
                w.Click(683, 608);
            return false;
        }
        return Ready("ui_profiles") && !g_pEventLoop->IsBusy();
    }
};

CUiProfiles* Profiles() {
    return static_cast<CUiProfiles*>(g_pCurrentScene->GetPuzzle());
}

// Every script has run and no dialog is still fading out.
bool Settled() {
    if (g_pEventLoop->IsBusy() || !Idle())
        return false;
    for (size_t i = 0; i < g_pSceneManager->GetSceneCount(); ++i)
        if (g_pSceneManager->GetScene(i)->IsLeaving())
            return false;
    return true;
}

// One game from the start: at the players' list, `choose` plays on until it has given its choice (true);
// the window closes `quitAfter` frames later. True when the game had settled by then.
bool QuitAfterChoice(SampleGame& game, int quitAfter, const std::function<bool(SteppedWindow&)>& choose) {
    ToThePlayersList toList;
    bool atList = false;
    int framesSinceChoice = -1;
    bool settled = false;
    EXPECT_EQ(game.Run([&](SteppedWindow& w) {
        if (framesSinceChoice >= 0) {
            settled = Settled();
            return framesSinceChoice++ == quitAfter;
        }
        atList = atList || toList(w);
        if (atList && choose(w))
            framesSinceChoice = 0;
        return false;
    }),
              0);
    EXPECT_GE(framesSinceChoice, 0) << "the choice was never given";
    return settled;
}

} // namespace

// On the sample game, the current player deletes their own profile from the profile list and confirms;
// the next player moves up and becomes current, with their own hint meter on the bar, and so the save at
// quit keeps that player's meter rather than the deleted one's.
TEST(ProfilesEndToEnd, DeletingTheCurrentPlayerLoadsTheNextOne) {
    SampleGame game;
    SavePlayers({{"Ada", 5}, {"Bob", 90}});

    enum Stage { Question, Deleted, Done } stage = Question;
    ToThePlayersList toList;
    bool atList = false;
    std::string currentName;
    float barHint = -1;
    EXPECT_EQ(game.Run([&](SteppedWindow& w) {
        if (!atList) {
            atList = toList(w);
            if (atList)
                w.Click(833, 525); // delete
            return false;
        }
        switch (stage) {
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

// A new expert player is named in the name dialog opened from the players' list, and the window closes in
// some frame after OK: at once, while the dialog fades out, or once all is still. Started again, the game
// finds the new player saved, expert, and chosen, whatever the frame.
TEST(ProfilesEndToEnd, ANewPlayerIsSavedWholeAtAQuitInAnyFrameAfterOK) {
    for (int quitAfter = 0;; ++quitAfter) {
        SCOPED_TRACE("quit " + std::to_string(quitAfter) + " frames after OK");
        SampleGame game;
        SavePlayers({{"Ada", 5}});
        bool askedForName = false, expert = false;
        const bool settled = QuitAfterChoice(game, quitAfter, [&](SteppedWindow& w) {
            if (!askedForName) {
                w.Click(533, 525); // new
                askedForName = true;
                return false;
            }
            if (!Ready("ui_name") || g_pEventLoop->IsBusy())
                return false;
            if (!expert) {
                w.Click(803, 380); // the expert box
                expert = true;
                return false;
            }
            EXPECT_EQ(static_cast<CUiName*>(g_pCurrentScene->GetPuzzle())->GetMode(), 1);
            Type(w, "Cy");
            Key(w, 13); // OK
            return true;
        });

        const ProfileRecord added = Saved(1);
        EXPECT_STREQ(added.name, "Cy") << "the new player is lost";
        EXPECT_EQ(added.mode, 1) << "the expert player was saved as casual";
        EXPECT_EQ(SavedCurrentPlayer(), 1);
        EXPECT_STREQ(Saved(0).name, "Ada");
        if (settled || ::testing::Test::HasFailure())
            break;
    }
}

// The current player is deleted from the players' list, and the window closes in some frame after the
// question's "yes": while the question fades out, or once all is still. Started again, the game finds the
// next player moved up into the first slot and chosen, and the deleted one gone.
TEST(ProfilesEndToEnd, ADeletedPlayerStaysDeletedAtAQuitInAnyFrameAfterYes) {
    for (int quitAfter = 0;; ++quitAfter) {
        SCOPED_TRACE("quit " + std::to_string(quitAfter) + " frames after yes");
        SampleGame game;
        SavePlayers({{"Ada", 5}, {"Bob", 90}});
        bool asked = false;
        const bool settled = QuitAfterChoice(game, quitAfter, [&](SteppedWindow& w) {
            if (!asked) {
                w.Click(833, 525); // delete
                asked = true;
                return false;
            }
            if (!Ready("ui_yesno") || g_pEventLoop->IsBusy())
                return false;
            Key(w, 13); // yes
            return true;
        });

        const ProfileRecord first = Saved(0);
        EXPECT_STREQ(first.name, "Bob") << "the deleted player is kept";
        EXPECT_EQ(first.hintCharge, 90);
        EXPECT_FALSE(std::filesystem::exists(CState::GetProfilePath(1)));
        EXPECT_EQ(SavedCurrentPlayer(), 0);
        if (settled || ::testing::Test::HasFailure())
            break;
    }
}

// The second of four saved players cannot be read (no read rights, or another user's file). The list shows
// the three others, and a new player named there goes into the one slot that is free: no saved player, and
// not the file that could not be read, is written over.
TEST(ProfilesEndToEnd, ANewPlayerTakesAFreeSlotNotOneWhoseFileCannotBeRead) {
    for (Unreadable how : {Unreadable::NoRights, Unreadable::AnotherOwner}) {
        SCOPED_TRACE(UnreadableName(how));
        SampleGame game;
        SavePlayers({{"Ada", 5}, {"Bob", 6}, {"Cy", 7}, {"Dee", 8}});
        const std::string unreadable = CState::GetProfilePath(1);
        auto bytesOf = [](const std::string& path) {
            std::ifstream in(path, std::ios::binary);
            return std::vector<char>(std::istreambuf_iterator<char>(in), {});
        };
        const std::vector<char> bob = bytesOf(unreadable);
        ASSERT_TRUE(MakeUnreadable(unreadable, how));

        std::vector<std::string> listed;
        bool askedForName = false;
        {
            WithoutRootOverrides asAPlayer;
            QuitAfterChoice(game, 30, [&](SteppedWindow& w) {
                if (!askedForName) {
                    for (int row = 0; row < CUiProfiles::kMaximum; ++row)
                        listed.push_back(Profiles()->GetListedName(row));
                    w.Click(533, 525); // new
                    askedForName = true;
                    return false;
                }
                if (!Ready("ui_name") || g_pEventLoop->IsBusy())
                    return false;
                Type(w, "Eve");
                Key(w, 13); // OK
                return true;
            });
        }

        EXPECT_EQ(listed, (std::vector<std::string>{"Ada", "Cy", "Dee", "", ""}));
        EXPECT_EQ(bytesOf(unreadable), bob) << "the profile that could not be read was written over";
        const char* expected[] = {"Ada", nullptr, "Cy", "Dee", "Eve"};
        for (int slot : {0, 2, 3, 4}) {
            SCOPED_TRACE(slot);
            EXPECT_STREQ(Saved(slot).name, expected[slot]);
        }
        EXPECT_EQ(SavedCurrentPlayer(), 4);
    }
}
