#pragma once
#include "support/GameLooks.h"

#include <string>
#include <vector>

// What a player of the sample chapter looks at and does, beside the general looks of GameLooks.h: typed
// keys, the tips, the conversations, the bar's take flight and the hidden-object scenes' find lists.

class CAppInventory;
class CPuzzleHog;
class CState;
class SteppedWindow;
struct ProfileRecord;

// Ann, the sample's saved player, resumes in the keeper's hall with the keeper met and tips off: the current
// profile of `state`, made a new game's, which the caller may add to before it saves it.
ProfileRecord& PlayerInTheHall(CState& state);

// A key typed (a character event), and a text typed key by key.
void Key(SteppedWindow& w, int key);
void Type(SteppedWindow& w, const std::string& text);
// From the start of the game to the main menu: a key once the splash has faded in. True once the menu
// takes input and no script runs.
struct ToTheMainMenu {
    bool keyed = false;
    bool operator()(SteppedWindow& w);
};
// The tip of that key is up and fully shown.
bool Tip(const char* key);
// A click in the middle of the tip's text: it turns the page.
void ClickTip(SteppedWindow& w);
// The line of the conversation is fully shown.
bool Talking(const char* conversation, int line);
CAppInventory* Bar();
// No taken thing is flying into the bar.
bool FlightOver();
// The current scene's hidden-object game, or null.
CPuzzleHog* Hog();
// The labels of the find list as the list panel draws them this frame.
std::vector<std::string> ListedLabels();
// Clicks the next thing of the find list that lies in the open; false when none is left.
bool FindNext(SteppedWindow& w);
