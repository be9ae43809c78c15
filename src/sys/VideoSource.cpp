/*
 * Serves a video's bytes either from an stdio file, sized with fseeko and ftello when opened, or
 * from an owned vector. Both sources share one size and position, and Read and Seek keep the
 * position within 0..size.
 */
#include "sys/VideoSource.h"

#include <algorithm>
#include <cstring>

namespace sys {

VideoSource::~VideoSource() {
    if (m_file)
        std::fclose(m_file);
}

std::unique_ptr<VideoSource> VideoSource::OpenFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    std::unique_ptr<VideoSource> source(new VideoSource);
    source->m_file = file;
    // On a failed size lookup, returning null destroys source, and its destructor closes the file.
    if (fseeko(file, 0, SEEK_END) != 0)
        return nullptr;
    const off_t size = ftello(file);
    if (size < 0 || fseeko(file, 0, SEEK_SET) != 0)
        return nullptr;
    source->m_size = static_cast<uint64_t>(size);
    return source;
}

std::unique_ptr<VideoSource> VideoSource::FromMemory(std::vector<unsigned char> bytes) {
    std::unique_ptr<VideoSource> source(new VideoSource);
    source->m_size = bytes.size();
    source->m_bytes = std::move(bytes);
    return source;
}

size_t VideoSource::Read(void* destination, size_t count) {
    if (m_position >= m_size)
        return 0;
    // The count is clamped to the bytes left: at position 90 of a 100-byte source, a read of 32
    // takes 10.
    count = static_cast<size_t>(std::min<uint64_t>(count, m_size - m_position));
    size_t done = 0;
    if (m_file) {
        done = std::fread(destination, 1, count, m_file);
    } else {
        std::memcpy(destination, m_bytes.data() + m_position, count);
        done = count;
    }
    // Only what fread delivered is counted, so after a short read the position still matches the
    // file's.
    m_position += done;
    return done;
}

bool VideoSource::Seek(uint64_t position) {
    if (position > m_size)
        return false;
    if (m_file && fseeko(m_file, static_cast<off_t>(position), SEEK_SET) != 0)
        return false;
    m_position = position;
    return true;
}

} // namespace sys
