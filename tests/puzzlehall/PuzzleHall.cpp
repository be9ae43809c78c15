/*
 * Plays the sample game through WinMain in a stepped window for the hall-of-puzzles tests. Each
 * helper appends steps to a PlayScript; a step is a condition to wait for, often with an action on
 * the window. Run then plays the script frame by frame under the manual clock. Each frame the
 * headless sound is advanced by the frame's length and the effects channel is counted, so Plays
 * can report sounds started across all runs. Steps that read the game fill caller-owned variables
 * or members, which hold their values only after Run returns. KeepSaves and RestoreSaves copy the
 * save folder so that later runs start alike.
 */
#include "PuzzleHall.h"

#include "app/App.h"
#include "app/WinMain.h"
#include "core/NodeInfo.h"
#include "core/NodeRecords.h"
#include "core/PathResolver.h"
#include "core/State.h"
#include "game/AppInventory.h"
#include "platform/AudioManager.h"
#include "scene/Obj.h"
#include "scene/Puzzle.h"
#include "support/SteppedWindow.h"
#include "sys/Clock.h"
#include "sys/SoundDevice.h"
#include "ui/Dialogue.h"
#include "ui/Interface.h"
#include "ui/Movie.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

using sys::Event;
using sys::EventType;

// A whole session, the way in included, fits in this many frames.
constexpr int kSessionFrames = 40000;
// Frames while the skip meter fills: 90 seconds of game time in 180 frames.
constexpr int kChargingFrameMilliseconds = 500;
// The charge that ChargeSkip and PressTheBarAfterTheWin wait for; they compare with >=, so a meter
// that overshoots in a long frame still counts as full.
constexpr float kFullMeter = 90.0f;
// A point of the bar between its dial and its places: a click there lands on nothing but the bar.
constexpr int kBarEdgeX = 244, kBarEdgeY = 740;

// Queues a character event in the window; ' ' passes the splash screens and '\r' confirms the
// typed name.
void Key(SteppedWindow& w, int key) {
    Event event{EventType::Char};
    event.key = key;
    w.Push(event);
}

// Requires the interface not to be fading, so the key is sent only once the splash has settled.
bool SplashShown() {
    return InScene("menu_splash") && g_pInterface && g_pInterface->IsNotFading();
}

// The second logo is the loose picture beside the game, as wide as the screen.
bool SecondLogoShown() {
    // Find runs only while the splash shows; the width of 1366 is what tells the second logo from
    // the first.
    CObj* logo = SplashShown() ? Find("logo") : nullptr;
    return logo && logo->m_nWidth == 1366;
}

bool MovieSkipShown() {
    auto* movie = g_pCurrentScene ? dynamic_cast<CMovie*>(g_pCurrentScene->GetMovie()) : nullptr;
    // A skip rect with positive width counts as shown; no scene, no movie, or a movie that is not
    // a CMovie gives false.
    return movie && movie->GetSkipRect().right > movie->GetSkipRect().left;
}

void ClickMovieSkip(SteppedWindow& w) {
    // Relies on MovieSkipShown having held, since a failed dynamic_cast to a reference throws;
    // clicks the rect's centre, e.g. left 100 and right 300 give x 200.
    const RECT& skip = dynamic_cast<CMovie&>(*g_pCurrentScene->GetMovie()).GetSkipRect();
    w.Click((skip.left + skip.right) / 2, (skip.top + skip.bottom) / 2);
}

CObj* BarButton(const char* label) {
    // Null while there is no inventory or no bar scene, which BarShowsSkip and BarShowsHint treat
    // as not shown.
    return g_pInventory && g_pInventory->m_pBarScene ? g_pInventory->m_pBarScene->FindObjectByLabel(label)
                                                     : nullptr;
}

