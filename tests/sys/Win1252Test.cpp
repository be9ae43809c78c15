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

// A path is shown as the file system holds it: UTF-8 stays whole, and what is no UTF-8 becomes one
// replacement mark (U+FFFD) for each malformed part, so nothing after it is lost.
TEST(Win1252, PathBytesBecomeValidUtf8WithReplacementMarks) {
    const std::string mark = "\xEF\xBF\xBD";
    struct PathCase {
        const char* name;
        std::string bytes;
        std::string shown;
    };
    const PathCase cases[] = {
        {"UTF-8 name", "/home/Jos\xC3\xA9/saves", "/home/Jos\xC3\xA9/saves"},
        {"four-byte character", "a\xF0\x9F\x98\x80z", "a\xF0\x9F\x98\x80z"},
        {"Latin-1 name", "/home/\xE9t\xE9/x", "/home/" + mark + "t" + mark + "/x"},
        {"sequence cut short by ASCII", "\xE2\x82/", mark + "/"},
        {"sequence cut short at the end", "ab\xF0\x9F\x98", "ab" + mark},
        {"two stray continuation bytes", "\x80\xBF", mark + mark},
        {"overlong '/'", "\xC0\xAF", mark + mark},
        {"surrogate", "\xED\xA0\x80", mark + mark + mark},
        {"past U+10FFFF", "\xF4\x90\x80\x80", mark + mark + mark + mark},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sys::ValidUtf8(c.bytes), c.shown);
    }
}

// What a font cannot draw becomes a '?' that any font has, a whole character at a time; so does what is no
// UTF-8.
TEST(Win1252, CharactersAFontLacksBecomeQuestionMarks) {
    auto latin1 = [](char32_t character) { return character < 0x100; };
    EXPECT_EQ(sys::ReplaceCharacters("Jos\xC3\xA9/\xEF\xBF\xBDt/\xD0\x98\xF0\x9F\x98\x80", latin1),
              "Jos\xC3\xA9/?t/??");
    EXPECT_EQ(sys::ReplaceCharacters("a\xE9\xE2\x82z", latin1), "a??z");
}

} // namespace
