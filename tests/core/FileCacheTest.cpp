/*
 * Tests the pack-backed file cache. Each test writes packs into a temporary game folder, and a
 * CFileCache then loads them and registers itself as g_pFileCache. The free functions FileOpen,
 * FileRead, FileGets and FileClose read through that global, so a cache must be loaded before any
 * read. The tests cover which packs are asked for a path, how entry names are matched, folder
 * listing with FindFirst then FindNext, pack bytes that do not fit their file, and the global
 * being cleared when the cache is destroyed.
 */
#include "core/FileCache.h"
#include "core/FileStream.h"
#include "support/PackWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Contents of the file the packs hold for path, or "<none>".
std::string Contents(const char* path) {
    // FileOpen goes through g_pFileCache, so this works only after a cache has loaded its packs; a
    // null stream means no pack consulted for the path holds it.
    FileStream* stream = FileOpen(path, "rb");
    if (!stream)
        return "<none>";
    std::string out(size_t(stream->size), '\0');
    FileRead(out.data(), 1, out.size(), stream);
    FileClose(stream);
    return out;
}

// Overwrites four bytes at offset at in little-endian order, corrupting one header or entry field
// of an otherwise valid pack.
void PatchLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    WriteLE32(&bytes[at], value);
}

// The directory's first entry follows the pack header directly, and later entries follow at
// kPackEntrySize strides, as secondEntry shows.
constexpr size_t kFirstEntry = kPackHeaderSize;

} // namespace

class FileCacheTest : public ::testing::Test {
protected:
    TestGameFolder game;
    // Held by pointer so a test can add its packs first and create the cache afterwards; each Load
    // replaces it with a new cache that registers itself as the global.
    std::unique_ptr<CFileCache> cache;

    // LoadPacks reads the data folder at this moment, so packs added after this call are not seen.
    void Load() {
        cache = std::make_unique<CFileCache>();
        cache->LoadPacks();
    }
};

TEST_F(FileCacheTest, OnlyPacksCoveringThePathAreAsked) {
    // "scenes.pak" lists first and holds a text file too, but it does not cover "text\...".
    game.AddPack("scenes.pak",
                 PackWriter().Add("text\\events.txt", "wrong").Add("scenes\\text\\events.txt", "s"));
    game.AddPack("text.pak", PackWriter().Add("text\\events.txt", "right"));
    Load();
    ASSERT_EQ(cache->Packs().size(), 2u);
    EXPECT_EQ(g_pFileCache, cache.get());

    EXPECT_EQ(Contents("text\\events.txt"), "right");
    EXPECT_EQ(Contents("TEXT\\Events.TXT"), "right");
    // Covered by both; list order decides.
    EXPECT_EQ(Contents("scenes\\text\\events.txt"), "s");
    EXPECT_EQ(Contents("sounds\\a.ogg"), "<none>");
    EXPECT_FALSE(cache->FileExists("sounds\\a.ogg"));
}

TEST_F(FileCacheTest, AnEntryContainingThePathMatches) {
    game.AddPack("scenes.pak",
                 PackWriter().Add("old\\scenes\\menu\\bg.png", "old").Add("scenes\\menu\\bg.png", "new"));
    Load();
    // The first entry in directory order whose name contains the path wins, even a longer one.
    EXPECT_EQ(Contents("scenes\\menu\\bg.png"), "old");
    EXPECT_EQ(Contents("Scenes\\MENU\\bg.png"), "old");
    EXPECT_TRUE(cache->FileExists("scenes\\menu"));
    EXPECT_FALSE(cache->FileExists("scenes\\menu\\bg.jpg"));
}

TEST_F(FileCacheTest, OpeningSearchesEveryCoveringPackButExistenceOnlyTheFirst) {
    // "menu.pak" lists before "scenes.pak" and covers "scenes\menu\..." without holding the file.
    game.AddPack("menu.pak", PackWriter().Add("menu\\other.txt", "x"));
    game.AddPack("scenes.pak", PackWriter().Add("scenes\\menu\\x.txt", "found"));
    Load();
    EXPECT_EQ(Contents("scenes\\menu\\x.txt"), "found");
    EXPECT_FALSE(cache->FileExists("scenes\\menu\\x.txt"));
    EXPECT_TRUE(cache->FileExists("menu\\other.txt"));
}

