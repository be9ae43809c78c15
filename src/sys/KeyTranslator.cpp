/*
 * Maps SDL keycodes to Windows virtual-key bytes and turns key transitions and typed text into the
 * game's events, appended to the caller's queue. OnKey handles presses and releases, and OnText
 * typed characters. Neither keeps any state, so the two can be called in any order.
 */
#include "sys/KeyTranslator.h"

#include "sys/Win1252.h"

#include <SDL.h>

namespace sys {

// Virtual keys for letters are the capital ASCII letters, so 'q' (0x71) gives 'Q' (0x51); digits
// keep their ASCII code.
uint8_t KeyTranslator::VirtualKey(int32_t keycode) {
    if (keycode >= 'a' && keycode <= 'z')
        return static_cast<uint8_t>(keycode - 'a' + 'A');
    if (keycode >= '0' && keycode <= '9')
        return static_cast<uint8_t>(keycode);
    // SDL's F1 to F12 codes run in a row, as the virtual keys do, so an offset maps them: F5 gives
    // vk::F1 + 4.
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return static_cast<uint8_t>(vk::F1 + (keycode - SDLK_F1));
    // Keypad 1 to 9 map by offset past Numpad0; keypad 0 is in the switch, since SDL places it
    // after keypad 9.
    if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9)
        return static_cast<uint8_t>(vk::Numpad0 + 1 + (keycode - SDLK_KP_1));
    switch (keycode) {
        case SDLK_BACKSPACE:
            return vk::Back;
        case SDLK_TAB:
            return vk::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return vk::Return;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return vk::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return vk::Control;
        case SDLK_LALT:
        case SDLK_RALT:
            return vk::Menu;
        case SDLK_PAUSE:
            return vk::Pause;
        case SDLK_CAPSLOCK:
            return vk::Capital;
        case SDLK_ESCAPE:
            return vk::Escape;
        case SDLK_SPACE:
            return vk::Space;
        case SDLK_PAGEUP:
            return vk::Prior;
        case SDLK_PAGEDOWN:
            return vk::Next;
        case SDLK_END:
            return vk::End;
        case SDLK_HOME:
            return vk::Home;
        case SDLK_LEFT:
            return vk::Left;
        case SDLK_UP:
            return vk::Up;
        case SDLK_RIGHT:
            return vk::Right;
        case SDLK_DOWN:
            return vk::Down;
        case SDLK_INSERT:
            return vk::Insert;
        case SDLK_DELETE:
            return vk::Delete;
        case SDLK_KP_0:
            return vk::Numpad0;
        case SDLK_KP_MULTIPLY:
            return vk::Multiply;
        case SDLK_KP_PLUS:
            return vk::Add;
        case SDLK_KP_MINUS:
            return vk::Subtract;
        case SDLK_KP_PERIOD:
            return vk::Decimal;
        case SDLK_KP_DIVIDE:
            return vk::Divide;
        // US-layout punctuation keys carry their OEM codes on Windows.
        case SDLK_SEMICOLON:
            return 0xBA;
        case SDLK_EQUALS:
            return 0xBB;
        case SDLK_COMMA:
            return 0xBC;
        case SDLK_MINUS:
            return 0xBD;
        case SDLK_PERIOD:
            return 0xBE;
        case SDLK_SLASH:
            return 0xBF;
        case SDLK_BACKQUOTE:
            return 0xC0;
        case SDLK_LEFTBRACKET:
            return 0xDB;
        case SDLK_BACKSLASH:
            return 0xDC;
        case SDLK_RIGHTBRACKET:
            return 0xDD;
        case SDLK_QUOTE:
            return 0xDE;
        default:
            // Keys with no code give OnKey nothing to send.
            return 0;
    }
}

void KeyTranslator::OnKey(const KeyInput& key, std::deque<Event>& out) const {
    bool isReturn = key.keycode == SDLK_RETURN || key.keycode == SDLK_KP_ENTER;
    // With left Alt held, every transition is swallowed; only a fresh press of either Enter key
    // gives AltEnter, so holding the chord does not toggle full screen again on each repeat.
    if (key.leftAlt) {
        if (key.down && !key.repeat && isReturn)
            out.push_back(Event{EventType::AltEnter});
        return;
    }
    uint8_t code = VirtualKey(key.keycode);
    if (code == 0)
        return;
    // A release gives a KeyUp with the virtual key. A press gives no key-down event; only the four
    // keys below become characters, and other characters come from OnText.
    if (!key.down) {
        out.push_back(Event{EventType::KeyUp, 0, 0, code});
        return;
    }
    // Text input never reports these four; Windows sends them as characters of their own.
    if (code == vk::Back || code == vk::Tab || code == vk::Return || code == vk::Escape)
        out.push_back(Event{EventType::Char, 0, 0, code});
}

// Each byte of the text's Windows-1252 form becomes one Char event, in order.
void KeyTranslator::OnText(std::string_view utf8, std::deque<Event>& out) const {
    for (char c : Utf8ToWin1252(utf8))
        out.push_back(Event{EventType::Char, 0, 0, static_cast<uint8_t>(c)});
}

} // namespace sys
