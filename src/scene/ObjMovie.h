#pragma once
#include <cstdint>
#include <vector>

#include "scene/ObjMovieOS.h"

namespace sys {
class TheoraVideoManager;
class TheoraVideoClip;
} // namespace sys

// A scene object that plays a video clip in the scene: it plays while visible and pauses while hidden,
// loops or plays once, and at the end of a clip that does not loop completes a "waitfor movieobj" of the
// main interpreter and runs its "done" action.
class CObjMovie : public CObjMovieOS {
public:
    CObjMovie();
    ~CObjMovie() override;

    bool Load(const char* name) override;
    void Render() override;
    void Update(float seconds) override;
    bool HitTestImage(short x, short y, bool pixelExact, bool requireVisible) override;
    bool Read(FileStream* stream) override;
    void Hide() override;
    void Show() override;
    void ReleaseDeviceObjects() override { CObjMovieOS::ReleaseDeviceObjects(); }
    void RestoreDeviceObjects() override { RestoreMovieDeviceObjects(); }
    bool LoadTexture(const char* path) override;
    void ReleaseTexture() override;

    virtual void Pause();
    virtual void Play();
    virtual void Rewind();

    // Turns the decoder's R,G,B,A pixels of the frame buffer into the texture's B,G,R,A order.
    bool ColorCorrection(int width, int height);

    // The open clip, or null; also null once the video manager that made it is gone.
    sys::TheoraVideoClip* Clip() const;
    sys::TheoraVideoManager* VideoManager() const;
    bool IsLooping() const { return m_bLoop != 0; }
    bool IsPaused() const { return m_bPaused != 0; }
    bool IsFinished() const { return m_bFinished != 0; }
    float GetTime() const { return m_fTime; }
    std::vector<uint8_t>& FrameBuffer() { return m_frameBuffer; }

private:
    friend class CObjMovieOS;

    void ShowFrameAt(sys::TheoraVideoClip* clip, float seconds);
    void WrapAround(sys::TheoraVideoClip* clip);
    void ReachEnd();
    void RunDoneAction();

    uint8_t m_bLoop = 1;
    uint8_t m_bPaused = 0;
    uint8_t m_bFinished = 0; // a clip played once has reached its end and waits for an explicit play
    sys::TheoraVideoManager* m_pVideoManager = nullptr;
    sys::TheoraVideoClip* m_pClip = nullptr;
    std::vector<uint8_t> m_frameBuffer; // width x height 4-byte pixels of the current frame
    float m_fTime = 0.0f;               // seconds since the start of the clip
};
