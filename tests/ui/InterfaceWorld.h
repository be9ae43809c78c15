#pragma once
#include "core/EventLoop.h"
#include "core/State.h"
#include "platform/FontManager.h"
#include "scene/Obj.h"
#include "scene/ObjHotSpot.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "ui/Interface.h"

#include "support/AudioWorld.h"
#include "support/FakeTextures.h"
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

// An overlay screen that writes every call into a log and answers as a test sets it.
class LoggingOverlay : public CPuzzle {
public:
    explicit LoggingOverlay(std::vector<std::string>& log) : m_log(log) {}
    bool OnBeginDrag(int16_t x, int16_t y) override { return Log("overlay drag", x, y), acceptsDrag; }
    void OnDragMove(int16_t x, int16_t y) override { Log("overlay move", x, y); }
    bool OnDrop(int16_t x, int16_t y) override { return Log("overlay drop", x, y), acceptsDrop; }
    bool IsDragging() override { return dragging; }
    void OnClick(int16_t x, int16_t y) override { Log("overlay click", x, y); }
    bool OnRightClick(int16_t x, int16_t y) override { return Log("overlay right", x, y), false; }
    void OnMouseUp(int16_t x, int16_t y) override { Log("overlay up", x, y); }
    void OnChar(int ch) override { m_log.push_back("overlay char " + std::to_string(ch)); }
    void OnKeyUp(int key) override { m_log.push_back("overlay key " + std::to_string(key)); }
    bool HidesCursorLabel() override { return hidesCursor; }

    bool acceptsDrag = false;
    bool acceptsDrop = false;
    bool dragging = false;
    bool hidesCursor = false;

private:
    void Log(const char* what, int16_t x, int16_t y) {
        m_log.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string>& m_log;
};

// What the interface tests share: a game folder with "text\interface.txt", the cursor pictures and the
// "sounds\inv_use.ogg" effect in its packs, a font table of fixed-advance faces, the state, the main
// interpreter whose test verbs write into one log, a fake inventory bar, a recording device and a current
// scene that shows the bar. The interface itself is created by Start, after a test has chosen its text table.
class InterfaceWorld {
public:
    InterfaceWorld();
    ~InterfaceWorld();

    // Writes the interface text table (header line first) and the cursor pictures, then creates the
    // interface.
    void Start(const std::string& table = kDefaultTable);
    static const std::string kDefaultTable;

    // A hot spot (an object without art) over the rectangle, with an optional default action.
    CObjHotSpot* AddSpot(const char* name, RECT hit, const char* action = nullptr, float z = 100);
    // Runs the interpreter until its queue is empty or a command waits.
    void Pump();
    // A command that waits for the player: "conv" in text mode keeps the input gate open.
    void StartWaitingConversation();

    // Every verb the interpreter ran and every call into the fake bar, the overlay and the hot spots'
    // sounds, in order.
    std::vector<std::string> log;

    // The fake inventory bar.
    bool itemHeld = false;
    bool overBar = false;  // its hit test
    bool barTakes = false; // its click
    bool dialogueWaitsInTextMode = false;
    bool tutorialTips = false;
    // The texts the interface queued for its last drawing.
    std::vector<TextItem> Texts() const;

    TempDir home;
    AudioWorld audio;
    std::unique_ptr<CState> state;
    CEventLoop loop;
    FakeTextures textures;
    RecordingDevice device;
    InterfaceTestScene scene;
    LoggingOverlay* overlay = nullptr;   // owned by the scene once AddOverlay ran
    std::unique_ptr<CFontManager> fonts; // five fonts of a fixed 10-pixel advance
    std::unique_ptr<CInterface> ui;

    LoggingOverlay& AddOverlay();
};
