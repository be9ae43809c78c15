// The game started through WinMain with something odd in its save folder, or with a title that names no
// proper folder: it must reach its main menu without waiting on anything there, and what the player is told
// and what is left on disk must be what a folder in the same place gives.
#include "app/WinMain.h"
#include "core/AppGlobals.h"
#include "core/EventLoop.h"
#include "core/State.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/InstanceLock.h"
#include "ui/UiOk.h"

#include "support/FileRights.h"
#include "support/FullDisk.h"
#include "support/GameLooks.h"
#include "support/ReadOnlyFolder.h"
#include "support/SampleGame.h"
#include "support/SamplePlay.h"
#include "support/SceneWriter.h"
#include "support/ScopedEnv.h"
#include "support/SpecialFiles.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr auto kDeadline = std::chrono::seconds(10); // a run of the small game takes a tenth of a second
const std::string kUnwritable = "The save folder <saves> cannot be written: the game runs without saving.";
const std::string kSetAside =
    "A damaged player profile was found: it is kept with \".damaged\" added to its name.";
const std::string kKept = "A damaged player profile was found but could not be moved aside.";

std::string InterfaceTable(const std::string& title) {
    return "key\ttext\n"
           "title\t" +
           title +
           "\n"
           "error1\tTest Game\n"
           "error2\tThe game is running already.\n"
           "corrupt2\t" +
           kSetAside + "\ncorruptkept\t" + kKept + "\n";
}

// A game whose splash leads straight to a main menu that checks the saved players, with the dialogs that
// menu may open.
void AddMenuAndDialogs(TestGame& game) {
    game.AddTable("interface", InterfaceTable(TestGame::kTitle));
    game.AddScene("menu_splash", SceneWriter()
                                     .Scen(ScenePathOf("menu_splash"))
                                     .Evnt({{"1", "scene change menu_main"}})
                                     .Done()
                                     .Bytes());
    game.AddScene("menu_main", SceneWriter()
                                   .Scen(ScenePathOf("menu_main"))
                                   .Puzz("menu_main")
                                   .Evnt({{"1", "action profiles"}})
                                   .Done()
                                   .Bytes());
    for (const char* dialog : {"ui_name", "ui_ok"})
        game.AddScene(dialog, SceneWriter().Scen(ScenePathOf(dialog)).Puzz(dialog).Done().Bytes());
}

std::string SaveFolderOf(const char* title) {
    std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", title);
    const std::string folder = CState::GetSaveFolder();
    fs::create_directories(folder);
    return folder;
}

// A player saved in the slot of the test game's save folder.
void SavePlayerAt(int slot, const char* name) {
    std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", TestGame::kTitle);
    CState state;
    state.m_options.currentProfile = uint8_t(slot);
    state.NewGame();
    std::snprintf(state.GetCurrentProfile().name, kProfileNameSize, "%s", name);
    state.CommitProfile();
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FifosAt(const std::vector<std::string>& paths) {
    std::vector<std::string> fifos;
    for (const std::string& path : paths)
        for (const std::string& candidate : {path, path + ".pipe"})
            fifos.push_back(candidate);
    return fifos;
}

// The texts of the message boxes shown, with the save folder, which differs from run to run, named
// "<saves>".
std::vector<std::string> MessageTexts(const SteppedWindow& window, const std::string& saveFolder) {
    std::vector<std::string> texts;
    for (const auto& box : window.MessageBoxes()) {
        std::string text = box.text;
        for (size_t at = text.find(saveFolder); at != std::string::npos; at = text.find(saveFolder))
            text.replace(at, saveFolder.size(), "<saves>");
        texts.push_back(text);
    }
    return texts;
}

} // namespace

