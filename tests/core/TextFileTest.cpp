/*
 * Builds a pack holding a tab-separated table, loads it through the file cache and reads it back
 * line by line. It then checks separately how cells are split and unquoted. The game folder and
 * the cache's packs are set up before OpenTextFile is called, and the stream is closed with
 * FileClose once ReadTextLine returns false. SplitFields takes any number of outputs, empties all
 * of them and fills them in order, while UnquoteField writes into a bounded buffer.
 */
#include "core/TextFile.h"
#include "core/FileCache.h"
#include "support/PackWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(TextFile, TableFromAPackWithQuotesEmptyCellsAndLongLines) {
    const std::string longCell(1500, 'w');
    const std::string table = "key\tvalue\r\n"
                              "title\t\"The \"\"Old\"\" House\"\r\n"
                              "a\t\tb\n" +                   // an empty cell vanishes
                              ("long\t" + longCell + "\n") + // cut at 1023 characters
                              "after\tlong\n"
                              "last\tline"; // no line feed at the end
    TestGameFolder game;
    game.AddPack("text.pak", PackWriter().Add("text\\interface.txt", table));
    CFileCache cache;
    cache.LoadPacks();

    FileStream* stream = OpenTextFile("text\\interface.txt");
    ASSERT_NE(stream, nullptr);
    std::vector<std::vector<std::string>> rows;
    char line[1024];
    // Each line is cut to the buffer. The long row keeps 1023 characters, which leaves 1018
    // letters after its key and tab. The rest of that line is skipped, so the next read starts at
    // the after row.
    while (ReadTextLine(line, sizeof line, stream)) {
        char cell1[64], cell2[1024], cell3[64];
        // The carriage return is not a separator here, yet the first row's value comes back
        // without it. No row has a third cell, so cell3 always ends up empty.
        SplitFields(line, "\t\n", cell1, cell2, cell3);
        char unquoted[1024];
        UnquoteField(unquoted, sizeof unquoted, cell2);
        rows.push_back({cell1, unquoted, cell3});
    }
    FileClose(stream);

    const std::vector<std::vector<std::string>> expected = {
        {"key", "value", ""},  {"title", "The \"Old\" House", ""},
        {"a", "b", ""},        {"long", std::string(1023 - 5, 'w'), ""},
        {"after", "long", ""}, {"last", "line", ""},
    };
    EXPECT_EQ(rows, expected);
}

TEST(TextFile, UnquoteField) {
    struct Case {
        const char* cell;
        const char* expected;
    } cases[] = {
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"\"\"\"\"", "\""}, // a text of one quote character
        {"plain", "plain"},
        {"\"tab\there\"", "tab\there"},
        {"", ""},
        {"\"", ""},
        {"in\"\"side", "in\"side"}, // not quoted, but pairs still collapse
        {"\"open", "\"open"},
        {"a\"\"\"\"b", "a\"b"}, // every run becomes one quote
    };
    for (const Case& c : cases) {
        char out[64];
        UnquoteField(out, sizeof out, c.cell);
        EXPECT_STREQ(out, c.expected) << c.cell;
    }
    // A four-byte output keeps only the first three characters inside the quotes.
    char small[4];
    UnquoteField(small, sizeof small, "\"abcdef\"");
    EXPECT_STREQ(small, "abc");
}

TEST(TextFile, SplitFieldsEmptiesEveryOutputAndFillsInOrder) {
    char out[9][16];
    for (auto& o : out)
        std::strcpy(o, "junk");
    // SplitFields returns the number of words it stored. Here that is two, and the seven remaining
    // outputs are cleared of their junk.
    EXPECT_EQ(SplitFields("scene open", " ", out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7],
                          out[8]),
              2);
    EXPECT_STREQ(out[0], "scene");
    EXPECT_STREQ(out[1], "open");
    for (int i = 2; i < 9; ++i)
        EXPECT_STREQ(out[i], "") << i;
}

TEST(TextFile, SplitFieldsSeparatorsBuffersAndLimits) {
    struct Case {
        std::string source;
        const char* separators;
        std::vector<std::string> words; // what three 8-byte outputs hold
    } cases[] = {
        {"a\t\tb\n", "\t\n", {"a", "b", ""}},
        {"  lead  trail  ", " ", {"lead", "trail", ""}},
        {"one two three four", " ", {"one", "two", "three"}}, // words past the outputs are dropped
        {"averylongword x", " ", {"averylo", "x", ""}},       // cut to the buffer
        {"", " ", {"", "", ""}},
        {std::string(1022, ' ') + "ab", " ", {"a", "", ""}}, // only the first 1023 characters count
    };
    for (const Case& c : cases) {
        char a[8], b[8], d[8];
        // Each output holds at most seven characters plus the terminator, so averylongword becomes
        // averylo.
        SplitFields(c.source.c_str(), c.separators, a, b, d);
        EXPECT_EQ((std::vector<std::string>{a, b, d}), c.words) << c.source;
    }

    char first[8] = "x", third[8] = "x";
    char heap[5];
    // A null output stops storing, so only the first word counts, yet the outputs after it are
    // still emptied.
    EXPECT_EQ(SplitFields("w1 w2 w3", " ", first, nullptr, third), 1);
    EXPECT_STREQ(first, "w1");
    EXPECT_STREQ(third, ""); // emptied, but nothing is stored after a null output
    // FieldBuffer pairs a buffer with its size, and five bytes hold the four letters plus the
    // terminator.
    EXPECT_EQ(SplitFields("word", " ", FieldBuffer{heap, sizeof heap}), 1);
    EXPECT_STREQ(heap, "word");
}