TEST_F(FileCacheTest, CallersPathKeepsItsCase) {
    game.AddPack("text.pak", PackWriter().Add("Text\\Events.txt", "e"));
    Load();
    char path[] = "TEXT\\Events.txt";
    int32_t size = 0;
    uint8_t* data = cache->GetFileData(path, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 1);
    CFileCache::FreeData(data);
    EXPECT_TRUE(cache->FileExists(path));
    // Matching ignores case, yet the final check shows none of these calls lower-cases the
    // caller's buffer.
    EXPECT_TRUE(cache->PackHasEntry(path, cache->Packs()[0].get()));
    EXPECT_STREQ(path, "TEXT\\Events.txt");
}

TEST_F(FileCacheTest, LoadingSkipsFoldersDuplicatesAndPacksWithoutCover) {
    std::filesystem::create_directories(game.Path() / "data" / "folder.pak");
    game.AddPack("TEXT.PAK", PackWriter().Add("text\\a.txt", "upper"));
    game.AddPack("text.pak", PackWriter().Add("text\\a.txt", "lower"));
    // A name no longer than its extension would cover every path holding a backslash.
    game.AddPack(".pak", PackWriter().Add("text\\b.txt", "b"));
    game.AddPack("ab", PackWriter().Add("text\\b.txt", "b"));
    Load();
    EXPECT_EQ(cache->Packs().size(), 3u); // ".pak", "TEXT.PAK", "ab"; "text.pak" is a duplicate
    EXPECT_EQ(cache->AddPack("Text.Pak"), nullptr);
    EXPECT_EQ(cache->AddPack("missing.pak"), nullptr);
    EXPECT_EQ(Contents("text\\a.txt"), "upper");
    EXPECT_EQ(Contents("text\\b.txt"), "<none>");
}

TEST_F(FileCacheTest, ListingAFolderByPattern) {
    game.AddPack("interface.pak", PackWriter()
                                      .Add("interface\\fonts\\A.ttf", "")
                                      .Add("interface\\art\\c.ttf", "")
                                      .Add("interface\\fonts\\b.otf", "")
                                      .Add("interface\\fonts\\d.ttf", ""));
    Load();
    char name[256];
    // FindNext fails until FindFirst has started a listing for the folder.
    EXPECT_FALSE(cache->FindNext("interface\\fonts", name, ".ttf")); // no FindFirst yet

    ASSERT_TRUE(cache->FindFirst("interface\\fonts"));
    ASSERT_TRUE(cache->FindNext("interface\\fonts", name, ".ttf"));
    // The name comes back lower-cased ("A.ttf" becomes "a.ttf"). The entry in interface\art and
    // the .otf file are skipped, and matches arrive in directory order.
    EXPECT_STREQ(name, "interface\\fonts\\a.ttf");
    ASSERT_TRUE(cache->FindNext("interface\\fonts", name, ".ttf"));
    EXPECT_STREQ(name, "interface\\fonts\\d.ttf");
    EXPECT_FALSE(cache->FindNext("interface\\fonts", name, ".ttf"));

    ASSERT_TRUE(cache->FindFirst("interface\\fonts")); // restarts the listing
    ASSERT_TRUE(cache->FindNext("interface\\fonts", name, ".otf"));
    EXPECT_STREQ(name, "interface\\fonts\\b.otf");

    EXPECT_FALSE(cache->FindFirst("sounds\\fonts"));
    EXPECT_FALSE(cache->FindNext("sounds\\fonts", name, ".ttf"));
}

