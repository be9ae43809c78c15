/*
 * Points the game folder at the sample game for as long as the object lives, and plays the game
 * through the entry point.
 */
#include "support/SampleGame.h"

#include "core/AppGlobals.h"
#include "core/PathResolver.h"

#include <cstdio>
#include <utility>

SampleGame::SampleGame() : m_previousFolder(GetGameFolder()) {
    // snprintf truncates the title to the global buffer's size and always terminates it.
    std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", kTitle);
    SetGameFolder(SAMPLE_GAME_DIR);
}

SampleGame::~SampleGame() {
    // Puts back the folder that was saved at construction.
    SetGameFolder(m_previousFolder);
}

int SampleGame::Run(SteppedWindow::Step step) {
    return PlayThroughEntryPoint(std::move(step));
}
