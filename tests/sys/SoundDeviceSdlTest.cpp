/*
 * Checks the SDL-backed sound device end to end. SDL's disk driver captures what the mixer
 * produces, so a resampled mono tone can be measured in the written file. An unknown driver name
 * shows the device falling back to silence while buffers keep their state. The headless switch
 * makes OpenSoundDevice return a device whose time moves only when the test advances it.
 */
#include "sys/SoundDeviceSdl.h"
#include "SoundFilledBuffer.h"
#include "support/OggWriter.h"
#include "support/ScopedEnv.h"
#include "support/SoundToneAnalysis.h"
#include "support/TempDir.h"
#include "sys/SoundDeviceHeadless.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

namespace {

// SDL's file-writing driver runs the real callback at the real pace and stores what it is given.
TEST(SoundDeviceSdl, MixesAResampledMonoToneIntoBothSidesOfTheOutput) {
    TempDir dir;
    const auto outputFile = dir.Path() / "output.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", outputFile.string());

    constexpr double kFrequency = 1000.0;
    constexpr double kAmplitude = 0.5;
    int outputRate = 0;
    {
        sys::SoundDeviceSdl device;
        ASSERT_TRUE(device.HasSound()) << device.FailureReason();
        outputRate = device.OutputRate();
        // A 22050 Hz buffer makes the device resample to its own output rate, and 0.4 s outlasts
        // the quarter-second window measured below.
        auto buffer = FilledBuffer(device, 1, 22050, SineTone(1, 22050, kFrequency, 0.4, kAmplitude));
        ASSERT_TRUE(buffer);
        buffer->Play(false);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (buffer->IsPlaying() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(buffer->IsPlaying()) << "a 0.4 s sound played once has ended";
    }

    const auto samples = tone::ReadRawSamples(outputFile);
    const size_t frames = samples.size() / 2;
    // Output frames are stereo pairs of 16-bit samples. Leading all-zero frames are skipped so the
    // window starts where the tone does.
    size_t start = 0;
    while (start < frames && samples[start * 2] == 0 && samples[start * 2 + 1] == 0)
        ++start;
    const size_t window = static_cast<size_t>(outputRate) / 4;
    ASSERT_GE(frames, start + window) << "a quarter second of the tone was written";

    const auto left = tone::Channel(samples, 2, 0, start, window);
    const auto right = tone::Channel(samples, 2, 1, start, window);
    EXPECT_EQ(left, right) << "a mono buffer is heard the same on both sides";
    // A 1000 Hz tone crosses zero twice per cycle, so a quarter second gives 2 * 1000 / 4 = 500
    // crossings, give or take 4 at the window's edges.
    EXPECT_NEAR(tone::ZeroCrossings(left), 2 * kFrequency / 4, 4);
    const double atTone = tone::MagnitudeAt(left, kFrequency, outputRate);
    // Half of full scale is 0.5 * 32767, about 16384, allowed 3 % (about 983) either way.
    EXPECT_NEAR(atTone, kAmplitude * 32767, 0.03 * 32767);
    EXPECT_LT(tone::MagnitudeAt(left, 1500.0, outputRate), atTone / 50);
    EXPECT_LT(tone::MagnitudeAt(left, 700.0, outputRate), atTone / 50);
}

TEST(SoundDeviceSdl, WithoutAnAudioDeviceRunsSilentAndBuffersStillWork) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    sys::SoundDeviceSdl device;
    EXPECT_FALSE(device.HasSound());
    EXPECT_FALSE(device.FailureReason().empty());
    EXPECT_GT(device.OutputRate(), 0);

    auto buffer = FilledBuffer(device, 2, 22050, SineTone(2, 22050, 440.0, 0.1));
    ASSERT_TRUE(buffer);
    buffer->SetVolume(-1250);
    EXPECT_EQ(buffer->Volume(), -1250);
    buffer->Play(false);
    // Nothing mixes without a device, so after 50 ms the buffer still counts as playing and its
    // position stays at 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_EQ(buffer->Position(), 0u) << "nothing plays, so nothing moves";
    EXPECT_TRUE(buffer->SetPosition(400));
    EXPECT_EQ(buffer->Position(), 400u);
    buffer->Stop();
    EXPECT_FALSE(buffer->IsPlaying());
}

TEST(SoundDevice, HeadlessSwitchChoosesTheDeviceThatWaitsForTheTest) {
    // The switch is turned back off right after opening, and the device already opened stays
    // headless.
    sys::SetHeadlessSound(true);
    auto device = sys::OpenSoundDevice();
    sys::SetHeadlessSound(false);
    ASSERT_TRUE(device);
    auto* headless = dynamic_cast<sys::SoundDeviceHeadless*>(device.get());
    ASSERT_NE(headless, nullptr);
    auto buffer = device->CreateBuffer(1, 44100, 44100 * 2);
    ASSERT_TRUE(buffer);
    buffer->Play(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(buffer->Position(), 0u);
    headless->Advance(250);
    // Advance(250) is a quarter second: 44100 / 4 = 11025 mono frames of 2 bytes, which is 22050
    // bytes and still inside the two-second buffer.
    EXPECT_EQ(buffer->Position(), 44100u / 4 * 2);
}

} // namespace
