#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace sys {

// The bytes of a video file, read in order from a position: either a file on disk, kept open while the clip
// lives, or a copy held in memory.
class VideoSource {
public:
    ~VideoSource();
    VideoSource(const VideoSource&) = delete;
    VideoSource& operator=(const VideoSource&) = delete;

    // Null when the file cannot be opened or its size cannot be found.
    static std::unique_ptr<VideoSource> OpenFile(const std::string& path);
    static std::unique_ptr<VideoSource> FromMemory(std::vector<unsigned char> bytes);

    uint64_t Size() const { return m_size; }
    // Reads up to count bytes at the current position; fewer at the end, 0 past it or on a read error.
    size_t Read(void* destination, size_t count);
    // False (position unchanged) for a position beyond the end.
    bool Seek(uint64_t position);

private:
    VideoSource() = default;

    std::FILE* m_file = nullptr;
    std::vector<unsigned char> m_bytes;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
};

} // namespace sys
