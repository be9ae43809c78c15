#pragma once
#include "support/ScopedEnv.h"
#include "support/SteppedWindow.h"
#include "support/TempDir.h"

#include <string>

// The sample game (SAMPLE_GAME_DIR) played through the entry point, as TestGame plays a game of a test's
// own: a temporary save folder named after the sample's title, which a test may fill before it runs, and a
// headless window with headless sound whose step function acts between frames, on the manual clock.
class SampleGame {
public:
    static constexpr const char* kTitle = "Tavrinel 2";

    SampleGame();
    ~SampleGame();
    SampleGame(const SampleGame&) = delete;
    SampleGame& operator=(const SampleGame&) = delete;

    // Plays until the step says it is done; the exit status of WinMain.
    int Run(SteppedWindow::Step step);

    TempDir saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Str()};

private:
    std::string m_previousFolder;
};
