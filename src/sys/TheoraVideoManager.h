#pragma once
#include "sys/TheoraVideoClip.h"

#include <memory>
#include <string>
#include <vector>

namespace sys {

class VideoSource;

// How a clip delivers its frames: the bytes of each 4-byte pixel, in memory order.
enum TheoraOutputMode : int {
    TH_RGBA = 2, // red, green, blue, alpha
    TH_ARGB = 3, // alpha, red, green, blue
};

// Owns every open clip and moves their play time on. Everything runs on the calling thread: the worker
// count is accepted for the game's sake and not used. The one manager is reachable through getSingleton
// while it lives.
class TheoraVideoManager {
public:
    explicit TheoraVideoManager(int workerThreads = 1);
    ~TheoraVideoManager();
    TheoraVideoManager(const TheoraVideoManager&) = delete;
    TheoraVideoManager& operator=(const TheoraVideoManager&) = delete;

    // The manager constructed last, null when none lives.
    static TheoraVideoManager* getSingleton();

    // Opens an Ogg file (a path already resolved on disk, or the file's bytes) and plays its Theora stream.
    // Null when the file is missing or holds no playable Theora stream, or for an unknown mode.
    TheoraVideoClip* createVideoClip(const std::string& path, TheoraOutputMode mode);
    TheoraVideoClip* createVideoClipFromMemory(std::vector<unsigned char> bytes, TheoraOutputMode mode);
    // Closes a clip of this manager; anything else (null included) is ignored.
    void destroyVideoClip(TheoraVideoClip* clip);

    // Moves every playing clip on by seconds.
    void update(float seconds);

private:
    TheoraVideoClip* AddClip(std::unique_ptr<VideoSource> source, TheoraOutputMode mode);

    std::vector<std::unique_ptr<TheoraVideoClip>> m_clips;
};

} // namespace sys
