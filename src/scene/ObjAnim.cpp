#include "scene/ObjAnim.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/EventLoop.h"
#include "core/Random.h"
#include "core/StringUtil.h"
#include "platform/AudioManager.h"
#include "platform/TextureSource.h"
#include "scene/RecordReader.h"

namespace {

constexpr float kDefaultFramesPerSecond = 10.0f;
constexpr size_t kScriptSize = 1024;

int16_t ClampToInt16(int value) {
    return int16_t(std::clamp(value, int(INT16_MIN), int(INT16_MAX)));
}

} // namespace

CObjAnim::CObjAnim() {
    m_nTag = ObjTag::Anim;
    Init();
}

CObjAnim::~CObjAnim() {
    ReleaseTexture();
}

bool CObjAnim::Read(FileStream* stream) {
    CObjSprite::Read(stream);
    RecordReader reader(stream);
    if (reader.OptionalTag(MakeTag("2DSP")))
        ReadAnimChunk(reader);
    if (g_bDataOnlyLoad)
        return true;
    if (m_nFlags & Endless) {
        m_nFlags &= ~uint32_t(Endless);
        m_nLoops = 0;
        m_nLoopSpread = 0;
    }
    m_nFlags |= CountedLoops;
    Init();
    return true;
}

bool CObjAnim::ReadAnimChunk(RecordReader& reader) {
    int16_t count = 0;
    if (!reader.Int16(count))
        return false;
    // The first field is read whatever the count; reading stops once count fields are in.
    ChunkFieldCount fields(reader, count);
    int32_t flags = int32_t(m_nFlags);
    if (reader.Int32(flags))
        m_nFlags = uint32_t(flags);
    if (fields.More())
        reader.Float(m_fFramesPerSecond);
    if (fields.More())
        reader.Float(m_fDelay);
    if (fields.More())
        reader.Int16(m_nLoops);
    if (fields.More())
        reader.Int16(m_nStepFrames);
    if (fields.More())
        reader.Int16(m_nStartFrame);
    if (fields.More())
        reader.Int16(m_nSoundDirection);
    if (fields.More())
        reader.Float(m_fDelaySpread);
    if (fields.More())
        reader.Int16(m_nLoopSpread);
    return !reader.Ended();
}

bool CObjAnim::LoadTexture(const char* name) {
    ReleaseTexture();
    if (!name || !g_pTextureSource)
        return false;

    // The first image's name ends in two digits and a four-character extension ("fire05.png"); the
    // following frames count up from there. A name without those digits is a single frame.
    char path[kNameSize];
    CopyBounded(path, sizeof path, name);
    size_t length = std::strlen(path);
    char* digits = length >= 6 ? path + length - 6 : nullptr;
    bool numbered = digits && std::isdigit(uint8_t(digits[0])) && std::isdigit(uint8_t(digits[1]));
    int number = numbered ? (digits[0] - '0') * 10 + (digits[1] - '0') : 0;

    for (;;) {
        TextureRecord* texture = g_pTextureSource->Load(path);
        if (!texture)
            break;
        if (m_frames.empty()) {
            SetCurrentTexture(texture);
            m_nWidth = texture->width;
            m_nHeight = texture->height;
        }
        m_frames.push_back(new AnimFrame{texture, m_nFrameCount});
        ++m_nFrameCount;
        if (!numbered || number >= kMaxFrameNumber)
            break;
        ++number;
        digits[0] = char('0' + number / 10);
        digits[1] = char('0' + number % 10);
    }
    return m_nFrameCount > 0;
}

void CObjAnim::ReleaseTexture() {
    for (AnimFrame* frame : m_frames) {
        if (g_pTextureSource)
            g_pTextureSource->Release(frame->texture);
        delete frame;
    }
    m_frames.clear();
    m_nFrameCount = 0;
    SetCurrentTexture(nullptr);
    CObjSprite::ReleaseTexture();
}

float CObjAnim::FramePeriod() const {
    // A rate of 0 or less has no period; it plays at the default rate, so a script waiting for the
    // end of the play is not held forever.
    return 1.0f / (m_fFramesPerSecond > 0.0f ? m_fFramesPerSecond : kDefaultFramesPerSecond);
}

