// The game's own sound path under load: sixteen looping streams played through the audio manager from
// Ogg files on disk, refilled by its per-frame update and mixed by the headless output, as the share of
// one core that each second of audio takes.
#include "platform/AudioManager.h"
#include "sys/SoundDeviceHeadless.h"

#include "support/AudioWorld.h"
#include "support/OggWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr int kStreams = 16;
constexpr int kFramesPerSecondOfGame = 60;

void BM_AudioManagerSixteenStreams(benchmark::State& state) {
    AudioWorld world;
    // Music and movie sound in stereo at 44.1 kHz, ambient loops at 22 kHz, as a busy scene has them.
    const struct {
        int channels;
        int rate;
    } formats[] = {{2, 44100}, {2, 22050}, {1, 22050}, {1, 44100}};
    for (int i = 0; i < 4; ++i) {
        const auto& format = formats[i];
        world.WriteFile("streams/load" + std::to_string(i) + ".ogg",
                        EncodeOggVorbis(SineTone(format.channels, format.rate, 220.0 * (i + 1), 4.0, 0.2),
                                        format.channels, format.rate));
    }
    for (int i = 0; i < kStreams; ++i) {
        const std::string name = "streams\\load" + std::to_string(i % 4) + ".ogg";
        if (!world.Manager().Play(name.c_str(), i / 4, true, true, true, 0.0f)) {
            state.SkipWithError("a stream did not start");
            return;
        }
    }
    world.Manager().SetChannelVolume(0.5f, AUDIO_CHANNEL_EFFECTS);

    const auto start = std::chrono::steady_clock::now();
    const float frameSeconds = 1.0f / kFramesPerSecondOfGame;
    const uint32_t outputFrames = AudioWorld::kRate / kFramesPerSecondOfGame;
    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPerSecondOfGame; ++frame) {
            benchmark::DoNotOptimize(world.Device().Mix(outputFrames));
            world.Manager().Update(frameSeconds);
        }
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["core_percent"] = 100.0 * spent.count() / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_AudioManagerSixteenStreams)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
