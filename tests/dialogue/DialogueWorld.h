#pragma once
#include "core/EventLoop.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "platform/FontManager.h"
#include "ui/Dialogue.h"
#include "ui/Interface.h"
#include "ui/Tutorial.h"

#include "support/AudioWorld.h"
#include "support/FakeTextures.h"
#include "support/InterpreterLog.h"
#include "support/RecordingDevice.h"
#include "support/TempDir.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the dialogue and tutorial tests share: packs with the bar art, the blips and the voice-overs
// (tones of a second or three) on the headless sound output, fake pictures of the art, portraits and
// arrows, a font table of fixed 10 by 20 faces, the state with tips on, the interface layer, the node
// data whose rows a test adds, and the main interpreter. "mark" is no verb of the game: it completes at
// once, and the interpreters' log tells which one ran it. The main box and the tutorial are created by
// Start, once a test has chosen its art.
class DialogueWorld {
public:
    // Sizes of the fake pictures.
    static constexpr int kDialogBarWidth = 600, kDialogBarHeight = 200;
    static constexpr int kTutorialBarWidth = 500, kTutorialBarHeight = 200;
    static constexpr int kArrowWidth = 40, kArrowHeight = 30;
    static constexpr int kPortraitSize = 300;
    // Voice-over files there are, "sounds\VO\<name>.ogg", and their lengths in seconds.
    static const std::vector<std::pair<std::string, float>> kVoiceOvers;
    static constexpr const char* kTextBlip = "sounds\\text.ogg";
    static constexpr const char* kTalkBlip = "sounds\\talk.ogg";

    DialogueWorld();
    ~DialogueWorld();

    // Writes the packs and creates the main box and the tutorial. Without skip art neither has a skip
    // button picture.
    void Start(bool skipArt = true);

    DialogueLine& AddLine(const char* conversation, const char* lineId, const char* character,
                          const char* text, const char* script = nullptr);
    TutorialEntry& AddPage(const char* key, int16_t x, int16_t y, const char* text, int16_t arrow = -1);
    void SetTag(const char* name, int16_t value);

    // Queues a script line on the main interpreter and starts its first command.
    void Begin(const char* script);
    // One frame of dt seconds in the application's order: the boxes, the tutorial, the main
    // interpreter, then the sound output and the audio manager.
    void Step(float dt);
    void Run(float seconds, float dt = 0.25f);
    // A left press in virtual-screen pixels, as the interface hands it to the main interpreter.
    void Click(short x, short y);
    void MoveMouse(float x, float y);

    // What the box queued for its last drawing: "text@alpha".
    std::vector<std::string> DialogueTexts() const;
    std::vector<std::string> TutorialTexts() const;
    // The alpha of the last draw of the named picture in the recorded calls; empty when not drawn.
    std::optional<int> DrawnAlpha(const std::string& picture) const;
    std::optional<DrawCall> LastDraw(const std::string& picture) const;
    // The rectangle fills in the recorded calls.
    std::vector<DrawCall> Fills() const;
    // Names of the sounds the effects channel holds, in start order.
    std::vector<std::string> EffectSounds() const;

    // "mark <word>" by the main interpreter and "private mark <word>" by any other, in order.
    std::vector<std::string> Marks() const { return log.Started({"mark"}); }

    TempDir home;
    AudioWorld audio;
    CState state;
    FakeTextures textures;
    RecordingDevice device;
    std::unique_ptr<CFontManager> fonts;
    std::unique_ptr<CInterface> ui;
    CNodeInfo node;
    CEventLoop loop;
    InterpreterLog log;
    std::unique_ptr<CDialogue> box;
    std::unique_ptr<CTutorial> tutorial;
};
