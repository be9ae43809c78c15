/*
 * Checks CAudioTrack through an AudioWorld, whose Run mixes headless output for a span of game
 * time and returns the samples. Whole and streamed sounds must come out sample-exact and then end.
 * Looping streams must keep going, and broken or missing sounds must be refused. Volume, fades,
 * pause and rewind must act on the track's buffer. The helpers gather output until a channel
 * empties and compare it sample by sample or by RMS. The OpenTrack fixture opens a one-second pack
 * tone before each of its tests.
 */
#include "platform/AudioTrack.h"
#include "platform/AudioManager.h"
#include "sys/SoundBuffer.h"
#include "sys/SoundDeviceHeadless.h"

#include "support/AudioWorld.h"
#include "support/OggMovieWriter.h"
#include "support/OggWriter.h"
#include "support/PackWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 0.01f; // 441 output frames

// Appends one game frame's output at a time until the track of the channel is gone (or 30 s have passed).
std::vector<int16_t> RunUntilChannelEmpty(AudioWorld& world, int channel) {
    std::vector<int16_t> out;
    // The channel is checked before each Run, so the returned output includes the frame in which
    // the track went away.
    for (int i = 0; i < 3000 && world.Manager().GetTrack(channel, 0); ++i) {
        const std::vector<int16_t> part = world.Run(kFrame);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Returns the first index at which actual differs from expected or runs out. When all of expected
// matches it returns expected.size(), and any extra samples in actual are ignored.
size_t FirstDifference(const std::vector<int16_t>& expected, const std::vector<int16_t>& actual,
                       size_t from = 0) {
    for (size_t i = from; i < expected.size(); ++i)
        if (i >= actual.size() || expected[i] != actual[i])
            return i;
    return expected.size();
}

// Root mean square of count samples starting at first. The caller keeps the range inside samples.
double Rms(const std::vector<int16_t>& samples, size_t first, size_t count) {
    double sum = 0.0;
    for (size_t i = first; i < first + count; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(count));
}

enum class Source { Pack, LooseStream, MovieStream };

struct DeliveryCase {
    const char* label;
    Source source;
    // The decoded length in bytes, at two bytes per 16-bit sample.
    size_t bytes;
};

// The ring holds 131072 bytes in two halves: 30000 ends in the first half, 100000 in the second, 200000 needs
// a refill. Every byte is heard, and the track ends within a frame of its last one.
TEST(AudioTrack, PlaysExactlyItsDecodedDataThenEnds) {
    const DeliveryCase cases[] = {
        {"whole from the packs", Source::Pack, 30000},
        {"stream inside the first half", Source::LooseStream, 30000},
        {"stream inside the second half", Source::LooseStream, 100000},
        {"stream longer than the ring", Source::LooseStream, 200000},
        {"stream ending on a half's edge", Source::LooseStream, 131072},
        {"sound of a movie with pictures", Source::MovieStream, 100000},
    };
    for (const DeliveryCase& test : cases) {
        SCOPED_TRACE(test.label);
        AudioWorld world;
        // ToneOgg takes a count of samples, so 30000 bytes asks for 15000 samples. The assertion
        // confirms the decoded length matches.
        const std::vector<uint8_t> ogg = ToneOgg(test.bytes / 2);
        const std::vector<int16_t> expected = DecodedSamples(ogg);
        ASSERT_EQ(expected.size() * 2, test.bytes);
        const char* name = "streams\\music\\tone.ogg";
        // Only the pack case plays a whole sound. The others stream a loose file, and the movie
        // case wraps the same Ogg data in a movie that also has pictures.
        if (test.source == Source::Pack)
            world.AddPack("sounds.pak", PackWriter().Add("sounds\\tone.ogg", ogg));
        else
            world.WriteFile("streams/music/tone.ogg",
                            test.source == Source::MovieStream ? MovieWithSound(ogg) : ogg);
        const bool stream = test.source != Source::Pack;
        ASSERT_TRUE(world.Manager().Play(stream ? name : "sounds\\tone.ogg", AUDIO_CHANNEL_MUSIC, stream,
                                         false, false, 0.0f));
        // Only a whole sound's buffer holds all of its decoded data at once, so its size must
        // equal the byte count.
        if (!stream) {
            EXPECT_EQ(world.Manager().GetTrack(AUDIO_CHANNEL_MUSIC, 0)->GetBuffer()->Size(), test.bytes);
        }

        const std::vector<int16_t> out = RunUntilChannelEmpty(world, AUDIO_CHANNEL_MUSIC);
        ASSERT_EQ(world.Manager().GetTrack(AUDIO_CHANNEL_MUSIC, 0), nullptr) << "the track ended";
        ASSERT_GE(out.size(), expected.size()) << "ended before all of its data was heard";
        // The output may run on for up to two 441-sample frames after the data, the time the
        // manager needs to notice the end.
        EXPECT_LE(out.size(), expected.size() + 2 * 441) << "ended a frame or two after its data";
        EXPECT_EQ(FirstDifference(expected, out), expected.size());
        EXPECT_TRUE(std::all_of(out.begin() + long(expected.size()), out.end(), [](int16_t s) {
            return s == 0;
        })) << "nothing but silence after the data";
    }
}

TEST(AudioTrack, ShortLoopingStreamStillPlaysAfterThreeLoops) {
    AudioWorld world;
    // One pass is 10000 samples, so one second of output (44100 samples) holds about 4.4 passes.
    const std::vector<uint8_t> ogg = ToneOgg(10000); // 20000 bytes, far less than one fill of the ring
    const std::vector<int16_t> expected = DecodedSamples(ogg);
    world.WriteFile("streams/ambient/hum.ogg", ogg);
    ASSERT_TRUE(
        world.Manager().Play("streams\\ambient\\hum.ogg", AUDIO_CHANNEL_AMBIENT, true, true, false, 0.0f));

    const std::vector<int16_t> out = world.Run(1.0f);
    const CAudioTrack* track = world.Manager().GetTrack(AUDIO_CHANNEL_AMBIENT, 0);
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->IsPlaying());
    EXPECT_TRUE(track->GetBuffer()->IsPlaying());
    const double toneRms = Rms(expected, 0, expected.size());
    // The last 4410 samples fall in the fifth pass, and their RMS must be within 10 percent of the
    // tone's RMS.
    EXPECT_NEAR(Rms(out, out.size() - 4410, 4410), toneRms, toneRms * 0.1)
        << "the last 0.1 s still holds the tone";
    // Away from the crosslapped seam, the fourth pass repeats the data.
    const size_t fourth = 3 * expected.size();
    // The fourth pass starts at sample 30000. Samples 2000 to 9500, every 97th one, must be within
    // 64 of the source.
    for (size_t i = 2000; i < expected.size() - 500; i += 97)
        ASSERT_NEAR(out[fourth + i], expected[i], 64) << "sample " << i << " of the fourth pass";
}

TEST(AudioTrack, StreamWithCorruptDataPlaysWhatItCanAndEnds) {
    AudioWorld world;
    std::vector<uint8_t> ogg = ToneOgg(441000); // 10 s, cut off after about 2.5 s of it
    // The file keeps only the first two fifths of its bytes, followed by 30000 bytes of generated
    // filler.
    ogg.resize(ogg.size() * 2 / 5);
    for (int i = 0; i < 30000; ++i)
        ogg.push_back(static_cast<uint8_t>(i * 7919 >> 3));
    world.WriteFile("streams/music/broken.ogg", ogg);
    ASSERT_TRUE(
        world.Manager().Play("streams\\music\\broken.ogg", AUDIO_CHANNEL_MUSIC, true, false, false, 0.0f));
    const std::vector<int16_t> out = RunUntilChannelEmpty(world, AUDIO_CHANNEL_MUSIC);
    EXPECT_EQ(world.Manager().GetTrack(AUDIO_CHANNEL_MUSIC, 0), nullptr);
    // The output must stop short of 4 s, which is less than half of the whole tone, while its
    // first 0.1 s must still carry sound.
    EXPECT_LT(out.size(), size_t{4 * 44100}) << "ended after the part that could be decoded";
    EXPECT_GT(Rms(out, 0, 4410), 1000.0);
}

// Each of these cannot be opened, whole from the packs or streamed: the play request fails and leaves no
// track (and, in the sanitizer build, no open pack stream or file behind).
TEST(AudioTrack, SoundsThatCannotBeOpenedAreRefused) {
    // Only the first third of a 0.1 s tone's bytes are kept. The silence case encodes an empty
    // sample list.
    std::vector<uint8_t> headersOnly = ToneOgg(4410);
    headersOnly.resize(headersOnly.size() / 3);
    const std::vector<uint8_t> silence = EncodeOggVorbis({}, 1, AudioWorld::kRate);
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"not Ogg Vorbis", std::vector<uint8_t>(5000, 0x42)},
        {"three channels", ToneOgg(4410, 441.0, 3)},
        {"no sound in it", silence},
        {"headers and no audio", headersOnly},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        AudioWorld world;
        world.AddPack("sounds.pak", PackWriter().Add("sounds\\bad.ogg", test.bytes));
        world.WriteFile("streams/music/bad.ogg", test.bytes);
        // The same bytes sit both in the pack and as a loose file, so each case is refused both
        // whole and streamed.
        for (bool stream : {false, true}) {
            const char* name = stream ? "streams\\music\\bad.ogg" : "sounds\\bad.ogg";
            EXPECT_FALSE(world.Manager().Play(name, AUDIO_CHANNEL_EFFECTS, stream, false, false, 0.0f))
                << stream;
            EXPECT_EQ(world.Manager().GetTrack(AUDIO_CHANNEL_EFFECTS, 0), nullptr);
        }
    }
    // A name that is found nowhere fails in both modes.
    AudioWorld world;
    EXPECT_FALSE(
        world.Manager().Play("sounds\\missing.ogg", AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f));
    EXPECT_FALSE(
        world.Manager().Play("streams\\missing.ogg", AUDIO_CHANNEL_EFFECTS, true, false, false, 0.0f));
}

