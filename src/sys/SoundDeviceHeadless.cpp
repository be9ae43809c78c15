/*
 * A test device that mixes only when told to: Advance mixes into a scratch buffer and discards the
 * result, while Mix returns the output.
 */
#include "sys/SoundDeviceHeadless.h"

#include "sys/SoundMixer.h"

namespace sys {

SoundDeviceHeadless::SoundDeviceHeadless(int outputRate) : SoundDevice(outputRate) {}

void SoundDeviceHeadless::Advance(uint32_t milliseconds) {
    // Frames times 1000, so that e.g. ten steps of 1 ms at 44100 Hz make exactly 441 frames.
    const uint64_t milliframes =
        uint64_t{milliseconds} * static_cast<uint64_t>(OutputRate()) + m_carriedMilliframes;
    // Example: 10 ms at 44100 Hz gives 441000 milliframes, so 441 frames and 0 carried; 1 ms at
    // 22050 Hz gives 22 frames and carries 50.
    m_carriedMilliframes = static_cast<uint32_t>(milliframes % 1000);
    uint64_t frames = milliframes / 1000;
    // Mixing in chunks of at most 4096 frames keeps the scratch buffer at 8192 samples however
    // long the step.
    constexpr uint64_t kChunk = 4096;
    m_scratch.resize(kChunk * 2);
    while (frames > 0) {
        const uint32_t chunk = static_cast<uint32_t>(frames < kChunk ? frames : kChunk);
        Mixer().Mix(m_scratch.data(), chunk);
        frames -= chunk;
    }
}

std::vector<int16_t> SoundDeviceHeadless::Mix(uint32_t frames) {
    std::vector<int16_t> out(size_t{frames} * 2);
    Mixer().Mix(out.data(), frames);
    return out;
}

} // namespace sys
