#pragma once
#include "core/Rect.h"

#include <cstdint>
#include <string>

// Alignment and spacing flags of a queued text.
enum TextFormat : int32_t {
    TEXT_CENTER = 1,    // centre each line in the box
    TEXT_RIGHT = 2,     // each line against the right edge (wins over TEXT_CENTER)
    TEXT_VCENTER = 4,   // centre the block vertically
    TEXT_BOTTOM = 8,    // the block against the bottom edge (wins over TEXT_VCENTER)
    TEXT_TIGHT = 0x100, // lines advance by three quarters of their height
};

// A text waiting in a text queue, and the one line the font table draws. The rectangle is in
// virtual-screen pixels; no view layer applies to it.
struct TextItem {
    std::string text; // 1252 bytes
    RECT rect;
    int16_t font = 0; // row of the font table
    uint32_t colour = 0xFFFFFFFF;
    int16_t alpha = 255; // applies to the text and its effect
    int32_t format = 0;
    bool touched = false; // added since the queue last drew
};
