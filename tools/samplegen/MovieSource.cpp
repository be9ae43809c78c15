/*
 * Builds an Ogg movie that shows pictures of the art listing one after another, panning across
 * each and cross-fading into the next, with a soundtrack. MakeMovie reads the header and the child
 * lines, sums the shots' seconds into the movie's length, and hands the Theora encoder a callback
 * that asks for a frame's pixels one at a time. The callback paints a whole frame into a single
 * cached buffer the first time that frame is asked for, then returns each pixel as Y'CbCr. The
 * lines that are not shots are rendered for the same length and encoded as Vorbis alongside the
 * pictures.
 */
#include "MovieSource.h"

#include "SoundSource.h"

#include "support/OggWriter.h"
#include "support/TheoraWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct Shot {
    const sys::Image* picture = nullptr;
    double seconds = 0;
    double panX = 0, panY = 0;
    double fade = 0; // cross-fade into the next shot over its last seconds
};

uint32_t Sample(const sys::Image& image, int x, int y) {
    // Clamped to the picture's edge, so a pan that reaches past the picture repeats the border
    // pixels.
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    return image.pixels[size_t(y) * image.width + x];
}

uint32_t Blend(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    // Only the low 24 bits are mixed; alpha is dropped, which ToYCbCr ignores anyway.
    for (int shift = 0; shift < 24; shift += 8) {
        double channel = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
        out |= uint32_t(std::lround(channel)) << shift;
    }
    return out;
}

// Studio-range Y'CbCr of an RGB pixel (BT.601).
YCbCr ToYCbCr(uint32_t rgb) {
    double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // Studio range: black maps to Y 16, and white to 16 + 219 = 235.
    double y = 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0;
    double cb = 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0;
    double cr = 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0;
    auto clamp = [](double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
    return YCbCr{clamp(y), clamp(cb), clamp(cr)};
}

bool ReadShot(const std::vector<std::string>& line, const std::map<std::string, sys::Image>& pictures,
              Shot& shot, std::string& error) {
    if (line.size() < 3) {
        error = "shot IMAGE SECONDS [pan=DX,DY] [fade=SECONDS] expected";
        return false;
    }
    auto picture = pictures.find(line[1]);
    if (picture == pictures.end()) {
        error = "no picture \"" + line[1] + "\" in the art listing";
        return false;
    }
    shot.picture = &picture->second;
    // atof gives 0 for text that is not a number.
    shot.seconds = std::atof(line[2].c_str());
    for (size_t i = 3; i < line.size(); ++i) {
        // rfind at position 0 is a prefix test.
        if (line[i].rfind("pan=", 0) == 0) {
            shot.panX = std::atof(line[i].c_str() + 4);
            size_t comma = line[i].find(',');
            // "pan=40" gives (40, 0); "pan=40,-20" gives (40, -20), because atof stops at the
            // comma.
            shot.panY = comma == std::string::npos ? 0 : std::atof(line[i].c_str() + comma + 1);
        } else if (line[i].rfind("fade=", 0) == 0) {
            shot.fade = std::atof(line[i].c_str() + 5);
        } else {
            error = "unknown word \"" + line[i] + "\"";
            return false;
        }
    }
    return true;
}

} // namespace

bool MakeMovie(const SourceStatement& statement, const std::map<std::string, sys::Image>& pictures,
               std::vector<uint8_t>& ogg, std::string& error) {
    const std::vector<std::string>& words = statement.words;
    if (words.size() != 4) {
        error = "PATH WIDTH HEIGHT FPS expected";
        return false;
    }
    const int width = std::atoi(words[1].c_str()), height = std::atoi(words[2].c_str());
    const int fps = std::atoi(words[3].c_str());
    std::vector<Shot> shots;
    std::vector<std::vector<std::string>> soundLines;
    double seconds = 0;
    for (const std::vector<std::string>& line : statement.children) {
        // Every child line other than a shot is kept for the soundtrack and checked only when the
        // sound is rendered.
        if (line[0] == "shot") {
            Shot shot;
            if (!ReadShot(line, pictures, shot, error))
                return false;
            seconds += shot.seconds;
            shots.push_back(shot);
        } else {
            soundLines.push_back(line);
        }
    }
    if (shots.empty() || width <= 0 || height <= 0 || fps <= 0) {
        error = "a movie needs a size, a frame rate and at least one shot";
        return false;
    }

    // One frame's picture at a time: the encoder asks for the pixels of frame after frame.
    int cachedFrame = -1;
    std::vector<uint32_t> frame(size_t(width) * height);
    auto paint = [&](int index) {
        // Each frame is sampled at the middle of its time span: at 25 fps, frame 0 is at 0.02 s.
        double t = (index + 0.5) / fps, start = 0;
        size_t s = 0;
        // The last shot absorbs any time past the summed lengths.
        while (s + 1 < shots.size() && t >= start + shots[s].seconds)
            start += shots[s++].seconds;
        const Shot& shot = shots[s];
        // The pan grows linearly with the shot's progress: a 4 s shot with pan=100 is offset by 25
        // after 1 s.
        double into = std::min(1.0, (t - start) / shot.seconds);
        int ox = int(shot.panX * into), oy = int(shot.panY * into);
        // The fade starts `fade` seconds before the shot ends. With a 4 s shot and fade=1, at 3.5
        // s into the shot the mix is 0.5, and the next picture is drawn without its pan.
        double fadeAt = start + shot.seconds - shot.fade;
        const Shot* next = s + 1 < shots.size() && shot.fade > 0 && t > fadeAt ? &shots[s + 1] : nullptr;
        double mix = next ? (t - fadeAt) / shot.fade : 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t pixel = Sample(*shot.picture, x + ox, y + oy);
                if (next)
                    pixel = Blend(pixel, Sample(*next->picture, x, y), mix);
                frame[size_t(y) * width + x] = pixel;
            }
        cachedFrame = index;
    };
    TheoraClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.fpsNumerator = uint32_t(fps);
    // Rounded up, so 2.5 s at 25 fps makes 63 frames.
    spec.frames = int(std::ceil(seconds * fps));
    spec.quality = 40;
    TheoraPicture picture = [&](int index, int x, int y) {
        // A frame is repainted only when a new frame index is asked for, so each pixel of a frame
        // after the first costs a lookup.
        if (index != cachedFrame)
            paint(index);
        return ToYCbCr(frame[size_t(y) * width + x]);
    };
    std::vector<int16_t> pcm;
    if (!RenderSoundLines(soundLines, seconds, false, 2, pcm, error))
        return false;
    ogg = EncodeOggTheoraWithSound(spec, picture, EncodeOggVorbis(pcm, 2, 22050, 0.1f), false);
    // An empty stream from the encoder is the only failure reported here.
    if (ogg.empty())
        error = "the encoder refused the movie";
    return !ogg.empty();
}
