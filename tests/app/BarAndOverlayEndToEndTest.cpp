#include "LuggageRoom.h"

#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

using namespace luggage;

// In a room that shows the bar, the player picks a piece of the stacking game up and puts it down on the
// board with two clicks: the bar keeps only the presses on itself while the piece is carried.
TEST(BarAndOverlayEndToEnd, APieceCarriedOverABarSceneIsPutDownByTheNextClick) {
    TestGame game("room_luggage");
    AddRoom(game);

    enum Stage { Entering, PickedUp, OnBar, OverBoard, PutDown, Done } stage = Entering;
    bool heldAfterPickUp = false, heldAfterBarClick = false, heldAtEnd = true;
    size_t placed = 0;
    int waited = 0;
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
                heldAfterPickUp = stack->GetHeld() == &stack->GetPiece(2);
                w.Click(683, 720); // on the bar: the bar takes it, the piece stays carried
                stage = OnBar;
                return false;
            case OnBar:
                heldAfterBarClick = stack->GetHeld() == &stack->GetPiece(2);
                CarryOver(w, 2, 0, 0);
                stage = OverBoard;
                return false;
            case OverBoard:
                ClickCell(w, 2, 0, 0);
                stage = PutDown;
                return false;
            case PutDown:
                if (++waited < 3)
                    return false;
                heldAtEnd = stack->GetHeld() != nullptr;
                placed = stack->GetGrid().placed.size();
                stage = Done;
                return true;
            case Done:
                return true;
        }
        return true;
    });

    ASSERT_EQ(stage, Done) << "the room never opened";
    EXPECT_TRUE(heldAfterPickUp);
    EXPECT_TRUE(heldAfterBarClick);
    EXPECT_FALSE(heldAtEnd) << "the press outside the bar never reached the game";
    EXPECT_EQ(placed, 1u);
}
