#pragma once
#include <cstdint>
#include <functional>
#include <string>

class CScene;
struct RECT;

// Calls from the interface layer into parts that land with later work: the inventory bar, the
// tutorial, the platform's system cursor and the text queue. An empty hook means the part does not
// exist and its step is skipped (no bar takes a click, no cursor shape is handed over, no text is
// drawn). Each hook is replaced by a direct call once its class is there; tests install fakes.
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

    // The platform's system cursor: the shape for an interface cursor number, and whether the mouse
    // is outside the window.
    std::function<void(int cursor)> setCursorShape;
    std::function<bool()> mouseOutside;

    // The interface's own text queue: measure a text's width in a font, queue it for this frame and
    // draw what is queued.
    struct Text {
        std::function<int(int font, const std::string& text)> measure;
        std::function<void(const std::string& text, const RECT& rect, int font, uint32_t argb, int alpha,
                           int format)>
            add;
        std::function<void()> draw;
    } text;
};

extern InterfaceHooks g_InterfaceHooks;
