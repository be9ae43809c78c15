// The built game started (WinMain) on a damaged copy of the sample game or with a hostile save folder:
// what the player is told, how the game ends or goes on, and what is left on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "app/App.h"
#include "app/WinMain.h"
#include "core/EventLoop.h"
#include "core/PackFormat.h"
#include "core/ProfileRecord.h"
#include "core/State.h"
#include "platform/Display.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/Clock.h"
#include "sys/Device.h"
#include "sys/InstanceLock.h"
#include "sys/SoundDevice.h"
#include "ui/Interface.h"
#include "ui/Inventory.h"
#include "ui/Movie.h"
#include "ui/UiName.h"
#include "ui/UiOk.h"

#include "support/ReadOnlyFolder.h"
#include "support/SampleGameCopy.h"
#include "support/ScopedEnv.h"
#include "support/SteppedWindow.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using sys::Event;
using sys::EventType;

constexpr char kTitle[] = "Tavrinel 2";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool Ready(const char* name) {
    return g_pCurrentScene && std::string(g_pCurrentScene->GetPath()).find(name) != std::string::npos &&
           g_pInterface && g_pInterface->IsInputAllowed() && !g_pCurrentScene->IsFadingIn();
}

bool ShowsMessage(const char* key) {
    return Ready("ui_ok") && std::string(g_pCurrentScene->GetArgument()) == key;
}

void Key(SteppedWindow& window, int key) {
    Event event{EventType::Char};
    event.key = key;
    window.Push(event);
}

// One key on the splash once it has faded in, so the main menu comes at once; later keys would reach the
// dialogs.
struct SplashSkip {
    bool done = false;
    void operator()(SteppedWindow& window) {
        if (!done && Ready("menu_splash") && g_pInterface->IsNotFading()) {
            Key(window, ' ');
            done = true;
        }
    }
};

// A new player's first start: past the splash, "Ann" typed into the first-name form; true once the main
// menu greets the player.
struct NameTheFirstPlayer {
    SplashSkip skip;
    bool named = false;
    bool operator()(SteppedWindow& window) {
        if (!named) {
            skip(window);
            if (!Ready("ui_name") || !dynamic_cast<CUiName*>(g_pCurrentScene->GetPuzzle()))
                return false;
            for (char c : std::string("Ann"))
                Key(window, c);
            Key(window, 13);
            named = true;
            return false;
        }
        return Ready("menu_main") && g_pState && g_pState->GetCurrentProfile().name[0];
    }
};

std::vector<uint8_t> ProfileFile(const char* name, size_t length = ProfileRecord::kFileSize) {
    ProfileRecord profile;
    profile.Clear();
    std::snprintf(profile.name, sizeof profile.name, "%s", name);
    std::vector<uint8_t> bytes(ProfileRecord::kFileSize);
    profile.Encode(bytes.data());
    bytes.resize(length, 0);
    return bytes;
}

std::vector<uint8_t> OptionsFile(uint8_t musicLevel) {
    OptionsBlock options;
    options.SetDefaults();
    options.musicLevel = musicLevel;
    options.fullScreen = 0;
    std::vector<uint8_t> bytes(OptionsBlock::kFileSize);
    options.Encode(bytes.data());
    return bytes;
}

// What stands in a scene file's place but cannot be read as the scene: nothing, bytes of no scene, and the
// scene cut inside its first chunk or at half its length, where its first chunks are whole.
struct UnreadableScene {
    const char* what;
    std::vector<uint8_t> bytes;
};
std::vector<UnreadableScene> UnreadableScenes(const std::vector<uint8_t>& scene) {
    std::vector<uint8_t> random(256);
    std::mt19937 generator(11);
    for (uint8_t& byte : random)
        byte = uint8_t(generator());
    const auto first = [&](size_t count) {
        return std::vector<uint8_t>(scene.begin(), scene.begin() + std::ptrdiff_t(count));
    };
    return {{"of zero bytes", {}},
            {"of random bytes", random},
            {"cut to its first 8 bytes", first(8)},
            {"cut at half its length", first(scene.size() / 2)}};
}

// The names in a folder, with their bytes.
std::map<std::string, std::vector<uint8_t>> FolderContents(const fs::path& folder) {
    std::map<std::string, std::vector<uint8_t>> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        contents[entry.path().filename().string()] = ReadFileBytes(entry.path());
    return contents;
}

// The sample game copied to a folder of its own, a save folder of its own and the manual clock; the test
// damages the copy or the save folder, then runs the game.
class DamagedSample : public ::testing::Test {
protected:
    DamagedSample() {
        sys::SetManualClock(true, 1000);
        // The headless sound device, as the game has a sound device wherever the tests run.
        sys::SetHeadlessSound(true);
        std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", kTitle);
        saveFolder = CState::GetSaveFolder();
        fs::create_directories(saveFolder);
    }
    ~DamagedSample() override {
        sys::SetHeadlessSound(false);
        sys::SetManualClock(false);
    }

