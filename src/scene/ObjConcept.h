#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/Obj.h"

class CConceptFrame;
class CEventLoop;

// A keyframe object: shows its keyframes one after another, easing the offset, angle, scale and tint
// of the current keyframe toward the next one's, optionally cross-fading the next image in, holding a
// random time between cycles, playing back and forth, a number of times or endlessly. A keyframe's
// script runs on the object's own interpreter each time that keyframe becomes current.
class CObjConcept : public CObj {
public:
    enum Flags : uint32_t {
        Hold = 0x4,
        StartStopped = 0x10,
        BackAndForth = 0x40,
        HideWhenDone = 0x100,
    };
    static constexpr int kChunkFieldCount = 9;
    // Frame times are cut into steps of at most this, so easing and segment ends stay smooth after a
    // slow frame.
    static constexpr float kMaxStep = 0.1f;
    // A frame time from this on (a long pause) advances nothing.
    static constexpr float kMaxFrameTime = 10.0f;

    CObjConcept();
    ~CObjConcept() override;

    bool Load(const char* name) override;
    void Render() override;
    void Update(float seconds) override;
    void OnClick() override;
    bool HitTestImage(short x, short y, bool pixelExact, bool requireVisible) override;
    bool Read(FileStream* stream) override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    void StepForward();
    void StepBackward();

    const std::vector<CConceptFrame*>& Keys() const { return m_keys; }
    // Places in the key list; -1 without keys.
    int GetCurrentKey() const { return m_nCurrent; }
    int GetNextKey() const { return m_nNext; }
    bool IsRunning() const { return m_bRunning != 0; }
    bool IsBackward() const { return m_bBackward != 0; }
    float GetElapsed() const { return m_fElapsed; }
    float GetHoldTimer() const { return m_fHoldTimer; }
    int16_t GetRepeatCount() const { return m_nRepeatCount; }
    int16_t GetCyclesDone() const { return m_nCyclesDone; }
    CEventLoop* GetKeyInterpreter() const { return m_pKeyLoop.get(); }

    // The settings, as the 'OBCN' chunk gives them.
    uint32_t m_nFlags = 0;
    float m_fTimeScale = 1.0f;
    float m_fHold = 5.0f;
    int16_t m_nRepeats = 0;
    int16_t m_nFifthValue = 1;
    int16_t m_nStartKey = 0;
    float m_fHoldSpread = 0.0f;
    int16_t m_nRepeatSpread = 0;

private:
    bool ReadConceptChunk(RecordReader& reader, FileStream* stream);
    void ReadKeys(RecordReader& reader, FileStream* stream);
    void PlaceOnStartKey();
    void PlaceKeysAtObject();
    void AdvanceStep(float step);
    void EndSegment();
    void EndCycle();
    void Interpolate();
    void RunKeyScript(const CConceptFrame& key);
    void DrawKey(CConceptFrame& key);
    float SegmentTime() const;
    CConceptFrame* Current() const;
    CConceptFrame* Next() const;
    int Wrap(int index) const;

    uint8_t m_bRunning = 1;
    uint8_t m_bBackward = 0;
    int m_nCurrent = -1;
    int m_nNext = -1;
    float m_fElapsed = 0.0f;
    float m_fHoldTimer = 0.0f;
    std::vector<CConceptFrame*> m_keys;
    int16_t m_nRepeatCount = 0;
    int16_t m_nCyclesDone = 0;
    std::unique_ptr<CEventLoop> m_pKeyLoop;
};
