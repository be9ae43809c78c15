#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Sounds of the sample game made from tones and encoded to Ogg Vorbis, for the content generator and for
// tests that want sounds that resemble the game's.

// One tone: a sine at frequency Hz from start for length seconds, with a short rise and an exponential fall.
struct ToneNote {
    double frequency;
    double start;
    double length;
    double amplitude; // of full scale, 0..1
};

// Interleaved 16-bit PCM of the notes mixed together, seconds long, every channel the same. With loopable
// set the notes carry no rise or fall, so a sound whose frequencies fit whole cycles into its length
// loops without a click.
std::vector<int16_t> RenderNotes(const std::vector<ToneNote>& notes, int channels, int rate, double seconds,
                                 bool loopable = false);

struct SampleSound {
    std::string path; // as the game asks for it, with backslashes
    bool loose;       // streams are files on disk; everything else goes into a pack
    int channels;
    int rate;
    double seconds;
    std::vector<uint8_t> ogg;
};

// The ten music tracks "streams\music\track_N.ogg" (short tunes, stereo), the ambient loop
// "streams\ambient\wind.ogg", and the effects "sounds\click.ogg" and "sounds\puzzle_win.ogg".
std::vector<SampleSound> MakeSampleSounds();