// What stands in the first player's place is no profile file. A folder there is moved aside whole and the
// player told where it is kept; a FIFO, a link to one or a socket is met the same way, and never waited on.
// In a save folder that cannot be written it stays, and the player is told it could not be moved; a FIFO
// at the lock file's place there is not waited on either.
TEST(SaveFolderEndToEnd, NoFileInAProfilesPlaceIsMovedAsideAsAFolderIs) {
    struct Case {
        FileKind kind;
        bool readOnly;
    };
    const Case cases[] = {
        {FileKind::Folder, false},    {FileKind::Fifo, false},  {FileKind::LinkToFifo, false},
        {FileKind::Socket, false},    {FileKind::Folder, true}, {FileKind::Fifo, true},
        {FileKind::LinkToFifo, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.kind)) + (c.readOnly ? " in a read-only save folder" : ""));
        TestGame game("room_hall");
        AddMenuAndDialogs(game);
        const std::string folder = SaveFolderOf(TestGame::kTitle);
        const std::string slot = folder + "/slot0.kvi";
        const std::string lock = folder + "/" + sys::InstanceLock::FileNameFor(TestGame::kTitle);
        MakeFileOfKind(slot, c.kind);
        if (c.readOnly)
            MakeFileOfKind(lock, FileKind::Fifo);

        std::string dialog;
        std::vector<std::string> told;
        std::vector<std::string> scenes;
        int status = -1;
        testing::internal::CaptureStderr(); // what the game logs of the odd file
        const bool inTime = ReturnsWithoutWaitingOn(
            FifosAt({slot, lock}),
            [&] {
                std::optional<ReadOnlyFolder> readOnly;
                if (c.readOnly)
                    readOnly.emplace(folder);
                status = game.Run([&](SteppedWindow& w) {
                    if (!Ready("ui_ok") || g_pEventLoop->IsBusy())
                        return false;
                    dialog = static_cast<CUiOk*>(g_pCurrentScene->GetPuzzle())->GetMessage();
                    told = MessageTexts(w, folder);
                    scenes = OpenSceneNames();
                    return true;
                });
            },
            kDeadline);
        testing::internal::GetCapturedStderr();

        EXPECT_TRUE(inTime) << "the game waited on what stands in the save folder";
        EXPECT_EQ(status, 0);
        EXPECT_EQ(scenes, (std::vector<std::string>{"menu_main", "ui_name", "ui_ok"}));
        EXPECT_EQ(dialog, c.readOnly ? kKept : kSetAside);
        EXPECT_EQ(told, c.readOnly ? std::vector<std::string>{kUnwritable} : std::vector<std::string>{});
        EXPECT_EQ(KindAt(slot), c.readOnly ? c.kind : FileKind::Missing);
        EXPECT_EQ(KindAt(slot + ".damaged"), c.readOnly ? FileKind::Missing : c.kind);
    }
}

// A link in the first player's place that cannot be followed, to itself or into a folder the player cannot
// enter, with a player in the next slot: the game starts all the same, the link is set aside as what stands
// there is, the player is told so, and the next player moves up to the first slot.
TEST(SaveFolderEndToEnd, ALinkThatCannotBeFollowedIsSetAsideAndTheNextPlayerMovesUp) {
    for (FileKind kind : {FileKind::LinkLoop, FileKind::LinkIntoClosedFolder}) {
        SCOPED_TRACE(KindName(kind));
        TestGame game("room_hall");
        AddMenuAndDialogs(game);
        const std::string folder = SaveFolderOf(TestGame::kTitle);
        const std::string slot = folder + "/slot0.kvi";
        SavePlayerAt(1, "Bob");
        MakeFileOfKind(slot, kind);

        std::string dialog;
        std::vector<std::string> told;
        std::string greeted;
        int current = -1;
        FileKind left = FileKind::Missing, aside = FileKind::Missing;
        testing::internal::CaptureStderr();
        {
            WithoutRootOverrides asAPlayer;
            EXPECT_EQ(game.Run([&](SteppedWindow& w) {
                if (!Ready("ui_ok") || g_pEventLoop->IsBusy())
                    return false;
                dialog = static_cast<CUiOk*>(g_pCurrentScene->GetPuzzle())->GetMessage();
                told = MessageTexts(w, folder);
                greeted = g_pState->GetCurrentProfile().name;
                current = g_pState->m_options.currentProfile;
                return true;
            }),
                      0);
            left = KindAt(slot);
            aside = KindAt(slot + ".damaged");
        }
        testing::internal::GetCapturedStderr();

        EXPECT_EQ(dialog, kSetAside);
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(greeted, "Bob");
        EXPECT_EQ(current, 0);
        EXPECT_EQ(left, FileKind::File);
        EXPECT_EQ(aside, kind);
        EXPECT_STREQ(game.SavedProfile(0).name, "Bob");
        EXPECT_EQ(KindAt(folder + "/slot1.kvi"), FileKind::Missing);
    }
}