// Packs whose directory or entries do not fit the file: the pack is refused, or its bad entries read as
// missing, and nothing reads past the data.
TEST_F(FileCacheTest, MalformedPacksAreRefusedOrReadSafely) {
    // Two entries of four bytes each. Going by the case labels, bytes 256 and 260 of an entry hold
    // its data offset and size, and offset 0 of the file holds the entry count.
    const std::vector<uint8_t> good = PackWriter().Add("m\\a.txt", "abcd").Add("m\\b.txt", "efgh").Bytes();
    const size_t secondEntry = kFirstEntry + kPackEntrySize;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
        std::string a, b; // contents of m\a.txt and m\b.txt
    };
    std::vector<Case> cases;
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        PatchLE32(bytes, at, value);
        return bytes;
    };
    cases.push_back({"valid", good, true, "abcd", "efgh"});
    // A count of 3 calls for a third directory slot that would lie past the file, so the whole
    // pack is refused and LoadPacks returns 0.
    cases.push_back({"count one past the file", patched(0, 3), false, "", ""});
    cases.push_back({"negative count", patched(0, 0xFFFFFFFFu), false, "", ""});
    cases.push_back({"huge count", patched(0, 0x7FFFFFFFu), false, "", ""});
    // With a count of 1 only the first entry is loaded; the second entry's bytes are still in the
    // file but cannot be reached.
    cases.push_back({"count smaller than the directory", patched(0, 1), true, "abcd", "<none>"});
    cases.push_back({"header cut short", {2, 0}, true, "<none>", "<none>"});
    cases.push_back({"offset past the end", patched(kFirstEntry + 256, 100000), true, "<none>", "efgh"});
    cases.push_back({"size past the end", patched(secondEntry + 260, 5), true, "abcd", "<none>"});
    // An offset of 0xFFFFFFFE plus the size of 4 wraps a 32-bit sum around to a small value. The
    // entry still reads as missing, so the bounds check does not rely on that sum.
    cases.push_back(
        {"offset plus size wraps", patched(kFirstEntry + 256, 0xFFFFFFFEu), true, "<none>", "efgh"});
    cases.push_back({"size above 2 GiB", patched(kFirstEntry + 260, 0x80000000u), true, "<none>", "efgh"});
    // Dropping the last two bytes leaves the second entry's four data bytes running past the end,
    // so only m\b.txt is lost.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 2);
    cases.push_back({"data cut short", truncated, true, "abcd", "<none>"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGameFolder folder;
        folder.WriteDataFile("m.pak", c.bytes);
        CFileCache local;
        // LoadPacks returns how many packs it accepted, here 1 or 0.
        EXPECT_EQ(local.LoadPacks(), c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_EQ(Contents("m\\a.txt"), c.a);
            EXPECT_EQ(Contents("m\\b.txt"), c.b);
        }
    }
}

TEST_F(FileCacheTest, UnterminatedNameIsCutAtItsField) {
    std::vector<uint8_t> bytes = PackWriter().Add("u\\x", "data").Bytes();
    // Fills the name field with 'x' from just after "u\" to its end, leaving no terminator. The
    // loader keeps kPackNameSize - 1 characters, which is exactly the length of fullName below, so
    // one more 'x' no longer matches.
    std::memset(&bytes[kFirstEntry + 2], 'x', kPackNameSize - 2); // no NUL anywhere in the name field
    game.WriteDataFile("u.pak", bytes);
    Load();
    ASSERT_EQ(cache->Packs().size(), 1u);
    EXPECT_EQ(std::strlen(cache->Packs()[0]->entries[0].name), size_t(kPackNameSize - 1));
    const std::string fullName = "u\\" + std::string(kPackNameSize - 3, 'x');
    EXPECT_EQ(Contents(fullName.c_str()), "data");
    EXPECT_EQ(Contents((fullName + "x").c_str()), "<none>");
}

TEST_F(FileCacheTest, EmptyFileOpensAsAnEmptyStream) {
    game.AddPack("e.pak", PackWriter().Add("e\\empty.txt", ""));
    Load();
    FileStream* stream = FileOpen("e\\empty.txt", "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->size, 0);
    // An empty entry still opens with a non-null data pointer. Reads return 0 and FileGets returns
    // null at once.
    ASSERT_NE(stream->data, nullptr);
    char buffer[8];
    EXPECT_EQ(FileRead(buffer, 1, sizeof buffer, stream), 0u);
    EXPECT_EQ(FileGets(buffer, sizeof buffer, stream), nullptr);
    FileClose(stream);
}

TEST(FileCacheSingleton, ClearsItsPointerWhenDestroyed) {
    {
        CFileCache cache;
        EXPECT_EQ(g_pFileCache, &cache);
    }
    EXPECT_EQ(g_pFileCache, nullptr);
    // Once the cache is gone, FileOpen finds no cache to ask and returns null.
    EXPECT_EQ(FileOpen("text\\a.txt", "rb"), nullptr);
}
