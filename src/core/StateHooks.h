#pragma once
#include <cstdint>
#include <functional>

struct InventoryItem;
class CObjSprite;

// Calls from the game data (profiles, node tables, conditions) into the inventory bar, the scenes and
// their overlay screens, the dialogue box, the tutorial and the presentation. Their owners install the
// hooks; an empty hook means that part does not exist, and the caller takes the documented fallback
// (a condition about it is false, nothing is handed over). Tests install fakes.
struct StateHooks {
    // Inventory bar meters, 0..90. getMeterCharges is false when there is no bar.
    std::function<bool(float& hint, float& skip)> getMeterCharges;
    std::function<void(float hint, float skip)> setMeterCharges;

    // Node items: the bar takes ownership of each added record; clearInventoryItems deletes them all.
    std::function<void(InventoryItem* item)> addNodeItem;
    std::function<void()> clearInventoryItems;
    std::function<void()> inventoryNodeLoaded;

    // Inventory conditions.
    std::function<bool(const char* word, const char* argument)> inventoryTestCondition;
    std::function<bool(const char* item, int16_t part)> inventoryHasItem;
    std::function<int()> countHeldItems;
    std::function<const char*()> heldItemName; // null when no item is held
    std::function<bool(const char* item)> isItemUsed;

    // The current scene's overlay screen answers a condition; false when there is none.
    std::function<bool(const char* word, const char* argument)> overlayTestCondition;
    // The path a scene was loaded from, writable (case-insensitive tests lower-case it); null when there
    // is no such scene. "Bottom active": the first scene of the stack that is shown and not closing.
    std::function<char*()> currentScenePath;
    std::function<char*()> bottomActiveScenePath;

    // Size of the presented viewport in pixels; false when there is no display.
    std::function<bool(int& width, int& height)> visibleSize;

    // The dialogue box, the tutorial and the caption box let go of node rows before they are freed.
    std::function<void()> releaseNodeRows;
    // Deletes a journal page sprite that the journal left behind.
    std::function<void(CObjSprite* sprite)> deleteSprite;
};

extern StateHooks g_StateHooks;
