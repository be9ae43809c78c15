#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

// Measures of one channel of interleaved 16-bit frames, for checking that a mixed output holds a tone.
namespace tone {

// A file of raw interleaved 16-bit little-endian samples, as SDL's file-writing audio driver leaves it.
inline std::vector<int16_t> ReadRawSamples(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// One channel of interleaved frames, from frame first on, count frames.
inline std::vector<float> Channel(const std::vector<int16_t>& interleaved, int channels, int channel,
                                  size_t first, size_t count) {
    std::vector<float> out;
    out.reserve(count);
    for (size_t i = first; i < first + count && (i * channels + channel) < interleaved.size(); ++i)
        out.push_back(interleaved[i * channels + channel]);
    return out;
}

// Magnitude of the signal at one frequency (Goertzel), normalised so that a full sine of amplitude A
// at that frequency gives about A.
inline double MagnitudeAt(const std::vector<float>& signal, double frequency, int rate) {
    const double omega = 2.0 * std::numbers::pi * frequency / rate;
    const double coefficient = 2.0 * std::cos(omega);
    double previous = 0.0, beforePrevious = 0.0;
    for (float sample : signal) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(signal.size());
}

// Sign changes from negative to non-negative and back, both counted.
inline int ZeroCrossings(const std::vector<float>& signal) {
    int crossings = 0;
    for (size_t i = 1; i < signal.size(); ++i)
        if ((signal[i - 1] < 0.0f) != (signal[i] < 0.0f))
            ++crossings;
    return crossings;
}

} // namespace tone
