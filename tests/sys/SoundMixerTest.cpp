/*
 * Drives the headless device's mixer by hand: each test fills buffers, plays them and calls Mix
 * for a number of output frames. It then reads the interleaved stereo 16-bit result or the
 * buffer's byte position. Together the cases cover volume scaling and clamping, clipping of summed
 * buffers, and interpolation between rates. They also cover looping and play-once ends, stop and
 * resume, lock rules, accepted formats, a second mixing thread, and a buffer outliving its device.
 */
#include "SoundFilledBuffer.h"
#include "sys/SoundDeviceHeadless.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using sys::SoundBuffer;
using sys::SoundDeviceHeadless;

// Buffers at this rate give one output frame per source frame, so no interpolation shows.
constexpr int kOutputRate = 44100;

std::vector<int16_t> Constant(size_t count, int16_t value) {
    return std::vector<int16_t>(count, value);
}

// 1, 2, 3, ... so that every output frame tells which source frame it came from.
std::vector<int16_t> Counting(size_t count, int step = 1) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>((i + 1) * step);
    return samples;
}

// Output frames are left, right pairs, so frame f sits at samples 2f and 2f + 1.
int16_t Left(const std::vector<int16_t>& out, size_t frame) {
    return out[frame * 2];
}
int16_t Right(const std::vector<int16_t>& out, size_t frame) {
    return out[frame * 2 + 1];
}

struct VolumeCase {
    int volume;
    int16_t expected; // output of a mono buffer holding 10000, rounded to the nearest
};

class SoundMixerVolume : public testing::TestWithParam<VolumeCase> {};

// Each sample is scaled by 10^(volume / 2000). For example, -600 gives 10000 * 10^-0.3, about
// 5012, and -2000 gives 10000 * 0.1 = 1000. A volume of -9999 leaves about 0.1, which rounds to 0.
TEST_P(SoundMixerVolume, ScalesByTenToTheVolumeOverTwoThousandOnBothSides) {
    SoundDeviceHeadless device(kOutputRate);
    auto buffer = FilledBuffer(device, 1, kOutputRate, Constant(64, 10000));
    ASSERT_TRUE(buffer);
    buffer->SetVolume(GetParam().volume);
    buffer->Play(true);
    const auto out = device.Mix(64);
    for (size_t frame = 0; frame < 64; ++frame) {
        ASSERT_EQ(Left(out, frame), GetParam().expected) << "frame " << frame;
        ASSERT_EQ(Left(out, frame), Right(out, frame)) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, SoundMixerVolume,
                         testing::Values(VolumeCase{0, 10000}, VolumeCase{-600, 5012},
                                         VolumeCase{-2000, 1000}, VolumeCase{-9999, 0},
                                         VolumeCase{-10000, 0}),
                         [](const testing::TestParamInfo<VolumeCase>& info) {
                             // Test names take only letters, digits and underscores, so the
                             // volume's magnitude names each case.
                             return "minus" + std::to_string(-info.param.volume);
                         });

TEST(SoundMixer, VolumeIsClampedToSilenceAndFull) {
    SoundDeviceHeadless device;
    auto buffer = device.CreateBuffer(1, 22050, 100);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->Volume(), 0);
    // Volume is held within -10000 to 0: anything above 0 reads back 0, and anything below -10000
    // reads back -10000.
    buffer->SetVolume(500);
    EXPECT_EQ(buffer->Volume(), 0);
    buffer->SetVolume(-20000);
    EXPECT_EQ(buffer->Volume(), -10000);
}

TEST(SoundMixer, StereoKeepsItsSidesApart) {
    SoundDeviceHeadless device(kOutputRate);
    auto buffer = FilledBuffer(device, 2, kOutputRate, {1000, -2000, 1000, -2000, 1000, -2000});
    ASSERT_TRUE(buffer);
    buffer->Play(false);
    const auto out = device.Mix(3);
    for (size_t frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(Left(out, frame), 1000);
        EXPECT_EQ(Right(out, frame), -2000);
    }
    // Three stereo frames are the whole buffer, so played once it ends and its position goes back
    // to 0.
    EXPECT_EQ(buffer->Position(), 0u) << "played to its end and back to the start";
}

