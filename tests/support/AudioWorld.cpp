/*
 * Builds a test audio setup: a game folder, a pack cache and an audio manager on the headless
 * sound output. Run advances the output and the manager together, frame by frame. The free helpers
 * make a sine tone in Ogg Vorbis and decode its first channel for comparison.
 */
#include "AudioWorld.h"

#include "OggWriter.h"
#include "PackWriter.h"
#include "core/FileCache.h"
#include "platform/AudioManager.h"
#include "sys/SoundDevice.h"
#include "sys/SoundDeviceHeadless.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

AudioWorld::AudioWorld() {
    m_cache = std::make_unique<CFileCache>();
    // Headless output is switched on only while Init opens the device, then switched off again.
    sys::SetHeadlessSound(true);
    m_manager = std::make_unique<CAudioManager>();
    m_manager->Init();
    sys::SetHeadlessSound(false);
    // Tests compare output with decoded data sample for sample, so any other output rate counts as
    // a failure.
    if (!m_manager->IsReady() || Device().OutputRate() != kRate)
        throw std::runtime_error("the headless sound output did not open at the expected rate");
}

AudioWorld::~AudioWorld() {
    // The manager is released before the cache it may read from.
    m_manager.reset();
    m_cache.reset();
}

sys::SoundDeviceHeadless& AudioWorld::Device() {
    // The reference dynamic_cast throws std::bad_cast if the manager holds any other device.
    return dynamic_cast<sys::SoundDeviceHeadless&>(*m_manager->GetDevice());
}

void AudioWorld::AddPack(const std::string& name, const PackWriter& pack) {
    m_folder.AddPack(name, pack);
    // Throws when the cache cannot open the pack just written.
    if (!m_cache->AddPack(name.c_str()))
        throw std::runtime_error("pack not opened: " + name);
}

void AudioWorld::WriteFile(const std::string& relativePath, const std::vector<uint8_t>& bytes) {
    m_folder.WriteFile(relativePath,
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<int16_t> AudioWorld::Run(float seconds, float step) {
    std::vector<int16_t> left;
    // With the default step, 0.01 × 44100 = 441 frames are mixed per update, and 1 s makes 100
    // steps.
    const auto framesPerStep = static_cast<uint32_t>(std::lround(step * kRate));
    const auto steps = static_cast<int>(std::lround(seconds / step));
    for (int i = 0; i < steps; ++i) {
        const std::vector<int16_t> mixed = Device().Mix(framesPerStep);
        // The mix is interleaved stereo, so even indices are the left side.
        for (size_t frame = 0; frame < mixed.size() / 2; ++frame)
            left.push_back(mixed[frame * 2]);
        // Output is mixed before each update, so the first step plays what was set up before Run.
        m_manager->Update(step);
    }
    return left;
}

std::vector<uint8_t> ToneOgg(size_t frames, double frequency, int channels) {
    const double seconds = static_cast<double>(frames) / AudioWorld::kRate;
    return EncodeOggVorbis(SineTone(channels, AudioWorld::kRate, frequency, seconds), channels,
                           AudioWorld::kRate);
}

std::vector<int16_t> DecodedSamples(const std::vector<uint8_t>& ogg) {
    std::vector<uint8_t> pcm;
    int channels = 0, rate = 0;
    // A failed decode or zero channels gives an empty result.
    if (!DecodeOggVorbis(ogg, pcm, channels, rate) || channels < 1)
        return {};
    std::vector<int16_t> first;
    const size_t frameBytes = static_cast<size_t>(channels) * 2;
    // A trailing partial frame is ignored.
    for (size_t at = 0; at + frameBytes <= pcm.size(); at += frameBytes) {
        int16_t sample;
        // Samples are read in the host byte order from the decoder's PCM.
        std::memcpy(&sample, pcm.data() + at, 2);
        first.push_back(sample);
    }
    return first;
}