// The hall's cabinet of the game shows its seal or not, once the hall takes input.
void NoteTheSeal(PlayScript& script, const std::string& game, bool& sealShown) {
    script.Then("the hall, and the " + game + "'s cabinet", [game, &sealShown] {
        // The step stays pending until the hall takes input, so the seal is read only there;
        // sealShown is held by reference and must outlive Run.
        if (!Ready("hall_puzzles"))
            return false;
        sealShown = Find("seal_" + game)->IsVisible();
        return true;
    });
}

// The journal's task that counts the solved puzzles of the hall ("N of sixteen"), or nothing.
std::string HallsTask() {
    // Takes the first text containing "of sixteen"; the empty result means none yet, which
    // ReadTheHallsTask treats as not ready.
    for (const std::string& text : Texts(g_pCurrentScene->GetTextManager()))
        if (text.find("of sixteen") != std::string::npos)
            return text;
    return "";
}

void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Clearing first keeps files that exist only in the destination from surviving the copy.
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

} // namespace

bool BarShowsSkip() {
    CObj* skip = BarButton("bar_skip");
    return g_pCurrentScene && g_pCurrentScene->ShowsInventory() && skip && skip->IsVisible();
}

bool BarShowsHint() {
    CObj* hint = BarButton("bar_hint");
    return g_pCurrentScene && g_pCurrentScene->ShowsInventory() && hint && hint->IsVisible();
}

// -1 also before the node info exists, so a tag read before start-up never matches 1.
int Tag(const char* name) {
    return g_pNodeInfo ? g_pNodeInfo->GetNodeTag(name) : -1;
}

// The old folder is captured in the initialiser, before SetGameFolder replaces it, so the
// destructor can restore it.
PuzzleHall::PuzzleHall() : m_previousFolder(GetGameFolder()) {
    sys::SetHeadlessSound(true);
    std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
    SetGameFolder(SAMPLE_GAME_DIR);
}

PuzzleHall::~PuzzleHall() {
    sys::SetManualClock(false);
    sys::SetHeadlessSound(false);
    SetGameFolder(m_previousFolder);
}

bool PuzzleHall::Run(PlayScript& script, uint32_t startClock) {
    // m_plays is not cleared here, so Plays counts across runs; clearing m_playing means any track
    // sounding in the first frame counts as newly started.
    sys::SetManualClock(true, startClock);
    m_playing.clear();
    SteppedWindow window(
        [&](SteppedWindow& w) {
            // Order per frame: sounds advance first, then starts are counted, then the script acts
            // on the same frame.
            PlayOnSounds(w.FrameMilliseconds());
            CountPlays();
            return script(w);
        },
        {1920, 1080}, kSessionFrames);
    // Focus and a mouse move to 683,384 are delivered first.
    window.Script({Event{EventType::FocusGained}, Event{EventType::MouseMove, 683, 384}});
    window.SetFrameMilliseconds(kFrameMilliseconds);
    // WinMain returns once the program quits, which happens after the script has run or the frame
    // budget is spent.
    EXPECT_EQ(WinMain(window), 0);
    // An empty Stalled() means no step waited in vain; otherwise the last step done is printed.
    EXPECT_EQ(script.Stalled(), "") << "the player got stuck; the last step done was: " << script.Last();
    return script.Finished();
}

// A sound counts as started when more of it plays on the effects channel than at the last frame.
void PuzzleHall::CountPlays() {
    std::map<std::string, int> playing;
    if (g_pAudioManager)
        for (int i = 0; const char* name = g_pAudioManager->GetTrackName(AUDIO_CHANNEL_EFFECTS, i); ++i)
            ++playing[name];
    // Only rises count, per name: last frame 2 copies, now 3, adds 1; a drop to 1 adds nothing,
    // and a later rise to 2 adds 1 again.
    for (const auto& [name, count] : playing)
        if (count > m_playing[name])
            m_plays[name] += count - m_playing[name];
    m_playing = playing;
}