    void Save(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteFileBytes(fs::path(saveFolder) / name, bytes);
    }

    // The text of every message box the game showed.
    static std::vector<std::string> Texts(const SteppedWindow& window) {
        std::vector<std::string> texts;
        for (const auto& box : window.MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    // The text of the one message box the game showed; a failure, and no text, when it showed none or more.
    static std::string OnlyMessage(const SteppedWindow& window) {
        const std::vector<std::string> texts = Texts(window);
        EXPECT_EQ(texts.size(), 1u) << "message boxes";
        return texts.size() == 1 ? texts[0] : std::string();
    }
    // Runs the game to its end with the exit status expected, and checks that the scene was named as one
    // that cannot be read, in the log and in the one message the player saw.
    static void ExpectUnreadableSceneNamed(SteppedWindow& window, int status, const std::string& scene) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(window), status);
        EXPECT_TRUE(
            Contains(testing::internal::GetCapturedStderr(), "the scene " + scene + " cannot be read"));
        EXPECT_TRUE(Contains(OnlyMessage(window), "\"" + scene + "\" could not be opened"));
    }
    struct SceneDamage {
        std::string what;
        std::function<void()> apply;
    };
    // A scene's entry of the scenes' pack taken out, or its file replaced by each that cannot be read.
    std::vector<SceneDamage> SceneDamages(const std::string& entry) {
        std::vector<SceneDamage> damages = {
            {"taken out", [this, entry] { game.RemoveEntry("scenes.pak", entry); }}};
        for (const UnreadableScene& file : UnreadableScenes(game.Entry("scenes.pak", entry)))
            damages.push_back({file.what, [this, entry, bytes = file.bytes] {
                                   game.ReplaceEntry("scenes.pak", entry, bytes);
                               }});
        return damages;
    }
    // The paths of the scenes open now, the lowest first.
    static std::vector<std::string> OpenScenePaths() {
        std::vector<std::string> paths;
        for (size_t i = 0; i < g_pSceneManager->GetSceneCount(); ++i)
            paths.push_back(g_pSceneManager->GetScene(i)->GetPath());
        return paths;
    }

    TempDir home;
    ScopedEnv dataHome{"XDG_DATA_HOME", home.Str()};
    SampleGameCopy game{SAMPLE_GAME_DIR};
    std::string saveFolder;
};

} // namespace

