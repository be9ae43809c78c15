#include "sys/SoundMixer.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace sys {

// Buffers hold the decoder's little-endian bytes and are mixed as native 16-bit words.
static_assert(std::endian::native == std::endian::little, "the mixer reads PCM bytes as native words");

namespace {

constexpr int kSilentVolume = -10000;

int16_t ClipToSample(float value) {
    value = std::clamp(value, -32768.0f, 32767.0f);
    return static_cast<int16_t>(value + (value >= 0.0f ? 0.5f : -0.5f));
}

} // namespace

SoundMixer::SoundMixer(int outputRate) : m_outputRate(outputRate > 0 ? outputRate : 44100) {}

void SoundMixer::Attach(SoundVoice* voice) {
    std::lock_guard lock(m_mutex);
    m_voices.push_back(voice);
}

void SoundMixer::Detach(SoundVoice* voice) {
    std::lock_guard lock(m_mutex);
    std::erase(m_voices, voice);
}

float SoundMixer::GainOfVolume(int hundredthsDb) {
    if (hundredthsDb <= kSilentVolume)
        return 0.0f;
    if (hundredthsDb >= 0)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

void SoundMixer::Mix(int16_t* stereoOut, uint32_t frames) {
    std::lock_guard lock(m_mutex);
    const size_t values = size_t{frames} * 2;
    if (m_accumulator.size() < values)
        m_accumulator.resize(values);
    std::fill_n(m_accumulator.begin(), values, 0.0f);

    for (SoundVoice* voice : m_voices) {
        if (!voice->playing)
            continue;
        if (voice->gain > 0.0f)
            MixVoice(*voice, m_accumulator.data(), frames);
        else
            SkipVoice(*voice, frames);
    }
    for (size_t i = 0; i < values; ++i)
        stereoOut[i] = ClipToSample(m_accumulator[i]);
}

// Linear interpolation between the frame at the position and the one after it; the step per output frame
// is rate / output rate, split into a whole part and a remainder so that the fraction stays exact.
void SoundMixer::MixVoice(SoundVoice& voice, float* accumulator, uint32_t frames) const {
    const uint32_t outputRate = static_cast<uint32_t>(m_outputRate);
    const uint32_t rate = static_cast<uint32_t>(voice.rate);
    const uint32_t wholeStep = rate / outputRate;
    const uint32_t fractionStep = rate % outputRate;
    const float fractionScale = 1.0f / static_cast<float>(outputRate);
    const uint32_t lastFrame = voice.frames - 1;
    const int16_t* samples = voice.samples.data();
    const float gain = voice.gain;
    const bool stereo = voice.channels == 2;

    uint32_t position = voice.position;
    uint32_t phase = voice.phase;
    for (uint32_t i = 0; i < frames; ++i) {
        // A sound played once holds its last frame instead of blending into its own start.
        const uint32_t next = position < lastFrame ? position + 1 : (voice.looping ? 0 : position);
        const float t = static_cast<float>(phase) * fractionScale;
        float* out = accumulator + size_t{i} * 2;
        if (stereo) {
            const float left = samples[size_t{position} * 2];
            const float right = samples[size_t{position} * 2 + 1];
            out[0] += (left + (samples[size_t{next} * 2] - left) * t) * gain;
            out[1] += (right + (samples[size_t{next} * 2 + 1] - right) * t) * gain;
        } else {
            const float a = samples[position];
            const float value = (a + (samples[next] - a) * t) * gain;
            out[0] += value;
            out[1] += value;
        }

        position += wholeStep;
        phase += fractionStep;
        if (phase >= outputRate) {
            phase -= outputRate;
            ++position;
        }
        if (position >= voice.frames) {
            if (!voice.looping) {
                ReachEnd(voice);
                return;
            }
            position %= voice.frames;
        }
    }
    voice.position = position;
    voice.phase = phase;
}

// A silent voice still moves on as if it were heard.
void SoundMixer::SkipVoice(SoundVoice& voice, uint32_t frames) const {
    const uint64_t outputRate = static_cast<uint64_t>(m_outputRate);
    const uint64_t rate = static_cast<uint64_t>(voice.rate);
    const uint64_t fractions = voice.phase + (rate % outputRate) * frames;
    const uint64_t position = voice.position + (rate / outputRate) * frames + fractions / outputRate;
    voice.phase = static_cast<uint32_t>(fractions % outputRate);
    if (position < voice.frames) {
        voice.position = static_cast<uint32_t>(position);
    } else if (voice.looping) {
        voice.position = static_cast<uint32_t>(position % voice.frames);
    } else {
        ReachEnd(voice);
    }
}

// A buffer played once stops at its end and goes back to its start, so playing it again plays it whole.
void SoundMixer::ReachEnd(SoundVoice& voice) const {
    voice.playing = false;
    voice.position = 0;
    voice.phase = 0;
}

} // namespace sys