int PuzzleHall::Plays(const std::string& sound) const {
    auto found = m_plays.find(sound);
    return found == m_plays.end() ? 0 : found->second;
}

void PuzzleHall::ReachHall(PlayScript& script) const {
    // Checked when the script is built, not when it plays, so the path is fixed by the saves
    // present before Run.
    const bool saved = std::filesystem::exists(CState::GetProfilePath(0));
    script.Then("the splash fades in", SplashShown, [](SteppedWindow& w) { Key(w, ' '); })
        .Then("the second logo", SecondLogoShown, [](SteppedWindow& w) { Key(w, ' '); });
    if (!saved)
        script
            .Then(
                "the first player's name", [] { return Ready("ui_name"); },
                [](SteppedWindow& w) {
                    // Types the first player's name, then Enter to confirm it.
                    for (char c : std::string("Ada"))
                        Key(w, c);
                    Key(w, '\r');
                })
            .Then(
                "the main menu", [] { return Ready("menu_main"); },
                [](SteppedWindow& w) { w.Click(683, 328); }) // Play
            .Then("the opening movie", MovieSkipShown, ClickMovieSkip)
            .Then(
                "the keeper's hall, and its first words",
                [] { return InScene("room_hall") && DialogueShown(); },
                [](SteppedWindow& w) { w.Click(683, 300); })
            .Then(
                "the question about tips", [] { return Ready("ui_yesno"); },
                [](SteppedWindow& w) { w.Click(833, 525); }); // No
    else
        script.Then(
            "the main menu", [] { return Ready("menu_main"); },
            [](SteppedWindow& w) { w.Click(683, 328); }); // Play: back where the player left
    // Both ways end in the hall of puzzles; the second check covers a resumed game that starts in
    // the keeper's hall, where the hall's hotspot is clicked.
    script.Until(
        "the hall of puzzles", [] { return Ready("hall_puzzles"); }, [] { return Ready("room_hall"); },
        [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_puzzle_hall"))); });
}

void PuzzleHall::OpenPuzzle(PlayScript& script, const std::string& game) {
    OpenPuzzleWhen(script, game, true);
}

void PuzzleHall::OpenPuzzleAsLeft(PlayScript& script, const std::string& game) {
    OpenPuzzleWhen(script, game, false);
}

void PuzzleHall::OpenPuzzleWhen(PlayScript& script, const std::string& game, bool skipOffered) {
    const std::string scene = "puzzle_" + game;
    script
        .Then(
            "the " + game + " cabinet", [] { return Ready("hall_puzzles"); },
            [game](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_place_" + game))); })
        .Then("the " + game + " close-up, with the bar", [this, scene, skipOffered] {
            // The bar's skip is required only when skipOffered is true; OpenPuzzleAsLeft passes
            // false, since a game left won offers no skip.
            CPuzzle* puzzle = g_pCurrentScene ? g_pCurrentScene->GetPuzzle() : nullptr;
            if (!Ready(scene.c_str()) || !puzzle || (skipOffered && !BarShowsSkip()))
                return false;
            // Stored in the member so that SavedBlock later knows which block to read.
            m_puzzleNumber = puzzle->GetPuzzleNumber();
            return true;
        });
}

void PuzzleHall::ChargeSkip(PlayScript& script) const {
    script
        .Then(
            "time passes", [] { return Idle(); },
            [](SteppedWindow& w) { w.SetFrameMilliseconds(kChargingFrameMilliseconds); })
        .Then(
            "the skip meter is full",
            [] { return Idle() && g_pInventory->m_fSkipCharge >= kFullMeter && BarShowsSkip(); },
            [](SteppedWindow& w) { w.SetFrameMilliseconds(kFrameMilliseconds); }, 400);
}

void PuzzleHall::PressSkip(PlayScript& script) const {
    script.Then(
        "presses the skip", [] { return Idle() && BarShowsSkip(); },
        [](SteppedWindow& w) { ClickAt(w, CentreOf(BarButton("bar_skip"))); });
}

void PuzzleHall::PressTheBarAfterTheWin(PlayScript& script, BarAfterTheWin& seen) const {
    script
        .Then(
            "time passes in the won game", [] { return Idle(); },
            [](SteppedWindow& w) { w.SetFrameMilliseconds(kChargingFrameMilliseconds); })
        .Then(
            "the bar's lamp is full",
            [&seen] {
                if (!Idle() || g_pInventory->m_fHintCharge < kFullMeter)
                    return false;
                // skipOffered is false only when the hint shows and the skip does not.
                seen.skipOffered = BarShowsSkip() || !BarShowsHint();
                seen.skipCharge = g_pInventory->m_fSkipCharge;
                return true;
            },
            [](SteppedWindow& w) {
                w.SetFrameMilliseconds(kFrameMilliseconds);
                // The lamp has the skip button's place.
                ClickAt(w, CentreOf(BarButton("bar_hint")));
            },
            400)
        .Then("the button's line", DialogueShown,
              [&seen](SteppedWindow& w) {
                  // Records which conversation the press started, then clicks the bar's edge so
                  // that no other button is hit while the line is closed.
                  seen.said = g_pDialogue->GetCurrentLine()->conversationId;
                  w.Click(kBarEdgeX, kBarEdgeY);
              })
        .Then("the line is closed", [] { return Idle() && !g_pDialogue->IsActive(); });
}

void PuzzleHall::TakeAndUse(PlayScript& script, const std::string& item, const std::string& take,
                            const std::string& target) const {
    script
        .Then(
            "takes the " + item,
            [take] { return Idle() && FindLabelled(take) && FindLabelled(take)->IsVisible(); },
            [take](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled(take))); })
        .Then(
            "the " + item + " lands in the bar",
            [item] {
                ScreenPoint slot;
                auto* bar = dynamic_cast<CAppInventory*>(g_pInventory);
                // Waits until no item is in flight and the item has a slot; the slot is looked up
                // again in the action because this local is gone by then.
                return Idle() && bar->GetFlightState() == CAppInventory::FlightNone &&
                       SlotOf(item.c_str(), slot);
            },
            [item](SteppedWindow& w) {
                ScreenPoint slot;
                SlotOf(item.c_str(), slot);
                ClickAt(w, slot);
            })
        .Then(
            "uses it", [item] { return Idle() && g_pInventory->m_pHeldItem == BarItem(item.c_str()); },
            [target](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled(target))); })
        .Then("the " + item + " is used",
              [item] { return Idle() && g_pInventory->IsItemUsed(item.c_str()); });
}

