#pragma once
#include "core/EventLoop.h"
#include "core/State.h"
#include "platform/FontManager.h"
#include "scene/Scene.h"
#include "ui/Interface.h"

#include "support/AudioWorld.h"
#include "support/FakeTextures.h"
#include "support/RecordingDevice.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

class CObj;

// What the menu and dialog tests share: a save folder, the state, the audio manager on the headless
// output with the clank in its packs, a text pack whose tables a test writes before Start, fake art,
// a table of eleven fixed 10 by 20 fonts (so one line of text is 20 pixels high), the interface layer
// with the text table, one empty scene (the dialog's own) and the main interpreter, whose verbs that
// dialogs run are recorded instead of carried out.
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

    // Runs what the interpreter has queued: each recorded command completes at once.
    void RunScripts();
    // The recorded commands since the last call, as "verb word1 word2 ...", then forgets them.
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
    CEventLoop loop;
    CScene scene;
    std::vector<std::string> commands;

private:
    std::vector<std::pair<std::string, std::string>> m_texts;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_scenes;
};
