#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

namespace sys {

// The playback state of one sound buffer. Every field but the format is guarded by the mixer's mutex,
// because the audio thread reads and advances it while the game's thread starts, stops and refills it.
struct SoundVoice {
    int channels = 1;             // 1 or 2
    int rate = 22050;             // frames per second of the buffer's own data
    uint32_t bytes = 0;           // size as created; a trailing partial frame is never played
    uint32_t frames = 0;          // whole frames in the buffer
    std::vector<int16_t> samples; // interleaved, little-endian as the decoder writes them
    uint32_t position = 0;        // next frame to play
    uint32_t phase = 0;           // fraction of a frame past position, in units of 1/output rate
    bool playing = false;
    bool looping = false;
    int volume = 0;    // hundredths of a decibel, -10000..0
    float gain = 1.0f; // linear factor of volume
};

// Mixes every playing voice into interleaved stereo 16-bit frames at the output rate. The position of each
// voice is kept as a whole frame and an exact fraction (counted in output frames), so resampling never
// drifts.
class SoundMixer {
public:
    explicit SoundMixer(int outputRate);
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    int OutputRate() const { return m_outputRate; }
    std::mutex& Mutex() { return m_mutex; }

    // Both take the mutex themselves.
    void Attach(SoundVoice* voice);
    void Detach(SoundVoice* voice);

    // Fills frames stereo frames and advances the voices; takes the mutex for the whole call.
    void Mix(int16_t* stereoOut, uint32_t frames);

    // Linear gain of a volume in hundredths of a decibel; -10000 and below is silence.
    static float GainOfVolume(int hundredthsDb);

private:
    void MixVoice(SoundVoice& voice, float* accumulator, uint32_t frames) const;
    void SkipVoice(SoundVoice& voice, uint32_t frames) const;
    void ReachEnd(SoundVoice& voice) const;

    const int m_outputRate;
    std::mutex m_mutex;
    std::vector<SoundVoice*> m_voices;
    std::vector<float> m_accumulator;
};

} // namespace sys
