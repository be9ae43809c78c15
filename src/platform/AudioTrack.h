#pragma once
#include "platform/AudioTrackOS.h"

#include <cstddef>

enum AudioTrackState {
    AUDIO_TRACK_NEW = 0,             // opened, never played
    AUDIO_TRACK_PLAYING = 1,         // buffer running
    AUDIO_TRACK_FADING_TO_PAUSE = 2, // fading to silence before pausing
    AUDIO_TRACK_PAUSED = 3,          // buffer halted, position kept
    AUDIO_TRACK_FADING_TO_STOP = 4,  // fading to silence before stopping
    AUDIO_TRACK_STOPPED = 5,         // finished or stopped; the audio manager deletes it
};

// One sound being played: its state, its volume fades and the refill of its stream.
class CAudioTrack : public CAudioTrackOS {
public:
    static constexpr std::size_t kNameSize = 260;

    CAudioTrack();
    ~CAudioTrack() override;

    // Keeps the name and flags; the owner is the track itself.
    bool Open(CAudioTrack* owner, const char* name, bool stream, bool loop) override;
    // A whole sound goes back to its start; a stream is opened again and, unless paused, plays on from its
    // start at once. A stream that cannot be opened again is stopped.
    void Rewind() override;
    bool IsPlaying() const { return m_nState == AUDIO_TRACK_PLAYING; }
    bool IsFinished() const override;
    void Close() override;
    void SetVolume(float volume) override;

    // Fades in seconds; 0 or less acts at once.
    void Play(float volume, float fade);
    void Pause(float fade);
    void Stop(float fade);
    // False once the track has ended. dt in seconds.
    bool Update(float dt);
    // Decodes the next block of the stream into the half; false when no data was left for it.
    bool FillStreamBlock(int half);

    bool IsStream() const { return m_bStream; }
    bool IsLooping() const { return m_bLoop; }
    const char* GetName() const { return m_szName; }
    int GetChannel() const { return m_nChannel; }
    void SetChannel(int channel) { m_nChannel = channel; }
    int GetState() const { return m_nState; }
    float GetVolume() const { return m_fVolume; }

private:
    void SetState(int state);
    void StartFade(float seconds, float target);
    void FinishFade();

    bool m_bOpened = false;
    bool m_bStream = false;
    bool m_bLoop = false;

    bool m_bFading = false;
    float m_fFadeElapsed = 0.0f;
    float m_fFadeDuration = 0.0f;
    float m_fFadeStart = 0.0f;
    float m_fFadeTarget = 0.0f;

    float m_fVolume = 0.0f;
    // The volume a paused track comes back at: a faded pause has brought its volume down to silence.
    float m_fVolumeBeforePause = 0.0f;
    int m_nChannel = 0;
    int m_nState = AUDIO_TRACK_NEW;
    int m_nPrevState = AUDIO_TRACK_NEW;
    char m_szName[kNameSize] = {};
};
