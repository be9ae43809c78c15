#pragma once
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Interleaved 16-bit PCM of a sine tone: every channel carries the same wave.
std::vector<int16_t> SineTone(int channels, int rate, double frequency, double seconds,
                              double amplitude = 0.5);

// Encodes interleaved 16-bit PCM (1 to 8 channels, any rate) to a whole Ogg Vorbis file in memory.
// Empty when the encoder refuses the format.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate,
                                     float quality = 0.3f);

// Ogg data held in memory, read by libvorbisfile through OggMemoryCallbacks(); the stream is the datasource.
struct OggMemoryStream {
    const std::vector<uint8_t>* data = nullptr;
    size_t position = 0;
};
ov_callbacks OggMemoryCallbacks();

// Decodes a whole Ogg Vorbis file from memory to 16-bit little-endian PCM bytes; false when it cannot be
// opened. Channels and rate are set from the stream.
bool DecodeOggVorbis(const std::vector<uint8_t>& ogg, std::vector<uint8_t>& pcm, int& channels, int& rate);
