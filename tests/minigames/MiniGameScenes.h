#pragma once
#include "GameTestWorld.h"

#include <vector>

// Small complete scenes of the mini-games: every object each game looks for, plainly laid out, with their
// images added to the world. A test may add objects of its own and ends the scene with Done().
namespace MiniGameScenes {

// Twelve plain tiles and the four shapes at home in the first row, with their lights.
SceneWriter Chest(GameTestWorld& world);
// Buttons 1 to `buttons` in a row and the turned handle.
SceneWriter DoorLock(GameTestWorld& world, int buttons);
// Jewel N stands in setting N - 1; the jewels of the settings given are yellow, the others red.
SceneWriter Gate(GameTestWorld& world, const std::vector<int>& yellowSettings = {2, 3, 4, 9});
SceneWriter Hour(GameTestWorld& world);
// Fifteen balls in a row at y 500, ball N at x 50 N, and six pockets of three spots.
SceneWriter Pool(GameTestWorld& world);
SceneWriter Stack(GameTestWorld& world);
// Sixteen tiles of 90 pixels, cell c at (400 + 100 (c % 4), 150 + 100 (c / 4)).
SceneWriter Tiles(GameTestWorld& world);
SceneWriter Watch(GameTestWorld& world);
// Anchor 0 a hub joined both ways to anchors 1 to 4, the homes of pieces 1 to 4.
SceneWriter Wheel(GameTestWorld& world);
// Switch k lights the light numbered lightOf[k - 1].
SceneWriter Wires(GameTestWorld& world, const std::vector<int>& lightOf);

} // namespace MiniGameScenes
