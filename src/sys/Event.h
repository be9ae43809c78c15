#pragma once
#include <cstdint>

namespace sys {

enum class EventType {
    MouseMove,
    LButtonDown,
    LButtonUp,
    RButtonDown,
    RButtonUp,
    KeyUp,    // key: a Windows virtual-key byte
    Char,     // key: a Windows-1252 character byte
    AltEnter, // the full-screen toggle chord
    FocusGained,
    FocusLost,
    Minimized,
    Restored,
    Expose, // the window must be drawn again
    Close,  // the user asked to close the window
};

// Mouse positions are client-area coordinates in window units (the size the window was asked for),
// not in the pixels of a high-density display.
struct Event {
    EventType type = EventType::MouseMove;
    int x = 0;
    int y = 0;
    uint8_t key = 0;
};

// Windows virtual-key bytes the game reacts to or may see. Letters and digits are their
// upper-case ASCII codes.
namespace vk {
constexpr uint8_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19,
                  Capital = 20, Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36,
                  Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46, Numpad0 = 96,
                  Multiply = 106, Add = 107, Subtract = 109, Decimal = 110, Divide = 111, F1 = 112;
} // namespace vk

enum class CursorShape { Arrow, Hand, Move };

} // namespace sys
