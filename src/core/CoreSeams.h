#pragma once
#include <string>

struct InventoryItem;

// What the script interpreter, the node data and the profile reach in the layers above them. Each seam is a
// small abstract class that the class giving the service derives from, and an accessor that the composition
// root (app/Services.cpp) defines: it returns the live singleton, or null while the game has none (before
// start-up, after shutdown, in a test world that did not make one). A build that leaves an accessor out
// does not link, and nothing but the composition root can answer it.

// The inventory bar (CInventory), as the node data, the profile and the interpreter reach it.
class IScriptInventory {
public:
    // The node loader hands each item row over; the bar takes ownership of the record.
    virtual void AddNodeItem(InventoryItem* item) = 0;
    // Deletes every item record.
    virtual void ClearItems() = 0;
    virtual void OnNodeLoaded() = 0;
    // The hint and skip meters, 0..90.
    virtual void GetMeterCharges(float& hint, float& skip) const = 0;
    virtual void SetMeterCharges(float hint, float skip) = 0;
    // A left press (virtual-screen pixels) while the interpreter is busy.
    virtual void OnBusyClick(short x, short y) = 0;

protected:
    ~IScriptInventory() = default;
};
IScriptInventory* ScriptInventory();

// The main dialogue box (CDialogue).
class IScriptDialogue {
public:
    // A left press (virtual-screen pixels) while the interpreter is busy.
    virtual void OnBusyClick(short x, short y) = 0;
    // Active in text mode (not talk mode, not a caption box): a "conv" waiting on it lets input pass.
    virtual bool WaitsInTextMode() const = 0;
    // A conversation is on screen, or the script of one of its lines still runs.
    virtual bool IsRunning() const = 0;

protected:
    ~IScriptDialogue() = default;
};
IScriptDialogue* ScriptDialogue();

// The tutorial tips (CTutorial).
class IScriptTutorial {
public:
    // A left press (virtual-screen pixels) while the interpreter is busy.
    virtual void OnBusyClick(short x, short y) = 0;
    // Whether the player's input may pass while a "tutorial" command waits on the tip.
    virtual bool IsInputAllowed() const = 0;

protected:
    ~IScriptTutorial() = default;
};
IScriptTutorial* ScriptTutorial();

// The scene manager (CSceneManager).
class IScriptScenes {
public:
    // The current scene shows a full-screen movie and the point (virtual-screen pixels) is on its skip
    // button.
    virtual bool IsOnMovieSkipButton(float x, float y) const = 0;
    // The next scene change starts the music playlist again.
    virtual void SetMusicRestart(bool restart) = 0;
    // An open scene asks a question and waits for the player's answer.
    virtual bool AwaitsAnswer() const = 0;

protected:
    ~IScriptScenes() = default;
};
IScriptScenes* ScriptScenes();

// Tells the player of a failure the data does not describe (a save that cannot be written), in a message
// box over the game's window, or on standard error while there is none. The text is UTF-8: paths go in as
// they are, a text of the game's data (Windows-1252) through sys::Win1252ToUtf8.
void TellPlayer(const std::string& text);
