#include "core/EventLoop.h"
#include "core/State.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/UiProfiles.h"

#include "support/GameLooks.h"
#include "support/SampleGame.h"
#include "support/SamplePlay.h"
#include "support/SteppedWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// A saved player whose name takes all 32 bytes of its field, so the file holds no terminator after it. On
// the sample game the main menu greets the player by the whole name, the players' list shows it whole, and
// the save at quit writes the profile back as it was.
TEST(ProfileNameEndToEnd, AThirtyTwoLetterNameIsShownWholeAndSavedUnchanged) {
    SampleGame game;
    const std::string name = "Abcdefghijklmnopqrstuvwxyz Zyxwv";
    ASSERT_EQ(name.size(), size_t(kProfileNameLength));
    Bytes file;
    {
        CState state;
        state.NewGame();
        state.GetCurrentProfile().hintCharge = 40;
        std::strcpy(state.GetCurrentProfile().name, "placeholder");
        state.SaveProfile();
        state.SaveOptions();
        file = ReadFileBytes(CState::GetProfilePath(0));
        ASSERT_EQ(file.size(), ProfileRecord::kFileSize);
        std::memcpy(file.data(), name.data(), name.size());
        std::ofstream(CState::GetProfilePath(0), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }

    enum Stage { Menu, List, Done } stage = Menu;
    bool greeted = false, listed = false, askedForAName = false;
    std::string listedName;
    ToTheMainMenu toMenu;
    game.Run([&](SteppedWindow& w) {
        switch (stage) {
            case Menu:
                if (InScene("ui_name")) {
                    askedForAName = true; // the profile was set aside
                    return true;
                }
                if (!toMenu(w))
                    return false;
                greeted = Shows(g_pCurrentScene->GetTextManager(), name);
                w.Click(683, 608); // the menu's "Players" button
                stage = List;
                return false;
            case List:
                if (!Ready("ui_profiles"))
                    return false;
                listedName = static_cast<CUiProfiles*>(g_pCurrentScene->GetPuzzle())->GetListedName(0);
                listed = Shows(g_pCurrentScene->GetTextManager(), name);
                stage = Done;
                return true;
            case Done:
                return true;
        }
        return true;
    });

    ASSERT_FALSE(askedForAName) << "the profile was set aside as damaged";
    ASSERT_EQ(stage, Done);
    EXPECT_TRUE(greeted) << "the main menu does not greet the player by the whole name";
    EXPECT_EQ(listedName, name);
    EXPECT_TRUE(listed) << "the players' list does not show the whole name";
    EXPECT_FALSE(std::filesystem::exists(CState::GetProfilePath(0) + ".damaged"));
    EXPECT_EQ(ReadFileBytes(CState::GetProfilePath(0)), file) << "the save at quit changed the profile";
}
