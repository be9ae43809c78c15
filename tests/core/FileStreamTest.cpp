/*
 * Tests the pack-backed stream functions and the disk-file helpers. Each fixture test writes a
 * one-file pack into a test game folder, loads the packs through a fresh cache, and opens that
 * file as a stream, which TearDown closes. The cases check read counts, seek origins, positions
 * outside the data, and line reads that cut long lines. A last test covers little-endian block and
 * integer reads on a real temporary file.
 */
#include "core/FileStream.h"
#include "core/FileCache.h"
#include "support/PackWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

class FileStreamTest : public ::testing::Test {
protected:
    TestGameFolder game;
    std::unique_ptr<CFileCache> cache;
    FileStream* stream = nullptr;

    // Each fixture test calls this once before using stream. The pack must be added before
    // LoadPacks so that the cache sees it. On failure, ASSERT_NE returns from this helper only,
    // and the test body then runs with a null stream.
    void Open(const std::string& contents) {
        game.AddPack("t.pak", PackWriter().Add("t\\file.bin", contents));
        cache = std::make_unique<CFileCache>();
        cache->LoadPacks();
        stream = FileOpen("t\\file.bin", "rb");
        ASSERT_NE(stream, nullptr);
    }
    // Runs after every fixture test, so no test has to close its own stream.
    void TearDown() override { FileClose(stream); }
};

TEST_F(FileStreamTest, OpenFailsForEmptyOrUnknownPaths) {
    Open("x");
    EXPECT_EQ(FileOpen("", "rb"), nullptr);
    EXPECT_EQ(FileOpen(nullptr, "rb"), nullptr);
    EXPECT_EQ(FileOpen("t\\other.bin", "rb"), nullptr);
}

TEST_F(FileStreamTest, ReadReturnsBytesAndStopsAtTheEnd) {
    Open("0123456789");
    char buffer[16] = {};
    // Asking for 4 items of 4 bytes (16 bytes) from 10 bytes of data reads the 10 that are there,
    // and the call returns 10.
    EXPECT_EQ(FileRead(buffer, 4, 4, stream), 10u); // bytes, not items
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(FileTell(stream), 10);
    EXPECT_EQ(FileRead(buffer, 1, 1, stream), 0u);

    // Origin 0 counts from the start of the data, so the stream now sits at byte 2 and the next 3
    // bytes are "234".
    ASSERT_EQ(FileSeek(stream, 2, 0), 0);
    EXPECT_EQ(FileRead(buffer, 3, 1, stream), 3u);
    EXPECT_EQ(std::string(buffer, 3), "234");
    // A product of item size and count that overflows is cut to what is left.
    EXPECT_EQ(FileRead(buffer, size_t(1) << 40, size_t(1) << 40, stream), 5u);
}

TEST_F(FileStreamTest, SeekOriginsAndPositionsOutsideTheData) {
    Open("0123456789");
    // Each row seeks from wherever the previous row left the stream, so row order matters. The
    // positions go 5, then 5-2=3, then end 10, then 10-1=9, then 9+4=13. The two failing rows keep
    // 13, and -20 from 13 gives -7.
    struct Case {
        int64_t offset;
        int origin;
        int result;
        int32_t position;
    } cases[] = {
        {5, 0, 0, 5},
        {-2, 1, 0, 3},
        {0, 2, 0, 10},
        {-1, 2, 0, 9},
        {4, 1, 0, 13},                 // past the end is allowed
        {1, 3, -1, 13},                // unknown origin: unchanged
        {int64_t(1) << 32, 0, -1, 13}, // does not fit 32 bits
        {-20, 1, 0, -7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileSeek(stream, c.offset, c.origin), c.result) << c.offset << "," << c.origin;
        EXPECT_EQ(FileTell(stream), c.position) << c.offset << "," << c.origin;
    }
    // Before the start nothing is read, not the bytes in front of the data.
    char buffer[4];
    EXPECT_EQ(FileRead(buffer, 1, 4, stream), 0u);
    EXPECT_EQ(FileGets(buffer, 4, stream), nullptr);
    // Past the end of the 10 bytes, a read returns 0 just as it does before the start.
    ASSERT_EQ(FileSeek(stream, 20, 0), 0);
    EXPECT_EQ(FileRead(buffer, 1, 4, stream), 0u);

    int32_t saved = 0;
    // The set and get functions use a 32-bit absolute position: after setting 6, the next byte
    // read is '6'.
    ASSERT_EQ(FileSetPos(stream, 6), 0);
    ASSERT_EQ(FileGetPos(stream, &saved), 0);
    EXPECT_EQ(saved, 6);
    EXPECT_EQ(FileRead(buffer, 1, 1, stream), 1u);
    EXPECT_EQ(buffer[0], '6');
}

TEST_F(FileStreamTest, GetsCutsLongLinesAndSkipsTheirRest) {
    Open("first line\nab\r\nlast");
    char buffer[6];
    // With a 6-byte buffer the first call keeps 5 characters plus the terminator, "first". The
    // rest of that line, " line\n", is skipped, so the next call starts at "ab".
    ASSERT_NE(FileGets(buffer, sizeof buffer, stream), nullptr);
    EXPECT_STREQ(buffer, "first");
    ASSERT_NE(FileGets(buffer, sizeof buffer, stream), nullptr);
    // "ab\r\n" is 4 characters and fits, so the carriage return and the newline are kept as read.
    EXPECT_STREQ(buffer, "ab\r\n");
    ASSERT_NE(FileGets(buffer, sizeof buffer, stream), nullptr);
    EXPECT_STREQ(buffer, "last");
    // After "last", which has no newline, the next call at the end of the data returns null.
    EXPECT_EQ(FileGets(buffer, sizeof buffer, stream), nullptr);
}

TEST(DiskFileHelpers, BlocksAndLittleEndianNumbers) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // Read back little-endian, 78 56 34 12 gives 0x12345678 and FE FF FF FF gives -2. The last two
    // bytes are too few for a third int32.
    const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x02};
    EXPECT_EQ(WriteBlock(bytes, sizeof bytes, file), 1);
    // A zero-length write still reports success with 1.
    EXPECT_EQ(WriteBlock(bytes, 0, file), 1);
    // Afterwards ftell is 0, so the reads below start at the first byte.
    EXPECT_EQ(GetFileLength(file), 10);
    EXPECT_EQ(std::ftell(file), 0);

    int32_t value = -1;
    EXPECT_EQ(ReadInt32(&value, file), 1);
    EXPECT_EQ(value, 0x12345678);
    EXPECT_EQ(ReadInt32(&value, file), 1);
    EXPECT_EQ(value, -2);
    value = 7;
    EXPECT_EQ(ReadInt32(&value, file), 0); // two bytes left
    // A failed read sets the output to 0 rather than leaving the earlier 7.
    EXPECT_EQ(value, 0);

    std::rewind(file);
    uint8_t back[10];
    EXPECT_EQ(ReadBlock(back, sizeof back, file), 1);
    EXPECT_EQ(std::memcmp(back, bytes, sizeof back), 0);
    std::rewind(file);
    uint8_t tooMuch[11];
    // Asking for 11 bytes from a 10-byte file fails as a whole and returns 0.
    EXPECT_EQ(ReadBlock(tooMuch, sizeof tooMuch, file), 0);
    std::fclose(file);
}
