#pragma once
#include "platform/AudioManager.h"
#include "scene/Scene.h"
#include "ui/Interface.h"

#include "support/OverlayWorld.h"

#include <memory>
#include <string>
#include <vector>

class CObj;

// The overlay world for a menu or dialog the test makes itself on one empty scene (the dialog's own): the
// interface layer with the text table, and the audio manager on the headless output with the clank in its
// packs. There is no scene manager: scene commands complete at once and change nothing.
class OneSceneWorld : public OverlayWorld {
public:
    static constexpr int kKnobWidth = 20;

    OneSceneWorld();
    ~OneSceneWorld();

    // A text table "text\<name>.txt" of the text pack; written by Start.
    void AddText(const std::string& name, const std::string& contents);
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
    // The texts the scene's queue holds, as "font:text@left,top".
    std::vector<std::string> SceneTexts() const;

    std::unique_ptr<CAudioManager> audio;
    std::unique_ptr<CInterface> ui;
    CScene scene;

private:
    size_t m_taken = 0;
};
