#pragma once
#include "sys/SoundDevice.h"

#include <cstring>
#include <memory>
#include <vector>

// A buffer of the device holding these interleaved samples, at full volume and stopped at 0; null when the
// device refuses the format.
inline std::unique_ptr<sys::SoundBuffer> FilledBuffer(sys::SoundDevice& device, int channels, int rate,
                                                      const std::vector<int16_t>& samples) {
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    auto buffer = device.CreateBuffer(channels, rate, bytes);
    if (!buffer)
        return nullptr;
    uint8_t* locked = buffer->Lock(0, bytes);
    if (!locked)
        return nullptr;
    std::memcpy(locked, samples.data(), bytes);
    buffer->Unlock();
    return buffer;
}
