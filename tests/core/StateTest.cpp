#include "core/State.h"
#include "core/AppGlobals.h"
#include "core/SaveFile.h"
#include "platform/GameWindow.h"
#include "sys/HeadlessWindow.h"
#include "ui/Inventory.h"

#include "support/FileRights.h"
#include "support/FullDisk.h"
#include "support/ReadOnlyFolder.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every test gets its own save folder and a state with fake inventory meters.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_DATA_HOME", m_home.Str().c_str(), 1); }

    // A valid named profile in the current slot, saved to its file.
    void SaveNamedProfile(const char* name) {
        ProfileRecord& profile = m_state.GetCurrentProfile();
        std::strcpy(profile.name, name);
        profile.node = 3;
        profile.tutorial = 1;
        m_state.SetSceneName("town_square");
        m_state.SaveProfile();
    }
    std::string SlotPath(int n) const { return CState::GetProfilePath(n); }

    TempDir m_home;
    CState m_state;
    // The inventory model keeps the meters the profile saves and loads.
    CInventory m_bar;
    float& m_hint = m_bar.m_fHintCharge;
    float& m_skip = m_bar.m_fSkipCharge;
};

TEST_F(StateTest, FreshInstallKeepsDefaultsAndCreatesTheSaveFolder) {
    m_state.LoadOptions();
    EXPECT_EQ(m_state.m_options.musicLevel, 7);
    EXPECT_EQ(m_state.m_options.soundLevel, 7);
    EXPECT_EQ(m_state.m_options.fullScreen, 1);
    EXPECT_EQ(m_state.m_options.gammaLevel, 5);
    EXPECT_EQ(m_state.m_options.drawnCursor, 1);
    EXPECT_TRUE(std::filesystem::is_directory(CState::GetSaveFolder()));
    EXPECT_EQ(CState::GetSaveFolder().rfind(m_home.Str() + "/Quorvane Entertainment/", 0), 0u);
}

