#pragma once
#include <cstdint>
#include <memory>

#include "core/Rect.h"
#include "scene/SceneSeams.h"
#include "ui/MovieOS.h"

class CDialogue;
class CObjSprite;

namespace sys {
class TheoraVideoManager;
class TheoraVideoClip;
} // namespace sys

// A full-screen cut-scene: the picture between black bars, its sound on the movie channel from the same
// file, subtitles in a caption box along the bottom and a skip button in the top bar. The scene that
// shows it updates and draws it and reports its end (scene/SceneSeams.h).
class CMovie : public CMovieOS, public ISceneMovie {
public:
    static constexpr int kPictureX = 43;
    static constexpr int kPictureY = 64;
    static constexpr int kPictureWidth = 1280;
    static constexpr int kPictureHeight = 640;
    static constexpr int kSoundChannel = 2;

    CMovie();
    ~CMovie() override;

    void Close() override;
    void OnLostDevice() override;
    void OnResetDevice() override;

    virtual bool Play(const char* name, bool loop);
    // True once the movie has ended, or when it has no clip.
    bool Update(float seconds) override;
    void Render() override;
    virtual void RenderSubtitles();

    // Whether the point (virtual-screen pixels) lies on the skip button; never for a "noskip" movie.
    bool IsOnSkipButton(float x, float y) const override;

    const char* GetPath() const { return m_szPath; }
    const RECT& GetSkipRect() const { return m_rcSkip; }
    bool HasSkipButton() const { return m_pSkip != nullptr; }
    CDialogue* GetSubtitles() const { return m_pSubtitles.get(); }
    // The open clip, or null; also null once the video manager that made it is gone.
    sys::TheoraVideoClip* Clip() const;

private:
    void CreateSkipButton();
    void StartSubtitles(const char* name);

    char m_szPath[256] = {};
    uint8_t m_bLoop = 0;
    sys::TheoraVideoManager* m_pVideoManager = nullptr;
    sys::TheoraVideoClip* m_pClip = nullptr;
    std::unique_ptr<CObjSprite> m_pSkip;
    std::unique_ptr<CObjSprite> m_pSkipHover;
    RECT m_rcSkip{};
    std::unique_ptr<CDialogue> m_pSubtitles;

    friend class CMovieOS;
};
