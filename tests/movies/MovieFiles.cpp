/*
 * Builds small Ogg Theora clips for the movie tests by giving EncodeOggTheora a colour for each
 * frame, and compares pixels loosely with expected colours.
 */
#include "MovieFiles.h"

#include <cstdlib>

namespace {
TheoraClipSpec Spec(int width, int height, int frames, int fps) {
    TheoraClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.fpsNumerator = uint32_t(fps);
    return spec;
}
} // namespace

std::vector<uint8_t> SolidClip(int width, int height, int frames, int fps, YCbCr colour) {
    return EncodeOggTheora(Spec(width, height, frames, fps), [colour](int, int, int) { return colour; });
}

std::vector<uint8_t> GreyRamp(int width, int height, int frames, int fps) {
    return EncodeOggTheora(Spec(width, height, frames, fps), [](int frame, int, int) {
        // Luma rises 40 per frame, e.g. frame 3 is 16 + 120 = 136.
        return YCbCr{uint8_t(16 + 40 * frame), 128, 128};
    });
}

bool Near(uint32_t argb, uint32_t rgb) {
    // Only the blue, green and red bytes are compared; alpha is ignored.
    for (int shift : {0, 8, 16})
        if (std::abs(int((argb >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 24)
            return false;
    return true;
}
