/*
 * Holds the mixer behind every device and picks which device OpenSoundDevice builds. Each buffer
 * keeps the mixer it was created with, so UseOutputRate must come before any buffer is made.
 */
#include "sys/SoundDevice.h"

#include "sys/SoundDeviceHeadless.h"
#include "sys/SoundDeviceSdl.h"
#include "sys/SoundMixer.h"

namespace sys {

namespace {
bool g_headlessSound = false;
}

SoundDevice::SoundDevice(int outputRate) : m_mixer(std::make_shared<SoundMixer>(outputRate)) {}

SoundDevice::~SoundDevice() = default;

void SoundDevice::UseOutputRate(int outputRate) {
    m_mixer = std::make_shared<SoundMixer>(outputRate);
}

int SoundDevice::OutputRate() const {
    return m_mixer->OutputRate();
}

std::unique_ptr<SoundBuffer> SoundDevice::CreateBuffer(int channels, int rate, uint32_t bytes) {
    return SoundBuffer::Create(m_mixer, channels, rate, bytes);
}

void SetHeadlessSound(bool headless) {
    g_headlessSound = headless;
}

// The flag is read only here, so changing it affects devices opened later, not ones already open.
std::unique_ptr<SoundDevice> OpenSoundDevice() {
    if (g_headlessSound)
        return std::make_unique<SoundDeviceHeadless>();
    return std::make_unique<SoundDeviceSdl>();
}

} // namespace sys
