#pragma once
#include "core/Rect.h"

#include <cstdint>
#include <functional>

// What tips ask of the inventory bar to place themselves beside an item. The bar installs these
// while it lives; without them a tip placed by the item rules stays where the rule leaves it. Tests
// install fakes.
struct TutorialHooks {
    // Writes the screen position of the named item into x and y when the bar knows one.
    std::function<bool(const char* item, int16_t& x, int16_t& y)> itemScreenPos;
    // The top-left point of the flying icon where the bar's last take flight ended.
    std::function<POINT()> lastFlightEnd;
};

extern TutorialHooks g_TutorialHooks;