// A profile the player cannot read, in the first slot, with players after it. It is not taken for a missing
// one: nothing moves over it and nothing is saved in its place, the next player becomes current, the
// players behind move up only into free slots, and the player is told once which file could not be read.
TEST(SaveFolderEndToEnd, AProfileThatCannotBeReadStaysAndIsNamedOnce) {
    for (Unreadable how : {Unreadable::NoRights, Unreadable::AnotherOwner}) {
        SCOPED_TRACE(UnreadableName(how));
        TestGame game("room_hall");
        AddMenuAndDialogs(game);
        const std::string folder = SaveFolderOf(TestGame::kTitle);
        SavePlayerAt(0, "Ada");
        SavePlayerAt(1, "Bob");
        SavePlayerAt(3, "Cy");
        const std::vector<uint8_t> ada = FileBytes(folder + "/slot0.kvi");
        ASSERT_TRUE(MakeUnreadable(folder + "/slot0.kvi", how));

        std::vector<std::string> told;
        std::string greeted;
        testing::internal::CaptureStderr();
        {
            WithoutRootOverrides asAPlayer;
            EXPECT_EQ(game.Run([&](SteppedWindow& w) {
                if (!Ready("menu_main") || g_pEventLoop->IsBusy())
                    return false;
                told = MessageTexts(w, folder);
                greeted = g_pState->GetCurrentProfile().name;
                return true;
            }),
                      0);
        }
        testing::internal::GetCapturedStderr();

        ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
        EXPECT_EQ(told[0],
                  "The player profile <saves>/slot0.kvi could not be read (Permission denied): it is "
                  "left as it is, and no other player is saved in its place.");
        EXPECT_EQ(greeted, "Bob");
        EXPECT_EQ(FileBytes(folder + "/slot0.kvi"), ada) << "the profile that could not be read was replaced";
        EXPECT_STREQ(game.SavedProfile(1).name, "Bob");
        EXPECT_STREQ(game.SavedProfile(2).name, "Cy");
        EXPECT_EQ(KindAt(folder + "/slot3.kvi"), FileKind::Missing);
        CState options;
        options.LoadOptions();
        EXPECT_EQ(options.m_options.currentProfile, 1);
    }
}

namespace {

// Plays the test game up to its main menu, where the name dialog asks for the first player, and presses the
// full-screen key there, which saves the options; `then`, when given, plays on from the frame after until
// it says it is done. What the player was told by then, and the options in use at the menu before the key.
struct ToTheMenuAndKeyed {
    std::vector<std::string> told;
    OptionsBlock options{};
    bool keyed = false;
};
ToTheMenuAndKeyed RunToTheMenuAndKey(TestGame& game, const std::string& folder,
                                     const std::function<bool(SteppedWindow&)>& then = {}) {
    ToTheMenuAndKeyed run;
    EXPECT_EQ(game.Run([&](SteppedWindow& w) {
        if (!run.keyed) {
            if (!Ready("ui_name") || g_pEventLoop->IsBusy())
                return false;
            run.options = g_pState->m_options;
            w.Push(sys::Event{sys::EventType::AltEnter});
            run.keyed = true;
            return false;
        }
        if (then ? !then(w) : !Ready("ui_name") || g_pEventLoop->IsBusy())
            return false;
        run.told = MessageTexts(w, folder);
        return true;
    }),
              0);
    EXPECT_TRUE(run.keyed) << "the main menu was never reached";
    return run;
}

} // namespace

