/*
 * Runs whole sessions of the game through its own WinMain, inside a stepped window that feeds
 * scripted input frame by frame while the clock is manual and sound is headless. The Playthrough
 * fixture points the game at the sample data and at a temporary data home. Its Play method runs a
 * PlayScript whose steps each wait on a condition and then act. On every frame Play also records
 * texts that miss the interface table or spill past the visible columns, and bar arrows shown
 * during a hidden-object list. Pixel helpers read the last frame back from the device to check the
 * hint meter and the bar's gold. The parameterised test plays the chapter twice on two display
 * shapes, the second run resuming from the profile the first run saved; a second test covers the
 * players' dialogs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "support/GameLooks.h"
#include "support/PlayScript.h"
#include "support/SamplePlay.h"

#include "app/App.h"
#include "app/WinMain.h"
#include "core/EventLoop.h"
#include "core/InventoryItem.h"
#include "core/NodeInfo.h"
#include "core/PathResolver.h"
#include "core/State.h"
#include "game/AppInventory.h"
#include "game/JournalMap.h"
#include "platform/AudioManager.h"
#include "platform/Display.h"
#include "platform/FontManager.h"
#include "platform/TextItem.h"
#include "scene/Obj.h"
#include "scene/ObjAnim.h"
#include "scene/ObjConcept.h"
#include "scene/ObjGrid.h"
#include "scene/ObjMovie.h"
#include "scene/ObjParticles.h"
#include "scene/ObjSprite.h"
#include "scene/ParticlePool.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/ScopedEnv.h"
#include "support/SteppedWindow.h"
#include "support/TempDir.h"
#include "sys/Clock.h"
#include "sys/Device.h"
#include "sys/SoundDevice.h"
#include "ui/Dialogue.h"
#include "ui/Interface.h"
#include "ui/Movie.h"
#include "ui/PuzzleHog.h"
#include "ui/Tutorial.h"

namespace {

using sys::Event;
using sys::EventType;

// Frame budget handed to the stepped window in Play for one WinMain run.
constexpr int kSessionFrames = 40000;
// Thirty frames a second of game time; waits for the meters take longer frames.
constexpr int kFrameMilliseconds = 33;
// A waiting frame is about fifteen times as long as a normal one (500 / 33), so steps that wait
// for the hint lamp to charge switch to it and switch back before acting.
constexpr int kWaitingFrameMilliseconds = 500;

// A stepped window that notes every mouse event the test sends to a point the display does not show: a
// player's pointer cannot go there.
class DisplayWindow : public SteppedWindow {
public:
    using SteppedWindow::SteppedWindow;
    // Every event is passed through unchanged; only mouse events outside the client area are
    // noted. A point is outside when x or y is negative, or when it reaches the client width or
    // height.
    bool PollEvent(Event& event) override {
        if (!SteppedWindow::PollEvent(event))
            return false;
        const sys::Size client = ClientSize();
        const bool mouse = event.type == EventType::MouseMove || event.type == EventType::LButtonDown ||
                           event.type == EventType::LButtonUp;
        if (mouse && (event.x < 0 || event.y < 0 || event.x >= client.width || event.y >= client.height)) {
            // The x is mapped from client columns back to the virtual screen: scaled by the
            // visible width over the client width, then shifted by the visible left edge. With
            // visible columns 171..1195 and a client 1024 wide, a click at client x -10 is noted
            // as 161.
            const int width = g_rcVisible.right - g_rcVisible.left;
            offDisplay.push_back(std::to_string(g_rcVisible.left + event.x * width / client.width) + "," +
                                 std::to_string(event.y) + " in " +
                                 (g_pCurrentScene ? g_pCurrentScene->GetPath() : "?"));
        }
        return true;
    }
    // Play compares this with an empty vector, so any entry fails the test and is printed.
    std::vector<std::string> offDisplay; // virtual-screen points, with the scene
};

// The horizontal extent of a queued text as it is drawn: wrapped within its box, placed by its format.
void TextColumns(const TextItem& item, int& left, int& right) {
    // The width is the measured one-line width, capped at the box's width. With no font manager
    // the size stays zero, so the text counts as zero wide at its anchor.
    SIZE size{};
    if (g_pFontManager)
        g_pFontManager->MeasureText(item.font, item.text.c_str(), size);
    const int width = std::min<int>(size.cx, item.rect.right - item.rect.left);
    // For a box from 100 to 300 and a text 150 wide: right-aligned gives left 150, centred gives
    // (100 + 300 - 150) / 2 = 125, and left-aligned gives 100; right is left plus 150 in each
    // case.
    if (item.format & TEXT_RIGHT)
        left = item.rect.right - width;
    else if (item.format & TEXT_CENTER)
        left = (item.rect.left + item.rect.right - width) / 2;
    else
        left = item.rect.left;
    right = left + width;
}

// The game on the sample's data, in a fresh save folder, with the clock and the sound device under the
// test's hand.
class Playthrough : public ::testing::Test {
protected:
    // Clock and sound are switched before any game code runs, so the game reads time only as the
    // stepped window advances it. The title goes into the game's global buffer, and the folder is
    // pointed at the sample data.
    Playthrough() {
        sys::SetManualClock(true, 1000);
        sys::SetHeadlessSound(true);
        std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
        SetGameFolder(SAMPLE_GAME_DIR);
    }
    // Undoes the constructor's switches and puts back the game folder found before the fixture
    // changed it.
    ~Playthrough() override {
        sys::SetManualClock(false);
        sys::SetHeadlessSound(false);
        SetGameFolder(m_previousFolder);
    }

    // Runs the game until the script has run or stalled; false with the stalled step reported. Every click
    // the script makes lies within what the display shows.
    bool Play(PlayScript& script) {
        // The per-frame callback runs the sound step with the current frame length, then the
        // watchers, then the script. The watchers therefore see each frame before the script's
        // next action, and the script's result is what the window gets back.
        DisplayWindow window(
            [&](SteppedWindow& w) {
                PlayOnSounds(w.FrameMilliseconds());
                WatchTexts();
                WatchBarArrows();
                return script(w);
            },
            desktop, kSessionFrames);
        // A focus event and a pointer move are queued ahead of anything the script pushes, and the
        // normal frame length is set before WinMain starts.
        window.Script({Event{EventType::FocusGained}, Event{EventType::MouseMove, 683, 384}});
        window.SetFrameMilliseconds(kFrameMilliseconds);
        // The game's own entry point runs to completion on this window, and its return code is
        // expected to be zero.
        EXPECT_EQ(WinMain(window), 0);
        // An empty stall text means no step stalled; otherwise the message names the last step
        // that was done.
        EXPECT_EQ(script.Stalled(), "") << "the player got stuck; the last step done was: " << script.Last();
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(window.offDisplay, std::vector<std::string>{}) << "clicks where the display shows nothing";
        // Callers ASSERT on this, so an unfinished script stops the test before later checks read
        // results that were only partly filled.
        return script.Finished();
    }

    // Every text on screen is a real one: a key the interface table lacks would show its not-found text; and
    // the display shows it whole, from its first letter to its last.
    void WatchTexts() {
        // Both the scene's queue and the interface's queue are checked, each only when it exists.
        // Only the most recent scene showing the not-found text is kept.
        const CTextManager* sceneTexts = g_pCurrentScene ? &g_pCurrentScene->GetTextManager() : nullptr;
        const CTextManager* interfaceTexts = g_pInterface ? &g_pInterface->GetTextQueue() : nullptr;
        const std::string scene = g_pCurrentScene ? g_pCurrentScene->GetPath() : "?";
        for (const CTextManager* queue : {sceneTexts, interfaceTexts}) {
            if (!queue)
                continue;
            if (Shows(*queue, "Interface Text Not Found"))
                missingTextIn = scene;
            for (const auto& item : queue->Items()) {
                int left = 0, right = 0;
                TextColumns(*item, left, right);
                // Only texts with positive alpha count. A text is cut when its drawn columns start
                // left of the visible left edge or end past the right one. The set keeps one entry
                // per text, position and scene, however many frames show it.
                if (item->alpha > 0 && (left < g_rcVisible.left || right > g_rcVisible.right))
                    textsCut.insert("\"" + item->text + "\" at x " + std::to_string(left) + ".." +
                                    std::to_string(right) + " in " + scene);
            }
        }
    }

    // The find list takes the place of the bar's slots in a hidden-object game, and the slots' scroll arrows
    // go with them.
    void WatchBarArrows() {
        // Checks only while a hidden-object game is up and the inventory exists. The arrows are
        // looked up in the bar's own scene, and any visible one is noted with the current scene's
        // path.
        if (!Hog() || !g_pInventory)
            return;
        for (const char* arrow : {"bar_left", "bar_right"}) {
            CObj* shown = g_pInventory->GetBarScene()->FindObjectByLabel(arrow);
            if (shown && shown->IsVisible())
                arrowsBesideTheList.insert(std::string(arrow) + " in " + g_pCurrentScene->GetPath());
        }
    }

    // The first profile as it lies on disk.
    ProfileRecord SavedProfile() {
        // A fresh CState reads profile 0 from disk rather than the game's live state, so the
        // checks see only what was actually saved. A zero result from LoadProfile is expected.
        CState saved;
        saved.m_options.currentProfile = 0;
        EXPECT_EQ(saved.LoadProfile(), 0);
        return saved.GetCurrentProfile();
    }

    // Default for the plain fixture; PlaythroughOnDisplay overwrites it in its constructor, before
    // any test body calls Play.
    sys::Size desktop{1920, 1080};
    std::string missingTextIn;
    std::set<std::string> textsCut;            // texts the display cuts off, with where they were drawn
    std::set<std::string> arrowsBesideTheList; // the bar's arrows shown in a hidden-object game, and where
    TempDir saves;
    // The data home points at the temp folder for the fixture's life. Members are destroyed in
    // reverse order, so the variable is restored before the folder itself goes away.
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Str()};
    // Member initialisers run before the constructor body, so this holds the folder in force
    // before SetGameFolder changes it.
    std::string m_previousFolder = GetGameFolder();
};

// What moves and sounds in the keeper's hall over its first seconds.
struct HallAlive {
    // The sets gather distinct values seen across frames, and the two counts keep the largest
    // live-particle numbers seen. routeCorners holds the latest path result, and frames counts the
    // sampled frames up to 150.
    std::set<int> keeperFrames, mothKeys, mirrorTimes;
    size_t sparks = 0, dust = 0;
    bool ambient = false;
    int routeCorners = 0;
    int frames = 0;
};

// The bar's button of that label.
ScreenPoint BarButton(const char* label) {
    // Looks the label up in the bar's scene, not in the current scene, so it works while a
    // close-up or a find list is shown.
    return CentreOf(g_pInventory ? g_pInventory->GetBarScene()->FindObjectByLabel(label) : nullptr);
}

// A point beside the close-up's frame, where a click closes it: left of the frame, half way down.
ScreenPoint BesideTheCloseUp() {
    // The frame's position is taken as its top-left corner. For a frame at (300, 100) that is 400
    // high, the click goes to (280, 300). With no frame, a default ScreenPoint is returned.
    CObj* frame = Find("_border");
    if (!frame)
        return ScreenPoint{};
    return ScreenPoint{int(frame->m_vPos.x) - 20, int(frame->m_vPos.y) + frame->m_nHeight / 2};
}

// How many pixels of the last frame in that band of rows pass the test, within the middle columns.
int PixelsInRows(int top, int bottom, bool (*passes)(int r, int g, int b)) {
    // Rows run from top up to but not including bottom, across the visible columns only. Red,
    // green and blue are taken from bits 16-23, 8-15 and 0-7 of each read pixel. On the 4:3
    // display only columns 171..1194 are counted.
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = g_rcVisible.left; x < g_rcVisible.right; ++x) {
            const uint32_t pixel = g_pD3DDevice->ReadPixel(x, y);
            count += passes(int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF));
        }
    return count;
}

// The bar's gold, and the hint meter's blue.
bool Gold(int r, int g, int b) {
    // For example, (200, 150, 60) passes: red is over 150, green is over 110, blue is under 140,
    // and red exceeds blue by 140, more than 50.
    return r > 150 && g > 110 && b < 140 && r > b + 50;
}
// (90, 120, 230) passes: blue is over 200 and over red + 25 = 115. Green is never read, which is
// why callers pass 0 for it.
bool MeterBlue(int r, int, int b) {
    return b > 200 && b > r + 25;
}

// The meter's fill lies inside its tube's art: the tube's gold shows on either side of the fill and below
// it, within a few pixels.
bool FillInItsTube() {
    // The box starts inverted, so the first blue pixel sets all four edges. If right is still
    // negative after the scan, no blue was found in rows 670..767.
    int left = 1366, right = -1, top = 768, bottom = -1;
    for (int y = 670; y < 768; ++y)
        for (int x = g_rcVisible.left; x < g_rcVisible.right; ++x) {
            const uint32_t pixel = g_pD3DDevice->ReadPixel(x, y);
            if (MeterBlue(int((pixel >> 16) & 0xFF), 0, int(pixel & 0xFF)))
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
        }
    if (right < 0)
        return false;
    // Probes up to three pixels outward in the given direction and succeeds on the first gold
    // pixel.
    auto goldNear = [](int x, int y, int dx, int dy) {
        for (int step = 1; step <= 3; ++step) {
            const uint32_t pixel = g_pD3DDevice->ReadPixel(x + dx * step, y + dy * step);
            if (Gold(int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)))
                return true;
        }
        return false;
    };
    // For a fill spanning x 500..700 and y 700..720, the probes are (499..497, 710), (701..703,
    // 710) and (600, 721..723). All three directions must find gold.
    const int middleRow = (top + bottom) / 2, middleColumn = (left + right) / 2;
    return goldNear(left, middleRow, -1, 0) && goldNear(right, middleRow, 1, 0) &&
           goldNear(middleColumn, bottom, 0, 1);
}

// Pixels of the meter's blue under the labels of the find list: the letters' box of each label, as drawn.
int MeterUnderTheLabels() {
    // A text counts as a list label when its box lies within the list panel's rows, with 2 pixels
    // of slack at the bottom. Its letters' rows are centred in the box at the measured height: a
    // box from 700 to 730 with text 20 high gives rows 705..724. Its columns come from
    // TextColumns.
    int count = 0;
    const int listTop = Hog()->GetListPanel().top, listBottom = Hog()->GetListPanel().bottom;
    for (const auto& item : g_pCurrentScene->GetTextManager().Items()) {
        if (item->rect.top < listTop || item->rect.bottom > listBottom + 2)
            continue;
        int left = 0, right = 0;
        TextColumns(*item, left, right);
        SIZE size{};
        g_pFontManager->MeasureText(item->font, item->text.c_str(), size);
        const int top = (item->rect.top + item->rect.bottom - size.cy) / 2;
        for (int y = top; y < top + size.cy; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t pixel = g_pD3DDevice->ReadPixel(x, y);
                count += MeterBlue(int((pixel >> 16) & 0xFF), 0, int(pixel & 0xFF));
            }
    }
    return count;
}

// The displays the chapter is played on: a wide one, and a 4:3 one whose full screen shows only the
// middle 1024 columns of the picture.
struct Display {
    // The name is used for printing and for naming the test instances.
    const char* name;
    sys::Size desktop;
    // The expected left and right edges of g_rcVisible on this display, checked against what the
    // name dialog saw.
    int visibleLeft, visibleRight;
};

// Lets gtest print the parameter by its name rather than by its bytes.
void PrintTo(const Display& display, std::ostream* out) {
    *out << display.name;
}

class PlaythroughOnDisplay : public Playthrough, public ::testing::WithParamInterface<Display> {
protected:
    // Takes the desktop size from the parameter before the test body runs, so Play builds its
    // window at that size.
    PlaythroughOnDisplay() { desktop = GetParam().desktop; }
};

} // namespace

// A first start: the player types a name and picks expert play, watches the opening movie until a click on
// its skip button, is asked about tips in the hall, meets the keeper, takes things, opens the desk with the
// keeper's key and starts on the library's find list; then goes back to the main menu with the bar's button
// and quits there. On a 4:3 display, in
// full screen, the display shows only the middle of the picture: every click falls there, and every text
// shows there whole.
TEST_P(PlaythroughOnDisplay, TheChapterFromTheFirstNameToTheCredits) {
    PlayScript script;
    // Copied from g_rcVisible at the name dialog, then compared with the parameter's edges after
    // the session.
    RECT visible{};
    // Starts true, so if the name step never records the button, the later EXPECT_FALSE fails.
    bool cancelOffered = true;
    HallAlive alive;
    struct {
        bool lit = false, creaked = false, clicked = false;
    } door;
    std::string nameShown, tooltip;
    std::string subtitle;
    bool skipButtonShown = false;
    // Steps run in the order they are chained. Most of them pair a description with a condition
    // that is checked each frame, and with an action on the game window.
    script
        .Then(
            "the splash fades in",
            [] { return InScene("menu_splash") && g_pInterface && g_pInterface->IsNotFading(); },
            [](SteppedWindow& w) { Key(w, ' '); })
        .Then(
            "the second logo, loaded from beside the game",
            [] {
                // The splash scene stays the same; the second logo is told from the first only by
                // its width.
                return InScene("menu_splash") && g_pInterface->IsNotFading() &&
                       Find("logo")->m_nWidth == 1366;
            },
            [](SteppedWindow& w) { Key(w, ' '); })
        .Then(
            "the main menu asks the first player's name",
            [&] {
                // Records the visible columns and whether a cancel button shows. The test expects
                // the very first player not to be offered one.
                if (!Ready("ui_name"))
                    return false;
                visible = g_rcVisible;
                CObj* cancel = FindLabelled("cancel_button");
                cancelOffered = cancel && cancel->IsVisible();
                return true;
            },
            [](SteppedWindow& w) {
                Type(w, "Ada");
                w.Click(803, 380); // the expert box
            })
        .Then(
            "the name shows as it is typed",
            [&] {
                // Checked before Enter (key 13) is sent, so the name must show while it is being
                // typed.
                if (!Shows(g_pCurrentScene->GetTextManager(), "Ada"))
                    return false;
                nameShown = "Ada";
                return true;
            },
            [](SteppedWindow& w) { Key(w, 13); })
        .Then(
            "the main menu, greeting the player",
            [] { return Ready("menu_main") && Shows(g_pCurrentScene->GetTextManager(), "Welcome, Ada"); },
            [](SteppedWindow& w) { w.Push(w.MouseEvent(EventType::MouseMove, 683, 328)); })
        .Then(
            "the play button says what it does",
            [&] {
                // The pointer was only moved over the button, so the first text in the interface
                // queue is the hover text.
                tooltip = Texts(g_pInterface->GetTextQueue()).empty()
                              ? ""
                              : Texts(g_pInterface->GetTextQueue()).front();
                return !tooltip.empty();
            },
            [](SteppedWindow& w) { w.Click(683, 328); })
        .Then(
            "the opening movie with its subtitles",
            [&] {
                // Waits for a movie in the current scene that has a current subtitle line with a
                // text fade of exactly 1. A skip rectangle with positive width counts as a shown
                // skip button.
                auto* movie = g_pCurrentScene ? dynamic_cast<CMovie*>(g_pCurrentScene->GetMovie()) : nullptr;
                if (!movie || !movie->GetSubtitles() || !movie->GetSubtitles()->GetCurrentLine() ||
                    movie->GetSubtitles()->GetTextFade() != 1)
                    return false;
                subtitle = movie->GetSubtitles()->GetCurrentLine()->text;
                const RECT& skip = movie->GetSkipRect();
                skipButtonShown = skip.right > skip.left;
                return true;
            },
            [](SteppedWindow& w) {
                // Clicks the middle of the skip rectangle read in the step before.
                const RECT& skip = dynamic_cast<CMovie&>(*g_pCurrentScene->GetMovie()).GetSkipRect();
                w.Click((skip.left + skip.right) / 2, (skip.top + skip.bottom) / 2);
            })
        .Then("the hall comes alive while its first words show: the keeper, the moth, the mirror, fire and "
              "dust",
              [&] {
                  // No action: the step samples every frame in which all five objects exist in the
                  // hall, and ends after the 150th sample.
                  auto* keeper = dynamic_cast<CObjAnim*>(Find("keeper_anim"));
                  auto* moth = dynamic_cast<CObjConcept*>(Find("moth"));
                  auto* mirror = dynamic_cast<CObjMovie*>(Find("mirror"));
                  auto* sparks = dynamic_cast<CObjParticles*>(Find("spark"));
                  auto* dust = dynamic_cast<CObjParticles*>(Find("dust"));
                  if (!InScene("room_hall") || !keeper || !moth || !mirror || !sparks || !dust)
                      return false;
                  alive.keeperFrames.insert(keeper->GetCurrentFrame());
                  alive.mothKeys.insert(moth->GetCurrentKey());
                  // Times are kept in tenths, truncated, so 1.23 and 1.27 count as one value (12).
                  alive.mirrorTimes.insert(int(mirror->GetTime() * 10));
                  alive.sparks = std::max(alive.sparks, sparks->LiveParticles().size());
                  alive.dust = std::max(alive.dust, dust->LiveParticles().size());
                  alive.ambient = alive.ambient || Playing("streams\\ambient\\hall.ogg");
                  if (auto* grid = dynamic_cast<CObjGrid*>(Find("walk"))) {
                      std::vector<POINT> route;
                      // Overwritten on every sample with the latest result of a path request from
                      // (12, 8) to (30, 8) on the scene's walk grid.
                      alive.routeCorners = grid->FindPath(12, 8, 30, 8, route);
                  }
                  return ++alive.frames >= 150;
              })
        .Then(
            "the hall, and its first words", [] { return InScene("room_hall") && Talking("hall_arrive", 0); },
            [](SteppedWindow& w) { w.Click(683, 300); })
        .Then(
            "the question about tips, the room's bar still offering the hint",
            [] {
                // In the tips question, the bar must still show the hint button and hide the skip
                // button.
                CScene* bar = g_pInventory->GetBarScene();
                return Ready("ui_yesno") && bar->FindObjectByLabel("bar_hint")->IsVisible() &&
                       !bar->FindObjectByLabel("bar_skip")->IsVisible();
            },
            [](SteppedWindow& w) { w.Click(533, 525); })
        .Then(
            "the first tip", [] { return Tip("intro"); }, ClickTip)
        .Then(
            "the tip's second page points at the keeper",
            [] { return Tip("intro") && g_pTutorial->GetPage() == 1; },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("keeper_anim"))); })
        .Then(
            "the keeper talks, with his portrait and voice",
            [] {
                return Talking("keeper_hello", 0) && g_pDialogue->IsTalkMode() &&
                       g_pDialogue->GetPortrait() && Playing("sounds\\VO\\keeper_hello_1.ogg");
            },
            [](SteppedWindow& w) { w.Click(300, 90); })
        .Then(
            "the player answers", [] { return Talking("keeper_hello", 1); },
            [](SteppedWindow& w) { w.Click(300, 90); })
        .Then(
            "the keeper's third line", [] { return Talking("keeper_hello", 2); },
            [](SteppedWindow& w) { w.Click(300, 90); })
        .Then(
            "the keeper's last line", [] { return Talking("keeper_hello", 3); },
            [](SteppedWindow& w) { w.Click(300, 90); })
        .Then(
            "the key flies into the bar, and a tip points at the bar",
            [] { return Tip("bar") && BarItem("key") && BarItem("key")->state == 1; }, ClickTip)
        .Then(
            "a tip points at the desk", [] { return Tip("desk"); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_desk"))); })
        .Then(
            "the desk's close-up", [] { return Ready("room_desk"); },
            [](SteppedWindow& w) {
                // ASSERT_TRUE inside this lambda returns only from the lambda: the failure is
                // recorded, but nothing is clicked and the script goes on.
                ScreenPoint slot;
                ASSERT_TRUE(SlotOf("key", slot));
                ClickAt(w, slot);
            })
        .Then(
            "the key is held", [] { return g_pInventory->m_pHeldItem == BarItem("key"); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_drawer"))); })
        .Then(
            "the drawer opens and shows the amulet's first piece",
            [] {
                CObj* piece = Find("amulet_1");
                // State 99 marks the key as used; the saved profile is later checked for the same
                // 99.
                return Idle() && piece && piece->IsVisible() && BarItem("key")->state == 99;
            },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("amulet_1"))); })
        .Then(
            "the tip about things in pieces", [] { return Tip("set"); }, ClickTip)
        .Then(
            "the piece is in the bar",
            [] { return Idle() && FlightOver() && g_pInventory->HasItem("amulet", 1); },
            [](SteppedWindow& w) { ClickAt(w, BesideTheCloseUp()); }) // it closes
        .Then("back in the hall", [] { return Ready("room_hall"); });
    // Each thing adds two steps. The name is copied into the lambdas because they run during Play,
    // long after this loop has ended.
    for (const char* thing : {"lantern", "compass", "candle", "feather", "book", "coin"}) {
        std::string name = thing;
        script
            .Then(
                "takes the " + name, [] { return Ready("room_hall") && FlightOver(); },
                [name](SteppedWindow& w) { ClickAt(w, CentreOf(Find("inventory\\" + name))); })
            .Then("the " + name + " is in the bar",
                  [name] { return Idle() && FlightOver() && g_pInventory->HasItem(name.c_str(), 0); });
    }
    script
        .Then(
            "takes the letter", [] { return Ready("room_hall"); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("inventory\\letter"))); })
        .Then(
            "reads it", [] { return Talking("read_letter", 0); }, [](SteppedWindow& w) { w.Click(683, 300); })
        .Then(
            "points at the library door", [] { return Ready("room_hall"); },
            [](SteppedWindow& w) {
                // Only a move, with no click, so the door's hover light and sound can be checked
                // on their own.
                const ScreenPoint door = CentreOf(Find("hs_library"));
                w.Push(w.MouseEvent(EventType::MouseMove, door.x, door.y));
            })
        .Then(
            "the door lights up and creaks",
            [&] {
                // Recomputed every frame until both hold at once; the click follows only then.
                door.lit = Find("library_glow")->IsVisible();
                door.creaked = Playing("sounds\\door_creak.ogg");
                return door.lit && door.creaked;
            },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_library"))); })
        .After(1, "goes to the library, with a click",
               [&](SteppedWindow&) { door.clicked = Playing("sounds\\click.ogg"); })
        .Then(
            "a tip points at the hint lamp", [] { return Tip("hint"); }, ClickTip)
        .Then("the library's find list", [] { return Ready("hog_study") && ListedLabels().size() == 12; });
    std::vector<std::string> found;
    // Four identical steps. Each clicks the first listed label that has a visible object, is not
    // yet in found and is neither of the two names skipped. If no label qualifies, nothing is
    // clicked.
    for (int i = 0; i < 4; ++i)
        script.Then(
            "finds something on the list", [] { return Idle(); },
            [&found](SteppedWindow& w) {
                for (const std::string& label : ListedLabels()) {
                    CObj* item = FindLabelled(label);
                    if (label == "Playing card" || label == "Wax seal" || !item || !item->IsVisible() ||
                        std::find(found.begin(), found.end(), label) != found.end())
                        continue;
                    found.push_back(label);
                    ClickAt(w, PictureCentreOf(item));
                    return;
                }
            });
    // Waits 200 frames after the last find, then leaves through the bar's menu button.
    script.After(200, "the last find fades out", [](SteppedWindow& w) { ClickAt(w, BarButton("bar_menu")); })
        .Then("the bar's menu button leads back to the main menu", [] { return Ready("menu_main"); });

    ASSERT_TRUE(Play(script));
    EXPECT_EQ(missingTextIn, "");
    // On the 4:3 display the middle 1024 of 1366 columns show: (1366 - 1024) / 2 = 171 on the left
    // and 171 + 1024 = 1195 on the right.
    EXPECT_EQ(visible.left, GetParam().visibleLeft);
    EXPECT_EQ(visible.right, GetParam().visibleRight);
    EXPECT_FALSE(cancelOffered) << "the first player cannot decline";
    EXPECT_EQ(nameShown, "Ada");
    // Distinct values seen over the 150 sampled frames; more than one shows that the thing moved.
    EXPECT_GE(alive.keeperFrames.size(), 3u) << "the keeper's frames play";
    EXPECT_GE(alive.mothKeys.size(), 2u) << "the moth flies from key to key";
    EXPECT_GE(alive.mirrorTimes.size(), 10u) << "the mirror's clip runs";
    EXPECT_GT(alive.sparks, 0u);
    EXPECT_GT(alive.dust, 0u);
    EXPECT_TRUE(alive.ambient) << "the hall's ambient loop plays";
    EXPECT_GT(alive.routeCorners, 0) << "the walk grid of the scene file finds a way across the floor";
    EXPECT_TRUE(door.lit && door.creaked) << "the library door's highlight and hover sound";
    EXPECT_TRUE(door.clicked) << "the door's click sound";
    EXPECT_EQ(tooltip, "Play the chapter");
    EXPECT_EQ(subtitle, "A letter brought me north, to the old manor on the hill.");
    EXPECT_TRUE(skipButtonShown);

    // Read back after the session ends. Mode 1 is expected after the expert box was clicked, and
    // the scene is the study where the player left.
    ProfileRecord profile = SavedProfile();
    EXPECT_STREQ(profile.name, "Ada");
    EXPECT_EQ(profile.mode, 1);
    EXPECT_EQ(profile.node, 1);
    EXPECT_STREQ(profile.sceneName, "hog_study");
    EXPECT_EQ(found.size(), 4u);
    // Seven things and the amulet's first piece are in the bar, the key is used up: states 1 to 8, then 99.
    std::vector<int> states(profile.itemStates, profile.itemStates + 10);
    // The message names the slots in index order, so index 8 is the amulet and index 9 the shell,
    // which is still 0.
    EXPECT_EQ(states, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 99, 1, 0}))
        << "lantern compass candle feather book coin letter key amulet shell";
    EXPECT_EQ(profile.itemValues[8], 1) << "the amulet's first part";
    // The library's list and its four finds.
    int foundBits = 0;
    // Counts non-zero bytes, not bits: a byte of 0x03 still counts once.
    for (uint8_t bits : profile.hogFound[0])
        foundBits += bits != 0;
    EXPECT_EQ(foundBits, 4);

    // Started again: the menu greets the player, "Play" goes back to the library, where the list, the finds
    // and the bar are as they were. The player misses three times (expert mode: the penalty), clears the
    // cloth with the brush, waits for the hint lamp and uses it, and empties the list; the pond follows, then
    // the amulet is whole. The journal and the map show the way so far; the amulet opens the tower, and the
    // chapter ends in the credits.
    PlayScript again;
    // Expected to hold eight labels on return: the twelve listed minus the four found.
    std::vector<std::string> listedAgain;
    // Starts true and is only ever ANDed, so one stray spark on any frame fails it.
    bool sparksInPlace = true;
    bool hintPaused = false, hallHintOnDoor = false, barHintShown = false;
    bool barAsLeft = false, foundHidden = false, penaltySeen = false, hintShown = false;
    bool journalPages = false, tasksShown = false, markerOnHall = false, puzzleHallOpen = false;
    struct {
        std::set<int> rippleXs;
        std::set<std::pair<int, int>> turtleSpots;
        int frames = 0;
    } pond;
    bool scrolled = false, doorOpened = false, hallShook = false, letterboxShown = false,
         farewellInView = false, creditsShown = false, meterShown = false, meterInItsTube = false;
    // Start at -1, so a step that never reached its sampling fails the later checks against 0.
    int meterUnderLabels = -1, barAboveTheLetterbox = -1;
    again
        .Then(
            "the splash",
            [] { return InScene("menu_splash") && g_pInterface && g_pInterface->IsNotFading(); },
            [](SteppedWindow& w) { Key(w, ' '); })
        .Then(
            "the second logo",
            [] {
                return InScene("menu_splash") && g_pInterface->IsNotFading() &&
                       Find("logo")->m_nWidth == 1366;
            },
            [](SteppedWindow& w) { Key(w, ' '); })
        .Then(
            "the main menu greets the player",
            [] { return Ready("menu_main") && Shows(g_pCurrentScene->GetTextManager(), "Welcome, Ada"); },
            [](SteppedWindow& w) { w.Click(683, 328); })
        .Then(
            "back in the library as it was left",
            [&] {
                if (!Ready("hog_study") || ListedLabels().empty())
                    return false;
                listedAgain = ListedLabels();
                foundHidden = true;
                // Every label found in the first session must be both hidden and missing from the
                // list.
                for (const std::string& label : found)
                    foundHidden =
                        foundHidden && !FindLabelled(label)->IsVisible() &&
                        std::find(listedAgain.begin(), listedAgain.end(), label) == listedAgain.end();
                // The states 2 and 8 match what the first session saved for the lantern and the
                // letter.
                barAsLeft = g_pInventory->HasItem("amulet", 1) && BarItem("lantern")->state == 2 &&
                            BarItem("letter")->state == 8 && g_pInventory->IsItemUsed("key");
                return true;
            },
            [](SteppedWindow& w) {
                // Three clicks on nothing in quick succession.
                w.Click(700, 150);
                // All three clicks are pushed by one action, at points near one another.
                w.Click(720, 160);
                w.Click(740, 170);
            })
        .Then("the miss penalty",
              [&] {
                  // Both the penalty flag and its sound must show on the same frame.
                  penaltySeen = g_pInventory->m_bPenaltyActive && Playing("sounds\\demon_short.ogg");
                  return penaltySeen;
              })
        .Then(
            "the penalty runs out", [] { return !g_pInventory->m_bPenaltyActive && Idle(); },
            [](SteppedWindow& w) {
                // The brush is picked up, carried over the cloth and put down there.
                ScreenPoint brush = CentreOf(Find("brush"));
                // Move, press and release all happen at the brush; the next step expects the brush
                // to be dragged, not dropped.
                w.Push(w.MouseEvent(EventType::MouseMove, brush.x, brush.y));
                w.Push(w.MouseEvent(EventType::LButtonDown, brush.x, brush.y));
                w.Push(w.MouseEvent(EventType::LButtonUp, brush.x, brush.y));
            },
            1000)
        .Then(
            "the brush follows the mouse", [] { return Hog()->GetDragged() == Find("brush"); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("cloth"))); })
        .Then(
            "the cloth is gone", [] { return Idle() && !Find("cloth")->IsVisible() && !Hog()->GetDragged(); },
            [](SteppedWindow& w) { w.SetFrameMilliseconds(kWaitingFrameMilliseconds); })
        .Then(
            "the hint lamp nearly full, its tube high beside the find list",
            [&] {
                // Accepts only a charge from 80 up to but not including 90. The meter is sampled
                // while it is nearly full, before the next step's 90 threshold ends the wait.
                // There is no action.
                if (!Idle() || g_pInventory->m_fHintCharge < 80.0f || g_pInventory->m_fHintCharge >= 90.0f)
                    return false;
                // Any blue pixel in rows 684..754 counts as a shown meter.
                meterShown = PixelsInRows(684, 755, MeterBlue) > 0;
                meterInItsTube = FillInItsTube();
                meterUnderLabels = MeterUnderTheLabels();
                return true;
            },
            nullptr, 1200)
        .Then(
            "the hint lamp fills (slowly, in expert mode)",
            [] { return Idle() && g_pInventory->m_fHintCharge >= 90.0f; },
            [](SteppedWindow& w) {
                // The normal frame length comes back before the hint is used, so the later steps
                // run at normal speed.
                w.SetFrameMilliseconds(kFrameMilliseconds);
                ClickAt(w, BarButton("bar_hint"));
            },
            1200)
        .Then(
            "the hint sparkles over something on the list",
            [&] {
                // The lamp is emptied, and starts filling again at once.
                auto* sparkle = dynamic_cast<CObjParticles*>(Find("hint_spark.png"));
                // Needs the sparkle object and an almost empty charge, below 1.
                hintShown = sparkle && g_pInventory->m_fHintCharge < 1.0f;
                // Every spark rises from the hinted thing: none was started where the effect's file put the
                // system before the game placed it.
                if (hintShown)
                    for (const CPoolParticle* spark : sparkle->LiveParticles())
                        sparksInPlace &= std::abs(spark->x - sparkle->m_vPos.x) < 150 &&
                                         std::abs(spark->y - sparkle->m_vPos.y) < 150;
                return hintShown;
            },
            [](SteppedWindow& w) { w.Click(700, 120); }) // a click anywhere ends the hint
        .Then("the sparkle stops", [&] {
            // Sampled once, on the first frame after the click, and the step always ends there.
            auto* sparkle = dynamic_cast<CObjParticles*>(Find("hint_spark.png"));
            hintPaused = sparkle && sparkle->IsPaused();
            return true;
        });
    // Repeats the action whenever the game is idle in a find list, until no find list is up or
    // every item is found.
    again.Until(
        "finds everything on the list",
        [] { return !Hog() || Hog()->GetFoundCount() == Hog()->GetListLength(); },
        [] { return Idle() && Hog(); }, [](SteppedWindow& w) { EXPECT_TRUE(FindNext(w)); });
    again
        .Then(
            "the list is done: the second piece flies into the bar, back to the hall",
            [] { return Ready("room_hall") && FlightOver() && g_pInventory->HasItem("amulet", 2); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_garden"))); }, 3000)
        .Then("the pond", [] { return Ready("uw_pond") && ListedLabels().size() == 12; })
        .Then("light plays under the surface and the turtle swims its round", [&] {
            CObj* ripples = Find("ripples");
            CObj* turtle = Find("turtle");
            if (!InScene("uw_pond") || !ripples || !turtle)
                return false;
            pond.rippleXs.insert(int(dynamic_cast<CObjSprite*>(ripples)->GetBasePosition().x));
            // Turtle positions are counted in 40-pixel cells: (95, 130) falls in cell (2, 3), so
            // four cells mean real travel.
            pond.turtleSpots.insert({int(turtle->m_vPos.x) / 40, int(turtle->m_vPos.y) / 40});
            return ++pond.frames >= 150;
        });
    again.Until(
        "finds everything under water",
        [] { return !Hog() || Hog()->GetFoundCount() == Hog()->GetListLength(); },
        [] { return Idle() && Hog(); }, [](SteppedWindow& w) { EXPECT_TRUE(FindNext(w)); });
    again
        .Then(
            "the amulet is whole and the shell is taken, back in the hall",
            [&] {
                return Ready("room_hall") && FlightOver() && g_pInventory->HasItem("amulet", 0) &&
                       g_pInventory->HasItem("shell", 0);
            },
            [](SteppedWindow& w) { ClickAt(w, BarButton("bar_left")); },
            3000) // the shell came in ninth
        .Then(
            "the bar scrolls back, the whole amulet in view",
            [&] {
                // A first visible slot of 0 means the bar is back at its start.
                scrolled = Bar()->GetFirstVisibleSlot() == 0;
                return scrolled;
            },
            [](SteppedWindow& w) { w.SetFrameMilliseconds(kWaitingFrameMilliseconds); })
        .Then(
            "the hint lamp fills again", [] { return Idle() && g_pInventory->m_fHintCharge >= 90.0f; },
            [](SteppedWindow& w) {
                w.SetFrameMilliseconds(kFrameMilliseconds);
                ClickAt(w, BarButton("bar_hint"));
            },
            1200)
        .Then(
            "the hint points at the sealed door, and at the amulet in the bar",
            [&] {
                CObj* sparkle = Find("hint_spark.png");
                if (!Idle() || !sparkle)
                    return false;
                ScreenPoint door = CentreOf(Find("hs_sealed_door"));
                // The sparkle must sit exactly on the door's centre, and the bar's scene must hold
                // its own sparkle object.
                hallHintOnDoor = int(sparkle->m_vPos.x) == door.x && int(sparkle->m_vPos.y) == door.y;
                std::string star = "hint_spark.png";
                barHintShown = g_pInventory->m_pBarScene->FindObject(star.data()) != nullptr;
                return true;
            },
            [](SteppedWindow& w) { ClickAt(w, BarButton("bar_right")); }) // nine things
        .Then(
            "the bar scrolls to the shell", [] { return Bar()->GetFirstVisibleSlot() == 1; },
            [](SteppedWindow& w) { ClickAt(w, BarButton("bar_journal")); })
        .Then(
            "the journal opens at its newest pages",
            [&] {
                if (!Ready("journal_base"))
                    return false;
                // A page counts only when its number is positive and it has a sprite; exactly two
                // are expected.
                int pagesWithArt = 0;
                for (const auto& row : g_pNodeInfo->m_journal)
                    pagesWithArt += row->page > 0 && row->pageSprite != nullptr;
                journalPages = pagesWithArt == 2;
                return true;
            },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("tab_tasks"))); })
        .Then(
            "the tasks",
            [&] {
                // The new task must show, and the finished first task must not.
                tasksShown = Shows(g_pCurrentScene->GetTextManager(), "Open the sealed door.") &&
                             !Shows(g_pCurrentScene->GetTextManager(), "Talk to the keeper.");
                return Idle() && tasksShown;
            },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("journal_close"))); })
        .Then(
            "the journal closes", [] { return Ready("room_hall"); },
            [](SteppedWindow& w) { ClickAt(w, BarButton("bar_map")); })
        .Then(
            "the map",
            [&] {
                if (!Ready("map_node1"))
                    return false;
                // The marker's picture centre is expected at exactly (683, 330), and both map
                // nodes at exactly open.
                ScreenPoint marker = PictureCentreOf(Find("pulse_marker"));
                markerOnHall = marker.x == 683 && marker.y == 330;
                auto* map = dynamic_cast<CJournalMap*>(g_pCurrentScene->GetPuzzle());
                puzzleHallOpen = map && !map->IsLocked("hall_puzzles") && !map->IsLocked("uw_pond");
                return true;
            },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_map_library"))); })
        .Then(
            "the map takes the player to the library", [] { return Ready("hog_study"); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_leave"))); })
        .Then("and back to the hall", [] { return Ready("room_hall"); })
        .Until(
            "picks up the amulet, scrolling the bar back to it",
            [] { return g_pInventory->m_pHeldItem == BarItem("amulet"); }, [] { return Idle(); },
            [](SteppedWindow& w) {
                ScreenPoint slot;
                if (SlotOf("amulet", slot))
                    ClickAt(w, slot);
                else
                    ClickAt(w, BarButton("bar_left"));
            })
        .Then(
            "the amulet is held", [] { return Idle() && g_pInventory->m_pHeldItem == BarItem("amulet"); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_sealed_door"))); })
        .Then(
            "the tower door opens, and the hall shakes",
            [&] {
                // Once true it stays true, so shaking seen on any frame before the door settles
                // still counts.
                hallShook =
                    hallShook ||
                    (InScene("room_hall") && g_pCurrentScene->GetShakeAmplitude() > 0 &&
                     (g_pCurrentScene->GetShakeOffsetX() != 0 || g_pCurrentScene->GetShakeOffsetY() != 0));
                doorOpened = Idle() && Find("door_open")->IsVisible() && g_pInventory->IsItemUsed("amulet");
                return doorOpened;
            },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_sealed_door"))); })
        .Then(
            "the keeper's farewell between the letterbox's bars",
            [&] {
                // Computed before the early return, so the values from the last frame sampled are
                // the ones checked.
                letterboxShown = g_pInterface->GetLetterboxState() == 2 &&
                                 g_pInterface->GetLetterboxHeight() == CInterface::kLetterboxHeight;
                // The line is not hidden under the top bar.
                farewellInView = g_pDialogue->GetTextRect().top >= int(g_pInterface->GetLetterboxHeight());
                if (!Talking("keeper_end", 0) || !letterboxShown)
                    return false;
                // Nothing of the bar shows between the scene and the bottom bar's top edge.
                barAboveTheLetterbox = PixelsInRows(670, 768 - int(CInterface::kLetterboxHeight), Gold);
                return true;
            },
            [](SteppedWindow& w) { w.Click(300, 90); })
        .Then("the credits", [&] {
            // The credits scene must show its title text.
            creditsShown =
                Ready("menu_credits") && Shows(g_pCurrentScene->GetTextManager(), "The Keeper's Hall");
            return creditsShown;
        });

    ASSERT_TRUE(Play(again));
    EXPECT_EQ(missingTextIn, "");
    EXPECT_EQ(textsCut, std::set<std::string>{}) << "texts the display cuts off";
    EXPECT_EQ(arrowsBesideTheList, std::set<std::string>{}) << "the bar's arrows beside a find list";
    EXPECT_TRUE(foundHidden);
    // Twelve listed minus the four found in the first session.
    EXPECT_EQ(listedAgain.size(), 8u);
    EXPECT_TRUE(barAsLeft);
    EXPECT_TRUE(penaltySeen);
    EXPECT_TRUE(hintShown);
    EXPECT_TRUE(sparksInPlace) << "a spark of the hint far from the hinted thing";
    EXPECT_TRUE(hintPaused) << "the sparkle stops at the next press";
    EXPECT_TRUE(hallHintOnDoor);
    EXPECT_TRUE(barHintShown) << "the bar's mark over the hinted amulet";
    EXPECT_TRUE(scrolled);
    EXPECT_TRUE(journalPages);
    EXPECT_TRUE(tasksShown);
    EXPECT_TRUE(markerOnHall);
    EXPECT_TRUE(puzzleHallOpen);
    EXPECT_TRUE(doorOpened);
    EXPECT_GE(pond.rippleXs.size(), 10u) << "the ripples scroll";
    EXPECT_GE(pond.turtleSpots.size(), 4u) << "the turtle follows its path";
    EXPECT_TRUE(hallShook);
    EXPECT_TRUE(letterboxShown);
    EXPECT_TRUE(farewellInView) << "the keeper's farewell lies under the letterbox's top bar";
    EXPECT_EQ(barAboveTheLetterbox, 0) << "gold pixels of the bar above the letterbox's bottom bar";
    EXPECT_TRUE(meterShown);
    EXPECT_TRUE(meterInItsTube) << "the meter's fill strays outside its tube's art";
    EXPECT_EQ(meterUnderLabels, 0) << "pixels of the meter's tube over the find list's labels";
    EXPECT_TRUE(creditsShown);
    ProfileRecord end = SavedProfile();
    // After the chapter, the first five journal page slots must hold 1 to 5 in order.
    std::vector<int> pages(end.journalPages, end.journalPages + 5);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4, 5}));
}

// The name generator uses the display's name, so the instances are named Wide and FourByThree.
INSTANTIATE_TEST_SUITE_P(Displays, PlaythroughOnDisplay,
                         ::testing::Values(Display{"Wide", {1920, 1080}, 0, 1366},
                                           Display{"FourByThree", {1024, 768}, 171, 1195}),
                         [](const ::testing::TestParamInfo<Display>& info) { return info.param.name; });

// The players' dialogs from the main menu: a new player's name can be declined with a button, adding a player
// whose name is taken says so, the longest name keeps to its row, and deleting a player asks first; every
// text they show is the interface table's.
TEST_F(Playthrough, ThePlayersDialogsSayWhatTheyDo) {
    {
        // Saves one player before the fixture starts the game, so the menu opens with a player
        // already present. The scope ends the CState before Play runs.
        CState state;
        std::snprintf(state.GetCurrentProfile().name, sizeof state.GetCurrentProfile().name, "%s", "Ada");
        state.SaveProfile();
        state.SaveOptions();
    }
    std::string takenText, deleteQuestion;
    bool cancelled = false;
    // Fifteen of the widest letter: the name dialog takes as many as its field holds (fourteen).
    const char* kWideName = "WWWWWWWWWWWWWWW";
    // The players list and the greeting are checked against this shorter text, not against the
    // typed one.
    const char* kWideNameShown = "WWWWWWWWWW";
    // Starts far negative, so any measured text raises it; it stays at or below 0 only if every
    // text ends within the row.
    int widestNameSpill = -1000; // pixels past its row's right end
    PlayScript script;
    script
        .Then(
            "the splash",
            [] { return InScene("menu_splash") && g_pInterface && g_pInterface->IsNotFading(); },
            [](SteppedWindow& w) { Key(w, ' '); })
        .Then(
            "the second logo",
            [] {
                return InScene("menu_splash") && g_pInterface->IsNotFading() &&
                       Find("logo")->m_nWidth == 1366;
            },
            [](SteppedWindow& w) { Key(w, ' '); })
        .Then(
            "the main menu", [] { return Ready("menu_main"); }, [](SteppedWindow& w) { w.Click(683, 608); })
        .Then(
            "the players", [] { return Ready("ui_profiles"); }, [](SteppedWindow& w) { w.Click(533, 525); })
        .Then(
            "a new player's name, which the player may decline",
            [] {
                CObj* cancel = FindLabelled("cancel_button");
                return Ready("ui_name") && cancel && cancel->IsVisible();
            },
            [](SteppedWindow& w) {
                // Types a name and then cancels, so the dialog must drop what was typed.
                Type(w, "Cy");
                ClickAt(w, CentreOf(FindLabelled("cancel_button")));
            })
        .Then(
            "back to the players, no one added",
            [&] {
                if (!Ready("ui_profiles"))
                    return false;
                // Counts as cancelled only if the typed name does not show among the players.
                cancelled = !Shows(g_pCurrentScene->GetTextManager(), "Cy");
                return true;
            },
            [](SteppedWindow& w) { w.Click(533, 525); })
        .Then(
            "a new player's name", [] { return Ready("ui_name"); },
            [](SteppedWindow& w) {
                Type(w, "Ada");
                Key(w, 13);
            })
        .Then(
            "the name is taken",
            [&] {
                // Entering an existing name must lead to the one-button dialog, whose first text
                // is kept.
                if (!Ready("ui_ok"))
                    return false;
                std::vector<std::string> texts = Texts(g_pCurrentScene->GetTextManager());
                takenText = texts.empty() ? "" : texts.front();
                return true;
            },
            [](SteppedWindow& w) { w.Click(683, 525); })
        .Then(
            "back to the players", [] { return Ready("ui_profiles"); },
            [](SteppedWindow& w) { w.Click(533, 525); })
        .Then(
            "another name", [] { return Ready("ui_name"); },
            [](SteppedWindow& w) {
                Type(w, "Bea");
                Key(w, 13);
            })
        .Then(
            "two players",
            [] { return Ready("ui_profiles") && Shows(g_pCurrentScene->GetTextManager(), "Bea"); },
            [](SteppedWindow& w) { w.Click(533, 525); })
        .Then(
            "a third, of the widest name the dialog takes", [] { return Ready("ui_name"); },
            [&](SteppedWindow& w) {
                Type(w, kWideName);
                Key(w, 13);
            })
        .Then(
            "three players, each name within its row, and a delete button",
            [&] {
                // Waits until the wide name shows. The row is the hit rectangle of the profiles
                // panel, and every text in the scene is measured against it.
                if (!Ready("ui_profiles") || !Shows(g_pCurrentScene->GetTextManager(), kWideNameShown))
                    return false;
                const RECT row = Find("profiles_back")->m_rcHit;
                for (const auto& item : g_pCurrentScene->GetTextManager().Items()) {
                    int left = 0, right = 0;
                    TextColumns(*item, left, right);
                    SIZE size{};
                    g_pFontManager->MeasureText(item->font, item->text.c_str(), size);
                    // Uses the full measured width, not TextColumns' capped right edge, so capping
                    // cannot hide a spill. With left 600, width 300 and a row ending at 880, the
                    // spill is 20 and the test fails.
                    widestNameSpill = std::max<int>(widestNameSpill, left + size.cx - row.right);
                }
                return true;
            },
            [](SteppedWindow& w) { w.Click(833, 525); })
        .Then(
            "deleting asks first",
            [&] {
                // Deleting must first ask through a yes/no dialog, whose first text is kept.
                if (!Ready("ui_yesno"))
                    return false;
                std::vector<std::string> texts = Texts(g_pCurrentScene->GetTextManager());
                deleteQuestion = texts.empty() ? "" : texts.front();
                return true;
            },
            [](SteppedWindow& w) { w.Click(833, 525); }) // No
        .Then(
            "the players again", [] { return Ready("ui_profiles"); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("help_close"))); })
        .Then("the menu greets the newest player", [&] {
            // The greeting must name the newest player, in the shortened form shown in the list.
            return Ready("menu_main") &&
                   Shows(g_pCurrentScene->GetTextManager(), std::string("Welcome, ") + kWideNameShown);
        });

    ASSERT_TRUE(Play(script));
    EXPECT_EQ(missingTextIn, "");
    EXPECT_TRUE(cancelled);
    // Both dialog texts are compared word for word, so they must come from the interface table.
    EXPECT_EQ(takenText, "A player of that name is already there: that player is chosen.");
    EXPECT_EQ(deleteQuestion, "Delete this player and everything the player has done?");
    // At most 0: the longest name may end exactly at the row's right edge.
    EXPECT_LE(widestNameSpill, 0) << "a name runs past its row in the players dialog";
}
