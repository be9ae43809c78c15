#pragma once
#include <vector>

// The bottles on the bar shelves of the sample's hall of puzzles (the scene puzzle_bottles): a click on a
// place picks its bottle, a click on another place swaps the two; bottle N belongs on place N.

class CObj;
class SteppedWindow;

constexpr int kBottles = 18;
// What ShelfOrder says of a place that shows no bottle, or two.
constexpr int kNoBottle = -1, kTwoBottles = -2;

// The place's hot spot, and the bottle of an id, counted from 0.
CObj* BottlePlace(int place);
CObj* Bottle(int id);
// The bottle the player sees on each place: the one whose bottom middle stands in the place.
std::vector<int> ShelfOrder();
bool InOrder(const std::vector<int>& order);
void ClickPlace(SteppedWindow& w, int place);

// The player puts the bottles back one by one: the first place that holds a stranger gets its own bottle
// from wherever it stands. Remembers the bottle picked and the last two places swapped.
struct BottleSorter {
    // The next click: the place to pick, or where the picked place's own bottle stands.
    void ClickNext(SteppedWindow& w);

    int picked = -1;
    int lastA = -1, lastB = -1;
};
