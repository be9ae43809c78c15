#include "platform/AudioManager.h"

#include "sys/SoundDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/App.h"
#include "app/WinMain.h"
#include "core/EventLoop.h"
#include "core/PathResolver.h"
#include "core/State.h"
#include "core/ViewLayers.h"
#include "platform/Display.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "sys/Clock.h"
#include "sys/HeadlessWindow.h"
#include "ui/Interface.h"

namespace {

using sys::Event;
using sys::EventType;

// A headless window that lets a test act between frames: every poll without a scripted event is one
// frame of 16 ms, and the step function may look at the game and script the next events. It closes
// the window once the step says it is done, or after a frame limit, so the game always ends.
class SteppedWindow : public sys::HeadlessWindow {
public:
    using Step = std::function<bool(SteppedWindow&)>; // true when done

    SteppedWindow(Step step) : HeadlessWindow({1920, 1080}), m_step(std::move(step)) {}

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
    int Frames() const { return m_frames; }

private:
    static constexpr int kFrameLimit = 2000;
    Step m_step;
    int m_frames = 0;
    bool m_done = false;
    bool m_closing = false;
};

// A point of the virtual screen as the window's client area sees it.
Event MouseEvent(EventType type, const sys::Window& window, int x, int y) {
    const sys::Size client = window.ClientSize();
    const int visibleWidth = g_rcVisible.right - g_rcVisible.left;
    const int visibleHeight = g_rcVisible.bottom - g_rcVisible.top;
    Event event{type};
    event.x = (x - g_rcVisible.left) * client.width / visibleWidth;
    event.y = (y - g_rcVisible.top) * client.height / visibleHeight;
    return event;
}

bool InScene(const char* name) {
    return g_pCurrentScene && std::string(g_pCurrentScene->GetPath()).find(name) != std::string::npos;
}

} // namespace

// A player's click through the window's events reaches the object's action script in a scene of the
// sample game, and the object slides where its script sends it.
TEST(InterfaceEndToEnd, ClickOnAnObjectRunsItsActionAndTheObjectMoves) {
    sys::SetManualClock(true, 1000);
    TempDir saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Str()};
    const std::string previousFolder = GetGameFolder();
    SetGameFolder(SAMPLE_GAME_DIR);
    std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");

    enum Stage { Splash, ToGallery, Click, Moving } stage = Splash;
    bool splashWasBlackHeld = false;
    bool refusedWhileFading = false;
    float startX = 0, endX = 0, endY = 0;
    int clickFrame = 0, arrivedFrame = 0;
    std::string ambient;
    bool clickHeard = false;
    sys::SetHeadlessSound(true);
    SteppedWindow window([&](SteppedWindow& w) {
        CObj* tile = g_pCurrentScene ? g_pCurrentScene->FindObject("splash_tile", 0, 0) : nullptr;
        switch (stage) {
            case Splash:
                if (w.Frames() == 1)
                    splashWasBlackHeld = g_pInterface && g_pInterface->m_nFadeMode != 0;
                if (InScene("menu_splash") && g_pInterface && g_pInterface->IsInputAllowed()) {
                    // The game's own script would take the player on; the test says it here.
                    g_pEventLoop->RunScript("scene change room_gallery", nullptr);
                    stage = ToGallery;
                }
                return false;
            case ToGallery:
                if (!InScene("room_gallery") || !tile)
                    return false;
                if (!g_pInterface->IsInputAllowed()) {
                    refusedWhileFading = true; // the room still fades in: a click now would be lost
                    return false;
                }
                startX = tile->m_vPos.x;
                if (const char* name = g_pAudioManager->GetTrackName(AUDIO_CHANNEL_AMBIENT, 0))
                    ambient = name;
                for (EventType type : {EventType::MouseMove, EventType::LButtonDown, EventType::LButtonUp})
                    w.Push(MouseEvent(type, w, 370, 370));
                clickFrame = w.Frames();
                stage = Click;
                return false;
            case Click:
            case Moving:
                stage = Moving;
                clickHeard = clickHeard || g_pAudioManager->IsPlaying("sounds\\click.ogg");
                if (!tile)
                    return true;
                endX = tile->m_vPos.x;
                endY = tile->m_vPos.y;
                if (endX < 700)
                    return false;
                arrivedFrame = w.Frames();
                return true;
        }
        return true;
    });
    window.Script({Event{EventType::FocusGained}, Event{EventType::MouseMove, 683, 384}});

    EXPECT_EQ(WinMain(window), 0);

    sys::SetManualClock(false);
    sys::SetHeadlessSound(false);
    SetGameFolder(previousFolder);
    // The room's ambient loop runs, and the click's action plays its sound.
    EXPECT_EQ(ambient, "streams\\ambient\\wind.ogg");
    EXPECT_TRUE(clickHeard);
    EXPECT_TRUE(splashWasBlackHeld);
    EXPECT_TRUE(refusedWhileFading);
    ASSERT_EQ(stage, Moving) << "the click never reached the room";
    EXPECT_EQ(startX, 300);
    EXPECT_EQ(endX, 700);
    EXPECT_EQ(endY, 300);
    // Half a second of 16 ms frames, give or take the frame the command starts on.
    EXPECT_NEAR(arrivedFrame - clickFrame, 32, 4);
    EXPECT_EQ(g_pInterface, nullptr);
}
