#pragma once
#include <cstdint>
#include <vector>

#include "core/Rect.h"
#include "support/ObjectWriter.h"

// A sprite record whose hit rectangle marks an area of a mini-game's board (a pile, a grid, a blocker, a
// pocket's spot), at the origin.
inline std::vector<uint8_t> HitAreaSprite(const char* name, const char* label, const RECT& hit) {
    ObjectRecord record;
    record.name = name;
    record.label = label;
    record.left = hit.left;
    record.top = hit.top;
    record.right = hit.right;
    record.bottom = hit.bottom;
    return ObjectWriter::Sprite(record);
}
