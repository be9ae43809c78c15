#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/WinMain.h"
#include "core/AppGlobals.h"
#include "core/FileCache.h"
#include "core/PathResolver.h"
#include "core/State.h"
#include "core/ViewLayers.h"
#include "platform/Display.h"
#include "platform/RenderDevice.h"
#include "platform/TextManager.h"
#include "platform/TextureManager.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/GameLooks.h"
#include "support/InterpreterLog.h"
#include "support/ObjectWriter.h"
#include "support/PackWriter.h"
#include "support/PlayScript.h"
#include "support/SampleGame.h"
#include "support/SamplePlay.h"
#include "support/SceneWriter.h"
#include "support/ScopedEnv.h"
#include "support/SteppedWindow.h"
#include "support/TempDir.h"
#include "support/TestGame.h"
#include "support/TestGameFolder.h"
#include "sys/Clock.h"
#include "sys/HeadlessWindow.h"
#include "sys/InstanceLock.h"
#include "ui/Interface.h"

namespace {

using sys::Event;
using sys::EventType;

// A headless window whose queue runs dry for a few frames after each event, as a real one does
// between the user's actions; the clock moves 16 ms per dry poll. When the script is used up it
// asks to close, so the game always ends.
class PacedWindow : public sys::HeadlessWindow {
public:
    PacedWindow(sys::Size desktop, int framesBetweenEvents)
        : HeadlessWindow(desktop), m_framesBetween(framesBetweenEvents) {}

    bool PollEvent(Event& event) override {
        if (m_dryPolls > 0) {
            --m_dryPolls;
            sys::AdvanceManualClock(16);
            return false;
        }
        m_dryPolls = m_framesBetween;
        if (PendingEvents() == 0)
            Push(Event{EventType::Close});
        return HeadlessWindow::PollEvent(event);
    }
    bool WaitEvent(Event& event, int) override {
        return HeadlessWindow::PollEvent(event) || PollEvent(event);
    }

private:
    int m_framesBetween;
    int m_dryPolls = 0;
};

class WinMainTest : public ::testing::Test {
protected:
    WinMainTest() { sys::SetManualClock(true, 1000); }
    ~WinMainTest() override {
        sys::SetManualClock(false);
        SetGameFolder(m_previousFolder);
    }

    // The sample's title names its save folder, where the options and the instance lock live.
    void UseSampleGame() {
        SetGameFolder(SAMPLE_GAME_DIR);
        std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
    }

    // The options file as the game will find it.
    void SaveOptions(bool fullscreen) {
        CState state;
        state.m_options.fullScreen = fullscreen ? 1 : 0;
        state.SaveOptions();
    }
    OptionsBlock SavedOptions() {
        CState state;
        state.LoadOptions();
        return state.m_options;
    }

    TempDir saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Str()};
    std::string m_previousFolder = GetGameFolder();
};

TEST_F(WinMainTest, StartsOnTheSampleGameAndEndsCleanlyOnClose) {
    UseSampleGame();
    SaveOptions(false);
    PacedWindow window({1920, 1080}, 150);
    window.Script({Event{EventType::FocusGained}, Event{EventType::MouseMove, 683, 384},
                   Event{EventType::MouseMove, 700, 400}});

    EXPECT_EQ(WinMain(window), 0);

    EXPECT_EQ(window.Title(), "Tavrinel 2");
    EXPECT_TRUE(window.MessageBoxes().empty());
    EXPECT_FALSE(window.IsOpen());
    ASSERT_GE(window.Presents().size(), 300u);
    // The splash scene has faded in: the screen's centre shows its art, not the black hold.
    EXPECT_NE(window.Presents().back().centrePixel & 0xFFFFFF, 0u);
    EXPECT_EQ(window.Presents().back().visible, (sys::Rect{0, 0, 1366, 768}));
    // Everything made is gone again.
    EXPECT_EQ(g_hWnd, nullptr);
    EXPECT_EQ(g_pD3DDevice, nullptr);
    EXPECT_EQ(g_pRenderDevice, nullptr);
    EXPECT_EQ(g_pTextureManager, nullptr);
    EXPECT_EQ(g_pFileCache, nullptr);
    EXPECT_EQ(g_pState, nullptr);
}

