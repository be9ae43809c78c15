#pragma once
#include "TestGameFolder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAudioManager;
class CFileCache;
class PackWriter;
namespace sys {
class SoundDeviceHeadless;
}

// A game folder, its pack-file cache and an audio manager initialised on the headless sound output, whose
// time moves only in Run. Mono tones at the output rate mix into the output sample for sample, so what a
// track plays can be compared with its decoded data.
class AudioWorld {
public:
    static constexpr int kRate = 44100;

    AudioWorld();
    ~AudioWorld();
    AudioWorld(const AudioWorld&) = delete;
    AudioWorld& operator=(const AudioWorld&) = delete;

    CAudioManager& Manager() { return *m_manager; }
    sys::SoundDeviceHeadless& Device();
    TestGameFolder& Folder() { return m_folder; }

    // Writes data/<name> and opens it in the cache.
    void AddPack(const std::string& name, const PackWriter& pack);
    // A loose file (slashes), as streams are.
    void WriteFile(const std::string& relativePath, const std::vector<uint8_t>& bytes);

    // Game frames of step seconds for the given time: each mixes one frame's output, then updates the
    // manager. Returns the left side of the output, one value per output frame.
    std::vector<int16_t> Run(float seconds, float step = 0.01f);

private:
    TestGameFolder m_folder;
    std::unique_ptr<CFileCache> m_cache;
    std::unique_ptr<CAudioManager> m_manager;
};

// Frames of a mono sine tone at AudioWorld::kRate, encoded to Ogg Vorbis.
std::vector<uint8_t> ToneOgg(size_t frames, double frequency = 441.0, int channels = 1);
// The 16-bit samples of an Ogg Vorbis file's first channel, as the decoder gives them.
std::vector<int16_t> DecodedSamples(const std::vector<uint8_t>& ogg);
