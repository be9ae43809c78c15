#pragma once
#include "sys/VideoColour.h"

#include <cstddef>
#include <vector>

namespace sys {

class TheoraStream;

// A decoded picture in the byte order its clip was created with: 4 bytes a pixel, rows of width * 4 bytes
// from the top. Owned by its clip; valid until the clip hands out another frame or is destroyed. The
// picture is converted from the decoder's planes when its pixels are first asked for, or straight into
// the caller's memory in the order the caller needs.
class TheoraVideoFrame {
public:
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    unsigned char* getBuffer();
    const unsigned char* getBuffer() const;
    // The picture in `order` into `destination` (rows of width * 4 bytes), without the frame's own
    // buffer: one pass from the decoder's planes to where the pixels are wanted.
    void convertTo(unsigned char* destination, Rgb32Order order) const;

private:
    friend class TheoraVideoClip;
    TheoraVideoFrame(TheoraStream& stream, Rgb32Order order, int width, int height)
        : m_stream(stream), m_order(order), m_width(width), m_height(height) {}
    // The stream's current picture is the frame's from now on.
    void Replace() { m_converted = false; }

    TheoraStream& m_stream;
    Rgb32Order m_order;
    int m_width;
    int m_height;
    mutable std::vector<unsigned char> m_pixels;
    mutable bool m_converted = false;
};

} // namespace sys