TEST_F(StateTest, OptionsAreSixteenBytesAtTheirOffsets) {
    OptionsBlock& options = m_state.m_options;
    options.currentProfile = 4;
    options.musicLevel = 11;
    options.soundLevel = 3;
    options.fullScreen = 0;
    options.gammaLevel = 9;
    options.drawnCursor = 0;
    options.dragOffsetSide = 1;
    m_state.SaveOptions();
    EXPECT_EQ(ReadFileBytes(CState::GetOptionsPath()),
              (Bytes{4, 11, 3, 0, 9, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    CState loaded;
    loaded.LoadOptions();
    EXPECT_EQ(loaded.m_options.currentProfile, 4);
    EXPECT_EQ(loaded.m_options.gammaLevel, 9);
    EXPECT_EQ(loaded.m_options.dragOffsetSide, 1);
}

TEST_F(StateTest, InvalidOrShortOptionsFileGivesTheFallback) {
    const Bytes good = {2, 3, 4, 0, 6, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        int offset;
        uint8_t value;
        bool invalid;
    } cases[] = {
        {0, 4, false}, {0, 5, true}, {1, 11, false}, {1, 12, true}, {2, 12, true},
        {3, 1, false}, {3, 2, true}, {4, 12, true},  {5, 2, true},  {6, 7, false},
        {7, 1, true},  {9, 1, true}, {15, 1, true},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        bytes[c.offset] = c.value;
        WriteFileBytes(CState::GetOptionsPath(), bytes);
        CState state;
        state.LoadOptions();
        SCOPED_TRACE(testing::Message() << "byte " << c.offset << " = " << int(c.value));
        // The fallback differs from the defaults: music 5.
        EXPECT_EQ(state.m_options.musicLevel, c.invalid ? 5 : bytes[1]);
        EXPECT_EQ(state.m_options.currentProfile, c.invalid ? 0 : bytes[0]);
    }
    WriteFileBytes(CState::GetOptionsPath(), Bytes(good.begin(), good.begin() + 15));
    CState state;
    state.LoadOptions();
    EXPECT_EQ(state.m_options.musicLevel, 5);
}

// The save at quit writes the options only when they changed since they were read or written: a run that
// changed nothing leaves the file as it is, even one that loaded as invalid.
TEST_F(StateTest, OnlyChangedOptionsAreSavedAtQuit) {
    const std::string path = CState::GetOptionsPath();
    Bytes invalid = {0, 7, 7, 1, 5, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    WriteFileBytes(path, invalid);
    m_state.LoadOptions();
    m_state.SaveChangedOptions();
    EXPECT_EQ(ReadFileBytes(path), invalid);

    m_state.m_options.musicLevel = 2;
    m_state.SaveChangedOptions();
    EXPECT_EQ(ReadFileBytes(path), (Bytes{0, 2, 7, 1, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    std::filesystem::remove(path);
    m_state.SaveChangedOptions(); // nothing changed since that save
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(StateTest, ProfileFieldsLieAtTheirOffsets) {
    ProfileRecord& profile = m_state.GetCurrentProfile();
    std::strcpy(profile.name, "Ada");
    profile.mode = 1;
    m_state.SetSceneName("harbour_pier");
    m_state.SetNode(7);
    m_state.SetTutorialOff(false);
    m_state.SetTagByte(5, 0xAB);
    m_state.SetItem(10, 3, 0x01, 1);
    m_state.SetJournalPage(31, 32);
    uint8_t list[kHogListSize] = {};
    list[3] = 0x44;
    m_state.SetHogList(2, list);
    list[3] = 0x55;
    m_state.SetHogFound(14, list);
    uint8_t block[kPuzzleBlockSize] = {};
    block[127] = 0x66;
    m_state.SetPuzzleState(14, block);
    m_hint = 42.9f;
    m_skip = 90.0f;
    m_state.SaveProfile();

    Bytes bytes = ReadFileBytes(SlotPath(0));
    ASSERT_EQ(bytes.size(), 3047u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[0])), "Ada");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[32])), "harbour_pier");
    EXPECT_EQ(bytes[64 + 5], 0xAB);
    EXPECT_EQ(bytes[256 + 10], 3);
    EXPECT_EQ(bytes[448 + 10], 1);
    EXPECT_EQ(bytes[640 + 31], 32);
    EXPECT_EQ(bytes[672], 1);
    EXPECT_EQ(bytes[673], 7);
    EXPECT_EQ(bytes[674], 1);
    EXPECT_EQ(bytes[675], 42); // meters are cut to whole units
    EXPECT_EQ(bytes[676], 90);
    EXPECT_EQ(bytes[677 + 2 * 15 + 3], 0x44);
    EXPECT_EQ(bytes[902 + 14 * 15 + 3], 0x55);
    EXPECT_EQ(bytes[1127 + 14 * 128 + 127], 0x66);
    EXPECT_EQ(bytes[3046], 0x66);
    int nonzero = 0;
    for (uint8_t b : bytes)
        nonzero += b != 0;
    EXPECT_EQ(nonzero, 3 + 12 + 12); // "Ada", "harbour_pier" and the 12 single bytes above

    m_hint = m_skip = 0.0f;
    CState loaded;
    EXPECT_EQ(loaded.LoadProfile(), 0);
    EXPECT_EQ(loaded.GetNode(), 7);
    EXPECT_FALSE(loaded.IsTutorialOff());
    EXPECT_EQ(m_hint, 42.0f);
    EXPECT_EQ(m_skip, 90.0f);
    EXPECT_TRUE(loaded.GetPuzzleState(14, block));
    EXPECT_FALSE(loaded.GetPuzzleState(13, block));
}

TEST_F(StateTest, ProfileValidityDecidesTheLoad) {
    SaveNamedProfile("Ada");
    const Bytes good = ReadFileBytes(SlotPath(0));
    struct Case {
        const char* what;
        int offset;
        int length;
        uint8_t value;
        int expected;
    } cases[] = {
        {"name of 31 characters", 0, 31, 'n', 0},
        {"name of 32 characters, no terminator", 0, 32, 'n', 0},
        {"scene name without its terminator", 32, 32, 's', 2},
        {"node 99", 673, 1, 99, 0},
        {"node 100", 673, 1, 100, 2},
        {"mode 4", 672, 1, 4, 0},
        {"mode 5", 672, 1, 5, 2},
        {"tutorial byte 2", 674, 1, 2, 2},
        {"item state 198", 256 + 191, 1, 198, 0},
        {"item state 199", 256 + 191, 1, 199, 2},
        {"journal page 32", 640 + 31, 1, 32, 0},
        {"journal page 33", 640, 1, 33, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        std::memset(&bytes[c.offset], c.value, c.length);
        WriteFileBytes(SlotPath(0), bytes);
        CState state;
        EXPECT_EQ(state.LoadProfile(), c.expected);
        EXPECT_FALSE(state.ProfileInvalid()); // a damaged profile is zeroed, which is valid
        EXPECT_EQ(state.GetCurrentProfile().name[0] != 0, c.expected == 0);
    }
}

// A name that fills its 32 bytes has no terminator in the file. It loads whole, and saving writes the
// same bytes back.
TEST_F(StateTest, AThirtyTwoLetterNameLoadsWholeAndSavesUnchanged) {
    SaveNamedProfile("Ada");
    Bytes bytes = ReadFileBytes(SlotPath(0));
    const std::string name = "Abcdefghijklmnopqrstuvwxyz Zyxwv";
    ASSERT_EQ(name.size(), 32u);
    std::memcpy(&bytes[0], name.data(), name.size());
    WriteFileBytes(SlotPath(0), bytes);

    CState state;
    ASSERT_EQ(state.LoadProfile(), 0);
    EXPECT_EQ(state.GetCurrentProfile().name, name);
    EXPECT_EQ(state.GetCurrentProfile().sceneName, std::string("town_square"));
    state.SaveProfile();
    EXPECT_EQ(ReadFileBytes(SlotPath(0)), bytes);
}

TEST_F(StateTest, ProfileFileLengthMustBeExact) {
    SaveNamedProfile("Ada");
    const Bytes good = ReadFileBytes(SlotPath(0));
    for (size_t length : {size_t(3046), size_t(3047), size_t(3048), size_t(0)}) {
        SCOPED_TRACE(length);
        Bytes bytes = good;
        bytes.resize(length, 0);
        WriteFileBytes(SlotPath(0), bytes);
        CState state;
        std::strcpy(state.GetCurrentProfile().name, "in memory");
        int result = state.LoadProfile();
        EXPECT_EQ(result, length == 3047 ? 0 : 2);
        EXPECT_STREQ(state.GetCurrentProfile().name, length == 3047 ? "Ada" : "");
    }
    std::filesystem::remove(SlotPath(0));
    std::strcpy(m_state.GetCurrentProfile().name, "in memory");
    EXPECT_EQ(m_state.LoadProfile(), 1);
    EXPECT_STREQ(m_state.GetCurrentProfile().name, "in memory");
}

TEST_F(StateTest, ProfileWithoutNameIsNeverWritten) {
    m_state.SetNode(4);
    m_state.SaveProfile();
    EXPECT_FALSE(std::filesystem::exists(SlotPath(0)));
    EXPECT_FALSE(std::filesystem::exists(SlotPath(0) + ".tmp"));
}

TEST_F(StateTest, MultiByteMasksAreLittleEndianAndBounded) {
    m_state.SetItem(20, 5, 0x0F3, 12);
    const ProfileRecord& profile = m_state.GetCurrentProfile();
    EXPECT_EQ(profile.itemValues[20], 0xF3);
    EXPECT_EQ(profile.itemValues[21], 0x00);
    int16_t state = 0;
    uint32_t mask = 0;
    m_state.GetItem(20, 12, &state, &mask);
    EXPECT_EQ(state, 5);
    EXPECT_EQ(mask, 0x0F3u);

    m_state.SetItem(30, 1, 0x87654321, 40); // more than 32 parts still uses four bytes
    m_state.GetItem(30, 40, &state, &mask);
    EXPECT_EQ(mask, 0x87654321u);
    EXPECT_EQ(profile.itemValues[34], 0);

    m_state.SetItem(40, 1, 0x1FF, 8); // eight parts keep one byte
    EXPECT_EQ(profile.itemValues[41], 0);
    m_state.SetItem(191, 2, 0xFF, 8);
    m_state.GetItem(191, 8, &state, &mask);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(mask, 0xFFu);
}

TEST_F(StateTest, IndicesWithoutSlotsReadZeroAndWriteNothing) {
    m_state.SetItem(190, 0x11, 0x22, 8); // a valid neighbour, to see that nothing is overwritten
    m_state.SetTagByte(191, 0x33);
    m_state.SetJournalPage(31, 0x12);
    uint8_t before[ProfileRecord::kFileSize];
    m_state.GetCurrentProfile().Encode(before);

    uint8_t block[kPuzzleBlockSize];
    std::memset(block, 0x77, sizeof block);
    for (int16_t bad : {int16_t(-1), int16_t(192), int16_t(400)})
        m_state.SetTagByte(bad, 9);
    m_state.SetItem(191, 9, 0xFFFF, 16); // its mask would cross the end of the slots
    m_state.SetItem(-1, 9, 0xFF, 1);
    m_state.SetItem(192, 9, 0xFF, 1);
    m_state.SetJournalPage(32, 9);
    m_state.SetPuzzleState(15, block);
    m_state.SetPuzzleState(-1, block);
    m_state.SetHogList(15, block);
    m_state.SetHogFound(-3, block);
    uint8_t after[ProfileRecord::kFileSize];
    m_state.GetCurrentProfile().Encode(after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);

    int16_t state = -5;
    uint32_t mask = 7;
    m_state.GetItem(190, 24, &state, &mask);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(m_state.GetTagByte(192), 0);
    EXPECT_EQ(m_state.GetJournalPage(32), 0);
    EXPECT_FALSE(m_state.GetPuzzleState(15, block));
    EXPECT_EQ(block[0], 0);
}

TEST_F(StateTest, MoveAndDeleteActOnTheSlotFiles) {
    SaveNamedProfile("Ada");
    m_state.m_options.currentProfile = 2;
    SaveNamedProfile("Bea");

    m_state.m_options.currentProfile = 0;
    m_state.DeleteProfile();
    EXPECT_FALSE(std::filesystem::exists(SlotPath(0)));
    EXPECT_STREQ(m_state.GetProfile(0).name, "");

    EXPECT_TRUE(m_state.MoveProfile(2, 0));
    EXPECT_STREQ(m_state.GetProfile(0).name, "Bea");
    EXPECT_STREQ(m_state.GetProfile(2).name, "");
    EXPECT_FALSE(std::filesystem::exists(SlotPath(2)));
    CState loaded;
    EXPECT_EQ(loaded.LoadProfile(), 0);
    EXPECT_STREQ(loaded.GetCurrentProfile().name, "Bea");

    // A move never replaces an existing slot file, and then the records stay where they were too: the
    // memory and the files never part.
    m_state.m_options.currentProfile = 1;
    SaveNamedProfile("Cid");
    EXPECT_FALSE(m_state.MoveProfile(1, 0));
    EXPECT_STREQ(m_state.GetProfile(0).name, "Bea");
    EXPECT_STREQ(m_state.GetProfile(1).name, "Cid");
    EXPECT_TRUE(std::filesystem::exists(SlotPath(1)));
    EXPECT_EQ(loaded.LoadProfile(), 0);
    EXPECT_STREQ(loaded.GetCurrentProfile().name, "Bea");

    // Moving a profile onto itself keeps it.
    EXPECT_FALSE(m_state.MoveProfile(0, 0));
    EXPECT_STREQ(m_state.GetProfile(0).name, "Bea");
}

TEST_F(StateTest, InterruptedSaveLeavesTheOldProfileWhole) {
    SaveNamedProfile("Ada");
    const Bytes old = ReadFileBytes(SlotPath(0));
    std::memset(m_state.GetCurrentProfile().puzzleBlocks, 0x5A, sizeof(ProfileRecord::puzzleBlocks));

    // The file-size limit cuts the write off part-way, as a full disk or a crash would.
    testing::internal::CaptureStderr();
    {
        FullDisk full(1000);
        m_state.SaveProfile();
    }
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_NE(errors.find("save - cannot write"), std::string::npos) << "the failure is said on stderr";
    EXPECT_EQ(ReadFileBytes(SlotPath(0)), old);
    EXPECT_FALSE(std::filesystem::exists(SlotPath(0) + ".tmp"));
    CState loaded;
    EXPECT_EQ(loaded.LoadProfile(), 0);

    // A stale temporary file from a crash does not stop the next save.
    WriteFileBytes(SlotPath(0) + ".tmp", Bytes(10, 0xEE));
    m_state.SaveProfile();
    EXPECT_EQ(loaded.LoadProfile(), 0);
    EXPECT_EQ(loaded.GetCurrentProfile().puzzleBlocks[3][3], 0x5A);
}

// On a full disk a save that fails is told, once a run, and truly: what was saved before is said to be kept
// only where a file stood to be kept, not where there was none, nor where a damaged profile was set aside.
// A pipe set aside in the options file's place, with new options that cannot then be written, is told of
// in one message that says both.
TEST_F(StateTest, AFailedSaveOnAFullDiskIsToldOnceAndTruly) {
    const std::string options = CState::GetOptionsPath();
    const std::string slot = SlotPath(0);
    const std::string failed = " failed (File too large)";
    struct Case {
        const char* name;
        std::function<void()> onDisk;
        std::function<void(CState&)> play;
        std::string told;
    };
    const auto nameAndSave = [](CState& state) {
        std::strcpy(state.GetCurrentProfile().name, "Ann");
        state.SaveProfile();
        state.SaveProfile();
    };
    const Case cases[] = {
        {"a new player's first save", [] {}, nameAndSave,
         "The game could not save your progress: writing " + slot + failed + "."},
        {"a player saved before", [&] { SaveNamedProfile("Ann"); }, nameAndSave,
         "The game could not save your progress: writing " + slot + failed +
             "; what was saved before is kept."},
        {"a damaged profile set aside", [&] { WriteFileBytes(slot, Bytes(10, 0xEE)); },
         [&](CState& state) {
             EXPECT_EQ(state.LoadProfile(), kProfileDamaged);
             EXPECT_TRUE(state.SetAsideDamagedProfile());
             nameAndSave(state);
         },
         "The game could not save your progress: writing " + slot + failed + "."},
        {"a pipe in the options file's place", [&] { MakeFileOfKind(options, FileKind::Fifo); },
         [](CState& state) {
             state.LoadOptions();
             state.MendOptionsFile();
             state.m_options.musicLevel = 3;
             state.SaveOptions();
         },
         "The options file " + options + " was damaged (it was a pipe): it is kept as " + options +
             ".damaged. The game runs on the default options, which could not be saved: writing " + options +
             failed + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(CState::GetSaveFolder());
        std::filesystem::create_directories(CState::GetSaveFolder());
        c.onDisk();
        sys::HeadlessWindow window;
        SetStartUpWindow(&window);
        testing::internal::CaptureStderr();
        {
            CState state;
            FullDisk full(8);
            c.play(state);
        }
        testing::internal::GetCapturedStderr();
        SetStartUpWindow(nullptr);
        std::vector<std::string> told;
        for (const sys::HeadlessWindow::MessageBox& box : window.MessageBoxes())
            told.push_back(box.text);
        EXPECT_EQ(told, std::vector<std::string>{c.told});
    }
}

// What stands in a save file's place but is no file is never read as data nor waited on, and no call
// throws on it: a FIFO, a socket, a link to a FIFO or to a device, a link to itself or into a folder that
// cannot be entered is met as a folder there is. Options read as missing, a profile as damaged, and it is
// moved aside whole; a save does not replace it, and the player is told what stands there; a deletion
// leaves it where it is, and no profile is moved onto it or from it.
TEST_F(StateTest, NoFileInASaveFilesPlaceIsMetAsAFolderIs) {
    const std::string options = CState::GetOptionsPath();
    struct Case {
        FileKind kind;
        const char* told; // how the save's message names it
    };
    const Case cases[] = {
        {FileKind::Folder, "a folder"},
        {FileKind::Fifo, "a pipe"},
        {FileKind::Socket, "a socket"},
        {FileKind::LinkToFifo, "a link to a pipe"},
        {FileKind::LinkToDevice, "a link to a device"},
        {FileKind::LinkLoop, "a link that cannot be followed"},
        {FileKind::LinkIntoClosedFolder, "a link that cannot be followed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KindName(c.kind));
        std::filesystem::remove_all(CState::GetSaveFolder());
        std::filesystem::create_directories(CState::GetSaveFolder());
        for (const std::string& path : {options, SlotPath(0), SlotPath(1)})
            MakeFileOfKind(path, c.kind);
        std::vector<std::string> fifos;
        for (const std::string& path : {options, SlotPath(0), SlotPath(1)})
            for (const std::string& fifo : {path, path + ".pipe"})
                fifos.push_back(fifo);
        m_state.m_options.currentProfile = 3;
        SaveNamedProfile("Dee");

        CState state;
        std::strcpy(state.GetCurrentProfile().name, "in memory");
        int loaded = -1, loadedAfter = -1;
        bool movedAside = false, movedOnto = true, movedFrom = true;
        std::string aside;
        testing::internal::CaptureStderr();
        const bool inTime = ReturnsWithoutWaitingOn(
            fifos,
            [&] {
                WithoutRootOverrides asAPlayer;
                state.LoadOptions();
                loaded = state.LoadProfile();
                state.SaveOptions();
                state.m_options.currentProfile = 3;
                loadedAfter = state.LoadProfile();
                movedOnto = state.MoveProfile(3, 1);
                state.m_options.currentProfile = 1;
                state.DeleteProfile();
                movedFrom = state.MoveProfile(1, 2);
                state.m_options.currentProfile = 0;
                movedAside = state.SetAsideDamagedProfile(&aside);
            },
            std::chrono::seconds(5));
        const std::string errors = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(inTime) << "waited on what stands in a save file's place";
        EXPECT_EQ(state.m_options.musicLevel, 7); // the defaults, as without an options file
        EXPECT_EQ(loaded, kProfileDamaged);
        EXPECT_STREQ(state.GetProfile(0).name, "");
        EXPECT_NE(
            errors.find("could not save your options: " + std::string(c.told) + " stands at " + options),
            std::string::npos)
            << errors;
        EXPECT_EQ(KindAt(options), c.kind);
        EXPECT_EQ(loadedAfter, kProfileLoaded);
        EXPECT_FALSE(movedOnto) << "a profile was moved onto what stands in slot 1";
        EXPECT_STREQ(state.GetProfile(3).name, "Dee");
        EXPECT_EQ(KindAt(SlotPath(3)), FileKind::File);
        EXPECT_FALSE(movedFrom);
        EXPECT_EQ(KindAt(SlotPath(1)), c.kind);
        EXPECT_EQ(KindAt(SlotPath(2)), FileKind::Missing);
        EXPECT_TRUE(movedAside);
        EXPECT_EQ(aside, SlotPath(0) + ".damaged");
        EXPECT_EQ(KindAt(SlotPath(0)), FileKind::Missing);
        EXPECT_EQ(KindAt(SlotPath(0) + ".damaged"), c.kind);
        EXPECT_EQ(KindAt(options + ".tmp"), FileKind::Missing);
    }
}

// A profile the player cannot read (no read rights, or another user's) is not a missing one: it loads as
// unreadable and leaves the record as it was, and neither a save, a move nor a deletion replaces or removes
// it. A save refused so says why.
TEST_F(StateTest, AProfileThatCannotBeReadIsNeitherReplacedNorMovedNorRemoved) {
    for (Unreadable how : {Unreadable::NoRights, Unreadable::AnotherOwner}) {
        SCOPED_TRACE(UnreadableName(how));
        std::filesystem::remove_all(CState::GetSaveFolder());
        m_state.m_options.currentProfile = 0;
        SaveNamedProfile("Ada");
        m_state.m_options.currentProfile = 1;
        SaveNamedProfile("Bob");
        const Bytes ada = ReadFileBytes(SlotPath(0));
        ASSERT_TRUE(MakeUnreadable(SlotPath(0), how));

        CState state;
        std::strcpy(state.GetCurrentProfile().name, "in memory");
        int loaded = -1;
        bool moved = true;
        testing::internal::CaptureStderr();
        {
            WithoutRootOverrides asAPlayer;
            loaded = state.LoadProfile();
            state.SaveProfile();
            state.m_options.currentProfile = 1;
            ASSERT_EQ(state.LoadProfile(), kProfileLoaded);
            moved = state.MoveProfile(1, 0);
            state.m_options.currentProfile = 0;
            state.DeleteProfile();
        }
        const std::string errors = testing::internal::GetCapturedStderr();

        EXPECT_EQ(loaded, kProfileUnreadable);
        EXPECT_NE(errors.find(SlotPath(0) + " cannot be read"), std::string::npos) << errors;
        EXPECT_FALSE(moved);
        EXPECT_STREQ(state.GetProfile(1).name, "Bob");
        EXPECT_EQ(ReadFileBytes(SlotPath(0)), ada);
        CState bob;
        bob.m_options.currentProfile = 1;
        EXPECT_EQ(bob.LoadProfile(), kProfileLoaded);
        EXPECT_STREQ(bob.GetCurrentProfile().name, "Bob");
    }
}

// A save file kept elsewhere through a link is a file all the same: it is read through the link, and a save
// puts the file in the link's place, leaving what the link led to as it was.
TEST_F(StateTest, ALinkToASaveFileReadsAsTheFileAndASaveReplacesTheLink) {
    SaveNamedProfile("Ada");
    m_state.m_options.musicLevel = 3;
    m_state.SaveOptions();
    for (const std::string& path : {SlotPath(0), CState::GetOptionsPath()}) {
        std::filesystem::rename(path, path + ".kept");
        std::filesystem::create_symlink(path + ".kept", path);
    }
    const Bytes keptProfile = ReadFileBytes(SlotPath(0) + ".kept");

    CState linked;
    linked.LoadOptions();
    EXPECT_EQ(linked.m_options.musicLevel, 3);
    ASSERT_EQ(linked.LoadProfile(), 0);
    EXPECT_STREQ(linked.GetCurrentProfile().name, "Ada");
    linked.SetNode(9);
    linked.SaveProfile();
    EXPECT_EQ(KindAt(SlotPath(0)), FileKind::File);
    EXPECT_EQ(ReadFileBytes(SlotPath(0) + ".kept"), keptProfile);
    CState reloaded;
    ASSERT_EQ(reloaded.LoadProfile(), 0);
    EXPECT_EQ(reloaded.GetNode(), 9);
}

// Whatever a crash or anyone else left at the name of a save's temporary file is the game's own to replace:
// the save neither waits on it (a FIFO) nor writes through it (a link), and the profile is written whole.
TEST_F(StateTest, WhateverStandsAtTheTemporaryNameTheSaveIsWritten) {
    const std::string temporary = SlotPath(0) + ".tmp";
    const std::string elsewhere = m_home.Str() + "/elsewhere.txt";
    const Bytes outside = {'k', 'e', 'e', 'p'};
    struct Case {
        const char* what;
        FileKind kind; // Other: a link to a file outside the save folder
    };
    const Case cases[] = {
        {"a FIFO", FileKind::Fifo},
        {"a socket", FileKind::Socket},
        {"a link to a FIFO", FileKind::LinkToFifo},
        {"a link to a file elsewhere", FileKind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(CState::GetSaveFolder());
        std::filesystem::create_directories(CState::GetSaveFolder());
        WriteFileBytes(elsewhere, outside);
        if (c.kind == FileKind::Other)
            std::filesystem::create_symlink(elsewhere, temporary);
        else
            MakeFileOfKind(temporary, c.kind);

        testing::internal::CaptureStderr();
        EXPECT_TRUE(ReturnsWithoutWaitingOn(
            {temporary, temporary + ".pipe"}, [&] { SaveNamedProfile("Ada"); }, std::chrono::seconds(5)))
            << "the save waited on its temporary file";
        testing::internal::GetCapturedStderr();

        EXPECT_EQ(KindAt(SlotPath(0)), FileKind::File);
        CState loaded;
        EXPECT_EQ(loaded.LoadProfile(), 0);
        EXPECT_STREQ(loaded.GetCurrentProfile().name, "Ada");
        EXPECT_EQ(KindAt(temporary), FileKind::Missing);
        EXPECT_EQ(ReadFileBytes(elsewhere), outside);
    }
}

// A folder at the temporary file's name cannot make way, so the save fails; the player is told what stands
// there, and the profile's file keeps what was saved before.
TEST_F(StateTest, AFolderAtTheTemporaryNameIsNamedWhenTheSaveFails) {
    SaveNamedProfile("Ada");
    const Bytes before = ReadFileBytes(SlotPath(0));
    std::filesystem::create_directories(SlotPath(0) + ".tmp");
    m_state.SetNode(9);
    testing::internal::CaptureStderr();
    m_state.SaveProfile();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("could not save your progress: a folder stands at " + SlotPath(0) + ".tmp"),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("disk may be full"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(SlotPath(0)), before);
    EXPECT_EQ(KindAt(SlotPath(0) + ".tmp"), FileKind::Folder);
}

// The probe that tells whether the save folder takes files, without a name and with one of its own: what
// earlier runs left at the names of their probes does not stand in its way, it leaves nothing behind, and a
// folder that takes no file, or a path that is no folder, gives false.
TEST_F(StateTest, TheSaveFolderProbeMeetsNoLeftOverAndLeavesNothing) {
    const std::string folder = CState::GetSaveFolder();
    const std::string sameProcess = folder + "/.write-test-" + std::to_string(getpid());
    auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::pair<const char*, bool (*)(const std::string&)> probes[] = {
        {"without a name", &FolderAcceptsFiles}, {"with a name", &FolderAcceptsNamedFiles}};
    for (const auto& [what, probe] : probes) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        MakeFileOfKind(sameProcess, FileKind::File);
        MakeFileOfKind(folder + "/.write-test-XXXXXX", FileKind::Fifo);
        const std::vector<std::string> before = names();

        EXPECT_TRUE(probe(folder));
        EXPECT_EQ(names(), before);
        {
            ReadOnlyFolder readOnly(folder);
            EXPECT_FALSE(probe(folder));
        }
        EXPECT_EQ(names(), before);
        EXPECT_FALSE(probe(sameProcess));
    }
}

// The title names the save folder. The titles games have keep the very folder they always had, so saves
// made before are found; a title that would climb out of the maker's folder, or name it or the folder above,
// gives one folder inside it all the same, named as the lock file is.
TEST_F(StateTest, TheTitleNamesOneFolderInsideTheMakersFolder) {
    const std::string maker = m_home.Str() + "/Quorvane Entertainment/";
    struct Case {
        const char* title;
        const char* folder; // null: the title as it stands, as it always was
    };
    const Case cases[] = {
        {"Tavrinel 2", nullptr},
        {"The Keeper's Hall", nullptr},
        {"tAVRINEL - Chapter II: \"Dusk\"", nullptr},
        {"Caf\xE9 \xAB"
         "Noir\xBB \x80 \xFF",
         nullptr},
        {"...and then? (50% off!) [demo] & co.", nullptr},
        {" leading and trailing spaces ", nullptr},
        {"../../escaped", ".._.._escaped"},
        {"/etc", "_etc"},
        {"a\\b/c", "a_b_c"},
        {"..", "_.."},
        {".", "_."},
        {"", "_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", c.title);
        const std::string folder = maker + (c.folder ? c.folder : c.title);
        EXPECT_EQ(CState::GetSaveFolder(), folder);
        EXPECT_EQ(CState::GetOptionsPath(), folder + "/options.kvi");
        EXPECT_EQ(CState::GetProfilePath(4), folder + "/slot4.kvi");
    }
    g_szGameTitle[0] = 0;
}

TEST_F(StateTest, NewGameAndResetProgressKeepWhatTheySay) {
    ProfileRecord& profile = m_state.GetCurrentProfile();
    std::memset(profile.name, 'x', kProfileNameLength); // a name that fills its field stays whole
    profile.mode = 1;
    profile.node = 4;
    profile.tutorial = 1;
    profile.tags[3] = 1;
    profile.hogFound[1][1] = 1;
    m_state.SetSceneName("cave_mouth");
    m_hint = 12.0f;
    m_skip = 34.0f;

    m_state.ResetProgress();
    EXPECT_EQ(profile.node, 4);
    EXPECT_EQ(profile.tutorial, 1);
    EXPECT_EQ(profile.mode, 1);
    EXPECT_EQ(profile.tags[3], 0);
    EXPECT_EQ(profile.hogFound[1][1], 0);
    EXPECT_EQ(profile.sceneName[0], 0);
    EXPECT_EQ(profile.hintCharge, 90);
    EXPECT_EQ(profile.skipCharge, 0);
    EXPECT_EQ(m_hint, 90.0f);
    EXPECT_EQ(m_skip, 0.0f);

    profile.tags[3] = 1;
    m_skip = 34.0f;
    m_state.NewGame();
    EXPECT_EQ(std::string(profile.name), std::string(kProfileNameLength, 'x'));
    EXPECT_EQ(profile.mode, 1);
    EXPECT_EQ(profile.node, 0);
    EXPECT_TRUE(m_state.IsTutorialOff());
    EXPECT_EQ(profile.tags[3], 0);
    EXPECT_EQ(m_hint, 90.0f);
    EXPECT_EQ(m_skip, 0.0f);
}

TEST_F(StateTest, ProfileNumberWithoutAProfileMeansProfileZero) {
    m_state.m_options.currentProfile = 9;
    SaveNamedProfile("Ada");
    EXPECT_TRUE(std::filesystem::exists(SlotPath(0)));
    EXPECT_FALSE(std::filesystem::exists(SlotPath(9)));
    EXPECT_STREQ(m_state.GetProfile(0).name, "Ada");
}

} // namespace
