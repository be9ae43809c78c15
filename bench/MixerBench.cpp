// Mixing cost of a busy scene: sixteen sounds playing at once, as the share of one core that each second
// of audio takes. The streamed case also decodes, refilling each stream's two 64 KB halves from Ogg data
// in memory whenever the play position has moved out of the half, as the game's audio tracks do once per
// frame.
#include "support/OggWriter.h"
#include "sys/SoundDeviceHeadless.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kSounds = 16;
constexpr uint32_t kHalf = 65536;
constexpr uint32_t kRing = 2 * kHalf;
constexpr int kFramesPerSecondOfGame = 60;

struct Format {
    int channels;
    int rate;
};

// What a scene plays: music and movie sound in stereo at 44.1 kHz, ambient loops and effects at 22 kHz.
Format FormatOf(int sound) {
    static const Format kFormats[] = {{2, 44100}, {2, 22050}, {1, 22050}, {1, 44100}};
    return kFormats[sound % 4];
}

const std::vector<uint8_t>& OggFor(int sound) {
    static std::vector<std::vector<uint8_t>> files = [] {
        std::vector<std::vector<uint8_t>> made;
        for (int i = 0; i < 4; ++i) {
            const Format format = FormatOf(i);
            made.push_back(EncodeOggVorbis(SineTone(format.channels, format.rate, 220.0 * (i + 1), 4.0, 0.2),
                                           format.channels, format.rate));
        }
        return made;
    }();
    return files[static_cast<size_t>(sound % 4)];
}

// A looping stream refilled like the game's: the half the cursor has left is decoded into and written.
class Stream {
public:
    Stream(sys::SoundDevice& device, int sound) : m_source{&OggFor(sound), 0} {
        ov_open_callbacks(&m_source, &m_file, nullptr, 0, OggMemoryCallbacks());
        const vorbis_info* info = ov_info(&m_file, -1);
        m_buffer = device.CreateBuffer(info->channels, static_cast<int>(info->rate), kRing);
        m_buffer->SetVolume(-600);
        WriteHalf(0);
        WriteHalf(1);
        m_buffer->Play(true);
    }
    ~Stream() { ov_clear(&m_file); }

    void Update() {
        const uint32_t position = m_buffer->Position();
        const bool inOtherHalf = m_nextHalf == 0 ? position >= kHalf : position < kHalf;
        if (inOtherHalf)
            WriteHalf(m_nextHalf);
    }

private:
    void WriteHalf(int half) {
        uint32_t filled = 0;
        int section = 0;
        while (filled < kHalf) {
            const long got = ov_read(&m_file, reinterpret_cast<char*>(m_block.data()) + filled,
                                     static_cast<int>(kHalf - filled), 0, 2, 1, &section);
            if (got == 0)
                ov_raw_seek_lap(&m_file, 0);
            else if (got > 0)
                filled += static_cast<uint32_t>(got);
        }
        uint8_t* bytes = m_buffer->Lock(static_cast<uint32_t>(half) * kHalf, kHalf);
        std::memcpy(bytes, m_block.data(), kHalf);
        m_buffer->Unlock();
        m_nextHalf = 1 - half;
    }

    OggMemoryStream m_source;
    OggVorbis_File m_file;
    std::unique_ptr<sys::SoundBuffer> m_buffer;
    std::vector<uint8_t> m_block = std::vector<uint8_t>(kHalf);
    int m_nextHalf = 0;
};

// Each iteration plays one second of audio, so the work per iteration over one second is the share of a
// core that the sound takes, reported in percent.
class CoreShare {
public:
    explicit CoreShare(benchmark::State& state) : m_state(state), m_start(std::chrono::steady_clock::now()) {}
    ~CoreShare() {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - m_start;
        const double audioSeconds = static_cast<double>(m_state.iterations());
        m_state.counters["core_percent"] = 100.0 * spent.count() / audioSeconds;
    }

private:
    benchmark::State& m_state;
    std::chrono::steady_clock::time_point m_start;
};

void BM_MixSixteenWholeSounds(benchmark::State& state) {
    const int outputRate = static_cast<int>(state.range(0));
    sys::SoundDeviceHeadless device(outputRate);
    std::vector<std::unique_ptr<sys::SoundBuffer>> buffers;
    for (int i = 0; i < kSounds; ++i) {
        const Format format = FormatOf(i);
        std::vector<uint8_t> pcm;
        int channels = 0, rate = 0;
        DecodeOggVorbis(OggFor(i), pcm, channels, rate);
        auto buffer = device.CreateBuffer(format.channels, format.rate, static_cast<uint32_t>(pcm.size()));
        std::memcpy(buffer->Lock(0, buffer->Size()), pcm.data(), pcm.size());
        buffer->Unlock();
        buffer->SetVolume(-600);
        buffer->Play(true);
        buffers.push_back(std::move(buffer));
    }
    CoreShare share(state);
    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPerSecondOfGame; ++frame)
            benchmark::DoNotOptimize(device.Mix(static_cast<uint32_t>(outputRate / kFramesPerSecondOfGame)));
    }
}

void BM_StreamAndMixSixteenSounds(benchmark::State& state) {
    const int outputRate = static_cast<int>(state.range(0));
    sys::SoundDeviceHeadless device(outputRate);
    std::vector<std::unique_ptr<Stream>> streams;
    for (int i = 0; i < kSounds; ++i)
        streams.push_back(std::make_unique<Stream>(device, i));
    CoreShare share(state);
    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPerSecondOfGame; ++frame) {
            benchmark::DoNotOptimize(device.Mix(static_cast<uint32_t>(outputRate / kFramesPerSecondOfGame)));
            for (auto& stream : streams)
                stream->Update();
        }
    }
}

} // namespace

BENCHMARK(BM_MixSixteenWholeSounds)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamAndMixSixteenSounds)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