TEST(SoundMixer, TwoLoudBuffersClipToSixteenBits) {
    SoundDeviceHeadless device(kOutputRate);
    auto loud = FilledBuffer(device, 2, kOutputRate, {30000, -30000, 30000, -30000});
    auto louder = FilledBuffer(device, 2, kOutputRate, {30000, -30000, 30000, -30000});
    ASSERT_TRUE(loud && louder);
    loud->Play(true);
    louder->Play(true);
    const auto out = device.Mix(2);
    // The sum 30000 + 30000 = 60000 is held at 32767, and -60000 at -32768, rather than wrapping.
    EXPECT_EQ(Left(out, 0), 32767);
    EXPECT_EQ(Right(out, 0), -32768);
    EXPECT_EQ(Left(out, 1), 32767);
    EXPECT_EQ(Right(out, 1), -32768);
}

TEST(SoundMixer, HalfRateBufferIsInterpolatedBetweenItsFrames) {
    SoundDeviceHeadless device(44100);
    auto buffer = FilledBuffer(device, 1, 22050, Counting(100, 100)); // 100, 200, ... 10000
    ASSERT_TRUE(buffer);
    buffer->Play(false);
    // Each output frame moves half a source frame when 22050 Hz plays into 44100 Hz. Even frame 2k
    // lands on source frame k, (k + 1) * 100, and odd frames fall halfway, adding 50. After 100
    // output frames, 50 source frames of 2 bytes, 100 bytes, are passed.
    const auto out = device.Mix(100);
    for (size_t k = 0; k < 50; ++k) {
        ASSERT_EQ(Left(out, 2 * k), (k + 1) * 100) << "frame " << 2 * k;
        ASSERT_EQ(Left(out, 2 * k + 1), (k + 1) * 100 + 50) << "frame " << 2 * k + 1;
    }
    EXPECT_EQ(buffer->Position(), 50u * 2);
    EXPECT_TRUE(buffer->IsPlaying());
}

// Between the last frame and the next: a looping buffer blends into its first frame, a buffer played once
// holds its last one rather than fading towards its own start.
TEST(SoundMixer, HalfRateBufferEndsOnItsLastFrameOrBlendsIntoItsStart) {
    for (const bool loop : {false, true}) {
        SoundDeviceHeadless device(44100);
        auto buffer = FilledBuffer(device, 1, 22050, Counting(100, 100));
        ASSERT_TRUE(buffer);
        buffer->Play(loop);
        const auto out = device.Mix(201);
        EXPECT_EQ(Left(out, 198), 10000) << "loop " << loop;
        // Frame 199 lies halfway past the last source frame, 10000. When looping it blends with
        // frame 0 to (10000 + 100) / 2 = 5050; played once it holds 10000. Frame 200 is frame 0
        // again when looping and silence otherwise.
        EXPECT_EQ(Left(out, 199), loop ? 5050 : 10000) << "loop " << loop;
        EXPECT_EQ(Left(out, 200), loop ? 100 : 0) << "loop " << loop;
        EXPECT_EQ(buffer->IsPlaying(), loop);
    }
}

// 48000 Hz into 44100 Hz is a step of 1.0884...; an approximated step would drift within seconds. The
// silent case checks that a muted buffer moves on exactly like a heard one.
class SoundMixerLongRun : public testing::TestWithParam<int> {};

