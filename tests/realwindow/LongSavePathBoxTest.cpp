#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "XSession.h"

#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <sys/wait.h>

// A player whose save folder lies 3,000 characters deep: the message box the game shows at start-up names
// it, and lies inside a 1024 by 768 screen, with its OK on the screen: a click on OK closes it, and the game
// opens its window.
namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr size_t kSaveFolderCharacters = 3000;

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// What the save folder holds that the game tells the player of.
enum class Trouble {
    NoLock,                // a link to a device stands at the lock file's name: the game runs without saving
    OptionsPipeOnFullDisk, // a pipe stands at the options file's name, set aside, and the disk is full
};

std::string TroubleName(const ::testing::TestParamInfo<Trouble>& info) {
    return info.param == Trouble::NoLock ? "NoLock" : "OptionsPipeOnAFullDisk";
}

// The player's home, folders down from `under` until the save folder in it is long enough; one of them is
// named in UTF-8.
std::string DeepHome(const std::string& under) {
    const std::string saveFolderInHome = "/data/Quorvane Entertainment/Tavrinel 2";
    std::string home = under + "/Jos\xC3\xA9";
    for (int folder = 0; home.size() + saveFolderInHome.size() < kSaveFolderCharacters; ++folder)
        home += "/saves of a player who keeps them deep, folder " + std::to_string(folder);
    return home;
}

// Every line of the box's text lies inside it: strips along its left and right edges, narrower than its
// margins, show nothing but its background.
bool TextInside(const sys::Image& screen, const XSession::WindowArea& box) {
    constexpr int kStrip = 8;
    auto pixel = [&screen](int x, int y) { return screen.pixels[size_t(y) * screen.width + x] & 0xFFFFFF; };
    const uint32_t background = pixel(box.x + 1, box.y + 1);
    for (int y = box.y; y < std::min(box.y + box.height, screen.height); ++y)
        for (int inward = 0; inward < kStrip; ++inward)
            for (int x : {box.x + inward, box.x + box.width - 1 - inward})
                if (x >= 0 && x < screen.width && pixel(x, y) != background)
                    return false;
    return true;
}

class RealWindowLongSavePath : public ::testing::TestWithParam<Trouble> {
protected:
    // The message box: a window of the game's title much smaller than the game's full screen.
    std::vector<XSession::WindowArea> Boxes() {
        std::vector<XSession::WindowArea> boxes;
        for (const XSession::WindowArea& area : session.VisibleWindows("Tavrinel 2"))
            if (area.width < kScreenWidth - 100)
                boxes.push_back(area);
        return boxes;
    }
    bool GameWindowShown() {
        for (const XSession::WindowArea& area : session.VisibleWindows("Tavrinel 2"))
            if (area.width >= kScreenWidth - 100)
                return true;
        return false;
    }

    TempDir temp;
    XSession session;
};

TEST_P(RealWindowLongSavePath, EveryBoxLiesInsideTheScreenAndItsOkClosesIt) {
    const std::string home = DeepHome(temp.Str());
    const std::string saveFolder = home + "/data/Quorvane Entertainment/Tavrinel 2";
    ASSERT_GE(saveFolder.size(), kSaveFolderCharacters);
    fs::create_directories(saveFolder);
    if (GetParam() == Trouble::NoLock) {
        fs::create_symlink("/dev/null", saveFolder + "/Tavrinel 2.lock");
    } else {
        MakeFileOfKind(saveFolder + "/options.kvi", FileKind::Fifo);
        session.LimitGameFileSize(8); // the options' 16 bytes do not fit
    }
    std::string error;
    ASSERT_TRUE(session.StartServer(kScreenWidth, kScreenHeight, error)) << error;
    ASSERT_TRUE(session.StartWindowManager(error)) << error;
    ASSERT_TRUE(session.StartGame(SAMPLE_GAME_DIR, SAMPLE_GAME_DIR "/game", home, error)) << error;

    int closed = 0;
    for (;;) {
        std::vector<XSession::WindowArea> boxes;
        bool gameWindow = false;
        for (int tries = 0; tries < 30 * kPatience * 4 && boxes.empty() && !gameWindow; ++tries) {
            boxes = Boxes();
            gameWindow = GameWindowShown();
            if (boxes.empty() && !gameWindow)
                Sleep(250);
        }
        if (boxes.empty()) {
            ASSERT_TRUE(gameWindow) << "neither a box nor the game's window: " << session.DescribeScreen();
            break;
        }
        Sleep(500); // placed by the window manager
        boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << session.DescribeScreen();
        const XSession::WindowArea box = boxes[0];
        // Each box is shown by a process of its own, which ends with it: the next box may come up in the
        // same place at once, under the same window id.
        const pid_t shownBy = session.MessageBoxProcess();
        ASSERT_NE(shownBy, 0) << "no process shows the box";
        sys::Image screen;
        ASSERT_TRUE(session.Screenshot(screen, "long-save-path-box-" + std::to_string(closed + 1) + ".png"));
        EXPECT_TRUE(TextInside(screen, box)) << "text runs over the box's edges";
        EXPECT_GE(box.x, 0);
        EXPECT_GE(box.y, 0);
        EXPECT_LE(box.x + box.width, kScreenWidth) << "the box is " << box.width << " wide";
        EXPECT_LE(box.y + box.height, kScreenHeight) << "the box is " << box.height << " high";

        session.PressBoxOk(box);
        bool gone = false;
        for (int tries = 0; tries < 5 * kPatience * 4 && !gone; ++tries) {
            Sleep(250);
            gone = session.MessageBoxProcess() != shownBy;
        }
        ASSERT_TRUE(gone) << "the box is still up after a click on its OK";
        ASSERT_LT(++closed, 5) << "box after box";
    }
    // One box says it all: why the game runs without saving, or what became of the pipe and why the new
    // options could not be saved.
    EXPECT_EQ(closed, 1);

    session.SignalGame(SIGTERM);
    int status = 0;
    ASSERT_TRUE(session.WaitForGameEnd(10, status)) << "the game did not end on a terminate signal";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game ended with status " << status;
}

INSTANTIATE_TEST_SUITE_P(RealWindow, RealWindowLongSavePath,
                         ::testing::Values(Trouble::NoLock, Trouble::OptionsPipeOnFullDisk), TroubleName);

} // namespace