// Without its first scene the window would stay black for ever: the player is told which scene could not
// be opened, and the game ends at once with a failure, writing no profile. The scenes' pack may be damaged,
// or the splash's file in it hold nothing that can be read.
TEST_F(DamagedSample, AnUnreadableSplashIsNamedAndEndsTheGame) {
    const std::string entry = "scenes\\menu\\menu_splash.kvi";
    const std::vector<uint8_t> pack = ReadFileBytes(fs::path(game.Str()) / "data" / "scenes.pak");
    const size_t directoryEnd = 32 + 288 * size_t(ReadLE32(pack.data()));
    struct Case {
        std::string damage;
        std::function<void()> apply;
    };
    std::vector<Case> cases = {
        {"the pack missing", [&] { game.RemovePack("scenes.pak"); }},
        {"the pack cut inside its directory", [&] { game.CutPack("scenes.pak", directoryEnd - 100); }},
        {"the pack cut after its directory", [&] { game.CutPack("scenes.pak", directoryEnd + 10); }},
    };
    for (const UnreadableScene& file : UnreadableScenes(game.Entry("scenes.pak", entry)))
        cases.push_back({std::string("the file ") + file.what,
                         [&, bytes = file.bytes] { game.ReplaceEntry("scenes.pak", entry, bytes); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        WriteFileBytes(fs::path(game.Str()) / "data" / "scenes.pak", pack);
        c.apply();
        SteppedWindow window([](SteppedWindow&) { return false; });
        window.Script({Event{EventType::FocusGained}});
        ExpectUnreadableSceneNamed(window, 1, "menu_splash");
        EXPECT_LT(window.Frames(), 10);
        if (!window.MessageBoxes().empty()) {
            EXPECT_EQ(window.MessageBoxes()[0].caption, kTitle);
        }
        EXPECT_FALSE(fs::exists(fs::path(saveFolder) / "slot0.kvi"));
        // The message ends the game inside a frame's update: that frame draws nothing into the gone window.
        EXPECT_FALSE(window.IsOpen());
        EXPECT_EQ(window.PresentsWhileClosed(), 0);
    }
}

// The splash goes on to the main menu, whose scene the packs cannot give, or whose file holds nothing that
// can be read: no key or click could lead anywhere from the splash left behind, so the player is told which
// scene could not be opened and the game ends with a failure, as it does without its first scene.
TEST_F(DamagedSample, AnUnreadableMainMenuIsNamedAndEndsTheGame) {
    const std::string entry = "scenes\\menu\\menu_main.kvi";
    const std::vector<uint8_t> pack = ReadFileBytes(fs::path(game.Str()) / "data" / "scenes.pak");
    struct Case {
        const char* damage;
        std::function<void()> apply;
    };
    std::vector<Case> cases = {
        {"taken out", [&] { game.RemoveEntry("scenes.pak", entry); }},
        {"its data past the pack's end",
         [&] {
             std::vector<uint8_t> damaged = pack;
             const auto at = std::search(damaged.begin(), damaged.end(), entry.begin(), entry.end());
             ASSERT_NE(at, damaged.end());
             const uint32_t beyond = uint32_t(damaged.size() + 1000);
             for (int i = 0; i < 4; ++i) // the entry's offset follows its 256-byte path
                 at[256 + i] = uint8_t(beyond >> (8 * i));
             WriteFileBytes(fs::path(game.Str()) / "data" / "scenes.pak", damaged);
         }},
    };
    for (const UnreadableScene& file : UnreadableScenes(game.Entry("scenes.pak", entry)))
        cases.push_back(
            {file.what, [&, bytes = file.bytes] { game.ReplaceEntry("scenes.pak", entry, bytes); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        WriteFileBytes(fs::path(game.Str()) / "data" / "scenes.pak", pack);
        c.apply();
        SplashSkip skip;
        SteppedWindow window([&](SteppedWindow& w) {
            skip(w);
            return false; // the game ends by itself once it has told the player
        });
        window.Script({Event{EventType::FocusGained}});
        ExpectUnreadableSceneNamed(window, 1, "menu_main");
        EXPECT_LT(window.Frames(), SteppedWindow::kFrameLimit);
        EXPECT_FALSE(window.IsOpen());
        EXPECT_EQ(window.PresentsWhileClosed(), 0);
    }
}

// The interface table's pack is damaged: the player is told which file of the data folder is at fault and
// how, not that the data is missing, and the game ends before it opens a window. Only a pack that is not
// there at all is reported missing.
TEST_F(DamagedSample, ADamagedTextPackIsNamedRatherThanCalledMissing) {
    const fs::path packPath = fs::path(game.Str()) / "data" / "text.pak";
    const std::vector<uint8_t> pack = ReadFileBytes(packPath);
    const uint32_t count = ReadLE32(pack.data());
    const size_t directoryEnd = 32 + 288 * size_t(count);
    std::vector<uint8_t> hugeCount = pack;
    WriteLE32(hugeCount.data(), 0x7FFFFFFFu);
    std::vector<uint8_t> garbage = pack; // names without an end, data far beyond the file
    std::fill(garbage.begin() + 32, garbage.begin() + std::ptrdiff_t(directoryEnd), uint8_t(0xA5));
    const std::string data = game.Str() + "/data";
    const std::string cannotRead = "The game's data cannot be read: " + data + "/text.pak ";
    struct Case {
        const char* damage;
        std::function<void()> apply;
        std::string told;
    };
    const Case cases[] = {
        {"missing", [&] { game.RemovePack("text.pak"); },
         "The game's data is missing: " + data +
             " must hold the packs with the interface table (text\\interface.txt)."},
        {"cut inside its directory", [&] { game.CutPack("text.pak", directoryEnd - 100); },
         cannotRead + "is damaged: a directory of " + std::to_string(count) + " entries does not fit its " +
             std::to_string(directoryEnd - 100) + " bytes."},
        {"a count far beyond the file", [&] { WriteFileBytes(packPath, hugeCount); },
         cannotRead + "is damaged: a directory of 2147483647 entries does not fit its " +
             std::to_string(pack.size()) + " bytes."},
        {"cut after its directory", [&] { game.CutPack("text.pak", directoryEnd + 10); },
         cannotRead + "is damaged: text\\interface.txt lies beyond its end."},
        {"a directory of garbage", [&] { WriteFileBytes(packPath, garbage); },
         cannotRead + "is damaged: it does not hold text\\interface.txt."},
        {"cut inside its header", [&] { game.CutPack("text.pak", 2); },
         cannotRead + "is damaged: it does not hold text\\interface.txt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        WriteFileBytes(packPath, pack);
        c.apply();
        SteppedWindow window([](SteppedWindow&) { return false; });
        window.Script({Event{EventType::FocusGained}});
        testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(window), 1);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Texts(window), std::vector<std::string>{c.told});
        EXPECT_TRUE(window.Presents().empty());
    }
}

// A damaged profile is still reported, but its file is moved aside under a name that says so, with its
// bytes, instead of being deleted; the main menu then asks for a first name as for a new player.
TEST_F(DamagedSample, ADamagedProfileIsMovedAsideAndReported) {
    struct Case {
        const char* damage;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> unterminated = ProfileFile("Ann");
    std::fill(unterminated.begin(), unterminated.begin() + 64, uint8_t('x')); // name and scene run on
    const Case cases[] = {
        {"a byte too long", ProfileFile("Ann", ProfileRecord::kFileSize + 1)},
        {"cut short", ProfileFile("Ann", 100)},
        {"names without their end", unterminated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        fs::remove_all(saveFolder);
        Save("slot0.kvi", c.bytes);
        Save("slot0.kvi.damaged", {'o', 'l', 'd'}); // set aside by an earlier run: kept too
        bool told = false;
        bool askedForName = false;
        SplashSkip skip;
        SteppedWindow window([&](SteppedWindow& w) {
            skip(w);
            if (!told && ShowsMessage("corrupt2")) {
                told = true;
                for (size_t i = 0; i < g_pSceneManager->GetSceneCount(); ++i)
                    askedForName =
                        askedForName || Contains(g_pSceneManager->GetScene(i)->GetPath(), "ui_name");
            }
            return told;
        });
        window.Script({Event{EventType::FocusGained}});
        EXPECT_EQ(WinMain(window), 0);
        EXPECT_TRUE(told);
        EXPECT_TRUE(askedForName);
        EXPECT_FALSE(fs::exists(fs::path(saveFolder) / "slot0.kvi"));
        EXPECT_EQ(ReadFileBytes(fs::path(saveFolder) / "slot0.kvi.damaged"),
                  (std::vector<uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(ReadFileBytes(fs::path(saveFolder) / "slot0.kvi.damaged1"), c.bytes);
    }
}

// What stands in a player profile's place but cannot be read as one. The main menu moves it aside whole,
// under a name that says so, tells the player, and a new player is saved in its place; where it cannot be
// moved (the save folder is read-only), the player is told that it is still there.
TEST_F(DamagedSample, WhatStandsInAProfilesPlaceIsMovedAsideOrSaidToStay) {
    const fs::path slot = fs::path(saveFolder) / "slot0.kvi";
    const std::string removed = "A damaged player profile was found: it is kept in the save folder under its "
                                "own name with \".damaged\" added.";
    const std::string stays =
        "A damaged player profile was found but could not be moved aside: it is still in "
        "the save folder.";
    struct Case {
        const char* what;
        bool folder;
        bool readOnly;
    };
    const Case cases[] = {
        {"a profile cut short in a read-only save folder", false, true},
        {"a folder in a read-only save folder", true, true},
        {"a folder", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(saveFolder);
        if (c.folder)
            Save("slot0.kvi/notes.txt", {'n'});
        else
            Save("slot0.kvi", ProfileFile("Ann", 100));
        std::optional<ReadOnlyFolder> readOnly;
        if (c.readOnly)
            readOnly.emplace(saveFolder);
        std::string told;
        NameTheFirstPlayer newPlayer;
        SteppedWindow window([&](SteppedWindow& w) {
            if (told.empty()) {
                newPlayer.skip(w);
                if (!Ready("ui_ok") || std::string(g_pCurrentScene->GetArgument()).rfind("corrupt", 0) != 0 ||
                    !g_pInterface->IsNotFading() || g_pEventLoop->IsBusy())
                    return false;
                told = static_cast<CUiOk*>(g_pCurrentScene->GetPuzzle())->GetMessage();
                Key(w, 13); // closes the message; the first-name form lies below
                return c.readOnly;
            }
            return newPlayer(w);
        });
        window.Script({Event{EventType::FocusGained}});
        testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(window), 0);
        testing::internal::GetCapturedStderr();
        readOnly.reset();

        EXPECT_EQ(told, c.readOnly ? stays : removed);
        if (c.readOnly) {
            EXPECT_EQ(fs::is_directory(slot), c.folder);
            EXPECT_FALSE(fs::exists(slot.string() + ".damaged"));
            continue;
        }
        ASSERT_TRUE(fs::is_directory(slot.string() + ".damaged")) << "nothing was moved aside";
        EXPECT_EQ(ReadFileBytes(slot.string() + ".damaged/notes.txt"), std::vector<uint8_t>{'n'});
        ASSERT_TRUE(fs::is_regular_file(slot)) << "the new player was not saved in the profile's place";
        const std::vector<uint8_t> bytes = ReadFileBytes(slot);
        ASSERT_EQ(bytes.size(), ProfileRecord::kFileSize);
        ProfileRecord saved;
        saved.Decode(bytes.data());
        EXPECT_STREQ(saved.name, "Ann");
    }
}

// The message dialog draws in the sample's bitmap font. Damaged, the font gives way to a system face, so
// the "damaged profile" message is still there to read: gold text on the dialog's dark ground.
TEST_F(DamagedSample, ADamagedBitmapFontGivesWayToASystemFace) {
    const std::string font = "interface\\fonts\\title.fnt";
    const std::string page = "interface\\fonts\\title_0.tga";
    const fs::path packPath = fs::path(game.Str()) / "data" / "interface.pak";
    const std::vector<uint8_t> pack = ReadFileBytes(packPath);
    const std::vector<uint8_t> intact = game.Entry("interface.pak", font);
    std::vector<uint8_t> wrongVersion = intact;
    wrongVersion[3] = 2;
    struct Case {
        const char* damage;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"intact", [] {}},
        {"font file missing", [&] { game.RemoveEntry("interface.pak", font); }},
        {"font file of another version", [&] { game.ReplaceEntry("interface.pak", font, wrongVersion); }},
        {"page missing", [&] { game.RemoveEntry("interface.pak", page); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        WriteFileBytes(packPath, pack);
        c.apply();
        fs::remove_all(saveFolder);
        Save("slot0.kvi", ProfileFile("Ann", 5));
        int goldPixels = -1;
        SplashSkip skip;
        SteppedWindow window([&](SteppedWindow& w) {
            skip(w);
            if (!ShowsMessage("corrupt2") || !g_pInterface->IsNotFading())
                return false;
            goldPixels = 0;
            for (int y = 214; y < 484; ++y)
                for (int x = 413; x < 953; ++x) {
                    const uint32_t pixel = g_pD3DDevice->ReadPixel(x, y);
                    goldPixels += ((pixel >> 16) & 0xFF) > 150 && ((pixel >> 8) & 0xFF) > 120;
                }
            return true;
        });
        window.Script({Event{EventType::FocusGained}});
        testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(window), 0);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_GT(goldPixels, 200);
        const bool damaged = std::string(c.damage) != "intact";
        // Told once, on standard error as well as in the log.
        EXPECT_EQ(Contains(errors, "title.fnt cannot be read"), damaged);
        EXPECT_EQ(errors.find("title.fnt cannot be read"), errors.rfind("title.fnt cannot be read"));
    }
}

// A save folder that cannot be written, holding the lock file of an earlier run, is no sign of a running
// copy: the game starts, says once that it runs without saving, and leaves the folder as it was. A lock
// that another copy holds there still refuses the start.
TEST_F(DamagedSample, AReadOnlySaveFolderRunsWithoutSaving) {
    Save("options.kvi", OptionsFile(3));
    Save("slot0.kvi", ProfileFile("Ann"));
    Save(sys::InstanceLock::FileNameFor(kTitle), {});
    const auto before = FolderContents(saveFolder);
    for (const bool anotherCopyRuns : {false, true}) {
        SCOPED_TRACE(anotherCopyRuns ? "another copy runs" : "a lock file left behind");
        sys::InstanceLock other;
        if (anotherCopyRuns) {
            ASSERT_TRUE(other.Acquire(saveFolder, kTitle));
        }
        ReadOnlyFolder readOnly(saveFolder);
        SplashSkip skip;
        SteppedWindow window([&](SteppedWindow& w) {
            skip(w);
            return Ready("menu_main");
        });
        window.Script({Event{EventType::FocusGained}});
        testing::internal::CaptureStderr();
        const int status = WinMain(window);
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::vector<std::string> texts = Texts(window);
        if (anotherCopyRuns) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(texts, std::vector<std::string>{"The game is already running."});
        } else {
            EXPECT_EQ(status, 0);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_TRUE(Contains(texts[0], saveFolder + " cannot be written: the game runs without saving"));
            EXPECT_TRUE(Contains(errors, saveFolder + " cannot be written: nothing will be saved"));
            EXPECT_LT(window.Frames(), SteppedWindow::kFrameLimit);
        }
        EXPECT_EQ(FolderContents(saveFolder), before);
    }
}

// A full disk: the new player is greeted, but the profile cannot be written. The player is told once,
// whatever number of saves fail after, and the files saved before stay as they were.
TEST_F(DamagedSample, AFailedSaveIsToldOnceAndKeepsTheOldFiles) {
    Save("options.kvi", OptionsFile(3));
    Save(sys::InstanceLock::FileNameFor(kTitle), {});
    const auto before = FolderContents(saveFolder);
    enum Stage { Name, Greeted, Done } stage = Name;
    int greetedFrames = 0;
    NameTheFirstPlayer newPlayer;
    SteppedWindow window([&](SteppedWindow& w) {
        switch (stage) {
            case Name:
                if (!newPlayer(w))
                    return false;
                w.Click(683, 468); // help: a script, and the save when it has run
                stage = Greeted;
                return false;
            case Greeted:
                if (++greetedFrames == 60)
                    Key(w, 27); // closes the help
                if (greetedFrames < 120)
                    return false;
                stage = Done;
                return true;
            case Done:
                return true;
        }
        return true;
    });
    window.Script({Event{EventType::FocusGained}});

    // Files may grow to 8 bytes: the first save of a 16-byte options file or a profile fails part way,
    // as on a full disk.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit full = old;
    full.rlim_cur = 8;
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &full);
    const int status = WinMain(window);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(stage, Done);
    const std::vector<std::string> texts = Texts(window);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(Contains(texts[0], "could not save your progress"));
    EXPECT_EQ(FolderContents(saveFolder), before);
}

// A scene the player reaches later cannot be read: "Play" and the opening movie lead to the keeper's hall,
// which the pack's directory does not name, or whose file holds nothing that can be read. The player is told
// which scene could not be opened; with nothing left to show, the game ends with a failure, and the new
// player's profile, saved before, stays on disk.
TEST_F(DamagedSample, ASceneMissingOrUnreadableLaterIsNamedWhenThePlayerReachesIt) {
    const std::vector<uint8_t> pack = ReadFileBytes(fs::path(game.Str()) / "data" / "scenes.pak");
    const std::string entry = "scenes\\room\\room_hall.kvi";
    struct Case {
        std::string damage;
        std::function<void()> apply;
    };
    std::vector<Case> cases = {{"missing", [&] {
                                    std::vector<uint8_t> renamed = pack;
                                    const auto at = std::search(renamed.begin(), renamed.end(), entry.begin(),
                                                                entry.end());
                                    ASSERT_NE(at, renamed.end());
                                    // the directory now names "room_hxll"
                                    at[std::string("scenes\\room\\room_h").size()] = 'x';
                                    WriteFileBytes(fs::path(game.Str()) / "data" / "scenes.pak", renamed);
                                }}};
    for (const UnreadableScene& file : UnreadableScenes(game.Entry("scenes.pak", entry)))
        cases.push_back(
            {file.what, [&, bytes = file.bytes] { game.ReplaceEntry("scenes.pak", entry, bytes); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        WriteFileBytes(fs::path(game.Str()) / "data" / "scenes.pak", pack);
        c.apply();
        fs::remove_all(saveFolder);

        enum Stage { Name, Menu, Movie } stage = Name;
        NameTheFirstPlayer newPlayer;
        SteppedWindow window([&](SteppedWindow& w) {
            switch (stage) {
                case Name:
                    if (!newPlayer(w))
                        return false;
                    w.Click(683, 328); // play
                    stage = Menu;
                    return false;
                case Menu: {
                    CMovie* movie =
                        g_pCurrentScene ? dynamic_cast<CMovie*>(g_pCurrentScene->GetMovie()) : nullptr;
                    if (!movie || movie->GetSkipRect().right <= movie->GetSkipRect().left)
                        return false;
                    const RECT& skipButton = movie->GetSkipRect();
                    w.Click((skipButton.left + skipButton.right) / 2,
                            (skipButton.top + skipButton.bottom) / 2);
                    stage = Movie;
                    return false;
                }
                case Movie:
                    return false; // the game ends by itself once it has told the player
            }
            return true;
        });
        window.Script({Event{EventType::FocusGained}});

        ExpectUnreadableSceneNamed(window, 1, "room_hall");
        EXPECT_EQ(stage, Movie);
        EXPECT_LT(window.Frames(), SteppedWindow::kFrameLimit);
        ProfileRecord saved;
        saved.Clear();
        const std::vector<uint8_t> bytes = ReadFileBytes(fs::path(saveFolder) / "slot0.kvi");
        ASSERT_EQ(bytes.size(), ProfileRecord::kFileSize);
        saved.Decode(bytes.data());
        EXPECT_STREQ(saved.name, "Ann");
        EXPECT_EQ(window.PresentsWhileClosed(), 0);
    }
}

// The form that asks a new player's name cannot be read: the player is told which scene could not be opened,
// as when it is missing, and the main menu stays, taking input, with no empty form over it. With no player,
// nothing the player did could be saved: "Play" asks for the name again, rather than starting the chapter,
// and is told again that the form cannot be opened.
TEST_F(DamagedSample, AnUnreadableNameFormIsNamedAndPlayAsksForItAgain) {
    const std::string entry = "scenes\\ui\\ui_name.kvi";
    const std::vector<uint8_t> pack = ReadFileBytes(fs::path(game.Str()) / "data" / "scenes.pak");
    const auto menuSettled = [] { return Ready("menu_main") && !g_pEventLoop->IsBusy(); };
    for (const SceneDamage& c : SceneDamages(entry)) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(fs::path(game.Str()) / "data" / "scenes.pak", pack);
        c.apply();
        fs::remove_all(saveFolder);
        enum Stage { Menu, Play, Done } stage = Menu;
        std::vector<std::string> openAtFirst, openAfterPlay;
        bool chapterStarted = false;
        SplashSkip skip;
        SteppedWindow window([&](SteppedWindow& w) {
            switch (stage) {
                case Menu:
                    skip(w);
                    if (w.MessageBoxes().empty() || !menuSettled())
                        return false;
                    openAtFirst = OpenScenePaths();
                    w.Click(683, 328); // play
                    stage = Play;
                    return false;
                case Play:
                    chapterStarted =
                        g_pState->GetNode() != 0 || (g_pCurrentScene && g_pCurrentScene->IsMovieOnly());
                    if (chapterStarted)
                        return true;
                    if (w.MessageBoxes().size() < 2 || !menuSettled())
                        return false;
                    openAfterPlay = OpenScenePaths();
                    stage = Done;
                    return true;
                case Done:
                    return true;
            }
            return true;
        });
        window.Script({Event{EventType::FocusGained}});
        testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(window), 0);
        EXPECT_TRUE(Contains(testing::internal::GetCapturedStderr(), "the scene ui_name cannot be read"));
        EXPECT_FALSE(chapterStarted) << "Play started the chapter with no player";
        EXPECT_EQ(stage, Done);
        const std::string told = "The scene \"ui_name\" could not be opened";
        const std::vector<std::string> texts = Texts(window);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_TRUE(Contains(texts[0], told));
        EXPECT_TRUE(Contains(texts[1], told));
        const std::vector<std::string> menuAlone{"scenes\\menu\\menu_main.kvi"};
        EXPECT_EQ(openAtFirst, menuAlone);
        EXPECT_EQ(openAfterPlay, menuAlone);
    }
}

// The journal, opened from the bar in the keeper's desk, cannot be read: the player is told which scene could
// not be opened, as when it is missing, and stays at the desk with no empty scene over it.
TEST_F(DamagedSample, AnUnreadableJournalIsNamedAndThePlayerStays) {
    const std::string entry = "scenes\\journal\\journal_base.kvi";
    const std::vector<uint8_t> pack = ReadFileBytes(fs::path(game.Str()) / "data" / "scenes.pak");
    for (const SceneDamage& c : SceneDamages(entry)) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(fs::path(game.Str()) / "data" / "scenes.pak", pack);
        c.apply();
        fs::remove_all(saveFolder);
        ProfileRecord player;
        player.Clear();
        std::snprintf(player.name, sizeof player.name, "%s", "Ann");
        std::snprintf(player.sceneName, sizeof player.sceneName, "%s", "room_desk");
        player.node = 1;
        player.tutorial = 0;
        std::vector<uint8_t> bytes(ProfileRecord::kFileSize);
        player.Encode(bytes.data());
        Save("slot0.kvi", bytes);

        enum Stage { Menu, Desk, Journal, Done } stage = Menu;
        std::vector<std::string> openScenes;
        SplashSkip skip;
        SteppedWindow window([&](SteppedWindow& w) {
            switch (stage) {
                case Menu:
                    skip(w);
                    if (!Ready("menu_main") || g_pEventLoop->IsBusy())
                        return false;
                    w.Click(683, 328); // play
                    stage = Desk;
                    return false;
                case Desk: {
                    CObj* journal = g_pInventory
                                        ? g_pInventory->GetBarScene()->FindObjectByLabel("bar_journal")
                                        : nullptr;
                    if (!Ready("room_desk") || g_pEventLoop->IsBusy() || !journal)
                        return false;
                    short x = 0, y = 0;
                    journal->GetCenter(&x, &y);
                    w.Click(x, y);
                    stage = Journal;
                    return false;
                }
                case Journal:
                    if (w.MessageBoxes().empty() || !Ready("room_desk") || g_pEventLoop->IsBusy())
                        return false;
                    openScenes = OpenScenePaths();
                    stage = Done;
                    return true;
                case Done:
                    return true;
            }
            return true;
        });
        window.Script({Event{EventType::FocusGained}});
        ExpectUnreadableSceneNamed(window, 0, "journal_base");
        EXPECT_EQ(stage, Done);
        EXPECT_EQ(openScenes, std::vector<std::string>{"scenes\\room\\room_desk.kvi"});
    }
}

// The main menu's background is a 29-byte TGA whose header declares 8192 by 7424 pixels of 32 bits: it is
// left out, as a picture that cannot be decoded is, rather than taken for a whole picture of half a gigabyte.
// The menu comes, its buttons over black.
TEST_F(DamagedSample, ABackgroundThatCannotHoldItsPixelsIsLeftOutAsAnUndecodableOneIs) {
    const std::string entry = "scenes\\menu\\art\\menu_back.jpg";
    const std::vector<uint8_t> pack = ReadFileBytes(fs::path(game.Str()) / "data" / "scenes.pak");
    // A true-colour TGA header: 8192 (0x2000) by 7424 (0x1D00) pixels of 32 bits, top row first.
    std::vector<uint8_t> declaresHalfAGigabyte = {0, 0, 2, 0,    0,    0,    0,    0,  0,
                                                  0, 0, 0, 0x00, 0x20, 0x00, 0x1D, 32, 0x28};
    declaresHalfAGigabyte.resize(29, 0x7F);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{"undecodable", std::vector<uint8_t>(29, 0x7F)},
                          {"declaring 8192 by 7424 pixels", declaresHalfAGigabyte}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(fs::path(game.Str()) / "data" / "scenes.pak", pack);
        game.ReplaceEntry("scenes.pak", entry, c.bytes);
        fs::remove_all(saveFolder);
        Save("slot0.kvi", ProfileFile("Ann")); // the menu stays, greeting her
        int backgroundWidth = -1;
        SplashSkip skip;
        SteppedWindow window([&](SteppedWindow& w) {
            skip(w);
            if (!Ready("menu_main") || !g_pCurrentScene->FindObject("menu_back"))
                return false;
            backgroundWidth = g_pCurrentScene->FindObject("menu_back")->m_nWidth;
            return true;
        });
        window.Script({Event{EventType::FocusGained}});
        EXPECT_EQ(WinMain(window), 0);
        EXPECT_EQ(backgroundWidth, 0);
    }
}

// A button of the main menu leads to a scene the packs lack or whose file cannot be read: "Credits" changes
// the menu for the credits, "Players" opens the players dialog over it. The player is told which scene could
// not be opened and stays in the menu, rather than being left with no scene at all once the screen has gone
// black, or with a dialog that has no way out.
TEST_F(DamagedSample, AMenuButtonToAnUnreadableSceneIsRefusedAndTheMenuStays) {
    const std::vector<uint8_t> pack = ReadFileBytes(fs::path(game.Str()) / "data" / "scenes.pak");
    struct Button {
        const char* scene;
        std::string entry;
        int y;
    };
    const Button buttons[] = {{"menu_credits", "scenes\\menu\\menu_credits.kvi", 538},
                              {"ui_profiles", "scenes\\ui\\ui_profiles.kvi", 608}};
    for (const Button& button : buttons) {
        SCOPED_TRACE(button.scene);
        for (const SceneDamage& c : SceneDamages(button.entry)) {
            SCOPED_TRACE(c.what);
            WriteFileBytes(fs::path(game.Str()) / "data" / "scenes.pak", pack);
            c.apply();
            fs::remove_all(saveFolder);
            Save("slot0.kvi", ProfileFile("Ann"));
            enum Stage { Menu, Clicked, Done } stage = Menu;
            std::vector<std::string> openScenes;
            SplashSkip skip;
            SteppedWindow window([&](SteppedWindow& w) {
                switch (stage) {
                    case Menu:
                        skip(w);
                        if (!Ready("menu_main") || g_pEventLoop->IsBusy())
                            return false;
                        w.Click(683, button.y);
                        stage = Clicked;
                        return false;
                    case Clicked:
                        if (w.MessageBoxes().empty() || !Ready("menu_main") || g_pEventLoop->IsBusy() ||
                            g_pSceneManager->GetFadeState() != CSceneManager::FadeIdle)
                            return false;
                        openScenes = OpenScenePaths();
                        stage = Done;
                        return true;
                    case Done:
                        return true;
                }
                return true;
            });
            window.Script({Event{EventType::FocusGained}});
            ExpectUnreadableSceneNamed(window, 0, button.scene);
            EXPECT_EQ(stage, Done);
            EXPECT_EQ(openScenes, std::vector<std::string>{"scenes\\menu\\menu_main.kvi"});
        }
    }
}
