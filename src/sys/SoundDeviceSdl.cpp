#include "sys/SoundDeviceSdl.h"

#include "sys/SoundMixer.h"

#include <SDL.h>

namespace sys {

namespace {
constexpr int kFramesPerCallback = 1024; // about 23 ms at 44100 Hz
constexpr int kOutputChannels = 2;
constexpr int kBytesPerOutputFrame = kOutputChannels * 2;
} // namespace

SoundDeviceSdl::SoundDeviceSdl() : SoundDevice(kRequestedRate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m_failure = SDL_GetError();
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kRequestedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kOutputChannels;
    wanted.samples = kFramesPerCallback;
    wanted.callback = &SoundDeviceSdl::AudioCallback;
    wanted.userdata = this;
    SDL_AudioSpec granted{};
    // Only the rate and the period may differ from what we ask; SDL converts the format and channels.
    const int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
    m_deviceId = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, allowed);
    if (m_deviceId == 0) {
        m_failure = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // The device opens paused, so the mixer can still be replaced by one at the granted rate.
    if (granted.freq != kRequestedRate)
        UseOutputRate(granted.freq);
    SDL_PauseAudioDevice(m_deviceId, 0);
}

SoundDeviceSdl::~SoundDeviceSdl() {
    if (m_deviceId == 0)
        return;
    // Closing waits for a running callback, so the mixer is not in use once it returns.
    SDL_CloseAudioDevice(m_deviceId);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundDeviceSdl::AudioCallback(void* userdata, uint8_t* stream, int length) {
    auto* device = static_cast<SoundDeviceSdl*>(userdata);
    const uint32_t frames = static_cast<uint32_t>(length / kBytesPerOutputFrame);
    device->Mixer().Mix(reinterpret_cast<int16_t*>(stream), frames);
}

} // namespace sys