class OpenTrack : public testing::Test {
protected:
    void SetUp() override {
        m_world.AddPack("sounds.pak", PackWriter().Add("sounds\\tone.ogg", ToneOgg(44100)));
        // An ASSERT inside SetUp fails the test, and the test body is then skipped.
        ASSERT_TRUE(m_track.Open(&m_track, "sounds\\tone.ogg", false, true));
    }
    int BufferVolume() const { return m_track.GetBuffer()->Volume(); }
    uint32_t Position() const { return m_track.GetBuffer()->Position(); }

    AudioWorld m_world;
    CAudioTrack m_track;
};

TEST_F(OpenTrack, VolumeIsClampedAndSetInHundredthsOfADecibel) {
    const struct {
        float volume;
        float kept;
        int hundredths;
    } cases[] = {
        {1.0f, 1.0f, 0},          {0.5f, 0.5f, -1250}, {0.0f, 0.0f, -10000},  {0.01f, 0.01f, -2475},
        {0.7333f, 0.7333f, -666}, {1.1f, 1.0f, 0},     {-0.2f, 0.0f, -10000},
    };
    for (const auto& test : cases) {
        m_track.SetVolume(test.volume);
        EXPECT_FLOAT_EQ(m_track.GetVolume(), test.kept) << test.volume;
        EXPECT_EQ(BufferVolume(), test.hundredths) << test.volume;
    }
}

