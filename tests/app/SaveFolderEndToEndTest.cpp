// The game started through WinMain with something odd in its save folder, or with a title that names no
// proper folder: it must reach its main menu without waiting on anything there, and what the player is told
// and what is left on disk must be what a folder in the same place gives.
#include "core/AppGlobals.h"
#include "core/EventLoop.h"
#include "core/State.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/InstanceLock.h"
#include "ui/UiOk.h"

#include "support/GameLooks.h"
#include "support/ReadOnlyFolder.h"
#include "support/SceneWriter.h"
#include "support/ScopedEnv.h"
#include "support/SpecialFiles.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr auto kDeadline = std::chrono::seconds(10); // a run of the small game takes a tenth of a second
const std::string kRemoved = "A damaged player profile was found and removed.";
const std::string kKept = "A damaged player profile was found but could not be moved aside.";

std::string InterfaceTable(const std::string& title) {
    return "key\ttext\n"
           "title\t" +
           title +
           "\n"
           "error1\tTest Game\n"
           "corrupt2\t" +
           kRemoved + "\ncorruptkept\t" + kKept + "\n";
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
// player told so; a FIFO, a link to one or a socket is met the same way, and never waited on. In a save
// folder that cannot be written it stays, and the player is told it could not be moved; a FIFO at the lock
// file's place there is not waited on either.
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

        std::string told;
        std::vector<std::string> scenes;
        int status = -1;
        testing::internal::CaptureStderr(); // what the game logs of the odd file
        const bool inTime = ReturnsWithoutWaitingOn(
            FifosAt({slot, lock}),
            [&] {
                std::optional<ReadOnlyFolder> readOnly;
                if (c.readOnly)
                    readOnly.emplace(folder);
                status = game.Run([&](SteppedWindow&) {
                    if (!Ready("ui_ok") || g_pEventLoop->IsBusy())
                        return false;
                    told = static_cast<CUiOk*>(g_pCurrentScene->GetPuzzle())->GetMessage();
                    scenes = OpenSceneNames();
                    return true;
                });
            },
            kDeadline);
        testing::internal::GetCapturedStderr();

        EXPECT_TRUE(inTime) << "the game waited on what stands in the save folder";
        EXPECT_EQ(status, 0);
        EXPECT_EQ(scenes, (std::vector<std::string>{"menu_main", "ui_name", "ui_ok"}));
        EXPECT_EQ(told, c.readOnly ? kKept : kRemoved);
        EXPECT_EQ(KindAt(slot), c.readOnly ? c.kind : FileKind::Missing);
        EXPECT_EQ(KindAt(slot + ".damaged"), c.readOnly ? FileKind::Missing : c.kind);
    }
}

// What stands in the options file's place is no file. With a folder there the game starts on the default
// options, and when they are saved (here by the full-screen key) the player is told they could not be, and
// the folder stays. A FIFO, a link to one, a socket or a link to a device give just that, without a wait.
TEST(SaveFolderEndToEnd, NoFileInTheOptionsPlaceIsMetAsAFolderIs) {
    struct Outcome {
        int musicLevel = -1;
        std::vector<std::string> told;
        FileKind left = FileKind::Missing;
    };
    auto run = [](FileKind kind) {
        TestGame game("room_hall");
        AddMenuAndDialogs(game);
        const std::string folder = SaveFolderOf(TestGame::kTitle);
        const std::string options = folder + "/options.kvi";
        MakeFileOfKind(options, kind);
        Outcome outcome;
        bool keyed = false;
        testing::internal::CaptureStderr(); // what the game logs of the failed save
        const bool inTime = ReturnsWithoutWaitingOn(
            FifosAt({options}),
            [&] {
                EXPECT_EQ(game.Run([&](SteppedWindow& w) {
                    if (!Ready("ui_name") || g_pEventLoop->IsBusy())
                        return false;
                    if (keyed) {
                        outcome.told = MessageTexts(w, folder);
                        return true;
                    }
                    outcome.musicLevel = g_pState->m_options.musicLevel;
                    w.Push(sys::Event{sys::EventType::AltEnter});
                    keyed = true;
                    return false;
                }),
                          0);
            },
            kDeadline);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(inTime) << "the game waited on what stands in the options file's place";
        EXPECT_TRUE(keyed) << "the main menu was never reached";
        outcome.left = KindAt(options);
        return outcome;
    };
    const Outcome folder = run(FileKind::Folder);
    EXPECT_EQ(folder.musicLevel, 7);
    ASSERT_EQ(folder.told.size(), 1u);
    EXPECT_NE(folder.told[0].find("<saves>/options.kvi keeps what was saved before"), std::string::npos)
        << folder.told[0];
    EXPECT_EQ(folder.left, FileKind::Folder);
    for (FileKind kind : {FileKind::Fifo, FileKind::LinkToFifo, FileKind::Socket, FileKind::LinkToDevice}) {
        SCOPED_TRACE(KindName(kind));
        const Outcome outcome = run(kind);
        EXPECT_EQ(outcome.musicLevel, folder.musicLevel);
        EXPECT_EQ(outcome.told, folder.told);
        EXPECT_EQ(outcome.left, kind);
    }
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
