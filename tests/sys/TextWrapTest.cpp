#include "sys/TextWrap.h"

#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Every character one unit wide, as in a fixed-advance font: the width is a number of characters.
std::string Wrap(const std::string& text, int width) {
    return sys::WrapText(text, width, sys::CountCharacters);
}

TEST(TextWrap, BreaksAtSpacesAfterSlashesOrBetweenCharacters) {
    struct Case {
        const char* name;
        std::string text;
        int width;
        std::string wrapped;
    };
    const Case cases[] = {
        {"short enough", "one line", 20, "one line"},
        {"at the last space that fits, which goes", "the game runs without saving", 12,
         "the game\nruns without\nsaving"},
        {"a run of spaces goes whole", "the game    runs", 9, "the game\nruns"},
        {"a path too long for a line of its own, after the last slash that fits",
         "folder /home/player/.local/share/Maker/Game cannot", 16,
         "folder\n/home/player/\n.local/share/\nMaker/Game\ncannot"},
        {"a path that fits a line of its own is not broken", "lock at /home/a/b.lock, so", 15,
         "lock at\n/home/a/b.lock,\nso"},
        {"not after the slash a path starts with", "at /tmp/x", 4, "at\n/tmp\n/x"},
        {"a word longer than the line, between characters", "abcdefghij kl", 4, "abcd\nefgh\nij\nkl"},
        {"the text's own breaks stay, empty lines too", "first line\n\nsecond", 6, "first\nline\n\nsecond"},
        {"UTF-8 is cut between characters", "Jos\xC3\xA9\xC3\xA9\xC3\xA9", 4,
         "Jos\xC3\xA9\n\xC3\xA9\xC3\xA9"},
        {"a replacement mark is one character", "\xEF\xBF\xBDt\xEF\xBF\xBD/data", 4,
         "\xEF\xBF\xBDt\xEF\xBF\xBD/\ndata"},
        {"a line narrower than one character still takes one", "ab", 0, "a\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Wrap(c.text, c.width), c.wrapped);
    }
}

// Long texts of words, paths and accented letters at many widths: no line is wider than asked unless it is
// one character, every line is whole UTF-8, and nothing but spaces at the breaks goes missing.
TEST(TextWrap, EveryLineFitsIsWholeUtf8AndLosesNoCharacter) {
    const std::string text =
        "The game cannot take its lock /tmp/t/Jos\xC3\xA9/\xEF\xBF\xBDt\xEF\xBF\xBD/data/"
        "Quorvane Entertainment/Tavrinel 2/Tavrinel 2.lock (a link to a device stands "
        "there), so it cannot tell whether another copy uses the same saves: it runs "
        "without saving.\n\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x82\xAC";
    auto withoutBreaks = [](const std::string& s) {
        std::string kept;
        for (char c : s)
            if (c != ' ' && c != '\n')
                kept += c;
        return kept;
    };
    for (int width = 1; width <= 90; ++width) {
        SCOPED_TRACE(width);
        const std::string wrapped = Wrap(text, width);
        EXPECT_EQ(withoutBreaks(wrapped), withoutBreaks(text));
        std::istringstream lines(wrapped);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(IsWholeUtf8(line)) << line;
            EXPECT_TRUE(sys::CountCharacters(line) <= width || sys::CountCharacters(line) == 1) << line;
        }
    }
}

} // namespace