TEST_F(OpenTrack, FadesInAndStopsWithAFadeOut) {
    // The fade starts from silence and rises by 1/fade per second. After 0.5 s the volume is 0.5,
    // and after another 0.75 s it is capped at 1.0.
    m_track.Play(1.0f, 1.0f);
    EXPECT_EQ(m_track.GetState(), AUDIO_TRACK_PLAYING);
    EXPECT_FLOAT_EQ(m_track.GetVolume(), 0.0f);
    EXPECT_TRUE(m_track.Update(0.5f));
    EXPECT_FLOAT_EQ(m_track.GetVolume(), 0.5f);
    EXPECT_TRUE(m_track.Update(0.75f));
    EXPECT_FLOAT_EQ(m_track.GetVolume(), 1.0f);

    m_track.SetVolume(0.8f);
    // The fade-out runs from the current 0.8 down to 0 over 2 s, so the volume is 0.4 at 1 s. The
    // second Update reaches zero, stops the buffer and returns false.
    m_track.Stop(2.0f);
    EXPECT_EQ(m_track.GetState(), AUDIO_TRACK_FADING_TO_STOP);
    EXPECT_TRUE(m_track.Update(1.0f));
    EXPECT_NEAR(m_track.GetVolume(), 0.4f, 1e-6);
    EXPECT_TRUE(m_track.GetBuffer()->IsPlaying());
    EXPECT_FALSE(m_track.Update(1.0f));
    EXPECT_EQ(m_track.GetState(), AUDIO_TRACK_STOPPED);
    EXPECT_FALSE(m_track.GetBuffer()->IsPlaying());
    EXPECT_TRUE(m_track.IsFinished());
    m_track.Play(1.0f, 0.0f);
    EXPECT_EQ(m_track.GetState(), AUDIO_TRACK_STOPPED) << "a stopped track stays stopped";
}

