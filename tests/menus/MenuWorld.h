#pragma once
#include "core/EventLoop.h"
#include "core/State.h"
#include "platform/FontManager.h"
#include "scene/Scene.h"
#include "ui/Interface.h"

#include "support/AudioWorld.h"
#include "support/FakeTextures.h"
#include "support/InterpreterLog.h"
#include "support/RecordingDevice.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

class CObj;

// What the menu and dialog tests share: a save folder, the state, the audio manager on the headless
// output with the clank in its packs, a text pack whose tables a test writes before Start, fake art,
// a table of eleven fixed 10 by 20 fonts (so one line of text is 20 pixels high), the interface layer
// with the text table, one empty scene (the dialog's own) and the main interpreter, whose log shows the
// commands the dialogs ran. There is no scene manager: scene commands complete at once and change nothing.
class MenuWorld {
public:
    static constexpr int kLineHeight = 20;
    static constexpr int kKnobWidth = 20;

    MenuWorld();
    ~MenuWorld();

    // A text table "text\<name>.txt" of the text pack; written by Start.
    void AddText(const std::string& name, const std::string& contents);
    // A scene file "scenes\<prefix>\<name>.kvi" of the scenes pack; written by Start.
    void AddScene(const std::string& name, const std::vector<uint8_t>& bytes);
    // Writes the packs, creates the interface layer (which reads the text table) and loads the scene.
    void Start(const char* argument = "");

    // An object of the scene with a hit rectangle, found by name or by its default label.
    CObj* AddBox(const char* name, const char* label, RECT rect);

    // Runs what the interpreter has queued, with the interface, in frames of a tenth of a second until it
    // is idle (or ten seconds have passed).
    void RunScripts();
    // After RunScripts, the "scene", "fade", "action", "wait", "quit", "skip", "tutorial" and "options"
    // commands started since the last call, as "verb word1 word2 ...".
    std::vector<std::string> TakeCommands();
    // What a save file holds, read without a second state (which would take the global pointer); false
    // when there is no file of the record's size.
    static bool ReadOptionsFile(OptionsBlock& out);
    static bool ReadProfileFile(int slot, ProfileRecord& out);
    // The texts the scene's queue holds, as "font:text@left,top".
    std::vector<std::string> SceneTexts() const;

    TempDir home;
    AudioWorld audio;
    CState state;
    FakeTextures textures;
    RecordingDevice device;
    std::unique_ptr<CFontManager> fonts;
    std::unique_ptr<CInterface> ui;
    InterpreterLog log;
    CEventLoop loop;
    CScene scene;

private:
    size_t m_taken = 0;
    std::vector<std::pair<std::string, std::string>> m_texts;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_scenes;
};
