/*
 * Drives the game's option, help, message and question dialogs against a one-scene world. Each
 * fixture adds hot-spot boxes and text tables to that world, then calls the dialog's Init, its
 * input handlers (OnClick, OnChar, OnCommand, OnMouseUp) and Render directly. Results are read
 * back from four places: the world's state, the audio channels, the recorded draw calls and scene
 * texts, and the script commands taken from the world's loop. Several tests first start a "wait 1"
 * script so the interpreter is busy, then check that the dialog holds back until those commands
 * are taken.
 */
#include "OneSceneWorld.h"

#include "app/WinMain.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "platform/Display.h"
#include "scene/Obj.h"
#include "scene/SceneManager.h"
#include "sys/HeadlessWindow.h"
#include "ui/UiHelp.h"
#include "ui/UiOk.h"
#include "ui/UiOptions.h"
#include "ui/UiYesNo.h"

#include <gtest/gtest.h>

#include "support/SceneWriter.h"

#include <filesystem>
#include <memory>
#include <strings.h>

namespace {

using Strings = std::vector<std::string>;
// Character codes that OnChar receives for the Escape and Enter keys.
constexpr int kEscape = 27;
constexpr int kEnter = 13;

// A tab-separated interface table whose first row is its header; message and question dialogs look
// their argument up in the key column.
const char kInterfaceTable[] = "key\ttext\n"
                               "confirmquit\tReally quit?\n"
                               "resolution1\tThe desktop is too small.\n"
                               "taken\tThat name is taken.\n";

// ---- Options ---------------------------------------------------------------------------------------

// Sliders 200 wide (a step of 20) at y 300 and 367; the three check boxes above them.
class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() {
        world.Start();
        // A box from the slider's art whose rectangle, 500 to 700, gives the 200-wide range the
        // step of 20 comes from.
        world.AddBox("options_back.png", nullptr, RECT{500, 300, 700, 320});
        world.AddBox("fs", "hs_fullscreen", RECT{100, 100, 140, 130});
        world.AddBox("cur", "hs_cursor", RECT{100, 150, 140, 180});
        world.AddBox("side", "hs_offsetside", RECT{100, 200, 140, 230});
        // The boxes are added before Init; the tests without some boxes show the dialog marks and
        // drags only what the scene held at that point.
        options.Init("ui_options", &world.scene);
        // A 1920x1080 desktop is the default, which lets the full-screen box switch both ways
        // unless a case shrinks it.
        g_nDesktopWidth = 1920;
        g_nDesktopHeight = 1080;
    }

    void MoveMouse(float x) {
        g_MouseX = x;
        // The global mouse position is only picked up by the layers after this refresh, so Update
        // reads the new x.
        UpdateMouseLayers();
    }
    Strings EffectSounds() {
        Strings names;
        // Track names on channel 0 (the effects channel, whose volume follows soundLevel) are
        // listed until the source returns null.
        for (int i = 0; const char* name = world.audio->GetTrackName(0, i); ++i)
            names.push_back(name);
        return names;
    }

    OneSceneWorld world;
    CUiOptions options;
};

TEST_F(OptionsTest, DraggingTheMusicKnobSetsTheLevelAsItMoves) {
    EXPECT_EQ(options.GetStep(), 20);
    // The slider starts at 500, so x 495 falls just outside it but is still taken as a grab of the
    // music knob.
    options.OnClick(495, 310); // within half a knob left of the slider
    EXPECT_EQ(options.GetDragging(), CUiOptions::kDraggingMusic);
    // Dragging far past the right end clamps the level to 10 and the knob to the slider's end,
    // 700; the volume is level / 10, here 1.0.
    MoveMouse(1000);
    options.Update(0.1f);
    EXPECT_EQ(world.state.m_options.musicLevel, 10);
    EXPECT_FLOAT_EQ(world.audio->GetChannelVolume(1), 1.0f);
    EXPECT_EQ(options.GetKnobX(), 700);

    // With steps of 20 from 500, x 545 is 45 in, which gives level 2 and volume 0.2.
    MoveMouse(545); // past the middle of the third step
    options.Update(0.1f);
    EXPECT_EQ(world.state.m_options.musicLevel, 2);
    EXPECT_FLOAT_EQ(world.audio->GetChannelVolume(1), 0.2f);
    options.OnMouseUp(545, 310);
    EXPECT_EQ(options.GetDragging(), CUiOptions::kNotDragging);
    // Moving the music knob plays nothing on the effects channel.
    EXPECT_TRUE(EffectSounds().empty());
}