TEST_F(OpenTrack, PausedTrackResumesWhereItWasAtItsVolume) {
    m_track.Play(0.6f, 0.0f);
    m_world.Run(0.1f);
    m_track.Pause(0.0f);
    const uint32_t pausedAt = Position();
    EXPECT_GT(pausedAt, 0u);
    EXPECT_EQ(m_track.GetState(), AUDIO_TRACK_PAUSED);
    EXPECT_FALSE(m_track.IsFinished());
    // A paused track still reports itself alive to Update, and its buffer position does not move.
    EXPECT_TRUE(m_track.Update(0.1f));
    m_world.Run(0.1f);
    EXPECT_EQ(Position(), pausedAt);

    // Resuming ignores the requested volume and fade, and restores the 0.6 the track had. 0.1 s
    // advances the position by 4410 samples of 2 bytes each.
    m_track.Play(1.0f, 2.0f);
    EXPECT_EQ(m_track.GetState(), AUDIO_TRACK_PLAYING);
    EXPECT_FLOAT_EQ(m_track.GetVolume(), 0.6f);
    m_world.Run(0.1f);
    EXPECT_EQ(Position(), pausedAt + 4410 * 2);

    // A pause with a fade goes silent, then halts, and comes back at the volume it had.
    m_track.Pause(1.0f);
    EXPECT_EQ(m_track.GetState(), AUDIO_TRACK_FADING_TO_PAUSE);
    m_track.Update(0.5f);
    // Halfway through the 1 s fade the volume is half of 0.6. At the end, the state becomes paused
    // and the buffer halts.
    EXPECT_NEAR(m_track.GetVolume(), 0.3f, 1e-6);
    m_track.Update(0.5f);
    EXPECT_EQ(m_track.GetState(), AUDIO_TRACK_PAUSED);
    EXPECT_FALSE(m_track.GetBuffer()->IsPlaying());
    m_track.Play(1.0f, 0.0f);
    EXPECT_EQ(m_track.GetState(), AUDIO_TRACK_PLAYING);
    EXPECT_FLOAT_EQ(m_track.GetVolume(), 0.6f);
    EXPECT_TRUE(m_track.GetBuffer()->IsPlaying());
}

TEST(AudioTrack, RewindingAPlayingStreamRestartsItWithoutLeavingPlay) {
    AudioWorld world;
    const std::vector<uint8_t> ogg = ToneOgg(100000);
    const std::vector<int16_t> expected = DecodedSamples(ogg);
    world.WriteFile("streams/music/long.ogg", ogg);
    ASSERT_TRUE(
        world.Manager().Play("streams\\music\\long.ogg", AUDIO_CHANNEL_MUSIC, true, false, false, 0.0f));
    world.Run(2.0f); // past a refill of the ring
    // The name is matched regardless of case. The track restarts in place and stays playing, and
    // its next second equals the first 44100 decoded samples.
    world.Manager().RewindByName("STREAMS\\music\\LONG.ogg");
    CAudioTrack* track = world.Manager().GetTrack(AUDIO_CHANNEL_MUSIC, 0);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetState(), AUDIO_TRACK_PLAYING);
    EXPECT_TRUE(track->GetBuffer()->IsPlaying());
    const std::vector<int16_t> out = world.Run(1.0f);
    const std::vector<int16_t> start(expected.begin(), expected.begin() + 44100);
    EXPECT_EQ(FirstDifference(start, out), start.size());

    // A stream whose file has gone cannot start over: it stops.
    std::filesystem::remove(world.Folder().Path() / "streams/music/long.ogg");
    // Rewinding reopens the file. With the file gone the track stops, and the manager drops it on
    // the next frame.
    track->Rewind();
    EXPECT_EQ(track->GetState(), AUDIO_TRACK_STOPPED);
    world.Run(kFrame);
    EXPECT_EQ(world.Manager().GetTrack(AUDIO_CHANNEL_MUSIC, 0), nullptr);
}

} // namespace
