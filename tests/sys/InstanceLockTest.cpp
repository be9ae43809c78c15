#include "sys/InstanceLock.h"
#include "support/ReadOnlyFolder.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/Utf8.h"
#include "sys/SystemMemory.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(InstanceLock, SecondLockOnTheSameTitleFailsWhileTheFirstHolds) {
    TempDir dir;
    sys::InstanceLock first, second, other;
    ASSERT_TRUE(first.Acquire(dir.Str(), "Tavrinel Game"));
    EXPECT_FALSE(second.Acquire(dir.Str(), "Tavrinel Game"));
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(other.Acquire(dir.Str(), "Another Game"));

    // Another process is refused as well.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sys::InstanceLock theirs;
        _exit(theirs.Acquire(dir.Str(), "Tavrinel Game") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first.Release();
    EXPECT_TRUE(second.Acquire(dir.Str(), "Tavrinel Game"));
}

TEST(InstanceLock, TitleBecomesASafeFileName) {
    TempDir dir;
    sys::InstanceLock lock;
    ASSERT_TRUE(lock.Acquire(dir.Str(), "../Up/and\\away"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / ".._Up_and_away.lock"));
    EXPECT_EQ(sys::InstanceLock::FileNameFor(""), "_.lock");
    sys::InstanceLock nowhere;
    EXPECT_FALSE(nowhere.Acquire(dir.Str() + "/missing/folder", "x"));
}

// The lock file's name and the save folder's, both made from the title, fit a file name (255 bytes)
// whatever the title, and a cut falls between two characters of UTF-8 text. Titles that fit keep the save
// folder's name they always had, Windows-1252 text too, whose bytes are characters of their own; titles
// that differ only past the cut still lock apart.
TEST(InstanceLock, NamesFitAFileNameAndAreCutBetweenCharacters) {
    std::string accented, euros;
    for (int i = 0; i < 150; ++i)
        accented += "\xC3\xA9"; // 300 bytes of UTF-8
    for (int i = 0; i < 84; ++i)
        euros += "\xE2\x82\xAC"; // 252 bytes of UTF-8, fits as a folder, not as a lock
    struct Case {
        std::string title;
        bool keepsItsName; // the save folder is named by the title as it stands
        bool utf8;
    };
    const Case cases[] = {
        {std::string(250, 'a'), true, true},
        {std::string(251, 'a'), true, true},
        {std::string(255, 'a'), true, true},
        {std::string(300, 'a'), false, true},
        {accented, false, true},
        {euros, true, true},
        {std::string(255, '\xE9'), true, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.title.size()) + " bytes from " + c.title.substr(0, 3));
        const std::string folder = sys::InstanceLock::SafeName(c.title);
        const std::string lock = sys::InstanceLock::FileNameFor(c.title);
        EXPECT_LE(folder.size(), 255u);
        EXPECT_LE(lock.size(), 255u);
        EXPECT_EQ(lock.substr(lock.size() - 5), ".lock");
        if (c.keepsItsName) {
            EXPECT_EQ(folder, c.title);
        }
        if (c.utf8) {
            EXPECT_TRUE(IsWholeUtf8(folder));
            EXPECT_TRUE(IsWholeUtf8(lock));
        }
        sys::InstanceLock first, second;
        EXPECT_TRUE(first.Acquire(dir.Str(), c.title));
        EXPECT_FALSE(second.Acquire(dir.Str(), c.title));
        EXPECT_TRUE(second.HeldElsewhere());
    }
    sys::InstanceLock one, other;
    EXPECT_TRUE(one.Acquire(dir.Str(), std::string(260, 'b') + "1"));
    EXPECT_TRUE(other.Acquire(dir.Str(), std::string(260, 'b') + "2"));
}

// A failed lock tells whether another holder has it: only then is another copy running. A lock file left in
// a folder that has become read-only still locks (through a read-only descriptor); with no lock file there,
// nothing can lock, and nobody holds it.
TEST(InstanceLock, AFailureTellsAHolderFromAFolderThatTakesNoLock) {
    TempDir dir;
    sys::InstanceLock earlier;
    ASSERT_TRUE(earlier.Acquire(dir.Str(), "Left Behind"));
    earlier.Release();
    ReadOnlyFolder readOnly(dir.Path());
    sys::InstanceLock first, second, unwritten, nowhere;
    EXPECT_TRUE(first.Acquire(dir.Str(), "Left Behind"));
    EXPECT_FALSE(second.Acquire(dir.Str(), "Left Behind"));
    EXPECT_TRUE(second.HeldElsewhere());
    EXPECT_FALSE(unwritten.Acquire(dir.Str(), "Never Run"));
    EXPECT_FALSE(unwritten.HeldElsewhere());
    EXPECT_FALSE(nowhere.Acquire(dir.Str() + "/missing", "x"));
    EXPECT_FALSE(nowhere.HeldElsewhere());
    EXPECT_EQ(nowhere.FailureError(), ENOENT);
    EXPECT_EQ(second.FailureError(), 0);
}

// Taking the lock never waits on what stands at the lock file's name. A folder or a FIFO there locks as a
// file does, a FIFO in a read-only folder too (through a read-only descriptor); a device is never opened:
// no lock, and no sign of another copy either.
TEST(InstanceLock, WhatStandsAtTheLockFilesNameNeverHoldsItUp) {
    struct Case {
        FileKind kind;
        bool readOnly;
        bool locks;
    };
    const Case cases[] = {
        {FileKind::Folder, false, true},
        {FileKind::Fifo, false, true},
        {FileKind::Fifo, true, true},
        {FileKind::LinkToDevice, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.kind)) + (c.readOnly ? " in a read-only folder" : ""));
        TempDir dir;
        const std::string path = dir.Str() + "/" + sys::InstanceLock::FileNameFor("Odd Game");
        MakeFileOfKind(path, c.kind);
        sys::InstanceLock first, second;
        EXPECT_TRUE(ReturnsWithoutWaitingOn(
            {path},
            [&] {
                std::optional<ReadOnlyFolder> readOnly;
                if (c.readOnly)
                    readOnly.emplace(dir.Path());
                first.Acquire(dir.Str(), "Odd Game");
                second.Acquire(dir.Str(), "Odd Game");
            },
            std::chrono::seconds(5)))
            << "taking the lock waited";
        EXPECT_EQ(first.IsHeld(), c.locks);
        EXPECT_FALSE(second.IsHeld());
        EXPECT_EQ(second.HeldElsewhere(), c.locks);
        EXPECT_EQ(KindAt(path), c.kind);
    }
}

TEST(SystemMemory, ReportsMemoryAndTheCheckRefusesZeroFigures) {
    sys::MemoryStatus status;
    ASSERT_TRUE(sys::QueryMemoryStatus(status));
    EXPECT_GT(status.totalPhysical, 16u << 20);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    EXPECT_TRUE(sys::IsMemoryReported(status));
    EXPECT_FALSE(sys::IsMemoryReported(sys::MemoryStatus{}));
    EXPECT_FALSE(sys::IsMemoryReported(sys::MemoryStatus{1u << 30, 0, 0, 0}));
}

} // namespace
