/*
 * Builds a sound from tones. MakeSound reads the path, length and flags, then RenderSoundLines
 * turns each indented line into tone notes, expanding "speech" lines through AddSpeech, and
 * renders them with RenderNotes. MakeSound then encodes the resulting PCM as Ogg Vorbis; movies
 * call RenderSoundLines directly.
 */
#include "SoundSource.h"

#include "support/OggWriter.h"
#include "support/SampleSounds.h"

#include <cmath>
#include <cstdlib>

namespace {

// Used both to render the PCM and to encode it, so the two steps agree on the rate.
constexpr int kRate = 22050;

// A voice-over stand-in: syllables of a few tones each that rise and fall around the pitch, the same every
// time for the same pitch and count.
void AddSpeech(std::vector<ToneNote>& notes, double pitch, int syllables) {
    const double syllable = 0.16;
    // Seeded from the integer part of the pitch, so 220.3 and 220.9 give the same bends.
    unsigned walk = unsigned(pitch) * 2654435761u;
    for (int i = 0; i < syllables; ++i) {
        walk = walk * 1103515245u + 12345u;
        // (walk >> 16) % 30 is 0 to 29, so the bend runs from 0.85 to 1.14.
        double bend = 0.85 + double((walk >> 16) % 30) / 100.0;
        // For i = 4: 0.05 + 0.64 + 0.12 = 0.81 seconds.
        double at = 0.05 + i * syllable + (i / 4) * 0.12; // a short breath every four syllables
        notes.push_back({pitch * bend, at, syllable * 0.9, 0.22});
        // Second and third harmonics at lower amplitude and shorter length.
        notes.push_back({pitch * bend * 2.0, at, syllable * 0.6, 0.08});
        notes.push_back({pitch * bend * 3.0, at + 0.02, syllable * 0.4, 0.04});
    }
}

} // namespace

bool RenderSoundLines(const std::vector<std::vector<std::string>>& lines, double seconds, bool loop,
                      int channels, std::vector<int16_t>& pcm, std::string& error) {
    std::vector<ToneNote> notes;
    for (const std::vector<std::string>& line : lines) {
        if (line[0] == "note" && line.size() == 5) {
            // std::atof yields 0 for text that is not a number, so such words pass without an
            // error.
            notes.push_back({std::atof(line[1].c_str()), std::atof(line[2].c_str()),
                             std::atof(line[3].c_str()), std::atof(line[4].c_str())});
        } else if (line[0] == "speech" && line.size() == 3) {
            AddSpeech(notes, std::atof(line[1].c_str()), std::atoi(line[2].c_str()));
        } else {
            error = "\"note FREQUENCY START LENGTH AMPLITUDE\" or \"speech PITCH SYLLABLES\" expected";
            return false;
        }
    }
    pcm = RenderNotes(notes, channels, kRate, seconds, loop);
    return true;
}

bool MakeSound(const SourceStatement& statement, SoundFile& sound, std::string& error) {
    const std::vector<std::string>& words = statement.words;
    if (words.size() < 2) {
        error = "PATH SECONDS [loose] [loop] [stereo] expected";
        return false;
    }
    sound.path = words[0];
    double seconds = std::atof(words[1].c_str());
    bool loop = false, stereo = false;
    for (size_t i = 2; i < words.size(); ++i) {
        if (words[i] == "loose")
            sound.loose = true;
        else if (words[i] == "loop")
            loop = true;
        else if (words[i] == "stereo")
            stereo = true;
        else {
            error = "unknown word \"" + words[i] + "\"";
            return false;
        }
    }
    // Checked after the flags, so an unknown word is reported first.
    if (seconds <= 0) {
        error = "a sound lasts more than 0 seconds";
        return false;
    }
    std::vector<int16_t> pcm;
    int channels = stereo ? 2 : 1;
    if (!RenderSoundLines(statement.children, seconds, loop, channels, pcm, error))
        return false;
    sound.ogg = EncodeOggVorbis(pcm, channels, kRate, 0.1f);
    // An empty encoding counts as failure.
    return !sound.ogg.empty();
}
