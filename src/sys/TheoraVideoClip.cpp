#include "sys/TheoraVideoClip.h"

#include "sys/TheoraStream.h"

#include <algorithm>
#include <cmath>

namespace sys {

TheoraVideoClip::TheoraVideoClip(std::unique_ptr<TheoraStream> stream, Rgb32Order order)
    : m_stream(std::move(stream)), m_frame(*m_stream, order, m_stream->Width(), m_stream->Height()),
      m_frameCount(m_stream->AnnouncedFrameCount()) {}

TheoraVideoClip::~TheoraVideoClip() = default;

int TheoraVideoClip::getWidth() const {
    return m_stream->Width();
}

int TheoraVideoClip::getHeight() const {
    return m_stream->Height();
}

double TheoraVideoClip::DurationSeconds() const {
    return static_cast<double>(m_frameCount) * m_stream->FrameRateDenominator() /
           m_stream->FrameRateNumerator();
}

float TheoraVideoClip::getDuration() const {
    return static_cast<float>(DurationSeconds());
}

int64_t TheoraVideoClip::FrameDueAt(double seconds) const {
    // Times arrive as sums of float steps; the small allowance keeps 0.1 + 0.1 + 0.1 on frame 3 at 10 fps.
    constexpr double kAllowance = 1e-4;
    const double frames = seconds * m_stream->FrameRateNumerator() / m_stream->FrameRateDenominator();
    return static_cast<int64_t>(std::floor(frames + kAllowance));
}

void TheoraVideoClip::update(float seconds) {
    if (m_paused || !std::isfinite(seconds) || seconds <= 0.0f)
        return;
    const double duration = DurationSeconds();
    if (duration <= 0.0)
        return;
    m_time += seconds;
    if (m_time < duration)
        return;
    if (m_autoRestart) {
        m_time = std::fmod(m_time, duration);
        StartOver();
    } else {
        m_time = duration;
    }
}

TheoraVideoFrame* TheoraVideoClip::getNextFrame() {
    const int64_t due = std::min(FrameDueAt(m_time), m_frameCount - 1);
    if (due > m_shownFrame) {
        if (m_rewindPending) {
            m_rewindPending = false;
            if (!m_stream->Rewind())
                m_frameCount = 0; // the file cannot be read again: nothing more to show
        }
        const int64_t reached = m_frameCount > 0 ? m_stream->DecodeTo(due) : -1;
        if (reached < due)
            m_frameCount = reached + 1;
        // Only a picture that was decoded is handed out; frames that came to nothing still pass.
        if (reached > m_shownFrame) {
            m_shownFrame = reached;
            if (m_stream->HasPicture()) {
                m_frame.Replace();
                m_frameWaiting = true;
            }
        }
    }
    return m_frameWaiting ? &m_frame : nullptr;
}

void TheoraVideoClip::popFrame() {
    m_frameWaiting = false;
}

void TheoraVideoClip::play() {
    m_paused = false;
}

void TheoraVideoClip::pause() {
    m_paused = true;
}

void TheoraVideoClip::restart() {
    m_time = 0.0;
    StartOver();
}

void TheoraVideoClip::seek(float seconds) {
    m_time = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, DurationSeconds()) : 0.0;
    // The stream decodes forwards only: a frame before the one handed out is found by reading again from
    // the start; a later one by decoding on from here, as play does.
    if (std::min(FrameDueAt(m_time), m_frameCount - 1) < m_shownFrame)
        StartOver();
}

void TheoraVideoClip::StartOver() {
    m_rewindPending = true;
    m_shownFrame = -1;
    m_frameWaiting = false;
}

bool TheoraVideoClip::isDone() const {
    return !m_autoRestart && m_time >= DurationSeconds();
}

} // namespace sys
