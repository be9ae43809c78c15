/*
 * Maps an overlay word to a newly built game overlay. A fixed table pairs each word with a creator
 * made from the Make template, and CreateAppPuzzle walks that table in order, comparing words
 * without regard to case. A null word, or a word that matches no entry, yields null.
 */
#include "game/AppPuzzleFactory.h"

#include "game/AppPuzzleBar.h"
#include "game/AppPuzzleChest.h"
#include "game/AppPuzzleClock.h"
#include "game/AppPuzzleDarts.h"
#include "game/AppPuzzleDoorLock.h"
#include "game/AppPuzzleGate.h"
#include "game/AppPuzzleHour.h"
#include "game/AppPuzzlePacking.h"
#include "game/AppPuzzlePaintings.h"
#include "game/AppPuzzlePool.h"
#include "game/AppPuzzleStack.h"
#include "game/AppPuzzleSuitcase.h"
#include "game/AppPuzzleTiles.h"
#include "game/AppPuzzleWatch.h"
#include "game/AppPuzzleWheel.h"
#include "game/AppPuzzleWires.h"
#include "game/JournalMap.h"
#include "scene/Puzzle.h"

#include <strings.h>

namespace {

using Create = CPuzzle* (*)();

// One instance of this template per overlay class lets each table entry hold a plain function
// pointer. The object is created with new and handed to the caller.
template <class T> CPuzzle* Make() {
    return new T();
}

struct GamePuzzle {
    const char* word;
    Create create; // null until the class is part of the game
};

// Searched in this order.
// clang-format off: one overlay a line
const GamePuzzle kGamePuzzles[] = {
    {"map", Make<CJournalMap>},
    {"puz_doorlock", Make<CAppPuzzleDoorLock>},
    {"puz_wheel", Make<CAppPuzzleWheel>},
    {"puz_watch", Make<CAppPuzzleWatch>},
    {"puz_suitcase", Make<CAppPuzzleSuitcase>},
    {"puz_paintings", Make<CAppPuzzlePaintings>},
    {"puz_bar", Make<CAppPuzzleBar>},
    {"puz_darts", Make<CAppPuzzleDarts>},
    {"puz_pack", Make<CAppPuzzlePacking>},
    {"puz_tiles", Make<CAppPuzzleTiles>},
    {"puz_gate", Make<CAppPuzzleGate>},
    {"puz_stack", Make<CAppPuzzleStack>},
    {"puz_wires", Make<CAppPuzzleWires>},
    {"puz_chest", Make<CAppPuzzleChest>},
    {"puz_hour", Make<CAppPuzzleHour>},
    {"puz_pool", Make<CAppPuzzlePool>},
    {"puz_clock", Make<CAppPuzzleClock>},
};
// clang-format on

} // namespace

CPuzzle* CreateAppPuzzle(const char* word) {
    // This check comes first because strcasecmp needs two valid strings.
    if (!word)
        return nullptr;
    // The whole word must match: "PUZ_CLOCK" finds "puz_clock", but "puz_clock2" finds nothing. If
    // two entries share a word, the earlier one wins.
    for (const GamePuzzle& entry : kGamePuzzles)
        if (strcasecmp(entry.word, word) == 0)
            return entry.create ? entry.create() : nullptr;
    return nullptr;
}
