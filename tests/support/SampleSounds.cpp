/*
 * Makes the sample game's music, ambience and effects from sine tones and encodes each to Ogg
 * Vorbis. Tune and fixed note lists say what plays when, RenderNotes mixes the notes into 16-bit
 * PCM with an optional rise and fall, and Make wraps the encoded bytes with the path and format
 * the game asks for.
 */
#include "SampleSounds.h"

#include "OggWriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kAttackSeconds = 0.01;
constexpr double kDecayPerSecond = 3.0;

// A pentatonic scale from A3 up, so any choice of notes sounds tolerable.
double ScaleNote(int step) {
    static const int kSemitones[] = {0, 2, 4, 7, 9};
    // E.g. step 7 is octave 1 with semitone 4 + 12 = 16, so 220 * 2^(16/12) gives about 554 Hz.
    const int octave = step / 5;
    const int semitone = kSemitones[step % 5] + 12 * octave;
    return 220.0 * std::pow(2.0, semitone / 12.0);
}

std::vector<ToneNote> Tune(int track, double seconds) {
    std::vector<ToneNote> notes;
    // Each track has its own tempo: track 1 beats every 0.32 s, track 10 every 0.5 s.
    const double beat = 0.3 + 0.02 * track;
    // A fixed walk over the scale, different for every track.
    int step = track % 5;
    for (double at = 0.0; at + beat <= seconds; at += beat) {
        // Melody notes last 1.5 beats, so each overlaps the next; step stays in 0..9, so step + 5
        // covers scale steps 5 to 14, from 440 Hz up.
        notes.push_back({ScaleNote(step + 5), at, beat * 1.5, 0.18});
        step = (step * 7 + track * 3 + 2) % 10;
    }
    // A drone an octave below the track's root starts every eight beats and lasts eight beats.
    for (double at = 0.0; at < seconds; at += beat * 8)
        notes.push_back({ScaleNote(track % 5) / 2.0, at, beat * 8, 0.12});
    return notes;
}

SampleSound Make(std::string path, bool loose, int channels, int rate, double seconds,
                 const std::vector<int16_t>& pcm) {
    return SampleSound{
        std::move(path), loose, channels, rate, seconds, EncodeOggVorbis(pcm, channels, rate, 0.1f)};
}

} // namespace

std::vector<int16_t> RenderNotes(const std::vector<ToneNote>& notes, int channels, int rate, double seconds,
                                 bool loopable) {
    // E.g. the 0.08 s click at 22050 Hz gives 1764 frames.
    const size_t frames = static_cast<size_t>(std::lround(seconds * rate));
    std::vector<double> mix(frames, 0.0);
    for (const ToneNote& note : notes) {
        const size_t first = static_cast<size_t>(std::max(0.0, note.start) * rate);
        const size_t last = std::min(frames, static_cast<size_t>((note.start + note.length) * rate));
        for (size_t i = first; i < last; ++i) {
            // t counts from the note's own start, so every note begins at phase zero.
            const double t = static_cast<double>(i - first) / rate;
            double envelope = 1.0;
            if (!loopable)
                envelope = std::min(1.0, t / kAttackSeconds) * std::exp(-kDecayPerSecond * t);
            mix[i] += note.amplitude * envelope * std::sin(2.0 * std::numbers::pi * note.frequency * t);
        }
    }
    std::vector<int16_t> pcm(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        // The mix is clamped before scaling, so overlapping notes that sum past full scale clip
        // instead of wrapping.
        const auto value = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32767.0));
        for (int c = 0; c < channels; ++c)
            pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = value;
    }
    return pcm;
}

std::vector<SampleSound> MakeSampleSounds() {
    std::vector<SampleSound> sounds;
    constexpr int kMusicRate = 22050;
    constexpr double kMusicSeconds = 8.0;
    for (int track = 1; track <= 10; ++track)
        sounds.push_back(Make("streams\\music\\track_" + std::to_string(track) + ".ogg", true, 2, kMusicRate,
                              kMusicSeconds,
                              RenderNotes(Tune(track, kMusicSeconds), 2, kMusicRate, kMusicSeconds)));

    // Whole cycles of every partial in 4 s: the loop point is seamless.
    constexpr double kWindSeconds = 4.0;
    // Over 4 s these partials make 440, 441 and 662 whole cycles, so the loop ends where it began.
    const std::vector<ToneNote> wind = {{110.0, 0.0, kWindSeconds, 0.10},
                                        {110.25, 0.0, kWindSeconds, 0.10},
                                        {165.5, 0.0, kWindSeconds, 0.05}};
    sounds.push_back(Make("streams\\ambient\\wind.ogg", true, 1, kMusicRate, kWindSeconds,
                          RenderNotes(wind, 1, kMusicRate, kWindSeconds, true)));

    sounds.push_back(
        Make("sounds\\click.ogg", false, 1, kMusicRate, 0.08,
             RenderNotes({{1200.0, 0.0, 0.08, 0.4}, {2400.0, 0.0, 0.04, 0.1}}, 1, kMusicRate, 0.08)));
    std::vector<ToneNote> fanfare;
    for (int i = 0; i < 4; ++i)
        fanfare.push_back({ScaleNote(5 + i * 2), 0.15 * i, 0.6, 0.25});
    sounds.push_back(
        Make("sounds\\puzzle_win.ogg", false, 1, kMusicRate, 1.2, RenderNotes(fanfare, 1, kMusicRate, 1.2)));
    return sounds;
}