// What stands in the options file's place is no file. It is moved aside as a damaged profile is, new options
// are written in its place, and the player is told once: the next start is quiet and finds the options the
// first one saved. Nothing there is waited on.
TEST(SaveFolderEndToEnd, NoFileInTheOptionsPlaceIsSetAsideAndNewOptionsAreKept) {
    const std::pair<FileKind, const char*> cases[] = {
        {FileKind::Folder, "a folder"},
        {FileKind::Fifo, "a pipe"},
        {FileKind::Socket, "a socket"},
        {FileKind::LinkToFifo, "a link to a pipe"},
        {FileKind::LinkToDevice, "a link to a device"},
        {FileKind::LinkToNothing, "a link that cannot be followed"},
        {FileKind::LinkLoop, "a link that cannot be followed"},
        {FileKind::LinkIntoClosedFolder, "a link that cannot be followed"},
    };
    for (const auto& [kind, named] : cases) {
        SCOPED_TRACE(KindName(kind));
        TestGame game("room_hall");
        AddMenuAndDialogs(game);
        const std::string folder = SaveFolderOf(TestGame::kTitle);
        const std::string options = folder + "/options.kvi";
        MakeFileOfKind(options, kind);

        ToTheMenuAndKeyed first, second;
        FileKind left = FileKind::Missing, aside = FileKind::Missing;
        testing::internal::CaptureStderr();
        const bool inTime = ReturnsWithoutWaitingOn(
            FifosAt({options}),
            [&] {
                WithoutRootOverrides asAPlayer;
                first = RunToTheMenuAndKey(game, folder);
                left = KindAt(options);
                aside = KindAt(options + ".damaged");
                second = RunToTheMenuAndKey(game, folder);
            },
            kDeadline);
        testing::internal::GetCapturedStderr();

        EXPECT_TRUE(inTime) << "the game waited on what stands in the options file's place";
        EXPECT_EQ(first.options.musicLevel, 7); // the defaults, as for a fresh install
        EXPECT_EQ(first.told,
                  (std::vector<std::string>{"The options file <saves>/options.kvi was damaged (it was " +
                                            std::string(named) +
                                            "): it is kept as <saves>/options.kvi.damaged, and new "
                                            "options were saved."}));
        EXPECT_EQ(left, FileKind::File);
        EXPECT_EQ(aside, kind);
        EXPECT_TRUE(second.told.empty()) << testing::PrintToString(second.told);
        EXPECT_EQ(second.options.fullScreen, 1 - first.options.fullScreen) << "the key's change was lost";
        EXPECT_EQ(second.options.musicLevel, 7);
        EXPECT_EQ(KindAt(options + ".damaged"), kind);
    }
}

