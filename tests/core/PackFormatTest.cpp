/*
 * Tests the pack format end to end. A hand-built golden byte image is compared with PackWriter's
 * output, then read back through the cache and streams. BuildPack's name-length limits are
 * checked. A folder is collected, built, written, and reopened by a path in a different case. A
 * pack is a 32-byte header holding the entry count, then 288-byte directory entries, each a
 * 256-byte name field followed by a little-endian offset and size, then the file data.
 */
#include "core/FileCache.h"
#include "core/FileStream.h"
#include "support/PackWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Reads the whole stream by its size field, so the stream must still be at its start.
std::string ReadAll(FileStream* stream) {
    std::string out(size_t(stream->size), '\0');
    FileRead(out.data(), 1, out.size(), stream);
    return out;
}

} // namespace

// Worked out by hand from the format: two entries, so the directory ends at 32 + 2 * 288 = 608 (0x260),
// where the data of the first file starts; the empty second file sits at 610 (0x262).
TEST(PackFormat, GoldenBytesOfATwoEntryPack) {
    // 608 directory bytes plus 2 data bytes; the empty file adds no data.
    std::vector<uint8_t> expected(610, 0);
    expected[0] = 0x02; // entry count
    std::memcpy(&expected[32], "a\\x.txt", 7);
    expected[288] = 0x60; // offset 0x260
    expected[289] = 0x02;
    expected[292] = 0x02; // size 2
    std::memcpy(&expected[320], "a\\e", 3);
    expected[576] = 0x62; // offset 0x262
    expected[577] = 0x02;
    expected[608] = 'h';
    expected[609] = 'i';

    EXPECT_EQ(PackWriter().Add("a\\x.txt", "hi").Add("a\\e", "").Bytes(), expected);

    TestGameFolder game;
    game.WriteDataFile("a.pak", expected);
    CFileCache cache;
    ASSERT_EQ(cache.LoadPacks(), 1);
    FileStream* stream = FileOpen("a\\x.txt", "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadAll(stream), "hi");
    FileClose(stream);
    stream = FileOpen("a\\e", "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->size, 0);
    FileClose(stream);
}

TEST(PackFormat, NamesMustFitTheirFieldWithTheTerminator) {
    struct Case {
        size_t length;
        bool ok;
    } cases[] = {{0, false}, {1, true}, {255, true}, {256, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_EQ(BuildPack({{std::string(c.length, 'n'), {1, 2}}}, out, &error), c.ok) << c.length;
        EXPECT_EQ(error.empty(), c.ok) << c.length;
    }
}

TEST(PackFormat, FolderIsPackedUnderItsOwnNameWithBackslashes) {
    TempDir source;
    std::filesystem::create_directories(source.Path() / "scenes" / "Menu");
    std::ofstream(source.Path() / "scenes" / "Menu" / "menu.scn") << "scene";
    std::ofstream(source.Path() / "scenes" / "a.txt") << "first";

    std::vector<PackSourceFile> files;
    std::string error;
    // The trailing slash is dropped, and the folder's own name, scenes, becomes the first
    // component of every entry.
    ASSERT_TRUE(CollectPackFolder((source.Path() / "scenes/").string(), files, &error)) << error;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "scenes\\Menu\\menu.scn"); // byte order: 'M' sorts before 'a'
    EXPECT_EQ(files[1].name, "scenes\\a.txt");

    std::vector<uint8_t> pack;
    ASSERT_TRUE(BuildPack(files, pack, &error)) << error;
    TestGameFolder game;
    ASSERT_TRUE(WritePackFile((game.Path() / "data" / "scenes.pak").string(), pack, &error)) << error;
    // No scenes.pak.tmp is left beside the written pack.
    EXPECT_FALSE(std::filesystem::exists(game.Path() / "data" / "scenes.pak.tmp"));

    CFileCache cache;
    ASSERT_EQ(cache.LoadPacks(), 1);
    // Cache lookups ignore case, so this mixed-case path finds scenes\Menu\menu.scn.
    FileStream* stream = FileOpen("scenes\\menu\\MENU.scn", "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadAll(stream), "scene");
    FileClose(stream);
}

TEST(PackFormat, FolderAndWriteFailuresAreReported) {
    TempDir dir;
    std::vector<PackSourceFile> files;
    std::string error;
    EXPECT_FALSE(CollectPackFolder((dir.Path() / "missing").string(), files, &error));
    // The error message names the missing folder. The write below fails because its parent folders
    // do not exist.
    EXPECT_NE(error.find("missing"), std::string::npos);
    error.clear();
    EXPECT_FALSE(WritePackFile((dir.Path() / "no" / "such" / "x.pak").string(), {1}, &error));
    EXPECT_FALSE(error.empty());
}