TEST_F(WinMainTest, MissingDataShowsOneClearMessageAndFails) {
    TestGameFolder empty;
    PacedWindow window({1920, 1080}, 0);
    EXPECT_EQ(WinMain(window), 1);
    ASSERT_EQ(window.MessageBoxes().size(), 1u);
    EXPECT_NE(window.MessageBoxes()[0].text.find("text\\interface.txt"), std::string::npos);
    EXPECT_TRUE(window.Presents().empty());
    EXPECT_EQ(g_pFileCache, nullptr);
}

TEST_F(WinMainTest, SecondCopyIsRefusedWithTheTablesMessage) {
    UseSampleGame();
    std::string folder = CState::GetSaveFolder();
    std::filesystem::create_directories(folder);
    sys::InstanceLock running;
    ASSERT_TRUE(running.Acquire(folder, "Tavrinel 2"));
    PacedWindow window({1920, 1080}, 0);
    EXPECT_EQ(WinMain(window), 1);
    ASSERT_EQ(window.MessageBoxes().size(), 1u);
    EXPECT_EQ(window.MessageBoxes()[0].caption, "Tavrinel 2");
    EXPECT_EQ(window.MessageBoxes()[0].text, "The game is already running.");
    EXPECT_FALSE(window.IsOpen());
}

TEST_F(WinMainTest, DesktopTooSmallForAWindowStartsFullScreen) {
    UseSampleGame();
    for (sys::Size desktop : {sys::Size{1024, 900}, sys::Size{768, 1024}}) {
        SaveOptions(desktop.width < desktop.height); // a portrait desktop first turns windowed mode on
        PacedWindow window(desktop, 0);
        EXPECT_EQ(WinMain(window), 0);
        ASSERT_EQ(window.MessageBoxes().size(), 1u) << desktop.width;
        EXPECT_NE(window.MessageBoxes()[0].text.find("windowed"), std::string::npos);
        EXPECT_EQ(SavedOptions().fullScreen, 1);
    }
    SaveOptions(false);
    PacedWindow roomy({1025, 769}, 0);
    EXPECT_EQ(WinMain(roomy), 0);
    EXPECT_TRUE(roomy.MessageBoxes().empty());
    EXPECT_EQ(SavedOptions().fullScreen, 0);
}

TEST_F(WinMainTest, MessageBoxTextsComeFromTheInterfaceTable) {
    TestGameFolder folder;
    PackWriter pack;
    pack.Add("text\\interface.txt", "key\ttext\n"
                                    "error1\tOops\n"
                                    "error7\tfirst\n"
                                    "error7\tsecond\t\"third, quoted\"\n"
                                    "error8\tkept\tx\n"
                                    "end\n"
                                    "error9\tafter the end\n");
    folder.AddPack("text.pak", pack);
    sys::HeadlessWindow window;
    g_hWnd = &window;
    {
        CFileCache cache;
        cache.LoadPacks();
        ErrorMessageBox("error1", "error7"); // a later row wins; a long third column replaces the second
        ErrorMessageBox("error1", "error8"); // a one-character third column does not
        ErrorMessageBox("error1", "error9"); // beyond the table's end: the text stays empty
        ErrorMessageBox("nothing", "error8");
    }
    ErrorMessageBox("error1", "error7"); // no table at all
    g_hWnd = nullptr;
    const std::vector<sys::HeadlessWindow::MessageBox> expected = {{"Oops", "third, quoted"},
                                                                   {"Oops", "kept"},
                                                                   {"Oops", ""},
                                                                   {"", "kept"},
                                                                   {"Error", "Invalid error message"}};
    ASSERT_EQ(window.MessageBoxes().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(window.MessageBoxes()[i].caption, expected[i].caption) << i;
        EXPECT_EQ(window.MessageBoxes()[i].text, expected[i].text) << i;
    }
}

