#pragma once

namespace sys {

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

// Edges like a Windows RECT: right and bottom lie one past the last pixel.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    Rect Intersect(const Rect& other) const {
        Rect r{left > other.left ? left : other.left, top > other.top ? top : other.top,
               right < other.right ? right : other.right, bottom < other.bottom ? bottom : other.bottom};
        if (r.IsEmpty())
            return Rect{};
        return r;
    }
    bool operator==(const Rect&) const = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
inline Rect Enclosing(const Rect& a, const Rect& b) {
    if (a.IsEmpty())
        return b.IsEmpty() ? Rect{} : b;
    if (b.IsEmpty())
        return a;
    return Rect{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

} // namespace sys
