/*
 * Runs sound and stop script lines through a CEventLoop against an AudioWorld holding a pack of
 * three tones and one loose stream file. Run queues a line, then Continue updates the interpreter
 * at zero time, so commands start but no audio time passes. m_world.Run advances playback time for
 * fades and track ends. The tests check four things: which file, channel, loop and stream flags a
 * command picks, whether the interpreter stays busy, how fades shape volume, and when stop takes
 * effect.
 */
#include "core/EventLoop.h"
#include "platform/AudioManager.h"
#include "platform/AudioTrack.h"

#include "support/AudioWorld.h"
#include "support/PackWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SoundCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        m_world.AddPack("sounds.pak", PackWriter()
                                          .Add("sounds\\click.ogg", ToneOgg(4410))
                                          .Add("sounds\\bell.ogg", ToneOgg(44100))
                                          .Add("sounds\\theme.ogg", ToneOgg(8820)));
        // The ambient sound exists only as a loose file, and the case table shows it is found by
        // name and played as a stream.
        m_world.WriteFile("streams/ambient/birds.ogg", ToneOgg(22050));
    }
    CAudioManager& Manager() { return m_world.Manager(); }
    // Runs the line's commands as far as they go without time passing: one starts per interpreter update.
    void Run(const char* line) {
        m_interpreter.RunScript(line, nullptr);
        Continue();
    }
    void Continue() {
        // Eight zero-time updates let a line of up to eight commands start them all.
        for (int i = 0; i < 8; ++i)
            m_interpreter.Update(0.0f);
    }

    AudioWorld m_world;
    CEventLoop m_interpreter;
};

TEST_F(SoundCommandsTest, ModesChooseFileChannelLoopAndStreamAndOnlyABlockingOneShotWaits) {
    struct Case {
        const char* line;
        const char* file; // null: nothing plays
        int channel;
        bool loop;
        bool stream;
        bool waits;
    };
    // Only plain "sound" without loop or music blocks the script. "sounda", LOOP in any case,
    // music and ambient all return at once. A missing or absent name plays nothing and does not
    // block.
    const Case cases[] = {
        {"sound click", "sounds\\click.ogg", AUDIO_CHANNEL_EFFECTS, false, false, true},
        {"sounda click", "sounds\\click.ogg", AUDIO_CHANNEL_EFFECTS, false, false, false},
        {"SOUND click LOOP", "sounds\\click.ogg", AUDIO_CHANNEL_EFFECTS, true, false, false},
        {"sounda theme music", "sounds\\theme.ogg", AUDIO_CHANNEL_MUSIC, true, false, false},
        {"sound birds ambient", "streams\\ambient\\birds.ogg", AUDIO_CHANNEL_AMBIENT, true, true, false},
        {"sound click null 2", "sounds\\click.ogg", AUDIO_CHANNEL_EFFECTS, false, false, true},
        {"sound missing", nullptr, 0, false, false, false},
        {"sound", nullptr, 0, false, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        Run(test.line);
        EXPECT_EQ(m_interpreter.IsBusy(), test.waits);
        // Cases that play nothing have channel 0, so this checks that slot 0 of channel 0 stays
        // empty.
        const CAudioTrack* track = Manager().GetTrack(test.channel, 0);
        if (!test.file) {
            EXPECT_EQ(track, nullptr);
            continue;
        }
        ASSERT_NE(track, nullptr);
        EXPECT_STREQ(track->GetName(), test.file);
        EXPECT_EQ(track->IsLooping(), test.loop);
        EXPECT_EQ(track->IsStream(), test.stream);
        EXPECT_EQ(track->GetState(), AUDIO_TRACK_PLAYING);
        // A blocking case is cleared and its track stopped without a fade, so the next case starts
        // idle with an empty channel.
        m_interpreter.ClearEvents();
        Manager().StopByName(test.file, 0.0f);
    }
}

TEST_F(SoundCommandsTest, FadeSecondsFadeTheSoundIn) {
    Run("sounda bell null 2");
    const CAudioTrack* track = Manager().GetTrack(AUDIO_CHANNEL_EFFECTS, 0);
    ASSERT_NE(track, nullptr);
    EXPECT_FLOAT_EQ(track->GetVolume(), 0.0f);
    m_world.Run(0.5f);
    // The fade-in is linear: 0.5 s into a 2 s fade gives a volume of 0.5 / 2 = 0.25.
    EXPECT_NEAR(track->GetVolume(), 0.25f, 0.01f);
}

TEST_F(SoundCommandsTest, BlockingSoundCompletesWhenAnyEffectEnds) {
    Run("sound bell, sounda theme music");
    ASSERT_TRUE(m_interpreter.IsCurrentCommand("sound"));
    // This click is started through the manager, not the script. Its ending still completes the
    // waiting "sound bell".
    Manager().Play("sounds\\click.ogg", AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f);
    m_world.Run(0.2f);
    Continue();
    EXPECT_TRUE(Manager().IsPlaying("sounds\\bell.ogg")) << "the bell still rings";
    EXPECT_TRUE(Manager().IsPlaying("sounds\\theme.ogg")) << "the ended click let the script go on";
    EXPECT_FALSE(m_interpreter.IsBusy());
}

TEST_F(SoundCommandsTest, StopFadesOutTheNamedSoundsAndCompletesAtOnce) {
    // The stop name matches regardless of case, 1 is the fade in seconds, and the command does not
    // wait for the fade.
    Run("sounda bell loop, sounda theme music, stop BELL 1");
    EXPECT_FALSE(m_interpreter.IsBusy());
    const CAudioTrack* bell = Manager().GetTrack(AUDIO_CHANNEL_EFFECTS, 0);
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->GetState(), AUDIO_TRACK_FADING_TO_STOP);
    // 1.1 s outlasts the 1 s fade, so the bell track is gone.
    m_world.Run(1.1f);
    EXPECT_EQ(Manager().GetTrack(AUDIO_CHANNEL_EFFECTS, 0), nullptr);
    EXPECT_TRUE(Manager().IsPlaying("sounds\\theme.ogg"));

    Run("stop theme");
    EXPECT_EQ(Manager().GetTrack(AUDIO_CHANNEL_MUSIC, 0), nullptr) << "no fade: gone at once";
}

} // namespace
