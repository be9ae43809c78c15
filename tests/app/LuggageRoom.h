#pragma once
#include "game/AppPuzzleStack.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <cstdint>
#include <string>
#include <vector>

// A room that shows the inventory bar and holds the stacking game, number 3 of the profile's blocks: the
// board's top-left at (100, 60), 544 pixels square, and the ten pieces in three columns to its right, all
// above the bar.
namespace luggage {

constexpr int kBoardX = 100, kBoardY = 60;
constexpr int kCell = CAppPuzzleStack::kCellSize;
constexpr int kBlock = 3;
// Each piece's size in cells.
constexpr int kSizes[CAppPuzzleStack::kPieceCount][2] = {{8, 4}, {6, 4}, {4, 4}, {7, 2}, {6, 2},
                                                         {3, 2}, {8, 2}, {4, 2}, {4, 6}, {2, 4}};

inline int HomeX(int piece) {
    return 680 + 215 * (piece % 3);
}
inline int HomeY(int piece) {
    return 20 + 150 * (piece / 3);
}

inline void AddRoom(TestGame& game, const std::vector<std::vector<uint8_t>>& moreObjects = {}) {
    game.AddTable("puzzles", "puzzles\npuz_stack\tpuz_stack\t0\t" + std::to_string(kBlock) + "\n");
    SceneWriter scene;
    scene.Scen(ScenePathOf("room_luggage")).Show(1).Puzz("puz_stack");
    ObjectRecord grid;
    grid.name = "scenes\\room\\grid.png";
    grid.label = "game_grid";
    grid.left = kBoardX, grid.top = kBoardY, grid.right = kBoardX + 10, grid.bottom = kBoardY + 10;
    game.AddImage(grid.name, 10, 10);
    scene.Object(ObjectWriter::Sprite(grid));
    for (int i = 0; i < CAppPuzzleStack::kPieceCount; ++i) {
        for (const char* look : {"Luggage_", "Luggage_outline_"}) {
            ObjectRecord piece;
            piece.name = std::string("scenes\\room\\") + look + std::to_string(i + 1) + ".png";
            piece.x = float(HomeX(i));
            piece.y = float(HomeY(i));
            game.AddImage(piece.name, kCell * kSizes[i][0], kCell * kSizes[i][1]);
            scene.Object(ObjectWriter::Sprite(piece));
        }
    }
    for (const std::vector<uint8_t>& object : moreObjects)
        scene.Object(object);
    game.AddScene("room_luggage", scene.Done().Bytes());
    game.AddBar();
}

inline CAppPuzzleStack* Stack() {
    return g_pCurrentScene ? dynamic_cast<CAppPuzzleStack*>(g_pCurrentScene->GetPuzzle()) : nullptr;
}

// The stacking game once its room has faded in and takes the player's input; null before.
inline CAppPuzzleStack* ReadyStack() {
    return Ready("room_luggage") ? Stack() : nullptr;
}

// A click in the middle of a piece at home: the player picks it up.
inline void ClickPiece(SteppedWindow& w, int piece) {
    w.Click(HomeX(piece) + kCell * kSizes[piece][0] / 2, HomeY(piece) + kCell * kSizes[piece][1] / 2);
}

// Where the mouse carries a piece so that its top-left lies a little inside a cell of the board (the piece
// follows the mouse by its middle).
inline int CarryX(int piece, int column) {
    return kBoardX + kCell * column + kCell * kSizes[piece][0] / 2 + 8;
}
inline int CarryY(int piece, int row) {
    return kBoardY + kCell * row + kCell * kSizes[piece][1] / 2 + 8;
}

// The mouse carries the held piece over a cell; a frame later a click there puts it down.
inline void CarryOver(SteppedWindow& w, int piece, int column, int row) {
    w.Push(w.MouseEvent(sys::EventType::MouseMove, CarryX(piece, column), CarryY(piece, row)));
}
inline void ClickCell(SteppedWindow& w, int piece, int column, int row) {
    w.Click(CarryX(piece, column), CarryY(piece, row));
}

} // namespace luggage
