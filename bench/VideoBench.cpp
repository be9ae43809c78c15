/*
 * Measures video playback: stepping and decoding a Theora clip frame by frame and, separately,
 * converting one 4:2:0 picture to 32-bit pixels. Clip encodes a short synthetic clip once per size
 * and keeps the bytes. BM_PlayFrame opens those bytes from memory and advances one frame per
 * iteration. BM_ConvertPicture hands fixed planes straight to the converter.
 */
#include "support/FilmLikePicture.h"
#include "support/TheoraWriter.h"
#include "sys/TheoraVideoManager.h"
#include "sys/VideoColour.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kFrames = 25;
constexpr uint32_t kFps = 25;

const std::vector<uint8_t>& Clip(int width, int height) {
    // Encoded clips are kept for the whole run and chosen only by width: 1366 uses wide, any other
    // width uses movie. Each is encoded on its first request as 25 frames at 25 fps, one second.
    static std::vector<uint8_t> wide, movie;
    std::vector<uint8_t>& clip = width == 1366 ? wide : movie;
    if (clip.empty()) {
        TheoraClipSpec spec;
        spec.width = width;
        spec.height = height;
        spec.frames = kFrames;
        spec.fpsNumerator = kFps;
        spec.quality = 48;
        clip = EncodeOggTheora(spec, FilmLikePicture);
    }
    return clip;
}

// One game frame of a playing clip: the time moves by a frame, the due frame is decoded, its pixels
// asked for (and so converted) and the frame popped. A looping clip starts over from its keyframe, as a
// looping movie does.
void BM_PlayFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto mode = static_cast<sys::TheoraOutputMode>(state.range(2));
    sys::TheoraVideoManager manager(2);
    sys::TheoraVideoClip* clip = manager.createVideoClipFromMemory(Clip(width, height), mode);
    if (!clip) {
        state.SkipWithError("the clip did not open");
        return;
    }
    // The clip holds 25 frames, so without restarting it would run out long before the benchmark's
    // iterations end.
    clip->setAutoRestart(true);
    for (auto _ : state) {
        manager.update(1.0f / kFps);
        if (sys::TheoraVideoFrame* frame = clip->getNextFrame())
            benchmark::DoNotOptimize(frame->getBuffer());
        clip->popFrame();
    }
    // Iterations reported as an inverted rate give seconds per iteration: 500 iterations over 10 s
    // give 0.02 s per frame.
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayFrame)
    ->Args({1366, 768, sys::TH_RGBA})
    ->Args({1366, 768, sys::TH_ARGB})
    ->Args({1280, 640, sys::TH_ARGB})
    ->Unit(benchmark::kMillisecond);

// The colour conversion alone, of a 1366 x 768 4:2:0 picture.
void BM_ConvertPicture(benchmark::State& state) {
    constexpr int kWidth = 1366, kHeight = 768;
    // Luma rows are 1376 bytes, which is 1366 rounded up to a multiple of 16. Each chroma plane
    // has half that stride and half the rows, 688 by 384.
    std::vector<unsigned char> luma(1376 * kHeight), blue(688 * kHeight / 2), red(688 * kHeight / 2);
    // Values stay in video range: luma 16 to 234, chroma 16 to 239.
    for (size_t i = 0; i < luma.size(); ++i)
        luma[i] = static_cast<unsigned char>(16 + i % 219);
    for (size_t i = 0; i < blue.size(); ++i) {
        blue[i] = static_cast<unsigned char>(16 + i * 7 % 224);
        red[i] = static_cast<unsigned char>(16 + i * 13 % 224);
    }
    sys::VideoPicture picture;
    picture.luma = {luma.data(), 1376};
    picture.blue = {blue.data(), 688};
    picture.red = {red.data(), 688};
    picture.width = kWidth;
    picture.height = kHeight;
    std::vector<unsigned char> out(kWidth * kHeight * 4);
    for (auto _ : state) {
        sys::ConvertPictureToRgb32(picture, sys::Rgb32Order::Argb, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ConvertPicture)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
