#pragma once
#include <cstdint>
#include <string>

class CObjSprite;

// One item of the current node, made from a row of "text\inventory.txt" and owned by the inventory bar.
struct InventoryItem {
    char name[16] = {};     // compared without regard to case
    std::string text;       // tooltip text
    int16_t index = 0;      // row index in the node's table: the item's slot in the profile
    int16_t state = 0;      // 0 not taken; 1..98 place in the bar (1 leftmost); 99 used up
    uint32_t partsMask = 0; // bit k: part k + 1 collected
    int16_t partCount = 1;
    CObjSprite* icon = nullptr;
    CObjSprite* alternateIcon = nullptr;
    CObjSprite* partIcon = nullptr;
};
