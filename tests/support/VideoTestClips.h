#pragma once
#include "support/TheoraWriter.h"
#include "sys/TheoraVideoFrame.h"

#include <cmath>
#include <cstdint>
#include <vector>

// Clips whose frames tell which one they are: frame n is an even grey of luma 16 + 5n, so up to 44 frames
// stay apart after lossy coding.
inline TheoraPicture RampPicture() {
    return [](int frame, int, int) { return YCbCr{static_cast<uint8_t>(16 + 5 * frame), 128, 128}; };
}

inline std::vector<uint8_t> RampClip(int frames, uint32_t fpsNumerator, uint32_t fpsDenominator = 1) {
    TheoraClipSpec spec;
    spec.width = 16;
    spec.height = 16;
    spec.frames = frames;
    spec.fpsNumerator = fpsNumerator;
    spec.fpsDenominator = fpsDenominator;
    return EncodeOggTheora(spec, RampPicture());
}

// The ramp frame whose full-range grey this is.
inline int RampFrameOfGrey(uint8_t grey) {
    constexpr double kGreyPerFrame = 5 * 255.0 / 219.0;
    return static_cast<int>(std::lround(grey / kGreyPerFrame));
}

// The ramp frame a delivered frame shows (read from its first red byte, RGBA order), or -1 for no frame.
inline int RampFrameIndex(const sys::TheoraVideoFrame* frame) {
    return frame ? RampFrameOfGrey(frame->getBuffer()[0]) : -1;
}