TEST_P(SoundMixerLongRun, PositionOfARepeatingBufferDoesNotDrift) {
    SoundDeviceHeadless device(44100);
    // Seven frames past three seconds keep the buffer's length from dividing the ten seconds
    // played evenly.
    constexpr uint32_t kFrames = 3 * 48000 + 7;
    auto buffer = device.CreateBuffer(1, 48000, kFrames * 2);
    ASSERT_TRUE(buffer);
    buffer->SetVolume(GetParam());
    buffer->Play(true);
    // Each Advance(1) covers 44.1 output frames, so the fraction must be carried from call to call
    // too.
    for (int step = 0; step < 10000; ++step) // ten seconds, a millisecond (44.1 frames) at a time
        device.Advance(1);
    // Ten seconds at 48000 Hz is 480000 source frames. 480000 - 3 * 144007 leaves frame 47979,
    // times 2 bytes.
    EXPECT_EQ(buffer->Position(), (480000u % kFrames) * 2);
}

// A volume of -10000 is silence, yet the position must move exactly as at full volume.
INSTANTIATE_TEST_SUITE_P(HeardAndMuted, SoundMixerLongRun, testing::Values(0, -10000));

TEST(SoundMixer, LoopingBufferWrapsToItsStart) {
    SoundDeviceHeadless device(kOutputRate);
    auto buffer = FilledBuffer(device, 1, kOutputRate, Counting(100));
    ASSERT_TRUE(buffer);
    buffer->Play(true);
    const auto out = device.Mix(250);
    for (size_t frame = 0; frame < 250; ++frame)
        ASSERT_EQ(Left(out, frame), static_cast<int16_t>(frame % 100 + 1)) << "frame " << frame;
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_EQ(buffer->Position(), 50u * 2);
}

TEST(SoundMixer, BufferPlayedOnceStopsAtItsEndAndPlaysWholeAgain) {
    SoundDeviceHeadless device(kOutputRate);
    auto buffer = FilledBuffer(device, 1, kOutputRate, Counting(100));
    ASSERT_TRUE(buffer);
    buffer->Play(false);
    auto out = device.Mix(250);
    for (size_t frame = 0; frame < 250; ++frame)
        ASSERT_EQ(Left(out, frame), frame < 100 ? static_cast<int16_t>(frame + 1) : 0) << "frame " << frame;
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(buffer->Position(), 0u);

    buffer->Play(false);
    out = device.Mix(1);
    EXPECT_EQ(Left(out, 0), 1);
}

TEST(SoundMixer, StopKeepsThePositionAndPlayGoesOnFromIt) {
    SoundDeviceHeadless device(kOutputRate);
    auto buffer = FilledBuffer(device, 2, kOutputRate, Counting(200)); // 100 stereo frames
    ASSERT_TRUE(buffer);
    buffer->Play(true);
    device.Mix(30);
    buffer->Stop();
    EXPECT_FALSE(buffer->IsPlaying());
    // 30 frames of 4 bytes (two 16-bit channels) is byte 120.
    EXPECT_EQ(buffer->Position(), 30u * 4);

    auto out = device.Mix(50);
    // A stopped buffer adds nothing to the mix and its position does not move.
    for (int16_t sample : out)
        ASSERT_EQ(sample, 0);
    EXPECT_EQ(buffer->Position(), 30u * 4);

    buffer->Play(true);
    out = device.Mix(1);
    // Frame 30 holds counting samples 61 and 62, so play goes on where Stop left it.
    EXPECT_EQ(Left(out, 0), 61);
    EXPECT_EQ(Right(out, 0), 62);
}

TEST(SoundMixer, SetPositionMovesToTheFrameHoldingTheByte) {
    SoundDeviceHeadless device(kOutputRate);
    auto buffer = FilledBuffer(device, 2, kOutputRate, Counting(200));
    ASSERT_TRUE(buffer);
    // 41 / 4 = 10, so the position drops to the start of frame 10, byte 40, whose left sample is
    // 21.
    EXPECT_TRUE(buffer->SetPosition(41)); // inside frame 10
    EXPECT_EQ(buffer->Position(), 40u);
    buffer->Play(false);
    EXPECT_EQ(Left(device.Mix(1), 0), 21);

    // 400 equals the buffer's size, so it is refused and the position stays at byte 44, after the
    // one frame just mixed.
    EXPECT_FALSE(buffer->SetPosition(400)) << "one past the last byte";
    EXPECT_EQ(buffer->Position(), 44u);
    EXPECT_TRUE(buffer->SetPosition(0));
    EXPECT_EQ(Left(device.Mix(1), 0), 1);
}

