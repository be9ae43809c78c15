#include "LuggageRoom.h"

#include "core/EventLoop.h"
#include "core/ProfileRecord.h"
#include "core/State.h"

#include "support/GameLooks.h"
#include "support/SampleGame.h"
#include "support/SamplePlay.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

using namespace luggage;

// A saved player packs a piece of the stacking game and closes the window with the game still open. The
// profile keeps the game's block, and the next time the game starts the piece is on the board.
TEST(QuitEndToEnd, AMiniGameOpenAtQuitIsSavedAndFoundAgain) {
    TestGame game("room_luggage");
    AddRoom(game);
    game.AddPlayer("Ann");

    enum Stage { Entering, PickedUp, OverBoard, PutDown, Done } stage = Entering;
    size_t placedAtQuit = 0;
    game.Run([&](SteppedWindow& w) {
        CAppPuzzleStack* stack = ReadyStack();
        switch (stage) {
            case Entering:
                if (!stack)
                    return false;
                ClickPiece(w, 2);
                stage = PickedUp;
                return false;
            case PickedUp:
                CarryOver(w, 2, 1, 1);
                stage = OverBoard;
                return false;
            case OverBoard:
                ClickCell(w, 2, 1, 1);
                stage = PutDown;
                return false;
            case PutDown:
                placedAtQuit = stack->GetGrid().placed.size();
                stage = Done;
                return true; // the window closes
            case Done:
                return true;
        }
        return true;
    });
    ASSERT_EQ(stage, Done) << "the room never opened";
    ASSERT_EQ(placedAtQuit, 1u);

    const ProfileRecord saved = game.SavedProfile();
    EXPECT_STREQ(saved.name, "Ann");
    const uint8_t* block = saved.puzzleBlocks[kBlock];
    EXPECT_TRUE(std::any_of(block, block + kPuzzleBlockSize, [](uint8_t b) { return b != 0; }))
        << "the open game's block was not saved";

    bool found = false, placed = false;
    float x = 0, y = 0;
    game.Run([&](SteppedWindow&) {
        CAppPuzzleStack* stack = ReadyStack();
        if (!stack)
            return false;
        found = true;
        const auto& onBoard = stack->GetGrid().placed;
        placed = std::find(onBoard.begin(), onBoard.end(), &stack->GetPiece(2)) != onBoard.end();
        x = stack->GetPiece(2).image->m_vPos.x;
        y = stack->GetPiece(2).image->m_vPos.y;
        return true;
    });
    ASSERT_TRUE(found) << "the room never opened again";
    EXPECT_TRUE(placed);
    EXPECT_EQ(x, kBoardX + kCell);
    EXPECT_EQ(y, kBoardY + kCell);
}

// In the sample's options dialog the player sets both volumes, turns the game's cursor off and holds items to
// the other side, and closes the window with the dialog still open. All of it took effect at once, so all
// of it is what the game finds again.
TEST(QuitEndToEnd, OptionsChangedInTheOpenDialogAreSavedAtQuit) {
    SampleGame game;
    {
        CState state; // music 7, effects 7, the game's cursor, items held to the first side
        state.NewGame();
        std::snprintf(state.GetCurrentProfile().name, kProfileNameSize, "Ada");
        state.CommitProfile();
        state.SaveOptions();
    }

    enum Stage { Menu, Options, Changed, Done } stage = Menu;
    ToTheMainMenu toMenu;
    game.Run([&](SteppedWindow& w) {
        switch (stage) {
            case Menu:
                if (!toMenu(w))
                    return false;
                w.Click(683, 398); // the menu's "Options" button
                stage = Options;
                return false;
            case Options:
                if (!Ready("ui_options"))
                    return false;
                // Ten levels 30 pixels apart from x = 583; the effects track lies 67 pixels below the
                // music's.
                w.Click(583 + 30 * 2, 275);
                w.Click(583 + 30 * 4, 275 + 67);
                w.Click(603, 440); // the game's cursor
                w.Click(603, 490); // the side of a held item
                stage = Changed;
                return false;
            case Changed:
                if (!Ready("ui_options") || g_pEventLoop->IsBusy())
                    return false;
                stage = Done;
                return true; // the window closes, the dialog still open
            case Done:
                return true;
        }
        return true;
    });
    ASSERT_EQ(stage, Done);

    CState again;
    again.LoadOptions();
    EXPECT_EQ(again.m_options.musicLevel, 2);
    EXPECT_EQ(again.m_options.soundLevel, 4);
    EXPECT_EQ(again.m_options.drawnCursor, 0);
    EXPECT_EQ(again.m_options.dragOffsetSide, 1);
}
