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
    // Time passes (long frames) until the skip meter is full and the bar offers the skip.
    void ChargeSkip(PlayScript& script) const;
    // Clicks the bar's skip button.
    void PressSkip(PlayScript& script) const;

    // How often the runs so far started a sound on the effects channel.
    int Plays(const std::string& sound) const;
    // The first player's profile as it lies on disk.
    ProfileRecord SavedProfile() const;
    // The saved block, as it lies on disk, of the game OpenPuzzle opened last.
    std::vector<uint8_t> SavedBlock() const;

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
    // The first win of the hall: one sound, the tag set, one puzzle solved, the banner shown.
    static constexpr WinSeen kWonOnce = {1, 1, 1, true};
    WinSeen SeeWin(const char* tag) const;
    // The saved block of the game OpenPuzzle opened last is all zeros, as a won game leaves it.
    bool BlockCleared() const;

    // Keeps a copy of the save folder as it is, and puts it back (for runs that must start alike).
    void KeepSaves();
    void RestoreSaves();

private:
    void PlayOnSounds(int milliseconds);
    void CountPlays();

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
// The value of a node tag of the running game (-1 for an unknown tag).
int Tag(const char* name);
// The current scene's overlay as the mini-game class, or null.
template <class Puzzle> Puzzle* CurrentPuzzle() {
    return g_pCurrentScene ? dynamic_cast<Puzzle*>(g_pCurrentScene->GetPuzzle()) : nullptr;
}