// The window's events on a running device, without the frame loop.
class EventRoutingTest : public ::testing::Test {
protected:
    void Start(sys::Size desktop, bool fullscreen) {
        window.SetDesktopSize(desktop);
        g_nDesktopWidth = desktop.width;
        g_nDesktopHeight = desktop.height;
        state.m_options.fullScreen = fullscreen ? 1 : 0;
        sys::WindowSettings settings;
        sys::Size client = BackBufferSize(desktop, fullscreen);
        settings.clientWidth = client.width;
        settings.clientHeight = client.height;
        settings.fullscreen = fullscreen;
        ASSERT_TRUE(window.Open(settings));
        g_hWnd = &window;
        ASSERT_TRUE(CreateD3D(window));
        g_bActive = 0;
        g_bPaused = 0;
    }
    void TearDown() override {
        ReleaseD3D();
        g_hWnd = nullptr;
        g_bActive = 0;
        g_bPaused = 0;
        g_MouseX = 683;
        g_MouseY = 384;
    }
    void Send(EventType type, int x = 0, int y = 0) { HandleWindowEvent(Event{type, x, y}); }

    TempDir saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Str()};
    CState state;
    sys::HeadlessWindow window;
};

TEST_F(EventRoutingTest, PointerMapsOntoTheVisiblePartAndStaysOnTheScreen) {
    Start({1280, 1024}, false); // client 1024 by 768 showing 171..1195
    struct Case {
        int x, y;
        float screenX, screenY;
    } cases[] = {
        {0, 0, 171, 0},         {512, 384, 683, 384}, {1023, 767, 1194, 767},
        {-400, -20, 0, 0},      // captured, far left of the window: clamped, not wrapped to 65000
        {2000, 900, 1365, 767}, // and far to the right
        {-100, 10, 71, 10},     // outside the window yet on the screen
    };
    for (const Case& c : cases) {
        Send(EventType::MouseMove, c.x, c.y);
        EXPECT_EQ(g_MouseX, c.screenX) << c.x;
        EXPECT_EQ(g_MouseY, c.screenY) << c.y;
        EXPECT_EQ(g_LayerMouseX[VIEW_LAYER_SCENE], c.screenX);
    }
    // A press takes its own position, not the last move's.
    Send(EventType::LButtonDown, 512, 100);
    EXPECT_EQ(g_MouseX, 683);
    EXPECT_EQ(g_MouseY, 100);
}

TEST_F(EventRoutingTest, WindowedAfterFullScreenMapsOverTheRealClient) {
    Start({1280, 1024}, true); // full-screen shows 43..1323
    ToggleFullscreen();        // windowed 1024 by 768, still showing 43..1323
    ASSERT_EQ(window.ClientSize().width, 1024);
    Send(EventType::MouseMove, 1023, 0);
    EXPECT_EQ(g_MouseX, 1321); // 43 + 1023 x 1280 / 1024, the pixel under the pointer
    Send(EventType::MouseMove, 512, 0);
    EXPECT_EQ(g_MouseX, 683);
}

TEST_F(EventRoutingTest, FocusPausesAWindowedGameAndAPressOnlyResumesIt) {
    Start({1920, 1080}, false);
    Send(EventType::FocusGained);
    EXPECT_EQ(g_bActive, 1);
    EXPECT_EQ(g_bPaused, 0);

    Send(EventType::FocusLost);
    EXPECT_EQ(g_bActive, 0);
    EXPECT_EQ(g_bPaused, 1);
    EXPECT_EQ(window.Presents().size(), 1u); // the paused picture is drawn at once

    // Re-activation of a paused windowed game keeps it paused; a press resumes it without a new clock.
    Send(EventType::FocusGained);
    EXPECT_EQ(g_bPaused, 1);
    g_fLastFrameTime = 5.0f;
    Send(EventType::LButtonDown, 10, 10);
    EXPECT_EQ(g_bPaused, 0);
    EXPECT_EQ(g_fLastFrameTime, 5.0f);

    // Minimised, losing the focus pauses the sounds but not the game.
    window.SetMinimized(true);
    Send(EventType::FocusLost);
    EXPECT_EQ(g_bPaused, 0);
}

TEST_F(EventRoutingTest, FullScreenReactivationResumesAtOnce) {
    Start({1920, 1080}, true);
    Send(EventType::FocusGained);
    Send(EventType::FocusLost);
    EXPECT_EQ(g_bPaused, 0); // full-screen is not paused by losing the focus
    g_bPaused = 1;
    Send(EventType::FocusGained);
    EXPECT_EQ(g_bPaused, 0);
    ASSERT_TRUE(window.CursorConfinement().has_value());
}