void CObjAnim::DrawDelayAndLoops() {
    m_fDelayTimer = m_fDelay;
    if (m_fDelaySpread > 0.0f) {
        bool add = RandomNext() & 1;
        float spread = RandomFloat(0.0f, m_fDelaySpread);
        m_fDelayTimer += add ? spread : -spread;
    }
    int loops = m_nLoops;
    if (m_nLoopSpread > 0) {
        bool add = RandomNext() & 1;
        int spread = RandomNext() % (m_nLoopSpread + 1);
        loops += add ? spread : -spread;
    }
    m_nLoopsLeft = ClampToInt16(loops);
}

void CObjAnim::Init() {
    m_nCurrentFrame = m_nStartFrame > 0 ? m_nStartFrame : 0;
    m_fFrameTimer = FramePeriod();
    DrawDelayAndLoops();
    m_nStepCounter = 0;
    m_nState = Stopped;
    SelectFrameImage();
    if (m_nFlags & (Clickable | AutoReplay))
        return;
    if (m_nFlags & HiddenUntilPlayed) {
        SetCurrentTexture(nullptr);
        return;
    }
    m_nState = Forwards;
}

bool CObjAnim::AtSoundFrame() const {
    return m_sound && !m_sound->empty() && m_nCurrentFrame == m_nSoundFrame;
}

void CObjAnim::Play() {
    DrawDelayAndLoops();
    m_nStepCounter = 0;
    m_nState = (m_nFlags & StepMode) ? m_nResumeState : int16_t(Forwards);
    if (g_pAudioManager && AtSoundFrame()) {
        g_pAudioManager->StopByName(m_sound->c_str(), 0.0f);
        g_pAudioManager->Play(m_sound->c_str(), AUDIO_CHANNEL_EFFECTS, m_nSoundFlag != 0, false, false, 0.0f);
    }
}

void CObjAnim::Update(float seconds) {
    CObjSprite::Update(seconds);
    if (!IsVisible())
        return;
    if ((m_nState == Forwards || m_nState == Backwards) && m_nFrameCount <= 0) {
        // Nothing to show: the play ends now, however many passes it was given.
        m_nState = Finished;
        Finish();
    } else if (m_nState == Forwards || m_nState == Backwards) {
        if (m_fFrameTimer > 0.0f)
            m_fFrameTimer -= seconds;
        if (m_fFrameTimer <= 0.0f) {
            // At most one frame per update: the rest of a long frame time is dropped.
            m_fFrameTimer = FramePeriod();
            NextFrame();
        }
    }
    if ((m_nState == Stopped || m_nState == Finished) && (m_nFlags & AutoReplay)) {
        if (m_fDelayTimer > 0.0f)
            m_fDelayTimer -= seconds;
        if (m_fDelayTimer <= 0.0f)
            Play();
    }
}

void CObjAnim::PlayFrameSound() {
    if (!g_pAudioManager || !AtSoundFrame())
        return;
    const char* sound = m_sound->c_str();
    // An ordinary sound starts again on every pass; a stream is only started when it is not playing.
    if (!m_nSoundFlag)
        g_pAudioManager->StopByName(sound, 0.0f);
    bool inDirection = m_nSoundDirection == 0 || m_nSoundDirection == m_nState;
    if (inDirection && !g_pAudioManager->IsPlaying(sound))
        g_pAudioManager->Play(sound, AUDIO_CHANNEL_EFFECTS, m_nSoundFlag != 0, false, false, 0.0f);
}

void CObjAnim::NextFrame() {
    m_nCurrentFrame += m_nState == Backwards ? -1 : 1;
    PlayFrameSound();

    bool stepStopped = false;
    if (m_nFlags & StepMode) {
        ++m_nStepCounter;
        // A step of less than one frame would never stop the play; it counts as one frame.
        if (m_nStepCounter >= std::max<int16_t>(m_nStepFrames, 1)) {
            m_nResumeState = m_nState;
            m_nState = Stopped;
            stepStopped = true;
            if (m_pTweenLoop) {
                CEventLoop* loop = m_pTweenLoop;
                m_pTweenLoop = nullptr;
                loop->EventDone("play", nullptr);
            }
        }
    }
    // Past either end rather than exactly on it: a start frame beyond the sequence, or a sequence of
    // fewer than two frames turning back, must still end its pass. Frame 0 itself is shown, in step mode
    // too: a switch or a lever comes back to its rest picture, and a forward wrap counts one pass.
    if (m_nCurrentFrame >= m_nFrameCount)
        EndForwardPass(stepStopped);
    if (m_nCurrentFrame < 0)
        EndBackwardPass();
    else if (m_nCurrentFrame == 0 && (m_nFlags & StepMode) && Direction(stepStopped) == Backwards)
        EndStepBackwardPass(stepStopped);
    if (m_nState == Finished)
        Finish();
    SelectFrameImage();
}

