#pragma once
#include <cstddef>
#include <vector>

namespace sys {

class TheoraVideoClip;

// A decoded picture in the byte order its clip was created with: 4 bytes a pixel, rows of width * 4 bytes
// from the top. Owned by its clip; valid until the clip hands out another frame or is destroyed.
class TheoraVideoFrame {
public:
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    unsigned char* getBuffer() { return m_pixels.data(); }
    const unsigned char* getBuffer() const { return m_pixels.data(); }

private:
    friend class TheoraVideoClip;
    TheoraVideoFrame(int width, int height)
        : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height * 4) {}

    int m_width;
    int m_height;
    std::vector<unsigned char> m_pixels;
};

} // namespace sys
