#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/WinMain.h"
#include "core/EventLoop.h"
#include "core/PathResolver.h"
#include "core/State.h"
#include "platform/Display.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/Clock.h"
#include "sys/Device.h"
#include "sys/SoundDevice.h"
#include "ui/Interface.h"

#include "support/Pictures.h"
#include "support/ScopedEnv.h"
#include "support/SteppedWindow.h"
#include "support/TempDir.h"

namespace {

using sys::Event;
using sys::EventType;

bool Ready(const char* name) {
    return g_pCurrentScene && std::string(g_pCurrentScene->GetPath()).find(name) != std::string::npos &&
           g_pInterface && g_pInterface->IsInputAllowed() && !g_pCurrentScene->IsFadingIn() &&
           g_pInterface->IsNotFading();
}

// The sample game run through the frame loop, its frames composed in bands or in one pass, with the
// widest pixel loops or narrower ones, from a fresh save folder whose options ask for the game's own
// cursor.
class SampleRun {
public:
    explicit SampleRun(bool inBands, sys::RasterLoops loops = sys::RasterLoops::Widest)
        : m_inBands(inBands), m_loops(loops) {
        sys::SetManualClock(true, 1000);
        sys::SetHeadlessSound(true);
        std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
        {
            CState state;
            state.m_options.drawnCursor = 1;
            state.m_options.fullScreen = 0;
            state.SaveOptions();
        }
        SetGameFolder(SAMPLE_GAME_DIR);
    }
    ~SampleRun() {
        sys::SetManualClock(false);
        sys::SetHeadlessSound(false);
        SetGameFolder(m_previousFolder);
    }

    // Runs the game; `step` acts between frames as SteppedWindow's step does.
    int Play(const SteppedWindow::Step& step) {
        SteppedWindow window([&](SteppedWindow& w) {
            if (g_pD3DDevice) {
                g_pD3DDevice->SetComposeInBands(m_inBands);
                g_pD3DDevice->SetRasterLoops(m_loops);
            }
            return step(w);
        });
        window.Script({Event{EventType::FocusGained}, window.MouseEvent(EventType::MouseMove, 100, 100)});
        m_window = &window;
        int status = WinMain(window);
        m_presents = window.Presents();
        m_window = nullptr;
        return status;
    }
    // The frames presented so far (during Play) or in all (after it).
    size_t Presents() const { return m_window ? m_window->Presents().size() : m_presents.size(); }
    bool LastChanged() const { return m_window->Presents().back().changed; }

private:
    TempDir m_saves;
    ScopedEnv m_dataHome{"XDG_DATA_HOME", m_saves.Str()};
    std::string m_previousFolder = GetGameFolder();
    bool m_inBands;
    sys::RasterLoops m_loops;
    SteppedWindow* m_window = nullptr;
    std::vector<sys::HeadlessWindow::PresentRecord> m_presents;
};

// A fixed course through the sample by frame numbers, so two runs see the same frames: the splash fades
// in, the game is taken to the gallery (the test says it where the player would first pass the front end),
// the pointer rests on the tile and its tooltip shows, and a click slides the tile. Returns a digest of every
// frame's picture. The hint meter charges meanwhile, turning and stretching the bar's dial hand.
std::vector<uint64_t> FrameDigests(bool inBands, sys::RasterLoops loops) {
    SampleRun run(inBands, loops);
    std::vector<uint64_t> digests;
    int frame = 0;
    run.Play([&](SteppedWindow& w) {
        if (run.Presents() > digests.size()) {
            uint64_t digest = 14695981039346656037ull; // FNV-1a over the pixels
            for (uint32_t pixel : PictureOf(*g_pD3DDevice))
                digest = (digest ^ pixel) * 1099511628211ull;
            digests.push_back(digest);
        }
        switch (++frame) {
            case 90:
                g_pEventLoop->RunScript("scene change room_gallery", nullptr);
                break;
            case 180:
                w.Push(w.MouseEvent(EventType::MouseMove, 370, 370));
                break;
            case 210:
                w.Click(370, 370);
                break;
            default:
                break;
        }
        return frame == 300;
    });
    return digests;
}

} // namespace

// The sample's frames composed in bands on every core with the widest pixel loops are, bit for bit, the
// ones composed in one pass with the one-pixel loop.
TEST(StillFrames, FramesComposedInBandsWithWideLoopsAreTheOnesOfOnePassWithTheOnePixelLoop) {
    const std::vector<uint64_t> banded = FrameDigests(true, sys::RasterLoops::Widest);
    const std::vector<uint64_t> oneCore = FrameDigests(false, sys::RasterLoops::OnePixel);
    ASSERT_GE(banded.size(), 290u);
    ASSERT_EQ(banded.size(), oneCore.size());
    EXPECT_GE(std::set<uint64_t>(banded.begin(), banded.end()).size(), 40u) << "fades, a tooltip and a slide";
    for (size_t i = 0; i < banded.size(); ++i)
        ASSERT_EQ(banded[i], oneCore[i]) << "frame " << i;
}

