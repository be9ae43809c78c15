#pragma once
#include "SceneSource.h"

#include <cstdint>
#include <string>
#include <vector>

// One sound of the sample's sound listing (see sample/README.md): "PATH SECONDS [loose] [loop] [stereo]" with
// lines of "note FREQUENCY START LENGTH AMPLITUDE" or "speech PITCH SYLLABLES" under it, rendered from tones
// and encoded as Ogg Vorbis. False with a reason when a line is not understood.
struct SoundFile {
    std::string path;
    bool loose = false;
    std::vector<uint8_t> ogg;
};
bool MakeSound(const SourceStatement& statement, SoundFile& sound, std::string& error);

// The PCM of a statement's notes, for sounds that go into movies: mono, 22050 samples a second.
bool RenderSoundLines(const std::vector<std::vector<std::string>>& lines, double seconds, bool loop,
                      int channels, std::vector<int16_t>& pcm, std::string& error);