// The sample game's first start on a full disk, past a damaged save file, to the first player named and
// greeted. A pipe in the options file's place is set aside, and the new options cannot be written in its
// place; a damaged profile is set aside (the player is told in the game's own dialog), and the new player's
// profile cannot be written in its place. Either way the player is told of the failed save once, in one
// message, which names no file kept as what was saved before: there was none. The pipe's message says what
// became of it as well.
TEST(SaveFolderEndToEnd, AFullDiskIsToldInOneTrueMessage) {
    struct Case {
        const char* name;
        const char* damaged; // the file set aside, in the save folder
        std::string told;
    };
    const Case cases[] = {
        {"a pipe in the options file's place", "options.kvi",
         "The options file <saves>/options.kvi was damaged (it was a pipe): it is kept as "
         "<saves>/options.kvi.damaged. The game runs on the default options, which could not be saved: "
         "writing "
         "<saves>/options.kvi failed (File too large)."},
        {"a damaged profile", "slot0.kvi",
         "The game could not save your progress: writing <saves>/slot0.kvi failed (File too large)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleGame game;
        const std::string folder = SaveFolderOf(SampleGame::kTitle);
        const std::string damaged = folder + "/" + c.damaged;
        if (c.damaged == std::string("options.kvi"))
            MakeFileOfKind(damaged, FileKind::Fifo);
        else
            std::ofstream(damaged) << "cut";

        std::vector<std::string> told;
        bool greeted = false;
        testing::internal::CaptureStderr();
        {
            FullDisk full(8); // neither the options' 16 bytes nor a profile fit
            ToTheMainMenu pastTheSplash;
            bool messageClosed = false, named = false;
            EXPECT_EQ(game.Run([&](SteppedWindow& w) {
                pastTheSplash(w);
                told = MessageTexts(w, folder);
                if (!Idle() || g_pEventLoop->IsBusy())
                    return false;
                if (!messageClosed && Ready("ui_ok")) {
                    Key(w, 13); // the damaged profile's message: the first-name dialog lies below
                    messageClosed = true;
                } else if (!named && Ready("ui_name")) {
                    Type(w, "Ann\r");
                    named = true;
                }
                greeted =
                    named && Ready("menu_main") && g_pState->GetCurrentProfile().name == std::string("Ann");
                return greeted;
            }),
                      0);
        }
        testing::internal::GetCapturedStderr();

        EXPECT_TRUE(greeted) << "the first player was not named and greeted";
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        EXPECT_EQ(KindAt(damaged), FileKind::Missing);
        EXPECT_NE(KindAt(damaged + ".damaged"), FileKind::Missing);
    }
}

// An options file the player cannot read is the player's to mend: it stays as it is, the game runs on its
// default options and does not save them over it, and the player is told what it is, in one message.
TEST(SaveFolderEndToEnd, AnOptionsFileThatCannotBeReadStaysAndIsNamedOnce) {
    for (Unreadable how : {Unreadable::NoRights, Unreadable::AnotherOwner}) {
        SCOPED_TRACE(UnreadableName(how));
        TestGame game("room_hall");
        AddMenuAndDialogs(game);
        const std::string folder = SaveFolderOf(TestGame::kTitle);
        const std::string options = folder + "/options.kvi";
        {
            CState saved;
            saved.m_options.musicLevel = 3;
            saved.SaveOptions();
        }
        const std::vector<uint8_t> before = FileBytes(options);
        ASSERT_TRUE(MakeUnreadable(options, how));

        ToTheMenuAndKeyed run;
        testing::internal::CaptureStderr();
        {
            WithoutRootOverrides asAPlayer;
            run = RunToTheMenuAndKey(game, folder);
        }
        testing::internal::GetCapturedStderr();

        EXPECT_EQ(run.options.musicLevel, 7);
        EXPECT_EQ(run.told,
                  (std::vector<std::string>{
                      "The options file <saves>/options.kvi could not be read (Permission denied): it "
                      "is left as it is, and the game runs on the default options without saving "
                      "them."}));
        EXPECT_EQ(FileBytes(options), before);
        EXPECT_EQ(KindAt(options + ".damaged"), FileKind::Missing);
    }
}

// A run that crashed leaves its files behind: the probe of the save folder (a crash, then the same process
// number, as is usual in a container), and the temporary files of a save cut off before its rename. None of
// them stops a save of the next run, which leaves nothing of its own behind.
TEST(SaveFolderEndToEnd, WhatACrashedRunLeftStopsNoSave) {
    TestGame game("room_hall");
    AddMenuAndDialogs(game);
    const std::string folder = SaveFolderOf(TestGame::kTitle);
    const std::string probe = ".write-test-" + std::to_string(getpid());
    const std::vector<uint8_t> torn(10, 0xEE);
    for (const std::string& name : {probe, std::string("options.kvi.tmp"), std::string("slot0.kvi.tmp")})
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(torn.data()), std::streamsize(torn.size()));

    bool named = false;
    const ToTheMenuAndKeyed run = RunToTheMenuAndKey(game, folder, [&](SteppedWindow& w) {
        if (!named) {
            if (g_pEventLoop->IsBusy())
                return false;
            for (char c : std::string("Ann\r"))
                w.Push(sys::Event{sys::EventType::Char, 0, 0, uint8_t(c)});
            named = true;
        }
        return !Ready("ui_name") && !g_pEventLoop->IsBusy();
    });

    EXPECT_TRUE(run.told.empty()) << testing::PrintToString(run.told);
    EXPECT_STREQ(game.SavedProfile(0).name, "Ann");
    CState saved;
    saved.LoadOptions();
    EXPECT_EQ(saved.m_options.fullScreen, 1 - run.options.fullScreen);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{probe, "Test Game.lock", "options.kvi", "slot0.kvi"}));
}

// A title row that climbs out of the maker's folder ("../../escaped"): what the game writes, its lock file
// and its options, stays inside the maker's folder, in a folder of the title's own.
TEST(SaveFolderEndToEnd, ATitleThatClimbsOutStaysInTheMakersFolder) {
    TestGame game("room_hall");
    AddMenuAndDialogs(game);
    game.AddTable("interface", InterfaceTable("../../escaped"));
    // Two folders down, so that where the title leads is still in the test's own folder, to be looked at.
    const fs::path dataHome = game.saves.Path() / "home" / "data";
    ScopedEnv atDataHome("XDG_DATA_HOME", dataHome.string());
    bool keyed = false;
    EXPECT_EQ(game.Run([&](SteppedWindow& w) {
        if (!Ready("ui_name") || g_pEventLoop->IsBusy())
            return false;
        if (keyed)
            return true;
        w.Push(sys::Event{sys::EventType::AltEnter}); // saves the options
        keyed = true;
        return false;
    }),
              0);
    EXPECT_TRUE(keyed) << "the main menu was never reached";

    const fs::path maker = dataHome / "Quorvane Entertainment";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(game.saves.Path())) {
        const fs::path& path = entry.path();
        const bool above = path == dataHome || path == dataHome.parent_path();
        const auto relative = path.lexically_relative(maker);
        EXPECT_TRUE(above || (!relative.empty() && *relative.begin() != ".."))
            << path << " lies outside " << maker;
    }
    EXPECT_TRUE(fs::is_regular_file(maker / ".._.._escaped" / "options.kvi"));
    EXPECT_TRUE(fs::is_regular_file(maker / ".._.._escaped" / ".._.._escaped.lock"));
}

