/*
 * Builds an audio manager on the headless output, lists a channel's tracks, and moves the output's
 * time forward by mixing it.
 */
#include "support/HeadlessAudio.h"

#include "platform/AudioManager.h"
#include "sys/SoundDevice.h"
#include "sys/SoundDeviceHeadless.h"

#include <stdexcept>

std::unique_ptr<CAudioManager> MakeHeadlessAudio() {
    sys::SetHeadlessSound(true);
    auto audio = std::make_unique<CAudioManager>();
    audio->Init();
    // The switch is set back before the readiness check, so it is off again even when the open
    // failed.
    sys::SetHeadlessSound(false);
    if (!audio->IsReady())
        throw std::runtime_error("the headless sound output did not open");
    return audio;
}

std::vector<std::string> TrackNames(const CAudioManager& audio, int channel) {
    std::vector<std::string> names;
    // Track indexes are walked until the first null name.
    for (int i = 0; const char* name = audio.GetTrackName(channel, i); ++i)
        names.emplace_back(name);
    return names;
}

void RunAudio(CAudioManager& audio, float seconds) {
    auto& device = dynamic_cast<sys::SoundDeviceHeadless&>(*audio.GetDevice());
    // Mixes the output for the given seconds: 0.5 s at 48000 Hz is 24000 frames. Mixing comes
    // before Update so the update sees the sounds that have ended.
    device.Mix(static_cast<uint32_t>(seconds * float(device.OutputRate())));
    audio.Update(seconds);
}
