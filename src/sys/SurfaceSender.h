#pragma once
#include "sys/Geometry.h"
#include "sys/PictureScaler.h"
#include "sys/ShownPicture.h"

#include <cstdint>

namespace sys {

// Sends the device's picture into a window's surface of plain memory (pixels of the device's layout), scaled
// with linear filtering over the whole surface: only the part of the surface that shows a changed part of the
// picture is written again (see ShownPicture), and the window sends that part on.
class SurfaceSender {
public:
    // The window's surface as it is at a present.
    struct Surface {
        uint32_t* pixels = nullptr;
        int pitchBytes = 0;
        Size size;
    };

    // Writes into `surface` the part of the picture that must go out for this present; `repaints` is the
    // window's count of repaints asked for. The area of the surface written, empty when none was. Without a
    // surface (the window has none at the moment) nothing is written, and what the window shows is no longer
    // known: the part that changed meanwhile goes out with the whole picture once there is a surface again.
    Rect Send(const Surface* surface, unsigned repaints, const uint32_t* pixels, int pitchBytes,
              const Rect& visible, const uint8_t* gamma, const Rect& changed);
    // What was written did not reach the window: the next present sends everything.
    void Forget() { m_shown.Forget(); }

private:
    ShownPicture m_shown;
    PictureScaler m_scaler;
};

} // namespace sys
