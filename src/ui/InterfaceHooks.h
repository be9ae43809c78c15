#pragma once
#include <cstdint>
#include <functional>

class CScene;

// Calls from the interface layer into the inventory bar and the tutorial, which land with later work.
// An empty hook means the part does not exist and its step is skipped (no bar takes a click, no tips
// page lets input pass). Each hook is replaced by a direct call once its class is there; tests install
// fakes.
struct InterfaceHooks {
    // Positions are inventory-layer positions.
    struct Inventory {
        std::function<bool(int16_t x, int16_t y)> hitTest;
        std::function<bool(int16_t x, int16_t y)> beginDrag;
        std::function<void(int16_t x, int16_t y)> dragMove;
        std::function<bool(int16_t x, int16_t y)> drop;
        // True: the bar took the click.
        std::function<bool(int16_t x, int16_t y, CScene* scene)> mouseDown;
        std::function<void(int ch)> onChar;
        // The held item goes back to the bar; also ends a drag.
        std::function<void()> dropHeldItem;
        std::function<bool()> hasHeldItem;
        // True while the mouse is over the bar.
        std::function<bool(float dt, CScene* scene)> update;
        // The bar's own scene, or null.
        std::function<CScene*()> barScene;
        std::function<void(int16_t x, int16_t y, float scale)> drawHeldItem;
        // True while the miss penalty runs in the current scene; timer in radians.
        std::function<bool(float& timer)> missPenalty;
    } inventory;

    // The tutorial shows its tips page.
    std::function<bool()> tutorialShowsTips;
};

extern InterfaceHooks g_InterfaceHooks;