void PuzzleHall::SeeTheWin(PlayScript& script, const std::string& game, const std::string& tag,
                           WinSeen& seen) const {
    const std::string scene = "puzzle_" + game;
    script.Then("the " + game + " is won", [this, scene, tag, &seen] {
        // A tag value of 1 marks the game as won; the snapshot is taken on the first frame that
        // shows it.
        if (!Ready(scene.c_str()) || Tag(tag.c_str()) != 1)
            return false;
        seen = SeeWin(tag.c_str());
        return true;
    });
}

void PuzzleHall::ExpectOneWin(const WinSeen& seen) {
    // Fields in order: one win sound, tag 1, one solved puzzle, banner shown.
    constexpr WinSeen wonOnce = {1, 1, 1, true};
    EXPECT_EQ(seen, wonOnce) << "the win's sound, tag, node event and banner, once each";
}

void PuzzleHall::ExpectNothingToSkip(const BarAfterTheWin& seen) {
    EXPECT_FALSE(seen.skipOffered) << "a solved game has nothing to skip";
    EXPECT_EQ(seen.skipCharge, 0.0f) << "the skip meter stands still in a solved game";
    EXPECT_EQ(seen.said, "gen_nothing");
}

void PuzzleHall::LeaveForTheHall(PlayScript& script, const std::string& game, bool& sealShown) const {
    const std::string scene = "puzzle_" + game;
    script.Then(
        "leaves the " + game, [scene] { return Ready(scene.c_str()); },
        [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("puzzle_leave"))); });
    NoteTheSeal(script, game, sealShown);
}