TEST_F(EventRoutingTest, AltEnterTogglesOnlyWhereFullScreenCanBeLeft) {
    Start({1920, 1080}, false);
    Send(EventType::AltEnter);
    EXPECT_EQ(state.m_options.fullScreen, 1);
    EXPECT_TRUE(window.IsFullscreen());
    Send(EventType::AltEnter);
    EXPECT_EQ(state.m_options.fullScreen, 0);
}

// A room whose door, over (400,200)-(600,400), runs the script given.
void AddRoomWithDoor(TestGame& game, const std::string& action) {
    ObjectRecord door;
    door.name = "door";
    door.left = 400, door.top = 200, door.right = 600, door.bottom = 400;
    door.action = action;
    game.AddScene("room_hall", SceneWriter()
                                   .Scen(ScenePathOf("room_hall"))
                                   .Show(1)
                                   .Object(ObjectWriter::HotSpot(door))
                                   .Done()
                                   .Bytes());
}

void SaveDisplayMode(bool fullscreen) {
    std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", TestGame::kTitle);
    CState state;
    state.m_options.fullScreen = fullscreen ? 1 : 0;
    state.SaveOptions();
}

// Under X11 the focus comes after the press that gave it: the press is the activation, and then the press.
// Windowed, losing the focus paused the game, and one press resumes it (and does nothing else), so the next
// one reaches the door; in full screen nothing was paused, and the press reaches the door at once.
TEST(FocusByClick, APressBeforeTheFocusCountsAsTheActivation) {
    for (const bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "full screen" : "windowed");
        TestGame game("room_hall");
        AddRoomWithDoor(game, "wait 0");
        SaveDisplayMode(fullscreen);
        InterpreterLog log;
        enum Stage { Entering, Away, Back, Again, Done } stage = Entering;
        bool pausedWhileAway = false, pausedAfterPress = true, activeAfterPress = false;
        size_t doorAfterPress = 0, doorAfterNextClick = 0;
        int sentAt = 0; // the door's script starts in the update after the click
        EXPECT_EQ(game.Run([&](SteppedWindow& w) {
            if (w.Frames() < sentAt + 3)
                return false;
            switch (stage) {
                case Entering:
                    if (!Ready("room_hall"))
                        return false;
                    w.Push(sys::Event{EventType::FocusLost});
                    stage = Away;
                    return false;
                case Away:
                    pausedWhileAway = g_bPaused;
                    w.Push(w.MouseEvent(EventType::MouseMove, 500, 300));
                    w.Push(w.MouseEvent(EventType::LButtonDown, 500, 300));
                    w.Push(sys::Event{EventType::FocusGained});
                    w.Push(w.MouseEvent(EventType::LButtonUp, 500, 300));
                    sentAt = w.Frames();
                    stage = Back;
                    return false;
                case Back:
                    pausedAfterPress = g_bPaused;
                    activeAfterPress = g_bActive;
                    doorAfterPress = log.Started({"wait"}).size();
                    w.Click(500, 300);
                    sentAt = w.Frames();
                    stage = Again;
                    return false;
                case Again:
                    doorAfterNextClick = log.Started({"wait"}).size();
                    stage = Done;
                    return true;
                case Done:
                    return true;
            }
            return true;
        }),
                  0);
        ASSERT_EQ(stage, Done) << "the room never opened";
        EXPECT_EQ(pausedWhileAway, !fullscreen);
        EXPECT_FALSE(pausedAfterPress);
        EXPECT_TRUE(activeAfterPress);
        EXPECT_EQ(doorAfterPress, fullscreen ? 1u : 0u);
        EXPECT_EQ(doorAfterNextClick, doorAfterPress + 1);
    }
}

// The script's quit closes the window inside a frame's update, after the fade: the game ends at once with
// success, and that frame draws nothing into the closed window (the play-through checks it).
TEST(QuitVerb, EndsTheGameInsideAFrameWithoutDrawingIntoTheClosedWindow) {
    TestGame game("room_hall");
    AddRoomWithDoor(game, "fade out, quit");
    int clickedAt = 0, lastFrame = 0;
    EXPECT_EQ(game.Run([&](SteppedWindow& w) {
        lastFrame = w.Frames();
        if (!clickedAt && Ready("room_hall")) {
            w.Click(500, 300);
            clickedAt = w.Frames();
        }
        return false; // only the quit ends the game
    }),
              0);
    ASSERT_GT(clickedAt, 0) << "the room never opened";
    EXPECT_LT(lastFrame, clickedAt + 300) << "the quit did not end the game";
}

