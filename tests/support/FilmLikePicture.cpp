/*
 * Computes one pixel of a moving test picture from the frame and position alone, so frames can be
 * made in any order. Luma is a drifting gradient plus a hashed grain of 0 to 11, and the chroma
 * channels stay within 96 to 159.
 */
#include "FilmLikePicture.h"

YCbCr FilmLikePicture(int frame, int x, int y) {
    const unsigned grain = (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u) ^
                           (static_cast<unsigned>(frame) * 83492791u);
    const int drift = 4 * frame;
    return YCbCr{static_cast<uint8_t>(40 + ((x + drift) / 8 + y / 6) % 150 + grain % 12),
                 static_cast<uint8_t>(96 + ((x + y + drift) / 16) % 64),
                 static_cast<uint8_t>(96 + ((x - y + 2 * drift) / 20 + 512) % 64)};
}
