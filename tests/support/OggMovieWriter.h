#pragma once
#include <cstdint>
#include <vector>

// A movie file as the game ships them: one Ogg file holding a small Theora picture stream (grey frames)
// and the given Ogg Vorbis sound, the Theora stream first.
std::vector<uint8_t> MovieWithSound(const std::vector<uint8_t>& vorbisOgg, int frames = 3);
