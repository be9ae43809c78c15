#pragma once
#include <cstdint>
#include <vector>

#include "scene/ObjSprite.h"

struct TextureRecord;

// One image of a frame sequence, numbered from 0 in load order.
struct AnimFrame {
    TextureRecord* texture = nullptr;
    int16_t index = 0;
};

// A sprite whose picture is swapped by a frame clock: a numbered sequence of images that plays on its
// own, on a click, on a script's "play" or after a random pause; forwards, back and forth or a few
// frames per play; with a sound on one frame and a "done" action at the end.
class CObjAnim : public CObjSprite {
public:
    enum Flags : uint32_t {
        Clickable = 0x1,
        Endless = 0x2, // only in files: loading turns it into loops 0
        AutoReplay = 0x4,
        StepMode = 0x8,
        HiddenUntilPlayed = 0x10,
        CountedLoops = 0x20,
        BackAndForth = 0x40,
        Once = 0x80,
        ClearAtEnd = 0x100,
        HoldAtEnd = 0x200,
    };
    enum State : int16_t { Stopped = 0, Forwards = 1, Backwards = 2, Finished = 3 };
    static constexpr int kChunkFieldCount = 9;
    // Frame numbers are two digits in the file names.
    static constexpr int kMaxFrameNumber = 99;

    CObjAnim();
    ~CObjAnim() override;

    void Update(float seconds) override;
    void OnClick() override;
    bool Read(FileStream* stream) override;
    void ReleaseDeviceObjects() override { CObjSprite::ReleaseDeviceObjects(); }
    void RestoreDeviceObjects() override { CObjSprite::RestoreDeviceObjects(); }
    bool LoadTexture(const char* name) override;
    void ReleaseTexture() override;

    void Init();
    void Play();
    void NextFrame();
    void SelectFrameImage();

    int16_t GetFrameCount() const { return m_nFrameCount; }
    int16_t GetCurrentFrame() const { return m_nCurrentFrame; }
    int16_t GetState() const { return m_nState; }
    int16_t GetLoopsLeft() const { return m_nLoopsLeft; }
    float GetDelayTimer() const { return m_fDelayTimer; }
    const std::vector<AnimFrame*>& Frames() const { return m_frames; }

    // The settings, as the '2DSP' chunk gives them.
    uint32_t m_nFlags = CountedLoops;
    float m_fFramesPerSecond = 10.0f;
    float m_fDelay = 5.0f;
    int16_t m_nLoops = 0;
    int16_t m_nStepFrames = 1;
    int16_t m_nStartFrame = 0;
    int16_t m_nResumeState = Forwards;
    int16_t m_nSoundDirection = 0;
    float m_fDelaySpread = 0.0f;
    int16_t m_nLoopSpread = 0;

private:
    bool ReadAnimChunk(RecordReader& reader);
    void DrawDelayAndLoops();
    float FramePeriod() const;
    bool AtSoundFrame() const;
    void PlayFrameSound();
    void EndForwardPass(bool stepStopped);
    void EndBackwardPass();
    void EndStepBackwardPass(bool stepStopped);
    int16_t& Direction(bool stepStopped);
    void Finish();
    void RunDoneAction();

    std::vector<AnimFrame*> m_frames;
    int16_t m_nFrameCount = 0;
    int16_t m_nCurrentFrame = 0;
    float m_fFrameTimer = 0.0f;
    float m_fDelayTimer = 5.0f;
    int16_t m_nStepCounter = 0;
    int16_t m_nLoopsLeft = 0;
    int16_t m_nState = Stopped;
};
