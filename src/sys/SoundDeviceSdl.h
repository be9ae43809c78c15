#pragma once
#include "sys/SoundDevice.h"

#include <cstdint>
#include <string>

namespace sys {

// SDL's default audio output. The mixer runs in SDL's audio callback; SDL converts our stereo 16-bit
// frames to whatever the output takes, and the mixer resamples to the rate SDL granted. When the audio
// subsystem or the device cannot be opened the device has no sound, and its buffers stand still.
class SoundDeviceSdl : public SoundDevice {
public:
    static constexpr int kRequestedRate = 44100;

    SoundDeviceSdl();
    ~SoundDeviceSdl() override;

    bool HasSound() const override { return m_deviceId != 0; }
    std::string FailureReason() const override { return m_failure; }

private:
    static void AudioCallback(void* userdata, uint8_t* stream, int length);

    uint32_t m_deviceId = 0;
    std::string m_failure;
};

} // namespace sys
