/*
 * Hands out a frame's pixels, converting the stream's current picture at most once after each
 * Replace.
 */
#include "sys/TheoraVideoFrame.h"

#include "sys/TheoraStream.h"

namespace sys {

unsigned char* TheoraVideoFrame::getBuffer() {
    // The writable buffer goes through the const path so that it is converted in the same way.
    return const_cast<unsigned char*>(static_cast<const TheoraVideoFrame*>(this)->getBuffer());
}

const unsigned char* TheoraVideoFrame::getBuffer() const {
    if (!m_converted) {
        m_pixels.resize(static_cast<std::size_t>(m_width) * m_height * 4);
        m_stream.ConvertCurrent(m_order, m_pixels.data());
        m_converted = true;
    }
    return m_pixels.data();
}

void TheoraVideoFrame::convertTo(unsigned char* destination, Rgb32Order order) const {
    // Converts again on every call and keeps nothing in the frame.
    m_stream.ConvertCurrent(order, destination);
}

} // namespace sys
