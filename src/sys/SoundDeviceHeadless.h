#pragma once
#include "sys/SoundDevice.h"

#include <cstdint>
#include <vector>

namespace sys {

// A sound device without output for tests: time stands still until the test moves it, and the mixed
// output can be read back.
class SoundDeviceHeadless : public SoundDevice {
public:
    explicit SoundDeviceHeadless(int outputRate = 44100);

    bool HasSound() const override { return true; }

    // Plays milliseconds of output into nothing; fractions of an output frame are carried to the next call.
    void Advance(uint32_t milliseconds);
    // Plays the next frames output frames and returns them (interleaved left, right).
    std::vector<int16_t> Mix(uint32_t frames);

private:
    uint32_t m_carriedMilliframes = 0;
    std::vector<int16_t> m_scratch;
};

} // namespace sys
