/*
 * Opens clips from a path or from bytes, owns them in a list and moves them all on in update. The
 * manager built last is published through a file-level pointer.
 */
#include "sys/TheoraVideoManager.h"

#include "sys/TheoraStream.h"
#include "sys/VideoSource.h"

#include <algorithm>

namespace sys {

namespace {
TheoraVideoManager* g_instance = nullptr;
}

TheoraVideoManager::TheoraVideoManager(int /*workerThreads*/) {
    g_instance = this;
}

TheoraVideoManager::~TheoraVideoManager() {
    // An older manager that is destroyed leaves a newer manager's pointer in place.
    if (g_instance == this)
        g_instance = nullptr;
}

TheoraVideoManager* TheoraVideoManager::getSingleton() {
    return g_instance;
}

TheoraVideoClip* TheoraVideoManager::createVideoClip(const std::string& path, TheoraOutputMode mode) {
    return AddClip(VideoSource::OpenFile(path), mode);
}

TheoraVideoClip* TheoraVideoManager::createVideoClipFromMemory(std::vector<unsigned char> bytes,
                                                               TheoraOutputMode mode) {
    return AddClip(VideoSource::FromMemory(std::move(bytes)), mode);
}

TheoraVideoClip* TheoraVideoManager::AddClip(std::unique_ptr<VideoSource> source, TheoraOutputMode mode) {
    // Any mode but these two gives null before the stream is opened.
    if (mode != TH_RGBA && mode != TH_ARGB)
        return nullptr;
    std::unique_ptr<TheoraStream> stream = TheoraStream::Open(std::move(source));
    // A source that holds no playable stream is dropped along with the failed stream.
    if (!stream)
        return nullptr;
    const Rgb32Order order = mode == TH_RGBA ? Rgb32Order::Rgba : Rgb32Order::Argb;
    // The clip's constructor is private, and this class is its friend, so it is made with new.
    m_clips.push_back(std::unique_ptr<TheoraVideoClip>(new TheoraVideoClip(std::move(stream), order)));
    return m_clips.back().get();
}

void TheoraVideoManager::destroyVideoClip(TheoraVideoClip* clip) {
    // Only a clip owned here matches. Destroying it ends every pointer to the clip and its frame.
    std::erase_if(m_clips,
                  [clip](const std::unique_ptr<TheoraVideoClip>& owned) { return owned.get() == clip; });
}

void TheoraVideoManager::update(float seconds) {
    // Clips that are paused ignore the step themselves.
    for (const auto& clip : m_clips)
        clip->update(seconds);
}

} // namespace sys