// Every frame of the splash and the gallery shows exactly what the game draws at that moment: the
// splash's fade-in, a device reset, a scene change, the tile's tooltip with the pointer pulsing over it,
// the tile sliding across the gallery and the pointer leaving it are each composed and shown on the next
// frame, while the frames of a still scene are presented unchanged.
TEST(StillFrames, EachChangeShowsOnTheNextFrameAndAStillSceneIsNotComposedAgain) {
    enum Stage { FadeIn, StillSplash, Reset, ToGallery, StillGallery, Tooltip, Sliding, Resting, Done };
    SampleRun run(true);
    Stage stage = FadeIn;
    size_t checked = 0, stageStart = 0;
    int fadeFrames = 0, stillFrames = 0, slideFrames = 0;
    float tileX = 300;
    bool resetComposed = false;
    std::vector<std::string> stale;
    std::vector<std::string> unchangedWhileMoving;
    // Events pushed by a step are taken after the frame that follows it: that frame is the last one of
    // the stage before, and the next stage counts from the one after.
    auto next = [&](Stage s) {
        stage = s;
        stageStart = run.Presents() + 1;
    };
    int status = run.Play([&](SteppedWindow& w) {
        if (run.Presents() == checked) // no new frame since the last step
            return false;
        checked = run.Presents();
        if (checked <= stageStart) // drawn before the events of this stage were taken
            return false;
        // Whether or not it was composed again, the picture is the drawing of the moment.
        if (!SamePicture(PictureOf(*g_pD3DDevice), DrawnAfresh(AppRender)))
            stale.push_back("stage " + std::to_string(stage) + ", frame " + std::to_string(checked));
        const bool changed = run.LastChanged();
        const size_t inStage = checked - stageStart;
        switch (stage) {
            case FadeIn:
                if (Ready("menu_splash"))
                    next(StillSplash);
                else if (g_pInterface && !g_pInterface->IsNotFading() && ++fadeFrames && !changed)
                    unchangedWhileMoving.push_back("fade frame " + std::to_string(checked));
                return false;
            case StillSplash:
                if (inStage < 3)
                    return false;
                stillFrames += changed ? 0 : 1;
                if (inStage < 10)
                    return false;
                g_pD3DDevice->SimulateLoss(); // the next present finds the device lost
                next(Reset);
                return false;
            case Reset:
                // The first frame after the reset is composed though it draws what the last one drew.
                if (inStage == 1)
                    resetComposed = changed;
                else
                    stillFrames += changed ? 0 : 1;
                if (inStage < 4)
                    return false;
                // The player would pass the front end first and start a game, which fills the hint meter;
                // the test does both at once. A charging meter turns the bar's dial every frame, and the bar
                // sets the dial's hand after drawing it, so a drawing made after the frame would show the
                // hand a frame further on.
                g_pEventLoop->RunScript("node set 1, scene change room_gallery", nullptr);
                next(ToGallery);
                return false;
            case ToGallery:
                if (Ready("room_gallery"))
                    next(StillGallery);
                return false;
            case StillGallery:
                if (inStage < 5)
                    return false;
                stillFrames += changed ? 0 : 1;
                w.Push(w.MouseEvent(EventType::MouseMove, 370, 370)); // over the tile
                next(Tooltip);
                return false;
            case Tooltip:
                // The pointer over the tile pulses, so no frame here is still.
                if (!changed)
                    unchangedWhileMoving.push_back("tooltip frame " + std::to_string(inStage));
                if (inStage < 5)
                    return false;
                w.Click(370, 370); // the tile slides 400 pixels right in half a second
                next(Sliding);
                return false;
            case Sliding: {
                // Each frame on which the tile stands elsewhere is composed.
                const float x = g_pCurrentScene->FindObject("tile")->m_vPos.x;
                if (x != tileX) {
                    slideFrames += 1;
                    if (!changed)
                        unchangedWhileMoving.push_back("slide frame " + std::to_string(inStage));
                }
                tileX = x;
                if (inStage <= 40)
                    return false;
                w.Push(w.MouseEvent(EventType::MouseMove, 1000, 150)); // off the tile's place, over the sky
                next(Resting);
                return false;
            }
            case Resting:
                // The tooltip goes and the arrow comes back on the next frame; then nothing moves.
                if (inStage == 1 && !changed)
                    unchangedWhileMoving.push_back("pointer leaving the tile");
                stillFrames += inStage > 2 && !changed ? 1 : 0;
                if (inStage < 5)
                    return false;
                next(Done);
                return true;
            case Done:
                return true;
        }
        return true;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(stage, Done);
    EXPECT_TRUE(stale.empty()) << stale.size() << " stale frames, the first: " << stale.front();
    EXPECT_TRUE(unchangedWhileMoving.empty()) << unchangedWhileMoving.front();
    EXPECT_GE(fadeFrames, 5);
    EXPECT_EQ(stillFrames, 8 + 3 + 1 + 3) << "still frames are presented unchanged";
    EXPECT_TRUE(resetComposed) << "the frame after the reset is composed";
    EXPECT_GE(slideFrames, 25) << "half a second of sliding";
    EXPECT_EQ(tileX, 700.0f);
}
