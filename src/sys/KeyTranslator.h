#pragma once
#include "sys/Event.h"

#include <cstdint>
#include <deque>
#include <string_view>

namespace sys {

// One key transition as the desktop reports it. Keycodes are SDL's: a printable key is its
// lower-case ASCII code, any other key its scancode with bit 30 set.
struct KeyInput {
    int32_t keycode = 0;
    bool down = false;
    bool repeat = false;
    bool leftAlt = false; // left Alt held (right Alt is AltGr on many layouts and types characters)
};

// Turns key transitions and typed text into the game's events, the way the Windows message loop
// delivers them: a key-up per release, characters for typed text, and Backspace, Tab, Return and
// Escape as characters from key presses (repeats included). Alt+Enter is the full-screen chord and
// nothing else; keys released while Alt is held are system keys and give no key-up.
class KeyTranslator {
public:
    void OnKey(const KeyInput& key, std::deque<Event>& out) const;
    void OnText(std::string_view utf8, std::deque<Event>& out) const;

    // The virtual-key byte of a keycode, 0 for a key the game has no code for.
    static uint8_t VirtualKey(int32_t keycode);
};

} // namespace sys
