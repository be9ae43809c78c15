#include "sys/Win1252.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    std::string utf8;
    std::string win1252;
};

const Case kToWin1252[] = {
    {"ASCII", "Abc 1!", "Abc 1!"},
    {"Latin-1 letter", "\xC3\xA9", "\xE9"},
    {"euro sign from the 0x80 row", "\xE2\x82\xAC", "\x80"},
    {"Y with diaeresis, last of the row", "\xC5\xB8", "\x9F"},
    {"curly quotes", "\xE2\x80\x9C\xE2\x80\x9D", "\x93\x94"},
    {"characters 1252 cannot hold are dropped",
     "a\xE6\x97\xA5"
     "b\xF0\x9F\x98\x80"
     "c",
     "abc"},
    {"C1 controls are not text", "\xC2\x81", ""},
    {"truncated sequence", "a\xC3", "a"},
    {"stray continuation byte", "\x80z", "z"},
    {"overlong encoding of '/'", "\xC0\xAF", ""},
    {"lead byte cut short by ASCII",
     "\xE2\x82"
     "A",
     "A"},
};

TEST(Win1252, Utf8TextBecomesWin1252Bytes) {
    for (const Case& c : kToWin1252) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sys::Utf8ToWin1252(c.utf8), c.win1252);
    }
}

TEST(Win1252, EveryDefinedByteSurvivesTheRoundTrip) {
    for (int b = 1; b < 256; ++b) {
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) // undefined in 1252
            continue;
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(sys::Utf8ToWin1252(sys::Win1252ToUtf8(one)), one) << b;
    }
    EXPECT_EQ(sys::Win1252ToUtf8("\x80\xE9"), "\xE2\x82\xAC\xC3\xA9");
    EXPECT_EQ(sys::Win1252ToUtf8("\x81"), "\xC2\x81");
}

} // namespace