void PuzzleHall::ComeBackAfterTheWin(PlayScript& script, const std::string& game, bool& sealShown) {
    ReachHall(script);
    NoteTheSeal(script, game, sealShown);
    OpenPuzzle(script, game);
}

void PuzzleHall::ReadTheHallsTask(PlayScript& script, std::string& task) const {
    script
        .Then(
            "opens the journal", [] { return Ready("hall_puzzles"); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(BarButton("bar_journal"))); })
        .Then(
            "the journal", [] { return Ready("journal_base"); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("tab_tasks"))); })
        .Then(
            "its task for the hall's puzzles",
            [&task] {
                task = Idle() ? HallsTask() : "";
                return !task.empty();
            },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("journal_close"))); })
        .Then("back in the hall", [] { return Ready("hall_puzzles"); });
}

void PuzzleHall::OverManySeeds(const std::string& game, int seeds, const std::function<void()>& look,
                               const std::function<void()>& check) {
    PlayScript first;
    // The first run creates the player and a save, so every seeded run below resumes the same
    // game.
    ReachHall(first);
    ASSERT_TRUE(Run(first));
    KeepSaves();
    for (int seed = 0; seed < seeds; ++seed) {
        SCOPED_TRACE(seed);
        RestoreSaves();
        PlayScript script;
        ReachHall(script);
        OpenPuzzle(script, game);
        script.Then("the " + game + " as it starts", [look] {
            look();
            return true;
        });
        // Each seed shifts the start clock by 7919 ms, e.g. seed 2 starts at 1000 + 15838 = 16838.
        ASSERT_TRUE(Run(script, kStartClock + 7919 * uint32_t(seed)));
        // check runs after each run, when look has filled in what it saw.
        check();
    }
}

ProfileRecord PuzzleHall::SavedProfile() const {
    // A separate CState reads profile 0 from disk, independent of the game's own state.
    CState saved;
    saved.m_options.currentProfile = 0;
    EXPECT_EQ(saved.LoadProfile(), 0);
    return saved.GetCurrentProfile();
}

std::vector<uint8_t> PuzzleHall::SavedBlock() const {
    // Guards the array index; -1 means OpenPuzzle never reached a close-up.
    if (m_puzzleNumber < 0 || m_puzzleNumber >= kPuzzleBlocks) {
        ADD_FAILURE() << "no game with a saved block was opened";
        return {};
    }
    ProfileRecord profile = SavedProfile();
    const uint8_t* block = profile.puzzleBlocks[m_puzzleNumber];
    // Copies exactly kPuzzleBlockSize bytes of that game's block.
    return std::vector<uint8_t>(block, block + kPuzzleBlockSize);
}

PuzzleHall::WinSeen PuzzleHall::SeeWin(const char* tag) const {
    CObj* banner = Find("solved_banner");
    // Plays covers every run so far, so a second win sound in any run shows up here.
    return WinSeen{Plays(kWinSound), Tag(tag), Tag("puzzles_solved"), banner && banner->IsVisible()};
}

bool PuzzleHall::SavedBlockCleared() const {
    const std::vector<uint8_t> block = SavedBlock();
    // An empty block, as returned on failure, does not count as cleared.
    return !block.empty() && std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; });
}

void PuzzleHall::KeepSaves() {
    // KeepSaves must run before RestoreSaves; otherwise the restore copies whatever m_keptSaves
    // already holds.
    CopyFolder(m_saves.Path(), m_keptSaves.Path());
}

void PuzzleHall::RestoreSaves() {
    CopyFolder(m_keptSaves.Path(), m_saves.Path());
}
