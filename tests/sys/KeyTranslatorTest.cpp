/*
 * Tests that sys::KeyTranslator turns key presses and releases into key-up and character events
 * with Windows-style codes, and turns typed UTF-8 text into Win1252 characters. One translator
 * serves every table case in order, each case feeding one KeyInput to OnKey with a fresh deque and
 * comparing only event type and key code.
 */
#include "sys/KeyTranslator.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using sys::Event;
using sys::EventType;
using sys::KeyInput;

// SDL keycodes: printable keys are their lower-case ASCII; others are scancode | 1 << 30.
constexpr int32_t kF1 = 58 | 1 << 30, kKeypadEnter = 88 | 1 << 30, kLeft = 80 | 1 << 30,
                  kCapsLock = 57 | 1 << 30;

// The case names read the KeyInput flags after the keycode as press, held repeat and Alt.
struct KeyCase {
    const char* name;
    KeyInput key;
    std::vector<Event> expected;
};

// Up and Char fill only type and key, the two fields the comparison checks, so the zeros go
// untested.
Event Up(uint8_t key) {
    return Event{EventType::KeyUp, 0, 0, key};
}
Event Char(uint8_t key) {
    return Event{EventType::Char, 0, 0, key};
}

// Letters release as their upper-case code, keypad Enter as Return (13), F1 as 112, Left as 37 and
// Caps Lock as 20; a letter or Space press gives nothing, since that text comes through OnText.
const KeyCase kKeyCases[] = {
    {"letter press gives nothing (text input types it)", {'a', true, false, false}, {}},
    {"letter release: upper-case code", {'a', false, false, false}, {Up('A')}},
    {"digit release", {'7', false, false, false}, {Up('7')}},
    {"Tab press is a character", {'\t', true, false, false}, {Char(9)}},
    {"Tab release", {'\t', false, false, false}, {Up(9)}},
    {"held Backspace repeats its character", {'\b', true, true, false}, {Char(8)}},
    {"Return press", {'\r', true, false, false}, {Char(13)}},
    {"keypad Enter is Return", {kKeypadEnter, false, false, false}, {Up(13)}},
    {"Escape press", {27, true, false, false}, {Char(27)}},
    {"Escape release", {27, false, false, false}, {Up(27)}},
    {"Space press is typed text, not a key character", {' ', true, false, false}, {}},
    {"F1 release", {kF1, false, false, false}, {Up(112)}},
    {"arrow release", {kLeft, false, false, false}, {Up(37)}},
    {"Caps Lock release", {kCapsLock, false, false, false}, {Up(20)}},
    {"Alt+Enter toggles full-screen", {'\r', true, false, true}, {Event{EventType::AltEnter}}},
    {"a held Alt+Enter toggles once", {'\r', true, true, true}, {}},
    {"Return released under Alt is a system key", {'\r', false, false, true}, {}},
    {"Alt+letter release is a system key", {'x', false, false, true}, {}},
    {"unknown key", {0x40000123, false, false, false}, {}},
};

TEST(KeyTranslator, KeysBecomeWindowsKeyUpsAndCharacters) {
    sys::KeyTranslator translator;
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        std::deque<Event> out;
        translator.OnKey(c.key, out);
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].type, c.expected[i].type);
            EXPECT_EQ(out[i].key, c.expected[i].key);
        }
    }
}

TEST(KeyTranslator, TypedTextArrivesAsWin1252Characters) {
    sys::KeyTranslator translator;
    std::deque<Event> out;
    // The CJK character has no Win1252 code and gives no event, so four characters give three
    // events, the euro sign becoming 0x80.
    translator.OnText("\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5z", out); // e-acute, euro, a CJK character, z
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].key, 0xE9);
    EXPECT_EQ(out[1].key, 0x80);
    EXPECT_EQ(out[2].key, 'z');
    for (const Event& e : out)
        EXPECT_EQ(e.type, EventType::Char);
}

} // namespace
