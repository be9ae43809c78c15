#pragma once
#include <cstdint>

// Screen rectangles in virtual-screen pixels, shaped like the Windows RECT the game's data and
// code were written for: left and top inclusive, right and bottom exclusive.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

inline void SetRect(RECT& rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    rect = RECT{left, top, right, bottom};
}

inline bool IsRectEmpty(const RECT& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

inline bool PtInRect(const RECT& rect, int32_t x, int32_t y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

inline void OffsetRect(RECT& rect, int32_t dx, int32_t dy) {
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

inline void InflateRect(RECT& rect, int32_t dx, int32_t dy) {
    rect.left -= dx;
    rect.right += dx;
    rect.top -= dy;
    rect.bottom += dy;
}
