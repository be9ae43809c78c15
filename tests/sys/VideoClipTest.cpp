/*
 * Tests clip playback timing through the video manager, using generated ramp clips whose frames
 * RampFrameIndex can identify. A fixture decodes a ten-frame, 4 fps clip from memory. Each test
 * moves time only with manager.update and reads a frame with getNextFrame followed by popFrame, so
 * each frame counts as delivered once. Parameterised suites vary the update step and the frame
 * rate. Further tests cover pause, restart, seek, auto-restart, steps that move nothing, and the
 * manager's singleton and its list of clips.
 */
#include "support/VideoTestClips.h"
#include "sys/TheoraVideoManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using sys::TheoraVideoClip;
using sys::TheoraVideoManager;

namespace {

// Ten ramp frames at 4 frames a second: frame n is due from n / 4 s, the clip lasts 2.5 s.
class TenFrameClip : public testing::Test {
protected:
    void SetUp() override {
        // RampClip(10, 4) gives ten frames at 4 frames a second: 10 / 4 = 2.5 s, the duration the
        // tests below rely on.
        clip = manager.createVideoClipFromMemory(RampClip(10, 4), sys::TH_RGBA);
        ASSERT_NE(clip, nullptr);
    }
    // The frame delivered now (-1 for none), popped as the game does.
    int Fetch() {
        const int shown = RampFrameIndex(clip->getNextFrame());
        // Popping is what makes a second Fetch without an update return -1, so a repeated frame
        // shows up as a failure.
        clip->popFrame();
        return shown;
    }
    void Advance(float seconds, int steps) {
        for (int i = 0; i < steps; ++i)
            manager.update(seconds);
    }