TEST_F(OptionsTest, ReleasingTheEffectsKnobPlaysTheClankOnceAtTheNewLevel) {
    // At y 370 the click falls on the lower slider, which is the effects knob.
    options.OnClick(600, 370);
    EXPECT_EQ(options.GetDragging(), CUiOptions::kDraggingEffects);
    // Released at 565, which is 65 past 500, the level is 3 and the channel 0 volume is 0.3; the
    // clank plays once, on release.
    MoveMouse(565);
    options.OnMouseUp(565, 370);
    EXPECT_EQ(world.state.m_options.soundLevel, 3);
    EXPECT_FLOAT_EQ(world.audio->GetChannelVolume(0), 0.3f);
    EXPECT_EQ(EffectSounds(), Strings{"sounds\\anchorclank.ogg"});
    // A second release with no drag under way plays no further clank.
    options.OnMouseUp(565, 370);
    EXPECT_EQ(EffectSounds().size(), 1u);
}

TEST_F(OptionsTest, TheKnobsAndChecksAreDrawnWhereTheOptionsStand) {
    world.state.m_options.musicLevel = 5;
    world.state.m_options.soundLevel = 0;
    world.state.m_options.fullScreen = 0;
    world.state.m_options.drawnCursor = 1;
    world.state.m_options.dragOffsetSide = 1;
    options.Render();
    std::vector<std::pair<float, float>> checks, knobs;
    // Every draw that is not the check mark is counted as a knob.
    for (const DrawCall& draw : world.device.Draws())
        (draw.texture == "scenes\\ui\\art\\check.png" ? checks : knobs).emplace_back(draw.X(), draw.Y());
    // Only the cursor and side boxes are on, so two marks are drawn, each 6 right of and 7 above
    // its box's corner; with full screen off the box at 100,100 gets none.
    EXPECT_EQ(checks, (std::vector<std::pair<float, float>>{{106, 143}, {106, 193}}));
    // Knobs are drawn 10 left of their level's position: music 5 is at 500 + 5 * 20 = 600, drawn
    // at 590; effects 0 is drawn at 490 on the lower slider.
    EXPECT_EQ(knobs, (std::vector<std::pair<float, float>>{{590, 300}, {490, 367}}));
}

