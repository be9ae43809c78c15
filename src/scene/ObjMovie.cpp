#include "scene/ObjMovie.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/EventLoop.h"
#include "core/StringUtil.h"
#include "scene/RecordReader.h"
#include "sys/TheoraVideoManager.h"

namespace {
constexpr size_t kScriptSize = 1024;
constexpr size_t kPathSize = 256;
} // namespace

CObjMovie::CObjMovie() {
    m_nTag = ObjTag::Movie;
    m_pVideoManager = sys::TheoraVideoManager::getSingleton();
}

CObjMovie::~CObjMovie() {
    ReleaseTexture();
}

sys::TheoraVideoManager* CObjMovie::VideoManager() const {
    // The manager closes every clip when it goes; one that is gone (or replaced) must not be called.
    return m_pVideoManager && m_pVideoManager == sys::TheoraVideoManager::getSingleton() ? m_pVideoManager
                                                                                         : nullptr;
}

sys::TheoraVideoClip* CObjMovie::Clip() const {
    return VideoManager() ? m_pClip : nullptr;
}

bool CObjMovie::Load(const char* name) {
    CObj::Load(name);
    return LoadTexture(name);
}

bool CObjMovie::LoadTexture(const char* path) {
    if (!path)
        return false;
    char stripped[kPathSize];
    std::snprintf(stripped, sizeof stripped, "%s", path);
    StripRunPrefix(stripped);
    m_bFinished = 0;
    return OpenClip(this, stripped);
}

void CObjMovie::ReleaseTexture() {
    if (sys::TheoraVideoClip* clip = Clip()) {
        clip->restart();
        m_pVideoManager->destroyVideoClip(clip);
    }
    m_pClip = nullptr;
    CObjMovieOS::ReleaseTexture();
    std::vector<uint8_t>().swap(m_frameBuffer);
}

bool CObjMovie::Read(FileStream* stream) {
    bool loaded = CObjSprite::Read(stream);
    RecordReader reader(stream);
    if (!reader.OptionalTag(MakeTag("BNKX")))
        return loaded;
    int16_t ignoredCount = 0;
    reader.Int16(ignoredCount);
    reader.Byte(m_bLoop);
    // Looping is this object's own work: the clip must report its end.
    if (sys::TheoraVideoClip* clip = Clip())
        clip->setAutoRestart(false);
    return loaded;
}

void CObjMovie::Pause() {
    if (sys::TheoraVideoClip* clip = Clip()) {
        m_bPaused = 1;
        clip->pause();
    }
}

// A clip that has reached its end starts again from the beginning. One that starts from its beginning
// shows its first frame at once: the first update already moves the time on.
void CObjMovie::Play() {
    if (sys::TheoraVideoClip* clip = Clip()) {
        if (m_bFinished)
            Rewind();
        m_bPaused = 0;
        clip->play();
        if (m_fTime == 0.0f)
            ShowFrameAt(clip, 0.0f);
    }
}

void CObjMovie::Rewind() {
    if (sys::TheoraVideoClip* clip = Clip()) {
        clip->restart();
        m_fTime = 0.0f;
        m_bFinished = 0;
    }
}

void CObjMovie::Hide() {
    CObj::Hide();
    Pause();
}

// Showing resumes a clip on its way; one that has played to its end stays finished on its last frame.
void CObjMovie::Show() {
    CObj::Show();
    if (!m_bFinished)
        Play();
}

void CObjMovie::Render() {
    if (IsVisible() && Clip())
        CObjMovieOS::Render();
}

bool CObjMovie::HitTestImage(short x, short y, bool, bool requireVisible) {
    if (requireVisible && !IsVisible())
        return false;
    const RECT picture = PictureRect();
    return x >= picture.left && y >= picture.top && x < picture.right && y < picture.bottom;
}

void CObjMovie::Update(float seconds) {
    if (!IsVisible())
        return;
    CObjSprite::Update(seconds);
    sys::TheoraVideoClip* clip = Clip();
    if (m_bPaused || !clip)
        return;
    m_fTime += seconds;
    const float duration = clip->getDuration();
    if (m_fTime < duration) {
        ShowFrameAt(clip, m_fTime);
        return;
    }
    if (m_bLoop) {
        WrapAround(clip);
        return;
    }
    // However the updates fell, the clip rests on the frame due at its end: its last.
    ShowFrameAt(clip, duration);
    ReachEnd();
}

// The picture is the frame due at this object's time. The video manager moves the clip's own clock on
// too, once a frame after the scenes' update, so that clock runs a frame behind or ahead of this one as
// the clip was started before or after it; set to the object's time, the picture does not depend on
// that, and the first pass shows what the later ones show, its last frame included.
void CObjMovie::ShowFrameAt(sys::TheoraVideoClip* clip, float seconds) {
    clip->seek(seconds);
    UpdateFrame(this);
}

// The time past the end carries into the next pass, so N passes last N clip lengths whatever the frame
// steps; the wrap shows the frame due at that time at once, since holding the last one for this frame
// would show it twice.
void CObjMovie::WrapAround(sys::TheoraVideoClip* clip) {
    const float duration = clip->getDuration();
    m_fTime = duration > 0.0f ? std::fmod(m_fTime, duration) : 0.0f;
    ShowFrameAt(clip, m_fTime);
}

// The report completes whichever "waitfor movieobj" the main interpreter runs, meant for this object
// or not. The clip stays paused on its last frame until something plays it again.
void CObjMovie::ReachEnd() {
    Pause();
    m_bFinished = 1;
    if (g_pEventLoop)
        g_pEventLoop->EventDone("waitfor", "movieobj");
    m_fTime = 0.0f;
    RunDoneAction();
}

void CObjMovie::RunDoneAction() {
    char script[kScriptSize];
    if (!FindActionByKey("done", script, sizeof script))
        return;
    if (EqualNoCase(script, "hide this"))
        Hide();
    else if (g_pEventLoop)
        g_pEventLoop->RunScript(script, this);
}

// The decoder hands out R,G,B,A bytes; the texture holds B,G,R,A. Every frame size is converted: the
// decoder delivers any size in the same order.
bool CObjMovie::ColorCorrection(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    const size_t pixels = size_t(width) * size_t(height);
    if (pixels * 4 > m_frameBuffer.size())
        return false;
    uint8_t* pixel = m_frameBuffer.data();
    for (size_t i = 0; i < pixels; ++i, pixel += 4)
        std::swap(pixel[0], pixel[2]);
    return true;
}
