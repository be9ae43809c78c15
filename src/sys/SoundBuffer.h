#pragma once
#include "sys/SoundMixer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sys {

// One sound buffer of 16-bit PCM, shaped like the secondary buffers the game's audio code was written for:
// sizes and positions are in bytes, volume in hundredths of a decibel. A buffer belongs to the thread that
// created it; the device's audio thread only reads it through the mixer. It keeps its mixer alive, so it may
// outlive its device (it then simply stops advancing).
class SoundBuffer {
public:
    static constexpr int kMinRate = 100;
    static constexpr int kMaxRate = 200000;
    static constexpr int kVolumeSilent = -10000;
    static constexpr int kVolumeFull = 0;

    // Null when channels is not 1 or 2, the rate lies outside kMinRate..kMaxRate or bytes hold no frame.
    static std::unique_ptr<SoundBuffer> Create(std::shared_ptr<SoundMixer> mixer, int channels, int rate,
                                               uint32_t bytes);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    int Channels() const { return m_voice.channels; }
    int Rate() const { return m_voice.rate; }
    uint32_t Size() const { return m_voice.bytes; }
    uint32_t BlockAlign() const { return static_cast<uint32_t>(m_voice.channels) * 2; }

    // Lock returns a writable copy of the range [offset, offset + bytes); what is written there reaches the
    // buffer at Unlock, in one step under the mixer's lock, so a playing buffer can be refilled in parts.
    // Null when the range does not lie inside the buffer, is empty, or a lock is already held.
    uint8_t* Lock(uint32_t offset, uint32_t bytes);
    // False when nothing was locked.
    bool Unlock();

    // Starts from the present position, or changes the loop flag of a buffer already playing. A buffer
    // played once stops at its end and its position returns to 0.
    void Play(bool loop);
    // Halts the buffer; the position is kept.
    void Stop();
    // Moves the play position to the frame holding the byte; false when it lies past the last whole frame.
    bool SetPosition(uint32_t byteOffset);
    // The play position in bytes, always at the start of a frame.
    uint32_t Position() const;
    bool IsPlaying() const;

    // Clamped to -10000..0.
    void SetVolume(int hundredthsDb);
    int Volume() const;

private:
    SoundBuffer(std::shared_ptr<SoundMixer> mixer, int channels, int rate, uint32_t bytes);
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(m_voice.samples.data()); }

    std::shared_ptr<SoundMixer> m_mixer;
    SoundVoice m_voice;
    std::vector<uint8_t> m_lockedBytes;
    uint32_t m_lockedOffset = 0;
    bool m_locked = false;
};

} // namespace sys
