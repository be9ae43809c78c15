#pragma once
#include "support/GameLooks.h"
#include "support/PlayScript.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include "core/ProfileRecord.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// The sample game on its generated data, played through WinMain for the puzzles of the hall of puzzles: a
// fresh save folder for each test, the manual clock, and the headless sound device played on in step with
// the clock (so sounds end when they would, and the effects channel does not fill up). The player's input
// goes in as events at screen points (SteppedWindow's Click, Drag and Carry); what the test checks is what
// the player sees and hears, and what lands on disk.
//
//     PlayScript script;
//     ReachHall(script);
//     OpenPuzzle(script, "bottles");
//     script.Then("picks a bottle", Idle, [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_place_01")));
//     }); ASSERT_TRUE(Run(script)); // the program quits once the script has run EXPECT_EQ(Plays(kWinSound),
//     0); PlayScript again;         // ...and starts again on the same save folder ReachHall(again);
class PuzzleHall : public ::testing::Test {
protected:
    static constexpr const char* kWinSound = "sounds\\puzzle_win.ogg";
    // The millisecond clock at start-up; the game seeds its random numbers with it.
    static constexpr uint32_t kStartClock = 1000;
    // Thirty frames a second of game time.
    static constexpr int kFrameMilliseconds = 33;

    PuzzleHall();
    ~PuzzleHall() override;

    // Starts the program, plays the script and quits (the window closes) once the script has run. False
    // when the player got stuck: the step that stalled is reported.
    bool Run(PlayScript& script, uint32_t startClock = kStartClock);

    // From the splash to the hall of puzzles, ready for input. On a fresh save folder the first player is
    // named, the opening movie skipped, tips refused and the keeper's hall's door to the hall taken; with
    // a saved game, "Play" resumes it (through the keeper's hall when the player left there).
    void ReachHall(PlayScript& script) const;
    // Clicks the game's cabinet in the hall and waits until its close-up (the scene puzzle_<game>) takes
    // input with the bar shown. Remembers the game's saved-block number for SavedBlock.
    void OpenPuzzle(PlayScript& script, const std::string& game);
    // The same, waiting only until the close-up takes input, whatever the bar offers: a game left with its
    // winning move made may come back won.
    void OpenPuzzleAsLeft(PlayScript& script, const std::string& game);
    // Time passes (long frames) until the skip meter is full and the bar offers the skip.
    void ChargeSkip(PlayScript& script) const;
    // Clicks the bar's skip button.
    void PressSkip(PlayScript& script) const;
    // What the bar offers in a game the player has won, and what its button says when pressed.
    struct BarAfterTheWin {
        bool skipOffered = true;
        float skipCharge = -1;
        std::string said; // the conversation the press started
    };
    // In a won game, time passes (long frames) until the bar's lamp is full; then the player presses the
    // bar's button where the skip was, and the line it starts is read and closed.
    void PressTheBarAfterTheWin(PlayScript& script, BarAfterTheWin& seen) const;
    // The bar treated the won game as an ordinary scene: the lamp instead of the skip, the skip meter left
    // empty by the win, and nothing more to find.
    static void ExpectNothingToSkip(const BarAfterTheWin& seen);
    // The player clicks the thing labelled `take` (it flies into the bar as the item), picks the item from
    // the bar and uses it on the object labelled `target`; done once the item is used up.
    void TakeAndUse(PlayScript& script, const std::string& item, const std::string& take,
                    const std::string& target) const;

    // What the player sees of a game's win, read while its close-up shows: how often the win sound has
    // played, the game's node tag, the count of solved puzzles and the banner.
    struct WinSeen {
        int sounds = -1, tag = -1, solved = -1;
        bool banner = false;
        bool operator==(const WinSeen&) const = default;
        friend void PrintTo(const WinSeen& w, std::ostream* out) {
            *out << "sounds " << w.sounds << ", tag " << w.tag << ", solved " << w.solved << ", banner "
                 << w.banner;
        }
    };
    // What the player sees of the win now, in the game's close-up, the game's node tag being `tag`.
    WinSeen SeeWin(const char* tag) const;
    // Waits in the game's close-up until the game's tag is set, and notes the win.
    void SeeTheWin(PlayScript& script, const std::string& game, const std::string& tag, WinSeen& seen) const;
    // The first win of the hall came once: one sound, the tag set, its node event counting one solved game,
    // and the banner.
    static void ExpectOneWin(const WinSeen& seen);
    // The player leaves the game's close-up by its way back; the hall's cabinet of the game shows its seal
    // or not (noted in `sealShown`).
    void LeaveForTheHall(PlayScript& script, const std::string& game, bool& sealShown) const;
    // Starts again after a win: from the splash to the hall, which shows the game's seal or not (noted in
    // `sealShown`), and into the game, ready for input.
    void ComeBackAfterTheWin(PlayScript& script, const std::string& game, bool& sealShown);
    // In the hall, the player opens the journal from the bar and its tasks; the task that counts the hall's
    // solved puzzles is read (into `task`), and the journal closed again.
    void ReadTheHallsTask(PlayScript& script, std::string& task) const;
    // Every start seeds the random numbers from the clock. For each of the seeds, starts on the save folder
    // as it was before the game was first opened, opens the game and looks at it once it takes input; `check`
    // then judges what was seen, after the run.
    void OverManySeeds(const std::string& game, int seeds, const std::function<void()>& look,
                       const std::function<void()>& check);

    // How often the runs so far started a sound on the effects channel.
    int Plays(const std::string& sound) const;
    // The first player's profile as it lies on disk.
    ProfileRecord SavedProfile() const;
    // The saved block, as it lies on disk, of the game OpenPuzzle opened last.
    std::vector<uint8_t> SavedBlock() const;
    // ...holds nothing: a won game keeps no block.
    bool SavedBlockCleared() const;

    // Keeps a copy of the save folder as it is, and puts it back (for runs that must start alike).
    void KeepSaves();
    void RestoreSaves();

private:
    void CountPlays();
    void OpenPuzzleWhen(PlayScript& script, const std::string& game, bool skipOffered);

    TempDir m_saves;
    TempDir m_keptSaves;
    ScopedEnv m_dataHome{"XDG_DATA_HOME", m_saves.Str()};
    std::string m_previousFolder;
    // Sounds on the effects channel at the last frame, and how often each has started.
    std::map<std::string, int> m_playing;
    std::map<std::string, int> m_plays;
    int m_puzzleNumber = -1;
};

// The bar is shown with the current scene, and offers the skip rather than the hint.
bool BarShowsSkip();
// ...and offers the hint rather than the skip.
bool BarShowsHint();
// The value of a node tag of the running game (-1 for an unknown tag).
int Tag(const char* name);
// The current scene's overlay as the mini-game class, or null.
template <class Puzzle> Puzzle* CurrentPuzzle() {
    return g_pCurrentScene ? dynamic_cast<Puzzle*>(g_pCurrentScene->GetPuzzle()) : nullptr;
}
