#pragma once
#include <string>
#include <vector>

class CObj;
class CTextManager;
struct InventoryItem;

// What the player sees of the running game, read between frames by the play-through.

class SteppedWindow;

// The current scene was loaded from a file whose path holds the name.
bool InScene(const char* name);
// ...and it has faded in and takes input.
bool Ready(const char* name);
// Whatever the scene, it has faded in and takes input.
bool Idle();
// The open scenes, bottom first, each by the name in its path.
std::vector<std::string> OpenSceneNames();
// The texts a queue draws this frame.
std::vector<std::string> Texts(const CTextManager& queue);
// Some text of the queue holds the part.
bool Shows(const CTextManager& queue, const std::string& part);
// The current scene's object whose name holds the part (or whose label is it); null when there is none.
CObj* Find(const std::string& namePart);
CObj* FindLabelled(const std::string& label);
// Where a click lands on an object: the centre of its hit area, or of its picture.
struct ScreenPoint {
    int x = 0, y = 0;
};
ScreenPoint CentreOf(CObj* object);
ScreenPoint PictureCentreOf(CObj* object);
void ClickAt(SteppedWindow& window, ScreenPoint point);
// The bar's item of that name, null when the node has none.
InventoryItem* BarItem(const char* name);
// The centre of the bar slot that shows the item; false when the item is not in a visible slot.
bool SlotOf(const char* name, ScreenPoint& point);
// A line of the main dialogue box is fully shown.
bool DialogueShown();
// A sound of that name is playing.
bool Playing(const char* sound);
// The headless sound device plays on by the milliseconds of a frame, so sounds end when they would and the
// effects channel has room for the next one.
void PlayOnSounds(int milliseconds);
