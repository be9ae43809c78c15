// A full-screen movie frame: the movie player's update of a 1280 by 640 clip (decode, conversion and
// the texture's upload), beside the decode and colour conversion of the same frames alone.
#include "core/PathResolver.h"
#include "ui/Movie.h"
#include "support/FilmLikePicture.h"
#include "support/TempDir.h"
#include "support/TheoraWriter.h"
#include "sys/TheoraVideoManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 640, kFrames = 25;
constexpr uint32_t kFps = 25;
constexpr float kFrameSeconds = 1.0f / kFps;

const std::vector<uint8_t>& Clip() {
    static const std::vector<uint8_t> clip = [] {
        TheoraClipSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.frames = kFrames;
        spec.fpsNumerator = kFps;
        spec.quality = 48;
        return EncodeOggTheora(spec, FilmLikePicture);
    }();
    return clip;
}

// The movie player in a game folder of its own, looping the clip: each frame the video manager's time
// moves on and the movie updates, as the scene that shows it does.
void MovieUpdate(benchmark::State& state) {
    TempDir folder;
    std::filesystem::create_directories(folder.Path() / "movies");
    std::ofstream(folder.Path() / "movies" / "intro.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(Clip().data()), static_cast<std::streamsize>(Clip().size()));
    const std::string previousFolder = GetGameFolder();
    SetGameFolder(folder.Str());
    sys::TheoraVideoManager manager(2);
    {
        CMovie movie;
        movie.Play("intro", true);
        if (!movie.Clip())
            state.SkipWithError("the movie did not open");
        for (auto _ : state) {
            manager.update(kFrameSeconds);
            benchmark::DoNotOptimize(movie.Update(kFrameSeconds));
        }
    }
    SetGameFolder(previousFolder);
}
BENCHMARK(MovieUpdate)->Unit(benchmark::kMillisecond);

// The same frames decoded and converted to 4-byte pixels, nothing more.
void DecodeAndConvert(benchmark::State& state) {
    sys::TheoraVideoManager manager(2);
    sys::TheoraVideoClip* clip = manager.createVideoClipFromMemory(Clip(), sys::TH_ARGB);
    if (!clip) {
        state.SkipWithError("the clip did not open");
        return;
    }
    clip->setAutoRestart(true);
    for (auto _ : state) {
        manager.update(kFrameSeconds);
        if (sys::TheoraVideoFrame* frame = clip->getNextFrame())
            benchmark::DoNotOptimize(frame->getBuffer());
        clip->popFrame();
    }
}
BENCHMARK(DecodeAndConvert)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
