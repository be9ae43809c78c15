#pragma once
#include <cstdint>

// The rectangle and point records the game's hit areas, hints, clips and boards are written with, and the
// handful of rectangle helpers they call. Right and bottom are exclusive, as everywhere in the game.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

// A width and a height, as text measuring returns them.
struct SIZE {
    int32_t cx = 0;
    int32_t cy = 0;
};

inline bool PtInRect(const RECT* rc, POINT pt) {
    return pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

inline bool IsRectEmpty(const RECT* rc) {
    return rc->right <= rc->left || rc->bottom <= rc->top;
}

inline void SetRect(RECT* rc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    rc->left = left;
    rc->top = top;
    rc->right = right;
    rc->bottom = bottom;
}

inline void OffsetRect(RECT* rc, int32_t dx, int32_t dy) {
    rc->left += dx;
    rc->right += dx;
    rc->top += dy;
    rc->bottom += dy;
}

inline void InflateRect(RECT* rc, int32_t dx, int32_t dy) {
    rc->left -= dx;
    rc->right += dx;
    rc->top -= dy;
    rc->bottom += dy;
}