// The switch needs the device: a headless window's. A switch flips the option and saves it.
TEST_F(OptionsTest, TheFullScreenBoxSwitchesUnlessTheDesktopIsTooSmallToLeaveWindowed) {
    sys::HeadlessWindow window({1920, 1080});
    ASSERT_TRUE(window.Open(sys::WindowSettings{}));
    g_hWnd = &window;
    // Switching needs a real device, so one is made on the headless window and released at the
    // end.
    ASSERT_TRUE(CreateD3D(window));
    struct Case {
        uint8_t fullScreen;
        int width, height;
        bool toggles;
    };
    // Turning full screen on switches even on a 1024x768 desktop. Turning it off switches at
    // 1920x1080, but not when the desktop is narrower or shorter.
    for (const Case& c : {Case{0, 1024, 768, true}, Case{1, 1920, 1080, true}, Case{1, 1024, 1080, false},
                          Case{1, 1920, 768, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        world.state.m_options.fullScreen = c.fullScreen;
        g_nDesktopWidth = c.width;
        g_nDesktopHeight = c.height;
        options.OnClick(110, 110);
        EXPECT_EQ(world.state.m_options.fullScreen != c.fullScreen, c.toggles);
        OptionsBlock saved{};
        EXPECT_EQ(OneSceneWorld::ReadOptionsFile(saved) && saved.fullScreen != c.fullScreen, c.toggles);
        // The options file is removed after each case, so the next case's read shows only its own
        // save.
        std::filesystem::remove(CState::GetOptionsPath());
        // A switch that is refused saves nothing and opens the resolution1 message instead.
        EXPECT_EQ(world.TakeCommands(), c.toggles ? Strings{} : Strings{"scene open ui_ok resolution1"});
    }
    ReleaseD3D();
    g_hWnd = nullptr;
}

TEST_F(OptionsTest, TheCursorBoxFlipsTheDrawnCursor) {
    world.state.m_options.drawnCursor = 0;
    options.OnClick(110, 160);
    EXPECT_EQ(world.state.m_options.drawnCursor, 1);
    options.OnClick(110, 160);
    EXPECT_EQ(world.state.m_options.drawnCursor, 0);
    EXPECT_EQ(options.GetDragging(), CUiOptions::kNotDragging);
}

TEST_F(OptionsTest, EscapeOrEnterSavesTheOptionsAndClosesWhenTheInterpreterIsIdle) {
    for (int key : {kEscape, kEnter}) {
        // Each key starts without an options file, so its existence afterwards proves a save.
        std::filesystem::remove(CState::GetOptionsPath());
        world.state.m_options.musicLevel = 4;
        world.loop.RunScript("wait 1", nullptr);
        options.OnChar(key);
        // While "wait 1" is still pending, the first key neither saves nor closes; taking the
        // commands leaves the interpreter idle for the second key.
        world.TakeCommands();
        EXPECT_FALSE(std::filesystem::exists(CState::GetOptionsPath()));

        options.OnChar(key);
        EXPECT_EQ(world.TakeCommands(), Strings{"scene close"});
        OptionsBlock saved{};
        ASSERT_TRUE(OneSceneWorld::ReadOptionsFile(saved));
        EXPECT_EQ(saved.musicLevel, 4);
    }
}

TEST_F(OptionsTest, TheDragSideButtonFlipsTheOptionByScript) {
    // The side option is not flipped here; the dialog hands the change to the script as an options
    // command.
    options.OnCommand("toggle_drag_offset_side", "");
    EXPECT_EQ(world.TakeCommands(), Strings{"options toggle_drag_offset_side"});
}

// A dialog whose art has only the cursor box: the other options, though on, draw no mark.
TEST(OptionsWithoutSomeBoxes, OnlyTheBoxesThereAreGetTheirMark) {
    OneSceneWorld world;
    world.Start();
    world.AddBox("cur", "hs_cursor", RECT{100, 150, 140, 180});
    CUiOptions options;
    options.Init("ui_options", &world.scene);
    world.state.m_options.fullScreen = 1;
    world.state.m_options.drawnCursor = 1;
    world.state.m_options.dragOffsetSide = 1;
    options.Render();
    std::vector<std::pair<float, float>> checks;
    for (const DrawCall& draw : world.device.Draws())
        if (draw.texture == "scenes\\ui\\art\\check.png")
            checks.emplace_back(draw.X(), draw.Y());
    EXPECT_EQ(checks, (std::vector<std::pair<float, float>>{{106, 143}}));
}

// Without a slider object the step is 0; a click where the slider would be must not start a drag that
// divides by it.
TEST(OptionsWithoutSliders, NoDragStarts) {
    OneSceneWorld world;
    world.Start();
    CUiOptions options;
    options.Init("ui_options", &world.scene);
    // A click at the origin, then an update and a release, must leave the dialog idle.
    options.OnClick(0, 0);
    options.Update(0.1f);
    options.OnMouseUp(0, 0);
    EXPECT_EQ(options.GetDragging(), CUiOptions::kNotDragging);
}

// ---- Help ------------------------------------------------------------------------------------------

// A help box 100 high; every title and body is one 20-pixel line.
class HelpTest : public ::testing::Test {
protected:
    HelpTest() {
        // Section names match without regard to case, so both "default" and "DEFAULT" rows belong
        // to the default section while puz_clock's row does not.
        world.AddText("help", "default\tMoving\tClick to walk.\n"
                              "default\tmoving\tClick an exit.\n"
                              "default\tItems\tTake them.\n"
                              "puz_clock\tClock\tSet the hands.\n"
                              "DEFAULT\tHints\tWait for the meter.\n");
        world.Start();
        world.AddBox("help_back", nullptr, RECT{100, 100, 400, 200});
    }
    OneSceneWorld world;
};

TEST_F(HelpTest, SplitsASectionIntoPagesAndShowsARepeatedTitleOnce) {
    CUiHelp help;
    help.Init("ui_help", &world.scene);
    // Four default entries ("Moving" and "moving" each count) fit on two pages of the 100-high
    // box.
    ASSERT_EQ(help.Entries().size(), 4u);
    EXPECT_EQ(help.GetPageCount(), 2);
    help.Render();
    // The repeated title is skipped. The first body is at 120, 20 under its title, and the next
    // entry's body follows 15 lower, at 155 rather than 140.
    EXPECT_EQ(world.SceneTexts(),
              (Strings{"3:Moving@100,100", "2:Click to walk.@100,120", "2:Click an exit.@100,155"}));

    world.scene.GetTextManager().Clear();
    // On the second page Items and its body take 100 to 140, and Hints starts at 155 after the 15
    // gap; its body at 175 still ends within 200.
    help.OnCommand("next", "");
    help.Render();
    EXPECT_EQ(world.SceneTexts(), (Strings{"3:Items@100,100", "2:Take them.@100,120", "3:Hints@100,155",
                                           "2:Wait for the meter.@100,175"}));
}

TEST_F(HelpTest, PagesWrapBothWaysAndTheButtonsNeedTwoPages) {
    CUiHelp help;
    help.Init("ui_help", &world.scene);
    // Both buttons are enabled because there are two pages.
    EXPECT_TRUE(help.TestCondition("prev", ""));
    EXPECT_TRUE(help.TestCondition("next", ""));
    // Prev from page 0 wraps to the last page, and next from there wraps back to 0; two more nexts
    // return to 0.
    help.OnCommand("prev", "");
    EXPECT_EQ(help.GetPage(), 1);
    help.OnCommand("next", "");
    EXPECT_EQ(help.GetPage(), 0);
    help.OnCommand("next", "");
    help.OnCommand("next", "");
    EXPECT_EQ(help.GetPage(), 0);
}

TEST(HelpOnePage, ASectionOfOnePageHasNoPageButtons) {
    OneSceneWorld world;
    // A quoted field keeps its doubled quotes as single ones; the blank line ends the table, so
    // the "After" row is never read.
    world.AddText("help", "default\tClock\t\"Set the \"\"hands\"\".\"\n"
                          "\n"
                          "default\tAfter\tthe end of the table\n");
    world.Start();
    world.AddBox("help_back", nullptr, RECT{100, 100, 400, 200});
    CUiHelp help;
    help.Init("ui_help", &world.scene);
    ASSERT_EQ(help.Entries().size(), 1u);
    EXPECT_STREQ(help.Entries()[0]->body, "Set the \"hands\".");
    EXPECT_EQ(help.GetPageCount(), 1);
    EXPECT_FALSE(help.TestCondition("prev", ""));
    EXPECT_FALSE(help.TestCondition("next", ""));
    // Conditions other than prev and next always hold.
    EXPECT_TRUE(help.TestCondition("anything", ""));
    // A section with no rows fails to load.
    EXPECT_FALSE(help.LoadSection("nothing"));
}

TEST_F(HelpTest, EscapeClosesWhenTheInterpreterIsIdle) {
    CUiHelp help;
    help.Init("ui_help", &world.scene);
    world.loop.RunScript("wait 1", nullptr);
    // Escape while the script runs adds no close; only the pending wait is taken.
    help.OnChar(kEscape);
    EXPECT_EQ(world.TakeCommands(), Strings{"wait 1"});
    help.OnChar(kEnter);
    // With the interpreter idle, Enter and Escape together yield a single close.
    help.OnChar(kEscape);
    EXPECT_EQ(world.TakeCommands(), Strings{"scene close"});
}

// The section follows the overlay of the top scene that shows the bar: a hidden-object game's help
// (unless it is a frog game's), else the overlay's own section, else the default one.
class HiddenObjectOverlay : public CPuzzle {
public:
    HiddenObjectOverlay() { m_bHiddenObjectGame = 1; }
};

TEST(HelpSections, FollowTheOverlayOnScreen) {
    struct Case {
        const char* scene;
        const char* spec;
        const char* firstTitle;
    };
    // A hidden-object game's overlay uses the hogs section. A frog game's overlay uses its own
    // section, or the default one when its section has no rows, as frog_lake shows.
    const Case cases[] = {
        {"room_hall", "puz_hog hall", "Finding"}, // a hidden-object game's overlay is named by its second
                                                  // word
        {"room_pond", "puz_hog frog_pond", "Frogs"},
        {"room_lake", "puz_hog frog_lake", "Basics"},
        {"puz_clock", "puz_clock", "Clock"},
        {"room_plain", "", "Basics"},
    };
    CScene::RegisterPuzzle("puz_hog", [] { return static_cast<CPuzzle*>(new HiddenObjectOverlay()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        OneSceneWorld world;
        world.AddText("help", "default\tBasics\tClick.\n"
                              "hogs\tFinding\tFind the items of the list.\n"
                              "frog_pond\tFrogs\tCatch them.\n"
                              "puz_clock\tClock\tSet the hands.\n");
        SceneWriter scene;
        scene.Show(1);
        if (c.spec[0])
            scene.Puzz(c.spec);
        world.AddScene(c.scene, scene.Done().Bytes());
        world.Start();
        CSceneManager manager;
        // Opening the scene in a manager puts its overlay on top, which is what the help dialog
        // follows.
        ASSERT_TRUE(manager.OpenScene(c.scene, "", false, false));
        CUiHelp help;
        help.Init("ui_help", &world.scene);
        ASSERT_FALSE(help.Entries().empty());
        EXPECT_STREQ(help.Entries()[0]->title, c.firstTitle);
    }
    CScene::RegisterPuzzle("puz_hog", nullptr);
}

// ---- Message and question --------------------------------------------------------------------------

class MessageTest : public ::testing::Test {
protected:
    void Open(const char* argument) {
        world.AddText("interface", kInterfaceTable);
        world.Start(argument);
        world.AddBox("message_back", nullptr, RECT{400, 300, 900, 400});
    }
    OneSceneWorld world;
};

TEST_F(MessageTest, ShowsTheTextOfItsKeyAndClosesByKey) {
    Open("taken");
    auto ok = std::make_unique<CUiOk>();
    ok->Init("ui_ok", &world.scene);
    ok->Render();
    // The argument "taken" is found in the interface table, so exactly one text is laid out in the
    // message box.
    ASSERT_EQ(world.scene.GetTextManager().Items().size(), 1u);
    const TextItem& item = *world.scene.GetTextManager().Items()[0];
    EXPECT_EQ(item.text, "That name is taken.");
    EXPECT_EQ(item.font, 4);
    EXPECT_EQ(item.format, 0x100005);
    EXPECT_EQ(item.colour, 0xffc3a464u);
    EXPECT_EQ(item.rect.left, 400);

    // As with help, Enter while "wait 1" is pending adds no close.
    world.loop.RunScript("wait 1", nullptr);
    ok->OnChar(kEnter);
    EXPECT_EQ(world.TakeCommands(), Strings{"wait 1"});
    ok->OnChar(kEnter);
    ok.reset();
    EXPECT_EQ(world.TakeCommands(), Strings{"scene close"});
}

TEST_F(MessageTest, AnUnknownKeyShowsTheNotFoundText) {
    // An argument missing from the table shows a fixed fallback text rather than nothing.
    Open("nosuchkey");
    CUiOk ok;
    ok.Init("ui_ok", &world.scene);
    EXPECT_STREQ(ok.GetMessage(), "Interface Text Not Found");
}

TEST_F(MessageTest, WithoutAnArgumentShowsNothingAndStillCloses) {
    Open("");
    CUiOk ok;
    ok.Init("ui_ok", &world.scene);
    ok.Render();
    EXPECT_TRUE(world.SceneTexts().empty());
    ok.OnChar(kEscape);
    EXPECT_EQ(world.TakeCommands(), Strings{"scene close"});
}

// Closed on its own, as the scene manager tells it, the message goes to the map; dropped, it goes nowhere.
TEST_F(MessageTest, ClosingNothingLeftGoesToTheMapOfTheNode) {
    Open("nothingleft");
    world.state.SetNode(3);
    auto ok = std::make_unique<CUiOk>();
    ok->Init("ui_ok", &world.scene);
    EXPECT_TRUE(world.TakeCommands().empty());
    // OnClose issues the change to the map of node 3; destroying the dialog afterwards issues
    // nothing more.
    ok->OnClose();
    EXPECT_EQ(world.TakeCommands(), Strings{"scene change map_node3"});
    ok.reset();
    EXPECT_TRUE(world.TakeCommands().empty());
}

TEST_F(MessageTest, QuestionsAnswerByKeyWithTheScriptsOfTheirKey) {
    struct Case {
        const char* key;
        int key1;
        Strings script;
        int tipsOff; // -1: unchanged
    };
    // Keys match case-insensitively, as "ConfirmQuit" shows. "other" with Enter runs no script,
    // while Escape closes every question.
    const Case cases[] = {
        {"confirmquit", kEnter, {"fade out", "quit"}, -1},
        {"ConfirmQuit", kEscape, {"scene close"}, -1},
        {"confirmdel", kEnter, {"scene close"}, -1}, // the scene below has its "confirmdel" at once
        {"confirmreset", kEnter, {"scene close"}, -1},
        {"confirmreset", kEscape, {"scene close"}, -1},
        {"nohintskip", kEnter, {"scene close", "wait .5", "skip"}, -1},
        {"asktutorial", kEnter, {"scene close", "wait .5", "tutorial intro"}, 0},
        {"asktutorial", kEscape, {"scene close"}, 1},
        {"skip_tut", kEnter, {"scene close"}, 1},
        {"skip_tut", kEscape, {"scene close"}, 0},
        {"other", kEnter, {}, -1},
        {"other", kEscape, {"scene close"}, -1},
    };
    Open("");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.key1 == kEnter ? " yes" : " no"));
        world.scene.SetArgument(c.key);
        // The opposite of the answer's, so a change shows.
        world.state.SetTutorialOff(c.tipsOff == 0);
        CUiYesNo question;
        question.Init("ui_yesno", &world.scene);
        // Only confirmquit has a row in the interface table; every other key shows the fallback
        // text but still runs its own script.
        EXPECT_STREQ(question.GetMessage(),
                     strcasecmp(c.key, "confirmquit") == 0 ? "Really quit?" : "Interface Text Not Found");
        question.OnChar(c.key1);
        EXPECT_EQ(world.TakeCommands(), c.script);
        if (c.tipsOff >= 0) {
            EXPECT_EQ(world.state.IsTutorialOff(), c.tipsOff == 1);
        }
    }
}

} // namespace
