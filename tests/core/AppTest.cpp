#include "app/App.h"
#include "app/Services.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "core/ViewLayers.h"
#include "platform/FontManager.h"
#include "scene/SceneManager.h"
#include "sys/Clock.h"

#include "support/InterpreterLog.h"
#include "support/PackWriter.h"
#include "support/TempDir.h"
#include "support/TestGameFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Reads the title from a game folder whose only pack holds the given interface table.
std::string TitleFrom(const std::string& table, const char* before = "untouched") {
    TestGameFolder folder;
    folder.AddPack("text.pak", PackWriter().Add("text\\interface.txt", table));
    CFileCache cache;
    cache.LoadPacks();
    char title[kGameTitleSize];
    std::strcpy(title, before);
    AppGetWindowTitle(title, sizeof title);
    return title;
}

TEST(AppTitle, ComesFromTheTitleRowOfTheInterfaceTable) {
    struct Case {
        const char* table;
        const char* title;
    };
    const Case cases[] = {
        {"key\ttext\r\nerror1\tError\r\ntitle\t\"The \"\"Grey\"\" Manor\"\r\n", "The \"Grey\" Manor"},
        {"key\ttext\nTITLE\tManor\n", "Manor"},
        // The header row is never a title.
        {"title\tHeader\ntitle\tManor\n", "Manor"},
        // A title row with no second cell is skipped, not copied.
        {"key\ttext\ntitle\t\t\nerror1\tError\ntitle\tManor\n", "Manor"},
        // A line of 4 characters or fewer ends the table.
        {"key\ttext\nab\ntitle\tManor\n", "untouched"},
        {"key\ttext\nerror1\tError\n", "untouched"},
        {"", "untouched"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(TitleFrom(test.table), test.title) << test.table;
}

TEST(AppTitle, MissingTableLeavesTheBufferAndALongTitleIsCut) {
    {
        TestGameFolder folder;
        CFileCache cache;
        char title[16] = "kept";
        AppGetWindowTitle(title, sizeof title);
        EXPECT_STREQ(title, "kept");
    }
    TestGameFolder folder;
    std::string longTitle(600, 'T');
    folder.AddPack("text.pak",
                   PackWriter().Add("text\\interface.txt", "key\ttext\ntitle\t" + longTitle + "\n"));
    CFileCache cache;
    cache.LoadPacks();
    char title[16];
    AppGetWindowTitle(title, sizeof title);
    EXPECT_EQ(std::string(title), std::string(15, 'T'));
}

// Start-up and shutdown with the singletons that exist, and a profile in a temporary save folder. The
// folder holds no scenes, so the splash cannot open.
class AppLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_DATA_HOME", m_home.Str().c_str(), 1); }
    void TearDown() override {
        AppShutDown();
        delete g_pState;
        delete g_pFileCache;
        sys::SetManualClock(false);
    }

    TempDir m_home;
    TestGameFolder m_folder;
    InterpreterLog m_log;
};

TEST_F(AppLifecycleTest, StartUpQueuesTheSplashAndShutDownDeletesEverything) {
    new CFileCache();
    new CState();
    ASSERT_TRUE(AppStartUp());
    EXPECT_EQ(g_ViewLayerStack, std::vector<int>{VIEW_LAYER_SCREEN});
    ASSERT_NE(g_pEventLoop, nullptr);
    ASSERT_NE(g_pNodeInfo, nullptr);
    ASSERT_NE(g_pSceneManager, nullptr);
    ASSERT_NE(g_pFontManager, nullptr);
    EXPECT_TRUE(g_pEventLoop->IsBusy());
    // Every seam of the lower layers leads to a live singleton.
    EXPECT_EQ(MissingServices(), std::vector<std::string>{});

    AppUpdate(0.1f);
    EXPECT_EQ(m_log.Started({"scene"}), std::vector<std::string>{"scene open menu_splash"});

    AppShutDown();
    EXPECT_TRUE(g_ViewLayerStack.empty());
    EXPECT_EQ(g_pEventLoop, nullptr);
    EXPECT_EQ(g_pNodeInfo, nullptr);
    EXPECT_EQ(g_pSceneManager, nullptr);
    EXPECT_EQ(g_pFontManager, nullptr);
    EXPECT_EQ(g_pState, nullptr);
    EXPECT_EQ(g_pFileCache, nullptr);
    // No seam may still lead into a deleted singleton.
    EXPECT_EQ(MissingServices().size(), 8u);
    AppUpdate(0.1f); // nothing left to update
    AppShutDown();   // and nothing left to delete
}

TEST_F(AppLifecycleTest, TimerResetReadsTheClockFromProgramStart) {
    sys::SetManualClock(true, 12345);
    g_fCurrentTime = 1.0f;
    g_fLastFrameTime = 0.5f;
    AppResetTimer();
    EXPECT_FLOAT_EQ(g_fCurrentTime, 12.345f);
    EXPECT_EQ(g_fCurrentTime, g_fLastFrameTime);
}

TEST_F(AppLifecycleTest, ResumeClearsThePause) {
    g_bPaused = 1;
    AppPause();
    EXPECT_EQ(g_bPaused, 1);
    AppResume();
    EXPECT_EQ(g_bPaused, 0);
}

} // namespace
