/*
 * Tests how loose paths under the game folder are resolved. Backslashes become slashes, each
 * component is matched without case against what is on disk, and only readable regular files count
 * as present or get opened. Each test uses a TestGameFolder as the resolver's root. The first test
 * checks that the default root holds the test executable.
 */
#include "core/PathResolver.h"
#include "support/PackWriter.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

TEST(PathResolver, DefaultGameFolderHoldsTheExecutable) {
    EXPECT_TRUE(fs::exists(fs::path(GetGameFolder()) / "core_tests")) << GetGameFolder();
}

TEST(PathResolver, ComponentsMatchWithoutCaseAndBackslashesBecomeSlashes) {
    TestGameFolder game;
    game.WriteFile("Streams/Music/Track_1.ogg", "ogg");
    game.WriteFile("Saves/Options.kvi", "opt");
    const std::string root = game.Str();

    // A component matching a disk entry in another case resolves to the name on disk. Components
    // that match nothing keep the spelling that was asked for.
    struct Case {
        std::string asked, resolved;
    } cases[] = {
        {"streams\\music\\TRACK_1.OGG", root + "/Streams/Music/Track_1.ogg"},
        {"STREAMS/Music\\track_1.ogg", root + "/Streams/Music/Track_1.ogg"},
        {"saves\\slot1.kvi", root + "/Saves/slot1.kvi"},    // missing file: name kept as asked
        {"New\\Folder\\x.kvi", root + "/New/Folder/x.kvi"}, // nothing below a missing folder is matched
        {"streams\\\\music\\", root + "/Streams/Music"},    // empty components vanish
        {root + "/STREAMS/music", root + "/Streams/Music"}, // absolute paths are case-matched too
        {"", root},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveLoosePath(c.asked.c_str()), c.resolved) << c.asked;

    // OpenLooseFile resolves the path the same way before opening, so this path opens
    // Saves/Options.kvi.
    std::FILE* file = OpenLooseFile("SAVES\\options.KVI", "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST(PathResolver, ExactNameWinsOverOthersDifferingInCase) {
    TestGameFolder game;
    game.WriteFile("a.txt", "lower");
    game.WriteFile("A.txt", "upper");
    EXPECT_EQ(ResolveLoosePath("a.txt"), game.Str() + "/a.txt");
    EXPECT_EQ(ResolveLoosePath("A.txt"), game.Str() + "/A.txt");
    // An exact name is taken first. Otherwise the byte-smallest candidate wins: 'A' (0x41) sorts
    // before 'a' (0x61).
    EXPECT_EQ(ResolveLoosePath("a.TXT"), game.Str() + "/A.txt"); // byte order decides among the rest
}

TEST(PathResolver, DiskFileExistsOnlyForReadableRegularFiles) {
    TestGameFolder game;
    game.WriteFile("Movies/Intro.ogv", "v");
    EXPECT_TRUE(DiskFileExists("movies\\intro.ogv"));
    EXPECT_TRUE(DiskFileExists((game.Str() + "/MOVIES/INTRO.OGV").c_str()));
    // A folder is not a file. An empty or null path also returns false, even though "" resolves to
    // the root.
    EXPECT_FALSE(DiskFileExists("movies"));
    EXPECT_FALSE(DiskFileExists("movies\\outro.ogv"));
    EXPECT_FALSE(DiskFileExists(""));
    EXPECT_FALSE(DiskFileExists(nullptr));
}

// A loose file's place may hold what is no file: it is neither reported there nor opened, and nothing waits
// on it (a FIFO's open would wait for a writer for good).
TEST(PathResolver, WhatIsNoFileIsNeitherFoundNorOpenedNorWaitedOn) {
    for (FileKind kind : {FileKind::Folder, FileKind::Fifo, FileKind::Socket, FileKind::LinkToFifo}) {
        SCOPED_TRACE(KindName(kind));
        TestGameFolder game;
        fs::create_directories(game.Path() / "movies");
        const std::string path = (game.Path() / "movies" / "intro.ogv").string();
        MakeFileOfKind(path, kind);
        bool exists = true;
        std::FILE* opened = nullptr;
        // The two calls run under a 5-second limit, and the check passes only if they return
        // without blocking on any of the listed paths.
        EXPECT_TRUE(ReturnsWithoutWaitingOn(
            {path, path + ".pipe"},
            [&] {
                exists = DiskFileExists("movies\\intro.ogv");
                opened = OpenLooseFile("movies\\intro.ogv", "rb");
            },
            std::chrono::seconds(5)))
            << "waited on what stands in the file's place";
        EXPECT_FALSE(exists);
        EXPECT_EQ(opened, nullptr);
        // Closes a stream only if one was opened despite the expectation, so the loop does not
        // leak it.
        if (opened)
            std::fclose(opened);
    }
}
