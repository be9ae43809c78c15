#pragma once
#include "platform/AudioManagerOS.h"
#include "sys/VorbisDecoder.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CAudioTrack;

// Channels of the game's sounds.
enum AudioChannel {
    AUDIO_CHANNEL_EFFECTS = 0, // effects and voice-over; the only channel whose ended sounds report "sound"
    AUDIO_CHANNEL_MUSIC = 1,   // the music playlist
    AUDIO_CHANNEL_MOVIE = 2,   // the sound of full-screen movies
    AUDIO_CHANNEL_AMBIENT = 4, // the scene's ambient loops
};

// Plays every sound of the game by name, in five channels with a volume and a limit of tracks each, and
// runs per-channel playlists. Until Init has opened a sound output every operation does nothing: plays
// fail and searches find no track.
class CAudioManager : public CAudioManagerOS {
public:
    static constexpr int kChannelCount = 5;
    static constexpr std::size_t kTrackLimit = 5;
    static constexpr std::size_t kNameSize = 260;

    CAudioManager();
    ~CAudioManager() override;

    bool Init() override;
    bool IsReady() const { return m_bReady; }
    // Deletes every track and playlist and closes the sound output.
    void Shutdown() override;

    // Once per frame; dt in seconds.
    void Update(float dt);

    // Plays a file: streamed from a loose file, or decoded whole from the packs. A name ending in "00.ogg"
    // plays one of its numbered variants "01.ogg", "02.ogg", ... found in the packs, at random. Unless
    // forceNew, a paused track of that name on the channel is resumed instead. True when a sound was
    // started or resumed; false for a full channel or a file that cannot be opened or decoded.
    bool Play(const char* name, int channel, bool stream, bool loop, bool forceNew, float fade);
    // Stops the tracks whose name contains the text (ignoring case). With no fade only the first such track
    // is stopped, and deleted at once; with a fade every such track fades out and is deleted once stopped.
    void StopByName(const char* text, float fade);
    // Every track of exactly this name (ignoring case) starts over.
    void RewindByName(const char* name);
    bool IsPlaying(const char* name) const;
    bool IsFinished(const char* name) const;
    // The index-th track of the channel in the order they were started; null when there is none.
    CAudioTrack* GetTrack(int channel, int index) const;
    const char* GetTrackName(int channel, int index) const;

    // The application's pause: every playing buffer halts where it is, without a change to any track's
    // state or fade, and starts again on resume.
    void PauseAll();
    void ResumeAll();

    // 0.0 to 1.0 (clamped). The effects volume of channel 0 also applies to channels 2, 3 and 4.
    void SetChannelVolume(float volume, int channel);
    float GetChannelVolume(int channel) const;
    // Deletes every track of the channel that is not playing.
    void RemoveIdleTracks(int channel);

    void AddToPlaylist(const char* name, int channel);
    // Plays a random entry of the playlist's current half, then another each time one ends. Does nothing
    // while the playlist is already running.
    void StartPlaylist(int channel, float fade);
    void StopPlaylist(int channel, float fade);
    // 0 plays the first half of the music playlist, 1 the second; a change restarts the music.
    void SetMusicHalf(int half);
    int GetMusicHalf() const { return m_nMusicHalf; }

    // Reading over the pack-file streams of FileOpen, for whole decoding.
    sys::OvCallbacks GetOvCallbacks() const;

private:
    struct Channel {
        std::vector<CAudioTrack*> tracks; // not owned
        float volume = 1.0f;
        std::size_t limit = kTrackLimit;
        std::vector<std::string> playlist;
        std::optional<std::string> current;
        bool playlistRunning = false;
    };

    static bool ValidChannel(int channel) { return channel >= 0 && channel < kChannelCount; }
    void ResetChannels();
    void ChooseVariant(char* name, std::size_t size) const;
    CAudioTrack* FindTrack(const char* name, bool (*test)(const CAudioTrack&)) const;
    void RemoveFromChannel(CAudioTrack* track);
    void DeleteTrack(CAudioTrack* track);
    const std::string* PickPlaylistEntry(const Channel& channel) const;
    void PlayPlaylistEntry(int channel, float fade);

    std::vector<std::unique_ptr<CAudioTrack>> m_tracks;
    Channel m_channels[kChannelCount];
    bool m_bReady = false;
    int m_nMusicHalf = 0;
};

extern CAudioManager* g_pAudioManager;

// The reading functions over pack-file streams that GetOvCallbacks hands out.
size_t AudioReadCallback(void* buffer, size_t itemSize, size_t count, void* stream);
int AudioSeekCallback(void* stream, int64_t offset, int origin);
int AudioCloseCallback(void* stream);
long AudioTellCallback(void* stream);
