/*
 * Drives a real CAudioManager against SDL's disk driver, which writes the mixed output to a raw
 * file, then reads that file back to measure the streamed tone's length and pitch. The two
 * ScopedEnv values must be in place before Init, so that the device opens the disk driver and its
 * file. The manager lives in an inner scope, so it is destroyed before the file is read.
 */
#include "platform/AudioManager.h"
#include "sys/SoundDevice.h"

#include "support/AudioWorld.h"
#include "support/OggWriter.h"
#include "support/ScopedEnv.h"
#include "support/SoundToneAnalysis.h"
#include "support/TempDir.h"
#include "support/TestGameFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The real output thread mixes while the game's thread refills the stream: a three-second stereo tone
// (five refills of the ring) comes out of SDL's file-writing driver whole, in tune and without gaps.
TEST(AudioOutput, StreamedToneReachesTheSdlOutputWhole) {
    TempDir dir;
    const auto outputFile = dir.Path() / "output.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", outputFile.string());
    TestGameFolder folder;
    constexpr double kFrequency = 441.0;
    constexpr double kSeconds = 3.0;
    const std::vector<uint8_t> ogg = EncodeOggVorbis(SineTone(2, 44100, kFrequency, kSeconds), 2, 44100);
    folder.WriteFile("streams/music/tone.ogg",
                     std::string_view(reinterpret_cast<const char*>(ogg.data()), ogg.size()));

    int outputRate = 0;
    {
        CAudioManager manager;
        ASSERT_TRUE(manager.Init());
        outputRate = manager.GetDevice()->OutputRate();
        ASSERT_TRUE(manager.Play("streams\\music\\tone.ogg", AUDIO_CHANNEL_MUSIC, true, false, false, 0.0f));
        // The 15 s deadline bounds the wait if the track never ends. Each Update tick stands in
        // for one game frame, and the stream is refilled from those ticks while SDL's thread
        // mixes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (manager.GetTrack(AUDIO_CHANNEL_MUSIC, 0) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            manager.Update(0.016f);
        }
        // If the deadline passed with the track still on the channel, the test stops here rather
        // than measuring a cut-off file.
        ASSERT_EQ(manager.GetTrack(AUDIO_CHANNEL_MUSIC, 0), nullptr) << "the stream ended";
    }

    const std::vector<int16_t> samples = tone::ReadRawSamples(outputFile);
    const size_t frames = samples.size() / 2;
    // A frame counts as audible when the magnitude of its left sample exceeds 200. Leading and
    // trailing quiet frames are trimmed, so at an output rate of 44100 the tone should span 132300
    // frames, which is 3.0 s.
    auto audible = [&](size_t frame) { return std::abs(samples[frame * 2]) > 200; };
    size_t first = 0;
    while (first < frames && !audible(first))
        ++first;
    size_t last = frames;
    while (last > first && !audible(last - 1))
        --last;
    const double heardSeconds = double(last - first) / outputRate;
    EXPECT_NEAR(heardSeconds, kSeconds, 0.01);

    // The 0.1 s windows start at 0.05 s, 0.15 s and so on, up to 2.85 s, measured from the first
    // audible frame. Each must show the left channel at half of full scale at 441 Hz, within 5
    // percent, so no window may fall in a gap.
    const size_t window = size_t(outputRate) / 10;
    for (double at = 0.05; at + 0.1 < kSeconds; at += 0.1) {
        const auto left = tone::Channel(samples, 2, 0, first + size_t(at * outputRate), window);
        ASSERT_NEAR(tone::MagnitudeAt(left, kFrequency, outputRate), 0.5 * 32767, 0.05 * 32767)
            << "at " << at << " s";
    }
}

} // namespace