TEST(SoundMixer, RefillWhilePlayingShowsOnlyAfterUnlock) {
    SoundDeviceHeadless device(kOutputRate);
    auto buffer = FilledBuffer(device, 1, kOutputRate, Constant(200, 1000));
    ASSERT_TRUE(buffer);
    buffer->Play(true);
    device.Mix(50);

    // The half the cursor is not in, as the streaming code refills it.
    uint8_t* half = buffer->Lock(200, 200);
    ASSERT_NE(half, nullptr);
    int16_t present;
    // Byte 398 is the last sample of the locked half, frame 199.
    std::memcpy(&present, half + 198, 2);
    EXPECT_EQ(present, 1000) << "a lock shows the buffer's contents";
    const auto refill = Constant(100, 2000);
    std::memcpy(half, refill.data(), 200);

    auto out = device.Mix(100); // frames 50..149, across the locked range
    // Output frame 99 is buffer frame 149, inside the locked range, and still sounds the old 1000.
    EXPECT_EQ(Left(out, 99), 1000) << "written bytes are not heard before the unlock";
    EXPECT_TRUE(buffer->Unlock());

    out = device.Mix(100); // frames 150..199 then 0..49
    // Frames 150 to 199 now carry the refill, while frames 0 to 49 keep the old 1000s.
    EXPECT_EQ(Left(out, 0), 2000);
    EXPECT_EQ(Left(out, 49), 2000);
    EXPECT_EQ(Left(out, 50), 1000);
}

TEST(SoundMixer, LockRefusesRangesOutsideTheBufferAndSecondLocks) {
    SoundDeviceHeadless device;
    auto buffer = device.CreateBuffer(2, 22050, 400);
    ASSERT_TRUE(buffer);
    EXPECT_FALSE(buffer->Unlock()) << "nothing locked";
    // 300 + 101 ends a byte past the 400-byte buffer, 401 starts past it, and a size of 0 is
    // refused.
    EXPECT_EQ(buffer->Lock(300, 101), nullptr);
    EXPECT_EQ(buffer->Lock(401, 0), nullptr);
    EXPECT_EQ(buffer->Lock(0, 0), nullptr);
    // 0xFFFFFF00 + 0x200 wraps in 32 bits to 0x100, which would pass as in range if only the sum
    // were checked.
    EXPECT_EQ(buffer->Lock(0xFFFFFF00u, 0x200u), nullptr) << "offset and size wrapping around";
    ASSERT_NE(buffer->Lock(0, 400), nullptr);
    EXPECT_EQ(buffer->Lock(0, 4), nullptr) << "already locked";
    EXPECT_TRUE(buffer->Unlock());
    EXPECT_FALSE(buffer->Unlock());
    // The last whole frame, bytes 396 to 399, can be locked once the earlier lock is released.
    EXPECT_NE(buffer->Lock(396, 4), nullptr);
}

struct FormatCase {
    int channels;
    int rate;
    uint32_t bytes;
    bool accepted;
};

class SoundBufferFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(SoundBufferFormat, IsAcceptedOnlyWithinTheBufferLimits) {
    SoundDeviceHeadless device;
    const FormatCase& format = GetParam();
    auto buffer = device.CreateBuffer(format.channels, format.rate, format.bytes);
    // Accepted formats have one or two channels, a rate from 100 to 200000, and at least one whole
    // frame, even with bytes left over (5 bytes mono, 7 stereo). Sizes of 0 bytes, 1 byte mono or
    // 3 bytes stereo are refused.
    EXPECT_EQ(buffer != nullptr, format.accepted);
    if (buffer) {
        EXPECT_EQ(buffer->Size(), format.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundBufferFormat,
                         testing::Values(FormatCase{1, 22050, 131072, true}, FormatCase{2, 44100, 4, true},
                                         FormatCase{1, 100, 5, true}, FormatCase{2, 200000, 7, true},
                                         FormatCase{0, 22050, 100, false}, FormatCase{3, 22050, 120, false},
                                         FormatCase{1, 99, 100, false}, FormatCase{1, 200001, 100, false},
                                         FormatCase{1, 22050, 0, false}, FormatCase{1, 22050, 1, false},
                                         FormatCase{2, 22050, 3, false}),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             const FormatCase& format = info.param;
                             return std::to_string(format.channels) + "ch_" + std::to_string(format.rate) +
                                    "Hz_" + std::to_string(format.bytes) + "bytes";
                         });

TEST(SoundMixer, TrailingPartialFrameIsNeverPlayed) {
    SoundDeviceHeadless device(kOutputRate);
    // 10 bytes of stereo are two 4-byte frames and 2 bytes over.
    auto buffer = device.CreateBuffer(2, kOutputRate, 10); // two frames and half a frame
    ASSERT_TRUE(buffer);
    uint8_t* bytes = buffer->Lock(0, 10);
    ASSERT_NE(bytes, nullptr);
    const int16_t samples[5] = {1, 2, 3, 4, 5};
    std::memcpy(bytes, samples, 10);
    buffer->Unlock();
    buffer->Play(false);
    const auto out = device.Mix(3);
    // The fifth sample is never mixed: the buffer ends after two frames and the third output frame
    // is silence.
    EXPECT_EQ(out, (std::vector<int16_t>{1, 2, 3, 4, 0, 0}));
    EXPECT_FALSE(buffer->IsPlaying());
}

TEST(SoundMixer, BuffersComeAndGoWhileAnotherThreadMixes) {
    SoundDeviceHeadless device(kOutputRate);
    std::atomic<bool> done{false};
    // Mix runs without pause on its own thread while this one creates, plays, locks, moves and
    // destroys buffers. The test needs only to finish, with join returning.
    std::thread audio([&] {
        while (!done)
            device.Mix(256);
    });
    for (int round = 0; round < 200; ++round) {
        // Rates of 22050 + round never match the output rate, and the channel count alternates
        // between 1 and 2.
        auto buffer = FilledBuffer(device, round % 2 + 1, 22050 + round, Counting(512));
        ASSERT_TRUE(buffer);
        buffer->Play(round % 3 == 0);
        uint8_t* bytes = buffer->Lock(256, 256);
        ASSERT_NE(bytes, nullptr);
        std::memset(bytes, 0, 256);
        buffer->Unlock();
        buffer->SetVolume(-round * 10);
        // Counting(512) is 1024 bytes, so positions stay below it.
        buffer->SetPosition(static_cast<uint32_t>(round * 4) % 1024);
        (void)buffer->Position();
        buffer->Stop();
    }
    done = true;
    audio.join();
}

TEST(SoundMixer, BufferOutlivingItsDeviceStillAnswers) {
    // The buffer is declared outside the block so it outlives the device destroyed at the block's
    // end.
    std::unique_ptr<SoundBuffer> buffer;
    {
        SoundDeviceHeadless device;
        buffer = FilledBuffer(device, 1, 22050, Counting(100));
        ASSERT_TRUE(buffer);
    }
    // Play, position, lock and unlock still answer after the device is gone.
    buffer->Play(true);
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_TRUE(buffer->SetPosition(20));
    EXPECT_EQ(buffer->Position(), 20u);
    EXPECT_NE(buffer->Lock(0, 200), nullptr);
    EXPECT_TRUE(buffer->Unlock());
}

} // namespace
