#include "sys/TextWrap.h"

#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Every character one unit wide, as in a fixed-advance font: the width is a number of characters.
std::string Wrap(const std::string& text, int width) {
    return sys::WrapText(text, width, sys::CountCharacters);
}

const std::string kEllipsis = "\xE2\x80\xA6";

std::string WrapIn(const std::string& text, int width, int maxLines) {
    return sys::WrapTextInLines(text, width, maxLines, sys::CountCharacters, kEllipsis);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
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

TEST(TextWrapInLines, ShortensTheLongestWordsInTheirMiddleOrElseLeavesOutMiddleLines) {
    struct Case {
        const char* name;
        std::string text;
        int width;
        int maxLines;
        std::string wrapped;
    };
    const Case cases[] = {
        {"a text that fits is wrapped as it is", "the game runs without saving", 12, 3,
         "the game\nruns without\nsaving"},
        {"only the longest word is cut, to as many characters as a line holds",
         std::string(20, 'a') + " " + std::string(60, 'b'), 30, 2,
         std::string(20, 'a') + "\n" + std::string(15, 'b') + kEllipsis + std::string(14, 'b')},
        {"a path is cut once, over the spaces it holds", "kept as /one two/three four/five six/seven, done",
         20, 2, "kept as /one two/th" + kEllipsis + "\nsix/seven, done"},
        {"words too short to cut: the middle lines go", "one two three four five six seven eight nine", 5, 5,
         "one\ntwo\n" + kEllipsis + "\neight\nnine"},
        {"one line: its start", "one two three", 3, 1, "one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrapIn(c.text, c.width, c.maxLines), c.wrapped);
    }
}

// Messages that name long paths (UTF-8, replacement marks for the bytes that are no text, folders with
// spaces) in lines of many widths and a bound on their number that the sentences fit in once the paths are
// short: the bound holds, each line fits and is whole UTF-8, and all that is left out lies inside one path,
// in its middle, so that every word of the sentences stays, in order.
TEST(TextWrapInLines, KeepsTheSentenceWholeAndCutsOnlyInsidePaths) {
    std::string folder = "/home/Jos\xC3\xA9/\xEF\xBF\xBDt\xEF\xBF\xBD";
    for (int i = 0; i < 40; ++i)
        folder += "/folder" + std::to_string(i) + (i % 7 == 0 ? " of a player who keeps them deep," : "") +
                  "\xC3\xA9";
    folder += "/Quorvane Entertainment/Tavrinel 2";
    struct Part {
        std::string text;
        bool path;
    };
    const std::vector<std::vector<Part>> messages = {
        {{"The save folder ", false},
         {folder, true},
         {" cannot be written: the game runs without saving.", false}},
        {{"The options file ", false},
         {folder + "/options.kvi", true},
         {" was damaged (it was a pipe): it is kept as ", false},
         {folder + "/options.kvi.damaged", true},
         {", and new options could not be saved.", false}},
        {{"The player profile ", false},
         {folder + "/slot0.kvi", true},
         {" could not be read.\nThe player profile ", false},
         {folder + "/slot1.kvi", true},
         {" could not be read.\nThe player profile ", false},
         {folder + "/slot2.kvi", true},
         {" could not be read: they are left as they are.", false}},
    };
    for (const std::vector<Part>& message : messages) {
        // The text without spaces and line breaks, and which of its characters belong to a path.
        std::string text, kept;
        std::vector<bool> inPath;
        std::vector<int> pathOf;
        for (size_t part = 0; part < message.size(); ++part) {
            text += message[part].text;
            for (char c : message[part].text)
                if (c != ' ' && c != '\n') {
                    kept += c;
                    pathOf.push_back(message[part].path ? int(part) : -1);
                }
        }
        for (int width = 30; width <= 90; width += 15)
            for (int maxLines = 12; maxLines <= 40; maxLines += 7) {
                SCOPED_TRACE(std::to_string(width) + " wide, " + std::to_string(maxLines) + " lines");
                const std::string wrapped = WrapIn(text, width, maxLines);
                const std::vector<std::string> lines = Lines(wrapped);
                EXPECT_LE(lines.size(), size_t(maxLines));
                for (const std::string& line : lines) {
                    EXPECT_TRUE(IsWholeUtf8(line)) << line;
                    EXPECT_LE(sys::CountCharacters(line), width) << line;
                }
                // Each piece between two ellipses follows on from the one before in the text, the characters
                // left out between them all of one path.
                std::string shown;
                for (char c : wrapped)
                    if (c != ' ' && c != '\n')
                        shown += c;
                size_t at = 0;
                int cuts = 0;
                for (size_t from = 0;; ++cuts) {
                    const size_t ellipsis = shown.find(kEllipsis, from);
                    const std::string piece = shown.substr(from, ellipsis - from);
                    size_t found = at;
                    if (cuts > 0) {
                        found = kept.find(piece, at);
                        ASSERT_NE(found, std::string::npos) << piece;
                        for (size_t left = at; left < found; ++left)
                            ASSERT_TRUE(pathOf[left] >= 0 && pathOf[left] == pathOf[at])
                                << "a cut reaches outside one path: " << wrapped;
                    }
                    ASSERT_EQ(kept.compare(found, piece.size(), piece), 0) << wrapped;
                    at = found + piece.size();
                    if (ellipsis == std::string::npos)
                        break;
                    from = ellipsis + kEllipsis.size();
                }
                EXPECT_EQ(at, kept.size()) << "the text's end is missing: " << wrapped;
                EXPECT_EQ(cuts > 0, Lines(Wrap(text, width)).size() > size_t(maxLines));
            }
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
