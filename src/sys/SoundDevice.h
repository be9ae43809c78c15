#pragma once
#include "sys/SoundBuffer.h"

#include <memory>
#include <string>

namespace sys {

class SoundMixer;

// The sound output: makes buffers and mixes every playing one into the output stream (stereo, 16-bit, at
// OutputRate). A device without sound still makes buffers that accept every operation; their positions just
// never advance.
class SoundDevice {
public:
    virtual ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // False when no audio output could be opened: the game then runs silent.
    virtual bool HasSound() const = 0;
    // Why there is no sound, for the log; empty when there is.
    virtual std::string FailureReason() const { return {}; }

    int OutputRate() const;

    // A buffer of bytes bytes of 16-bit PCM with channels (1 or 2) at rate Hz, silent, stopped at 0, at full
    // volume. Null when the format is not one SoundBuffer::Create takes.
    std::unique_ptr<SoundBuffer> CreateBuffer(int channels, int rate, uint32_t bytes);

protected:
    explicit SoundDevice(int outputRate);
    SoundMixer& Mixer() { return *m_mixer; }
    // Only before the first buffer is made and before anything mixes.
    void UseOutputRate(int outputRate);

private:
    std::shared_ptr<SoundMixer> m_mixer;
};

// The device the game uses: SDL's audio output, or the headless device while SetHeadlessSound(true) is in
// force (tests and end-to-end runs). Never null; check HasSound.
std::unique_ptr<SoundDevice> OpenSoundDevice();
void SetHeadlessSound(bool headless);

} // namespace sys
