#pragma once
#include "core/EventLoop.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "game/AppInventory.h"
#include "platform/FontManager.h"
#include "scene/Obj.h"
#include "scene/ObjHotSpot.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "ui/Dialogue.h"
#include "ui/Interface.h"
#include "ui/Tutorial.h"

#include "support/AudioWorld.h"
#include "support/FakeTextures.h"
#include "support/InterpreterLog.h"
#include "support/RecordingDevice.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

// A scene whose overlay, flags and depth a test sets directly.
class InterfaceTestScene : public CScene {
public:
    InterfaceTestScene() { Load(nullptr); }
    void SetOverlay(CPuzzle* overlay) {
        delete m_pPuzzle;
        m_pPuzzle = overlay;
    }
    void SetFading(bool in, bool out) {
        m_bFadingIn = in;
        m_bFadingOut = out;
    }
};

// An overlay screen that writes every call into the log, as "overlay ..." lines, and answers as a test
// sets it.
class LoggingOverlay : public CPuzzle {
public:
    bool OnBeginDrag(int16_t x, int16_t y) override { return Log("drag", x, y), acceptsDrag; }
    void OnDragMove(int16_t x, int16_t y) override { Log("move", x, y); }
    bool OnDrop(int16_t x, int16_t y) override { return Log("drop", x, y), acceptsDrop; }
    bool IsDragging() override { return dragging; }
    void OnClick(int16_t x, int16_t y) override { Log("click", x, y); }
    bool OnRightClick(int16_t x, int16_t y) override { return Log("right", x, y), false; }
    void OnMouseUp(int16_t x, int16_t y) override { Log("up", x, y); }
    void OnChar(int ch) override;
    void OnKeyUp(int key) override;
    bool HidesCursorLabel() override { return hidesCursor; }

    bool acceptsDrag = false;
    bool acceptsDrop = false;
    bool dragging = false;
    bool hidesCursor = false;

private:
    static void Log(const char* what, int16_t x, int16_t y);
};

// What the interface tests share: a game folder with "text\interface.txt", the cursor pictures, the
// sounds and the inventory bar's scene in its packs; a font table of fixed-advance faces; the state; the
// main interpreter; the node data with the text-mode conversation "talk", the talk-mode conversation
// "chat" and the tip "tips"; the game's bar holding the item "key" in its first place; the main dialogue
// box and the tutorial; a recording device and a current scene that shows the bar. The interface and the
// rest are created by Start, after a test has chosen its text table.
class InterfaceWorld {
public:
    InterfaceWorld();
    ~InterfaceWorld();

    // Writes the interface text table (header line first), the art and the sounds, then creates the
    // interface, the bar, the dialogue box and the tutorial.
    void Start(const std::string& table = kDefaultTable);
    static const std::string kDefaultTable;

    // A hot spot (an object without art) over the rectangle, with an optional default action.
    CObjHotSpot* AddSpot(const char* name, RECT hit, const char* action = nullptr, float z = 100);
    // Runs the interpreter until its queue is empty or a command waits.
    void Pump();
    // A command that waits for the player: "conv talk", a text-mode line fully shown.
    void StartWaitingConversation();
    // A command that holds the player's input: "conv chat show", a talk-mode line fully shown.
    void StartTalk();
    // The bar puts its key on the cursor; whether an item is on the cursor.
    void HoldItem();
    bool ItemHeld() const { return bar && bar->m_pHeldItem; }
    // The tutorial shows its tips page.
    void ShowTips();

    // What happened, in order: the commands the interpreter started ("verb param1 ...") and the overlay's
    // calls ("overlay click 150,150").
    std::vector<std::string> Log() const;
    void ClearLog() { log.Clear(); }
    // The sounds started on the effects channel, oldest first.
    std::vector<std::string> Sounds() const;
    // The texts the interface queued for its last drawing.
    std::vector<TextItem> Texts() const;

    TempDir home;
    AudioWorld audio;
    std::unique_ptr<CState> state;
    InterpreterLog log;
    CEventLoop loop;
    CNodeInfo node;
    FakeTextures textures;
    RecordingDevice device;
    InterfaceTestScene scene;
    LoggingOverlay* overlay = nullptr;   // owned by the scene once AddOverlay ran
    std::unique_ptr<CFontManager> fonts; // five fonts of a fixed 10-pixel advance
    std::unique_ptr<CInterface> ui;
    std::unique_ptr<CAppInventory> bar;
    std::unique_ptr<CDialogue> box;
    std::unique_ptr<CTutorial> tutorial;

    LoggingOverlay& AddOverlay();
};
