/*
 * Keeps a sound's samples as a voice that stays attached to a shared mixer for the buffer's whole
 * life. The owner writes the samples through a copy: Lock hands out a byte range, and Unlock
 * writes it back under the mixer's mutex. Play, stop, position and volume read or change the voice
 * under that same mutex.
 */
#include "sys/SoundBuffer.h"

#include <algorithm>
#include <cstring>

namespace sys {

namespace {
constexpr size_t kKeptLockBytes = 65536;
}

std::unique_ptr<SoundBuffer> SoundBuffer::Create(std::shared_ptr<SoundMixer> mixer, int channels, int rate,
                                                 uint32_t bytes) {
    // Only mono or stereo at a rate in range, holding at least two bytes per channel.
    if (!mixer || (channels != 1 && channels != 2) || rate < kMinRate || rate > kMaxRate)
        return nullptr;
    if (bytes < static_cast<uint32_t>(channels) * 2)
        return nullptr;
    return std::unique_ptr<SoundBuffer>(new SoundBuffer(std::move(mixer), channels, rate, bytes));
}

SoundBuffer::SoundBuffer(std::shared_ptr<SoundMixer> mixer, int channels, int rate, uint32_t bytes)
    : m_mixer(std::move(mixer)) {
    m_voice.channels = channels;
    m_voice.rate = rate;
    m_voice.bytes = bytes;
    m_voice.frames = bytes / BlockAlign();
    // Rounded up so that an odd byte count still fits: 5 bytes need 3 elements.
    m_voice.samples.assign((size_t{bytes} + 1) / 2, 0);
    m_mixer->Attach(&m_voice);
}

SoundBuffer::~SoundBuffer() {
    m_mixer->Detach(&m_voice);
}

uint8_t* SoundBuffer::Lock(uint32_t offset, uint32_t bytes) {
    // One lock at a time. The range must lie inside the buffer, and it is tested as bytes > size -
    // offset so that offset + bytes cannot overflow.
    if (m_locked || bytes == 0 || offset > m_voice.bytes || bytes > m_voice.bytes - offset)
        return nullptr;
    // Only this buffer's owner writes the samples, and it does so under the mixer's lock, so reading them
    // here needs no lock.
    m_lockedBytes.assign(Bytes() + offset, Bytes() + offset + bytes);
    m_lockedOffset = offset;
    m_locked = true;
    return m_lockedBytes.data();
}

bool SoundBuffer::Unlock() {
    if (!m_locked)
        return false;
    {
        std::lock_guard lock(m_mixer->Mutex());
        std::memcpy(Bytes() + m_lockedOffset, m_lockedBytes.data(), m_lockedBytes.size());
    }
    m_locked = false;
    // A stream relocks its 64 KB halves all the time; a whole sound is written once and need not be kept
    // twice.
    if (m_lockedBytes.capacity() > kKeptLockBytes)
        m_lockedBytes = {};
    return true;
}

void SoundBuffer::Play(bool loop) {
    std::lock_guard lock(m_mixer->Mutex());
    m_voice.looping = loop;
    m_voice.playing = true;
}

void SoundBuffer::Stop() {
    std::lock_guard lock(m_mixer->Mutex());
    m_voice.playing = false;
}

bool SoundBuffer::SetPosition(uint32_t byteOffset) {
    const uint32_t frame = byteOffset / BlockAlign();
    if (frame >= m_voice.frames)
        return false;
    std::lock_guard lock(m_mixer->Mutex());
    m_voice.position = frame;
    // The old position's phase does not carry over to the new frame.
    m_voice.phase = 0;
    return true;
}

// The frame position turned back into bytes, so an offset that was set comes back rounded down to
// a whole frame.
uint32_t SoundBuffer::Position() const {
    std::lock_guard lock(m_mixer->Mutex());
    return m_voice.position * BlockAlign();
}

bool SoundBuffer::IsPlaying() const {
    std::lock_guard lock(m_mixer->Mutex());
    return m_voice.playing;
}

void SoundBuffer::SetVolume(int hundredthsDb) {
    // The gain is worked out before the lock is taken, so the mutex is held only for the two
    // stores.
    const int volume = std::clamp(hundredthsDb, kVolumeSilent, kVolumeFull);
    const float gain = SoundMixer::GainOfVolume(volume);
    std::lock_guard lock(m_mixer->Mutex());
    m_voice.volume = volume;
    m_voice.gain = gain;
}

int SoundBuffer::Volume() const {
    std::lock_guard lock(m_mixer->Mutex());
    return m_voice.volume;
}

} // namespace sys
