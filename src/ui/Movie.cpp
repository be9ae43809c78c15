/*
 * Plays a full-screen cut-scene. Play builds the "movies\<name>.ogg" path, opens the clip through
 * the base class, starts the same file's sound and loads subtitles. Each Update advances the
 * subtitles, uploads the next frame and, at the clip's end, either restarts picture and sound
 * together or destroys the clip and stops the sound. Render draws the picture, then the subtitles,
 * then the skip button with its hover image. Close undoes all of this and also runs from the
 * destructor.
 */
#include "ui/Movie.h"

#include <algorithm>
#include <cstdio>

#include "core/EventLoop.h"
#include "core/NodeInfo.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "platform/Display.h"
#include "scene/ObjSprite.h"
#include "sys/TheoraVideoManager.h"
#include "ui/Dialogue.h"

namespace {
const char* const kSkipFile = "scenes\\ui\\art\\button_skip.png";
const char* const kSkipHoverFile = "scenes\\ui\\art\\button_skip_over.png";
constexpr int kSkipMarginRight = 10;
constexpr int kSkipMinTop = 5;

std::unique_ptr<CObjSprite> LoadSkipSprite(const char* path) {
    auto sprite = std::make_unique<CObjSprite>();
    sprite->Load(path);
    return sprite;
}
} // namespace

// The skip button is made unless the event loop reports the current command as "movie" with
// "noskip"; with no event loop it is always made.
CMovie::CMovie() {
    if (!g_pEventLoop || !g_pEventLoop->IsCurrentCommand("movie", nullptr, "noskip"))
        CreateSkipButton();
}

CMovie::~CMovie() {
    Close();
}

// Centred in the height of the bar above the picture, 10 pixels from the right edge of the visible area.
void CMovie::CreateSkipButton() {
    m_pSkip = LoadSkipSprite(kSkipFile);
    m_pSkipHover = LoadSkipSprite(kSkipHoverFile);
    const int width = m_pSkip->m_nWidth, height = m_pSkip->m_nHeight;
    // Example: visible bottom 768 and a 40-pixel button give (768 - 640) / 2 = 64, 64 - 40 = 24,
    // 24 / 2 = 12, so top is 12; a bar thinner than the button clamps top to 5.
    const int top = std::max(kSkipMinTop, ((int(g_rcVisible.bottom) - kPictureHeight) / 2 - height) / 2);
    const int right = int(g_rcVisible.right) - kSkipMarginRight;
    m_rcSkip = RECT{right - width, top, right, top + height};
}

sys::TheoraVideoClip* CMovie::Clip() const {
    // The manager closes every clip when it goes; one that is gone (or replaced) must not be called.
    return m_pVideoManager && m_pVideoManager == sys::TheoraVideoManager::getSingleton() ? m_pClip : nullptr;
}

bool CMovie::IsOnSkipButton(float x, float y) const {
    return m_pSkip && PtInRect(&m_rcSkip, POINT{int(x), int(y)});
}

bool CMovie::Play(const char* name, bool loop) {
    if (!name)
        name = "";
    m_bLoop = loop ? 1 : 0;
    m_pVideoManager = sys::TheoraVideoManager::getSingleton();
    std::snprintf(m_szPath, sizeof m_szPath, "movies\\%s.ogg", name);
    if (m_pVideoManager && Open(this)) {
        // A clip that restarts by itself never reports its end, so the sound would not restart with the
        // picture: the end is handled in Update for looping movies too.
        m_pClip->setAutoRestart(false);
    }
    // The sound starts and Play returns true even when the clip failed to open; Update then
    // reports the end at once, because Clip() is null.
    if (g_pAudioManager)
        g_pAudioManager->Play(m_szPath, kSoundChannel, true, loop, false, 0.0f);
    StartSubtitles(name);
    return true;
}

void CMovie::StartSubtitles(const char* name) {
    if (g_pNodeInfo)
        g_pNodeInfo->LoadSubtitles(name);
    m_pSubtitles = std::make_unique<CDialogue>(true);
    if (!m_pSubtitles->Start(name, true, 0.0f))
        m_pSubtitles.reset();
}

bool CMovie::Update(float seconds) {
    sys::TheoraVideoClip* clip = Clip();
    if (!clip)
        return true;
    if (m_pSubtitles)
        m_pSubtitles->Update(seconds);
    UpdateFrame(this);
    if (!clip->isDone())
        return false;
    if (m_bLoop) {
        clip->restart();
        if (g_pAudioManager)
            g_pAudioManager->RewindByName(m_szPath);
        return false;
    }
    // With m_pClip cleared, later Update calls keep returning true and Render draws nothing.
    m_pVideoManager->destroyVideoClip(clip);
    m_pClip = nullptr;
    if (g_pAudioManager)
        g_pAudioManager->StopByName(m_szPath, 0.0f);
    return true;
}

void CMovie::Render() {
    if (!Clip())
        return;
    Draw(this);
    if (m_pSubtitles)
        RenderSubtitles();
    if (!m_pSkip)
        return;
    const float left = float(m_rcSkip.left), top = float(m_rcSkip.top);
    m_pSkip->DrawAt(left, top, 0.0f, -1, 0.0f, 0.0f);
    if (m_pSkipHover && IsOnSkipButton(float(int(g_MouseX)), float(int(g_MouseY))))
        m_pSkipHover->DrawAt(left, top, 0.0f, -1, 0.0f, 0.0f);
}

void CMovie::RenderSubtitles() {
    if (m_pSubtitles)
        m_pSubtitles->Render();
}

// The sound is stopped only when a path was set, so a movie that never played makes no audio call;
// a live clip is restarted before it is destroyed.
void CMovie::Close() {
    if (g_pAudioManager && m_szPath[0])
        g_pAudioManager->StopByName(m_szPath, 0.0f);
    if (sys::TheoraVideoClip* clip = Clip()) {
        clip->restart();
        m_pVideoManager->destroyVideoClip(clip);
    }
    m_pVideoManager = nullptr;
    m_pClip = nullptr;
    CMovieOS::Close();
    m_pSubtitles.reset();
}

// The base hooks do nothing; only the two skip sprites hold device objects, so they are released
// here and restored in OnResetDevice.
void CMovie::OnLostDevice() {
    CMovieOS::OnLostDevice();
    for (CObjSprite* sprite : {m_pSkip.get(), m_pSkipHover.get()})
        if (sprite)
            sprite->ReleaseDeviceObjects();
}

void CMovie::OnResetDevice() {
    CMovieOS::OnResetDevice();
    for (CObjSprite* sprite : {m_pSkip.get(), m_pSkipHover.get()})
        if (sprite)
            sprite->RestoreDeviceObjects();
}