    TheoraVideoManager manager{2};
    TheoraVideoClip* clip = nullptr;
};

struct StepCase {
    int numerator; // the update step as a fraction of a second
    int denominator;
};

class ClipSteps : public TenFrameClip, public testing::WithParamInterface<StepCase> {};

// After each step the frame due at the summed time arrives once (frames passed over are dropped); the clip is
// done from 2.5 s and then holds its last frame. 0.35 s as a float is a little short: five of them must still
// reach frame 7.
TEST_P(ClipSteps, DeliverEachDueFrameOnceAndFinishAtTheDuration) {
    const StepCase step = GetParam();
    const float seconds = static_cast<float>(step.numerator) / static_cast<float>(step.denominator);
    EXPECT_EQ(Fetch(), 0);
    int last = 0;
    // Runs while the summed time i * numerator / denominator stays within 3 s, past the 2.5 s end.
    // For the 1/4 step that is twelve steps.
    for (int i = 1; i * step.numerator <= 3 * step.denominator; ++i) {
        manager.update(seconds);
        // The frame due is floor(time * 4), worked in integers so float rounding cannot move it,
        // and capped at the last frame. For 7/20 at i = 5: 5 * 7 * 4 / 20 = 7.
        const int due = std::min(i * step.numerator * 4 / step.denominator, 9);
        // Once the clip holds frame 9, due equals last and no new frame is expected.
        EXPECT_EQ(Fetch(), due > last ? due : -1) << "after " << i << " steps";
        last = due;
        // time >= 2.5 s rewritten as i * numerator * 2 >= 5 * denominator. For the 1/2 step, i = 5
        // is the first ended step.
        const bool ended = i * step.numerator * 2 >= 5 * step.denominator;
        EXPECT_EQ(clip->isDone(), ended) << "after " << i << " steps";
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, ClipSteps,
                         testing::Values(StepCase{1, 4}, StepCase{1, 10}, StepCase{1, 2}, StepCase{7, 20}),
                         [](const testing::TestParamInfo<StepCase>& info) {
                             // Builds names such as "1In4", since a test name must not contain a
                             // slash.
                             return std::to_string(info.param.numerator) + "In" +
                                    std::to_string(info.param.denominator);
                         });

TEST_F(TenFrameClip, SizeAndDuration) {
    EXPECT_EQ(clip->getWidth(), 16);
    EXPECT_EQ(clip->getHeight(), 16);
    EXPECT_FLOAT_EQ(clip->getDuration(), 2.5f);
    const sys::TheoraVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getWidth(), 16);
    EXPECT_EQ(frame->getHeight(), 16);
}

TEST_F(TenFrameClip, AFrameStaysUntilPopped) {
    // 0.5 s at 4 fps makes frame 2 due; frames 0 and 1 are passed over.
    manager.update(0.5f);
    sys::TheoraVideoFrame* first = clip->getNextFrame();
    EXPECT_EQ(RampFrameIndex(first), 2);
    EXPECT_EQ(clip->getNextFrame(), first);
    clip->popFrame();
    EXPECT_EQ(clip->getNextFrame(), nullptr);
}

TEST_F(TenFrameClip, PausedClipKeepsItsTime) {
    clip->pause();
    EXPECT_EQ(Fetch(), 0) << "a paused clip still hands out the frame it stands on";
    // Five seconds is well past the 2.5 s duration, yet a paused clip neither advances nor
    // finishes.
    Advance(1.0f, 5);
    EXPECT_EQ(Fetch(), -1);
    EXPECT_FALSE(clip->isDone());
    clip->play();
    manager.update(0.25f);
    EXPECT_EQ(Fetch(), 1);
}

TEST_F(TenFrameClip, RestartGoesBackToTheFirstFrame) {
    // 6 * 0.5 = 3 s, beyond the 2.5 s end.
    Advance(0.5f, 6);
    EXPECT_TRUE(clip->isDone());
    EXPECT_EQ(Fetch(), 9);
    clip->restart();
    EXPECT_FALSE(clip->isDone());
    EXPECT_EQ(Fetch(), 0);
    manager.update(0.25f);
    EXPECT_EQ(Fetch(), 1);

    clip->pause();
    clip->restart();
    EXPECT_EQ(Fetch(), 0);
    manager.update(0.25f);
    EXPECT_EQ(Fetch(), -1) << "restart keeps a paused clip paused";
}

TEST_F(TenFrameClip, SeekGoesToTheFrameDueThen) {
    Advance(0.5f, 6);
    EXPECT_EQ(Fetch(), 9);
    // 1.3 s * 4 = 5.2, so frame 5. The seek also clears the done state.
    clip->seek(1.3f);
    EXPECT_FALSE(clip->isDone());
    EXPECT_EQ(Fetch(), 5);
    manager.update(0.25f);
    EXPECT_EQ(Fetch(), 6);
    // A negative time lands on the first frame.
    clip->seek(-1.0f);
    EXPECT_EQ(Fetch(), 0);
    // A time past the duration finishes the clip on its last frame.
    clip->seek(99.0f);
    EXPECT_TRUE(clip->isDone());
    EXPECT_EQ(Fetch(), 9);
    // 2.3 s * 4 = 9.2, so frame 9 is due, which was handed out before the previous seek.
    clip->seek(2.3f);
    EXPECT_EQ(Fetch(), -1) << "the frame due is the one handed out last";
    // 0.6 s * 4 = 2.4: seeking backwards hands out frame 2 again.
    clip->seek(0.6f);
    EXPECT_EQ(Fetch(), 2);
}

TEST_F(TenFrameClip, AutoRestartStartsOverCarryingTheTimeLeft) {
    clip->setAutoRestart(true);
    // 9 * 0.25 = 2.25 s makes frame 9 due, just short of the end.
    Advance(0.25f, 9);
    EXPECT_EQ(Fetch(), 9);
    // Reaches exactly 2.5 s; with auto-restart the clip wraps to 0 s instead of finishing.
    manager.update(0.25f);
    EXPECT_FALSE(clip->isDone());
    EXPECT_EQ(Fetch(), 0);
    Advance(0.25f, 9);
    EXPECT_EQ(Fetch(), 9);
    manager.update(0.75f); // 3.0 s into a 2.5 s clip: 0.5 s into the second round
    EXPECT_EQ(Fetch(), 2);
    manager.update(0.25f);
    EXPECT_EQ(Fetch(), 3);
}

TEST_F(TenFrameClip, StepsThatMoveNothing) {
    manager.update(0.0f);
    manager.update(-1.0f);
    // Zero, negative and NaN steps must all leave the clock where it was.
    manager.update(std::nanf(""));
    EXPECT_EQ(Fetch(), 0);
    manager.update(0.25f);
    EXPECT_EQ(Fetch(), 1);
}

struct DurationCase {
    int frames;
    uint32_t fpsNumerator;
    uint32_t fpsDenominator;
    float seconds;
};

class ClipDuration : public testing::TestWithParam<DurationCase> {};

TEST_P(ClipDuration, IsFrameCountOverFrameRate) {
    const DurationCase& c = GetParam();
    TheoraVideoManager manager(2);
    TheoraVideoClip* clip =
        manager.createVideoClipFromMemory(RampClip(c.frames, c.fpsNumerator, c.fpsDenominator), sys::TH_RGBA);
    ASSERT_NE(clip, nullptr);
    // Duration = frames * denominator / numerator; for example 6 * 1001 / 30000 = 0.2002 s.
    EXPECT_NEAR(clip->getDuration(), c.seconds, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Rates, ClipDuration,
                         testing::Values(DurationCase{1, 25, 1, 0.04f}, DurationCase{3, 25, 1, 0.12f},
                                         DurationCase{6, 30000, 1001, 0.2002f},
                                         DurationCase{44, 10, 1, 4.4f}));

TEST(TheoraVideoManager, IsTheSingletonWhileItLives) {
    EXPECT_EQ(TheoraVideoManager::getSingleton(), nullptr);
    {
        TheoraVideoManager manager(2);
        EXPECT_EQ(TheoraVideoManager::getSingleton(), &manager);
    }
    EXPECT_EQ(TheoraVideoManager::getSingleton(), nullptr);
}

TEST(TheoraVideoManager, MovesEveryPlayingClipAndForgetsDestroyedOnes) {
    TheoraVideoManager manager(2);
    const auto bytes = RampClip(10, 4);
    TheoraVideoClip* playing = manager.createVideoClipFromMemory(bytes, sys::TH_RGBA);
    TheoraVideoClip* paused = manager.createVideoClipFromMemory(bytes, sys::TH_RGBA);
    TheoraVideoClip* destroyed = manager.createVideoClipFromMemory(bytes, sys::TH_RGBA);
    ASSERT_TRUE(playing && paused && destroyed);
    paused->pause();
    manager.destroyVideoClip(destroyed);
    // A null clip is accepted and changes nothing.
    manager.destroyVideoClip(nullptr);
    // This update must move only the playing clip and must skip the destroyed one.
    manager.update(0.5f);
    EXPECT_EQ(RampFrameIndex(playing->getNextFrame()), 2);
    EXPECT_EQ(RampFrameIndex(paused->getNextFrame()), 0);
}

} // namespace
