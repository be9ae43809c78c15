/*
 * Drives one sound through its states: Play, Pause and Stop move it between new, playing, paused
 * and stopped, either at once or through a timed volume fade. The per-frame Update advances the
 * fade and then hands over to the buffer layer. Volume is clamped to 0..1 and reapplied to the
 * buffer on every update. The buffer layer calls FillStreamBlock for each half of a stream's ring,
 * and rewinding a stream reopens its file.
 */
#include "platform/AudioTrack.h"

#include "core/MathUtil.h"
#include "core/StringUtil.h"

#include <algorithm>
#include <vector>

CAudioTrack::CAudioTrack() = default;

CAudioTrack::~CAudioTrack() {
    CAudioTrack::Close();
}

bool CAudioTrack::Open(CAudioTrack* owner, const char* name, bool stream, bool loop) {
    CopyBounded(m_szName, sizeof m_szName, name ? name : "");
    m_bStream = stream;
    m_bLoop = loop;
    m_bOpened = CAudioTrackOS::Open(owner, m_szName, stream, loop);
    return m_bOpened;
}

// FinishFade sets the paused state directly, so the state before a faded pause survives in
// m_nPrevState.
void CAudioTrack::SetState(int state) {
    m_nPrevState = m_nState;
    m_nState = state;
}

void CAudioTrack::StartFade(float seconds, float target) {
    m_bFading = true;
    m_fFadeElapsed = 0.0f;
    m_fFadeDuration = seconds;
    m_fFadeStart = m_fVolume;
    m_fFadeTarget = target;
}

void CAudioTrack::Play(float volume, float fade) {
    switch (m_nState) {
        case AUDIO_TRACK_PLAYING:
        // Stopping is final: a track on its way out is not brought back.
        case AUDIO_TRACK_FADING_TO_STOP:
        case AUDIO_TRACK_STOPPED:
            return;
        default:
            break;
    }
    // Only NEW, PAUSED or FADING_TO_PAUSE get here, and the last two always have PLAYING as their
    // previous state.
    if (m_nPrevState != AUDIO_TRACK_NEW) {
        // Back to what the track did before its pause, at the volume it had then.
        m_bFading = false;
        SetState(m_nPrevState);
        SetVolume(m_fVolumeBeforePause);
    } else {
        // A first play fades up from the track's current volume, which is 0 unless set before, so
        // a 2-second fade to 0.8 rises from silence.
        if (fade > 0.0f) {
            SetVolume(m_fVolume);
            StartFade(fade, volume);
        } else {
            SetVolume(volume);
        }
        SetState(AUDIO_TRACK_PLAYING);
    }
    PlayBuffer(m_bLoop, m_bStream);
}

void CAudioTrack::Pause(float fade) {
    if (m_nState != AUDIO_TRACK_PLAYING)
        return;
    m_fVolumeBeforePause = m_fVolume;
    if (fade <= 0.0f) {
        PauseBuffer();
        SetState(AUDIO_TRACK_PAUSED);
    } else {
        StartFade(fade, 0.0f);
        SetState(AUDIO_TRACK_FADING_TO_PAUSE);
    }
}

void CAudioTrack::Stop(float fade) {
    if (m_nState == AUDIO_TRACK_STOPPED)
        return;
    if (fade <= 0.0f) {
        m_bFading = false;
        StopBuffer();
        SetState(AUDIO_TRACK_STOPPED);
    } else {
        StartFade(fade, 0.0f);
        SetState(AUDIO_TRACK_FADING_TO_STOP);
    }
}

void CAudioTrack::FinishFade() {
    // Elapsed is pinned to the duration, so the volume that Update sets right after is exactly the
    // fade's target.
    m_fFadeElapsed = m_fFadeDuration;
    m_bFading = false;
    if (m_nState == AUDIO_TRACK_FADING_TO_STOP) {
        Stop(0.0f);
    } else if (m_nState == AUDIO_TRACK_FADING_TO_PAUSE) {
        // The state before the fade stays the one a later Play returns to.
        PauseBuffer();
        m_nState = AUDIO_TRACK_PAUSED;
    }
}

bool CAudioTrack::Update(float dt) {
    // A paused or application-suspended track still counts as alive, but its fade does not
    // advance.
    if (m_nState == AUDIO_TRACK_PAUSED || IsSuspended())
        return true;
    if (m_nState == AUDIO_TRACK_STOPPED)
        return false;
    if (m_bFading) {
        m_fFadeElapsed += dt;
        const bool done = m_fFadeElapsed >= m_fFadeDuration;
        // When a fade to stop completes, FinishFade stops the track, and UpdateBuffer then reports
        // it finished, so Update returns false on that same frame.
        if (done)
            FinishFade();
        SetVolume(MapRange(0.0f, m_fFadeElapsed, m_fFadeDuration, m_fFadeStart, m_fFadeTarget));
    }
    SetVolume(m_fVolume);
    return UpdateBuffer();
}

bool CAudioTrack::FillStreamBlock(int half) {
    if (!m_bStream)
        return true;
    static std::vector<uint8_t> block(kHalfSize);
    const uint32_t filled = DecodeBlock(block.data(), kHalfSize, m_bLoop);
    WriteHalf(half, block.data(), filled);
    // False when the decoder gave nothing; WriteHalf has then already marked the end of data at
    // the start of that half.
    return filled > 0;
}

void CAudioTrack::Rewind() {
    if (!m_bStream) {
        CAudioTrackOS::Rewind();
        return;
    }
    // Open copies its name argument into m_szName, so it gets a separate copy and not m_szName
    // itself.
    char name[kNameSize];
    CopyBounded(name, sizeof name, m_szName);
    Close();
    if (!Open(this, name, m_bStream, m_bLoop)) {
        Stop(0.0f);
        return;
    }
    // The fresh buffer needs the track's volume; a paused track stays halted until Play restarts
    // it through PlayBuffer.
    if (m_nState != AUDIO_TRACK_PAUSED) {
        SetVolume(m_fVolume);
        PlayBuffer(m_bLoop, m_bStream);
    }
}

bool CAudioTrack::IsFinished() const {
    if (m_nState == AUDIO_TRACK_STOPPED)
        return true;
    if (m_nState == AUDIO_TRACK_PAUSED)
        return false;
    return CAudioTrackOS::IsFinished();
}

void CAudioTrack::Close() {
    if (!m_bOpened)
        return;
    CAudioTrackOS::Close();
    m_decoder.Clear();
    m_bOpened = false;
}

void CAudioTrack::SetVolume(float volume) {
    m_fVolume = std::clamp(volume, 0.0f, 1.0f);
    CAudioTrackOS::SetVolume(m_fVolume);
}