int16_t& CObjAnim::Direction(bool stepStopped) {
    // A play that has just stopped keeps its direction for the next play.
    return stepStopped ? m_nResumeState : m_nState;
}

void CObjAnim::EndForwardPass(bool stepStopped) {
    if (m_nFlags & BackAndForth) {
        m_nCurrentFrame = int16_t(m_nFrameCount - 2);
        Direction(stepStopped) = Backwards;
        return;
    }
    m_nCurrentFrame = 0;
    if (m_nFlags & Endless)
        return;
    if (!(m_nFlags & CountedLoops)) {
        m_nState = Finished;
        return;
    }
    // A spread can draw no passes or fewer: such a play still ends after its first pass instead of
    // counting down forever.
    --m_nLoopsLeft;
    if (m_nLoops != 0 && m_nLoopsLeft <= 0)
        m_nState = Finished;
}

void CObjAnim::EndBackwardPass() {
    m_nCurrentFrame = 0;
    if (m_nFlags & Endless) {
        m_nCurrentFrame = 1;
        m_nState = Forwards;
        return;
    }
    if (!(m_nFlags & CountedLoops)) {
        m_nState = Finished;
        return;
    }
    --m_nLoopsLeft;
    if (m_nLoops != 0 && m_nLoopsLeft <= 0) {
        m_nState = Finished;
        return;
    }
    m_nCurrentFrame = 1;
    if (m_nState == Stopped)
        m_nResumeState = Forwards;
    else
        m_nState = Forwards;
}

// A step-mode play that brings the animation back to frame 0 ends its pass there, so a lever played
// once back and forth finishes with its second play rather than needing a third that shows nothing new.
// Frame 0 stays on screen; only the turn towards frame 1 waits for the next frame.
void CObjAnim::EndStepBackwardPass(bool stepStopped) {
    if (!(m_nFlags & (Endless | CountedLoops))) {
        m_nState = Finished;
        return;
    }
    if (!(m_nFlags & Endless)) {
        --m_nLoopsLeft;
        if (m_nLoops != 0 && m_nLoopsLeft <= 0) {
            m_nState = Finished;
            return;
        }
    }
    Direction(stepStopped) = Forwards;
}

void CObjAnim::Finish() {
    m_nResumeState = Forwards;
    if (m_nFlags & ClearAtEnd) {
        SetCurrentTexture(nullptr);
        m_nCurrentFrame = -1;
    }
    if (m_nFlags & HoldAtEnd)
        m_nCurrentFrame = int16_t(m_nFrameCount - 1);
    if (m_pTweenLoop) {
        CEventLoop* loop = m_pTweenLoop;
        m_pTweenLoop = nullptr;
        loop->EventDone("play", nullptr);
    }
    RunDoneAction();
}

void CObjAnim::RunDoneAction() {
    char script[kScriptSize];
    if (!FindActionByKey("done", script, sizeof script))
        return;
    if (EqualNoCase(script, "hide this"))
        Hide();
    else if (g_pEventLoop)
        g_pEventLoop->RunScript(script, this);
}

void CObjAnim::SelectFrameImage() {
    // Frames are numbered by their place in the list.
    if (m_nCurrentFrame >= 0 && size_t(m_nCurrentFrame) < m_frames.size())
        SetCurrentTexture(m_frames[size_t(m_nCurrentFrame)]->texture);
}

void CObjAnim::OnClick() {
    if (m_nState == Finished && (m_nFlags & Once))
        return;
    if (!(m_nFlags & Clickable))
        return;
    if ((m_nFlags & CountedLoops) && m_nLoops == 0 && (m_nState == Forwards || m_nState == Backwards)) {
        // A click stops an endless animation on its start frame.
        Init();
        m_nState = Stopped;
        return;
    }
    if (m_nState == Forwards)
        return;
    if ((m_nFlags & HoldAtEnd) && m_nCurrentFrame == m_nFrameCount - 1) {
        m_nCurrentFrame = 0;
        SelectFrameImage();
    }
    Play();
}
