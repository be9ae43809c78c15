#include "app/WinMain.h"
#include "game/AppPuzzleStack.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each luggage piece's size in cells of 32 pixels.
const int kSizes[CAppPuzzleStack::kPieceCount][2] = {{8, 4}, {6, 4}, {4, 4}, {7, 2}, {6, 2},
                                                     {3, 2}, {8, 2}, {4, 2}, {4, 6}, {2, 4}};
constexpr int kBoardX = 100, kBoardY = 60; // 544 by 544 pixels from here

std::vector<uint8_t> Sprite(const std::string& name, const char* label, float x, float y) {
    ObjectRecord record;
    record.name = name;
    record.label = label;
    record.x = x;
    record.y = y;
    return ObjectWriter::Sprite(record);
}

// A room that shows the inventory bar and holds the stacking game: the board's top-left at (100, 60), the
// ten pieces in three columns to its right, all above the bar.
void AddLuggageRoom(TestGame& game) {
    SceneWriter scene;
    scene.Scen(ScenePathOf("room_luggage")).Show(1).Puzz("puz_stack");
    ObjectRecord grid;
    grid.name = "scenes\\room\\grid.png";
    grid.label = "game_grid";
    grid.left = kBoardX, grid.top = kBoardY, grid.right = kBoardX + 10, grid.bottom = kBoardY + 10;
    game.AddImage(grid.name, 10, 10);
    scene.Object(ObjectWriter::Sprite(grid));
    for (int i = 0; i < CAppPuzzleStack::kPieceCount; ++i) {
        const float x = float(680 + 215 * (i % 3)), y = float(20 + 150 * (i / 3));
        for (const char* look : {"Luggage_", "Luggage_outline_"}) {
            const std::string name = std::string("scenes\\room\\") + look + std::to_string(i + 1) + ".png";
            game.AddImage(name, 32 * kSizes[i][0], 32 * kSizes[i][1]);
            scene.Object(Sprite(name, "", x, y));
        }
    }
    game.AddScene("room_luggage", scene.Done().Bytes());
}

CAppPuzzleStack* Stack() {
    return g_pCurrentScene ? dynamic_cast<CAppPuzzleStack*>(g_pCurrentScene->GetPuzzle()) : nullptr;
}

} // namespace

// In a room that shows the bar, the player picks a piece of the stacking game up and puts it down on the
// board with two clicks: the bar keeps only the presses on itself while the piece is carried.
TEST(BarAndOverlayEndToEnd, APieceCarriedOverABarSceneIsPutDownByTheNextClick) {
    TestGame game("room_luggage");
    AddLuggageRoom(game);
    game.AddBar();

    enum Stage { Entering, PickedUp, OnBar, OverBoard, PutDown, Done } stage = Entering;
    const int cell = CAppPuzzleStack::kCellSize;
    bool heldAfterPickUp = false, heldAfterBarClick = false, heldAtEnd = true;
    size_t placed = 0;
    int waited = 0;
    game.Run([&](SteppedWindow& w) {
        CAppPuzzleStack* stack = Stack();
        switch (stage) {
            case Entering:
                if (!SceneReady("room_luggage") || !stack)
                    return false;
                // The third piece, four cells square, by its middle.
                w.Click(680 + 430 + 2 * cell, 20 + 2 * cell);
                stage = PickedUp;
                return false;
            case PickedUp:
                heldAfterPickUp = stack->GetHeld() == &stack->GetPiece(2);
                w.Click(683, 720); // on the bar: the bar takes it, the piece stays carried
                stage = OnBar;
                return false;
            case OnBar:
                heldAfterBarClick = stack->GetHeld() == &stack->GetPiece(2);
                // The piece follows the mouse: its top-left into the board's first cell.
                w.Push(
                    w.MouseEvent(sys::EventType::MouseMove, kBoardX + 2 * cell + 8, kBoardY + 2 * cell + 8));
                stage = OverBoard;
                return false;
            case OverBoard:
                w.Click(kBoardX + 2 * cell + 8, kBoardY + 2 * cell + 8);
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
