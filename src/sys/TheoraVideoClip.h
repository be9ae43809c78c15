#pragma once
#include "sys/TheoraVideoFrame.h"
#include "sys/VideoColour.h"

#include <cstdint>
#include <memory>

namespace sys {

class TheoraStream;

// An open video, made and destroyed by TheoraVideoManager. Its play time moves only with the manager's
// update and only while it plays; frame n (from 0) is shown from n / fps seconds. A new clip plays from 0.
// Frames are decoded on demand by getNextFrame, on the calling thread.
class TheoraVideoClip {
public:
    ~TheoraVideoClip();
    TheoraVideoClip(const TheoraVideoClip&) = delete;
    TheoraVideoClip& operator=(const TheoraVideoClip&) = delete;

    int getWidth() const;
    int getHeight() const;
    // Frame count / fps, in seconds. Shrinks to what is there when decoding finds the file ends early.
    float getDuration() const;

    // The frame due at the current play time when it was not handed out before, else null. Frames passed
    // over by a long step are decoded but not converted; the one handed out is converted when its
    // pixels are asked for. The same frame comes back until popFrame.
    TheoraVideoFrame* getNextFrame();
    void popFrame();

    void play();
    void pause();
    // Back to time 0, playing or paused as before; the next getNextFrame gives the first frame again.
    void restart();
    // To that many seconds from the start (within 0 and the duration), playing or paused as before; the
    // next getNextFrame gives the frame due then, unless it is the one handed out last. Going forwards it
    // decodes on from the frame handed out; going back it reads the stream again from the start.
    void seek(float seconds);
    // Reached the end, and does not restart by itself. The play time then stays at the end.
    bool isDone() const;
    // When set, reaching the end starts the clip over (carrying the time left over); it is then never done.
    // Off for a new clip.
    void setAutoRestart(bool autoRestart) { m_autoRestart = autoRestart; }

private:
    friend class TheoraVideoManager;
    TheoraVideoClip(std::unique_ptr<TheoraStream> stream, Rgb32Order order);
    void update(float seconds);
    double DurationSeconds() const;
    int64_t FrameDueAt(double seconds) const;
    void StartOver();

    std::unique_ptr<TheoraStream> m_stream;
    TheoraVideoFrame m_frame;
    double m_time = 0.0;
    int64_t m_frameCount = 0;
    int64_t m_shownFrame = -1; // the frame index held in m_frame
    bool m_frameWaiting = false;
    bool m_rewindPending = false;
    bool m_paused = false;
    bool m_autoRestart = false;
};

} // namespace sys