// The folder of the only game under the maker's folder, and the lock file in it.
struct MadeNames {
    fs::path folder, lock;
};
MadeNames NamesMade(const fs::path& dataHome) {
    MadeNames made;
    for (const fs::directory_entry& entry : fs::directory_iterator(dataHome / "Quorvane Entertainment"))
        made.folder = entry.path();
    if (!made.folder.empty())
        for (const fs::directory_entry& entry : fs::directory_iterator(made.folder))
            if (entry.path().extension() == ".lock")
                made.lock = entry.path();
    return made;
}

// A title long enough that its name, with the lock file's ending, is longer than a file name may be; and one
// of UTF-8 text longer than a title is kept. The game still takes its lock: names that fit, cut between
// characters. A second copy, started while the lock is held, is refused.
TEST(SaveFolderEndToEnd, ALongTitleStillLocksItsSaveFolder) {
    std::string accented;
    for (int i = 0; i < 150; ++i)
        accented += "\xC3\xA9"; // 300 bytes
    for (const std::string& title : {std::string(251, 'a'), accented}) {
        SCOPED_TRACE(std::to_string(title.size()) + "-byte title");
        TestGame game("room_hall");
        AddMenuAndDialogs(game);
        game.AddTable("interface", InterfaceTable(title));
        auto toTheMenu = [](SteppedWindow&) { return Ready("ui_name") && !g_pEventLoop->IsBusy(); };
        EXPECT_EQ(game.Run(toTheMenu), 0);
        const MadeNames made = NamesMade(game.saves.Path());
        ASSERT_FALSE(made.lock.empty()) << "no lock file was made";
        for (const std::string& name : {made.folder.filename().string(), made.lock.filename().string()}) {
            EXPECT_LE(name.size(), 255u);
            EXPECT_TRUE(IsWholeUtf8(name)) << name;
        }
        EXPECT_EQ(made.folder.filename().string().substr(0, 200), title.substr(0, 200));

        sys::InstanceLock held;
        ASSERT_TRUE(held.Acquire(made.folder.string(), made.lock.stem().string()));
        SteppedWindow second([](SteppedWindow&) { return true; });
        EXPECT_EQ(WinMain(second), 1) << "a second copy ran on the same save folder";
        EXPECT_EQ(MessageTexts(second, made.folder.string()),
                  (std::vector<std::string>{"The game is running already."}));
    }
}

// A lock that cannot be taken, for want of a lock file rather than because another copy holds it (here a
// device stands at its name), is no sign that the game runs alone. The player is told, once, and the game
// runs without saving, so a second copy cannot lose what this one saves nor the other way round: not even
// a folder in the options file's place is moved aside.
TEST(SaveFolderEndToEnd, ALockThatCannotBeTakenMeansPlayingWithoutSaving) {
    for (FileKind atOptions : {FileKind::Missing, FileKind::Folder}) {
        SCOPED_TRACE(KindName(atOptions));
        TestGame game("room_hall");
        AddMenuAndDialogs(game);
        const std::string folder = SaveFolderOf(TestGame::kTitle);
        const std::string lock = folder + "/" + sys::InstanceLock::FileNameFor(TestGame::kTitle);
        const std::string options = folder + "/options.kvi";
        MakeFileOfKind(lock, FileKind::LinkToDevice);
        MakeFileOfKind(options, atOptions);
        testing::internal::CaptureStderr();
        const ToTheMenuAndKeyed run = RunToTheMenuAndKey(game, folder); // the key would save the options
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(run.told,
                  (std::vector<std::string>{
                      "The game cannot take its lock <saves>/Test Game.lock (a link to a device stands "
                      "there), so it cannot tell whether another copy uses the same saves: it runs "
                      "without saving."}));
        EXPECT_EQ(KindAt(options), atOptions);
        EXPECT_EQ(KindAt(options + ".damaged"), FileKind::Missing);
        EXPECT_EQ(KindAt(lock), FileKind::LinkToDevice);
    }
}
