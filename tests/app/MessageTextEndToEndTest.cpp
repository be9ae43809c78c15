// What the game's message boxes say when their texts come from both sides: the game's data, written in
// Windows-1252, and the file system, whose names are bytes that are mostly, but not always, UTF-8.
#include "app/WinMain.h"

#include "support/ScopedEnv.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A player's save folder under "José" (UTF-8) and a folder named in Latin-1, which is no UTF-8; the data's
// error caption and a scene name hold an "é" in Windows-1252. Each box shows every one as the player reads
// it: the data's text converted, the path's UTF-8 as it is, the bytes that are no text as U+FFFD.
TEST(MessageTextEndToEnd, DataTextIsConvertedAndPathsKeepTheirBytes) {
    TestGame game("room_caf\xE9");
    game.AddTable("interface", "key\ttext\n"
                               "title\tTest Game\n"
                               "error1\tJeu d'\xE9t\xE9\n");
    const std::string home = game.saves.Str() + "/Jos\xC3\xA9/\xE9t\xE9";
    const std::string shownHome = game.saves.Str() + "/Jos\xC3\xA9/\xEF\xBF\xBDt\xEF\xBF\xBD";
    ScopedEnv dataHome("XDG_DATA_HOME", home);
    std::filesystem::create_directories(home);
    std::ofstream(home + "/Quorvane Entertainment") << "a file where the maker's folder belongs";

    std::vector<sys::HeadlessWindow::MessageBox> boxes;
    testing::internal::CaptureStderr(); // what the game logs of the save folder and the scene
    game.Run([&](SteppedWindow& window) {
        boxes = window.MessageBoxes();
        return boxes.size() >= 2;
    });
    testing::internal::GetCapturedStderr();

    const std::vector<sys::HeadlessWindow::MessageBox> expected = {
        {"Jeu d'\xC3\xA9t\xC3\xA9", "The save folder " + shownHome +
                                        "/Quorvane Entertainment/Test Game cannot be written: the game runs "
                                        "without saving."},
        {"Jeu d'\xC3\xA9t\xC3\xA9",
         "The scene \"room_caf\xC3\xA9\" could not be opened: the game's data is damaged or incomplete."},
    };
    ASSERT_EQ(boxes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(boxes[i].caption, expected[i].caption) << i;
        EXPECT_EQ(boxes[i].text, expected[i].text) << i;
    }
}

} // namespace
