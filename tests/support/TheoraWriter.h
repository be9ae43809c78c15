#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// One picture sample, studio range: Y' 16..235, Cb and Cr 16..240.
struct YCbCr {
    uint8_t y, cb, cr;
};

enum class ChromaLayout { k420, k422, k444 };

struct TheoraClipSpec {
    int width = 32; // the picture shown
    int height = 32;
    int pictureX = 0; // where the picture lies in the coded frame, from the top left
    int pictureY = 0;
    uint32_t fpsNumerator = 25;
    uint32_t fpsDenominator = 1;
    ChromaLayout chroma = ChromaLayout::k420;
    int quality = 63; // 0..63
    int frames = 1;
};

// The colour of the picture at (x, y) in the given frame (counted from 0). A subsampled chroma sample takes
// the colour at the top-left pixel it covers.
using TheoraPicture = std::function<YCbCr(int frame, int x, int y)>;

// A whole Ogg Theora file in memory; empty when the encoder refuses the settings.
std::vector<uint8_t> EncodeOggTheora(const TheoraClipSpec& spec, const TheoraPicture& picture);

// The same with the pages of an Ogg Vorbis file (as EncodeOggVorbis makes them) woven in by time, the way a
// muxer lays out a movie. soundFirst puts the sound's first page ahead of the video's.
std::vector<uint8_t> EncodeOggTheoraWithSound(const TheoraClipSpec& spec, const TheoraPicture& picture,
                                              const std::vector<uint8_t>& oggVorbis, bool soundFirst);

// The serial number of the video stream the writer makes.
constexpr int kTheoraWriterSerial = 0x7e0a;

// The packets of the writer's video stream in an Ogg file, in order (headers first), and an Ogg file of one
// such stream holding the packets, a page each: after `headers` header packets, packet k is marked as the
// keyframe k + 1 in the writer's granule layout (shift 6). For files damaged packet by packet.
std::vector<std::vector<uint8_t>> VideoPackets(const std::vector<uint8_t>& ogg);
std::vector<uint8_t> OggOfVideoPackets(std::vector<std::vector<uint8_t>> packets, int headers = 3);