// The open scenes, bottom first, each by the name in its path and its argument when it has one.
std::vector<std::string> SceneStack() {
    std::vector<std::string> names;
    for (size_t i = 0; g_pSceneManager && i < g_pSceneManager->GetSceneCount(); ++i) {
        const CScene* scene = g_pSceneManager->GetScene(i);
        const std::string path = scene->GetPath();
        const size_t slash = path.rfind('\\');
        std::string name = path.substr(slash + 1, path.rfind('.') - slash - 1);
        if (scene->GetArgument()[0])
            name += std::string(" ") + scene->GetArgument();
        names.push_back(name);
    }
    return names;
}

// Where nothing makes the window full screen (no window manager), Alt+Enter and the options' full-screen box
// say so in the message dialog, with the interface table's text; a second Alt+Enter while it shows opens no
// second one. The game stays windowed, and its options say so.
TEST(RefusedFullScreen, AltEnterAndTheOptionsBoxTellThePlayerOnce) {
    SampleGame game;
    {
        CState state;
        std::snprintf(state.GetCurrentProfile().name, sizeof state.GetCurrentProfile().name, "%s", "Ann");
        state.SaveProfile();
        state.m_options.fullScreen = 0;
        state.SaveOptions();
    }
    const auto altEnter = [](SteppedWindow& w) { w.Push(Event{EventType::AltEnter}); };
    std::vector<std::string> afterAltEnter, afterSecond, afterBox;
    std::string message, tableText;
    bool inTable = false, fullscreen = true;
    PlayScript script;
    script.Then(
        "turns the splash's page", [] { return Ready("menu_splash") && g_pInterface->IsNotFading(); },
        [](SteppedWindow& w) {
            w.RefuseFullscreen(true);
            Key(w, ' ');
        });
    script.Then(
        "presses Alt+Enter on the main menu", [] { return Ready("menu_main"); }, altEnter);
    script.Then(
        "reads the message and presses Alt+Enter again", [] { return Ready("ui_ok"); },
        [&](SteppedWindow& w) {
            afterAltEnter = SceneStack();
            const std::vector<std::string> texts = Texts(g_pCurrentScene->GetTextManager());
            message = texts.empty() ? "" : texts.front();
            inTable = g_pInterface->GetInterfaceText(g_pCurrentScene->GetArgument(), tableText);
            altEnter(w);
        });
    script.After(60, "closes the message", [&](SteppedWindow& w) {
        afterSecond = SceneStack();
        Key(w, 13);
    });
    script.Then(
        "opens the options", [] { return Ready("menu_main"); }, [](SteppedWindow& w) { w.Click(683, 398); });
    script.Then(
        "clicks the full-screen box", [] { return Ready("ui_options"); },
        [](SteppedWindow& w) { w.Click(603, 390); });
    script.Then(
        "reads the message", [] { return Ready("ui_ok"); },
        [&](SteppedWindow& w) {
            afterBox = SceneStack();
            fullscreen = w.IsFullscreen();
        });
    EXPECT_EQ(game.Run(std::ref(script)), 0);
    ASSERT_TRUE(script.Finished()) << "stalled: " << script.Stalled();
    EXPECT_EQ(afterAltEnter, (std::vector<std::string>{"menu_main", "ui_ok nofullscreen"}));
    EXPECT_EQ(afterSecond, afterAltEnter);
    EXPECT_EQ(afterBox, (std::vector<std::string>{"menu_main", "ui_options", "ui_ok nofullscreen"}));
    EXPECT_FALSE(fullscreen);
    CState saved;
    saved.LoadOptions();
    EXPECT_EQ(saved.m_options.fullScreen, 0);
    // The table's own text, not the one shown for a key it lacks.
    EXPECT_TRUE(inTable);
    EXPECT_EQ(message, tableText);
}

} // namespace
