/*
 * Builds and drives a headless world for the dialogue and tutorial tests. The constructor resets
 * process-wide state (data home, view layer stack, mouse globals) and prepares the profile, fake
 * pictures and fonts. Start then writes the art and sound packs and creates the box and the tip;
 * rows from AddLine, AddPage and SetTag all go into the one shared node. Step advances every part
 * by one frame and Run repeats it, while the query helpers read back the recording device, the
 * text queues and the effects channel.
 */
#include "DialogueWorld.h"

#include "core/CommandRecord.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "sys/FontFaceFixed.h"

#include "support/PackWriter.h"

#include <cstdlib>
#include <cstring>

// Start turns these names and lengths in seconds into voice-over tones; "talk_2" is the one long
// clip.
const std::vector<std::pair<std::string, float>> DialogueWorld::kVoiceOvers = {
    {"intro_1", 1.0f}, {"talk_1", 1.0f}, {"talk_2", 3.0f}, {"talk_3", 1.0f}, {"movie1_1", 1.0f}};

DialogueWorld::DialogueWorld() {
    // home is a member, so it is built before this body runs and its path exists here. The saved
    // profile the tests look for with CState::GetProfilePath lands under this data home.
    setenv("XDG_DATA_HOME", home.Str().c_str(), 1);
    // The view layer stack and the mouse position are globals shared by every world, so each world
    // starts from a single screen layer at the origin.
    g_ViewLayerStack.clear();
    PushViewLayer(VIEW_LAYER_SCREEN);
    g_MouseX = 0;
    g_MouseY = 0;

    state.m_options.soundLevel = 10;
    std::strcpy(state.GetCurrentProfile().name, "Ada");
    state.SetTutorialOff(false);

    for (const char* name :
         {"interface\\uibar_dialog_skip_under.png", "interface\\uibar_dialog_skip.png",
          "interface\\uibar_tutorial_skip_under.png", "interface\\uibar_tutorial_skip.png"})
        textures.Add(name, 100, 30);
    textures.Add("interface\\uibar_dialog.png", kDialogBarWidth, kDialogBarHeight);
    textures.Add("interface\\uibar_tutorial.png", kTutorialBarWidth, kTutorialBarHeight);
    for (int d = 0; d < CTutorial::kArrowCount; ++d)
        textures.Add("interface\\uibar_tutorial_arrow" + std::to_string(d) + ".png", kArrowWidth,
                     kArrowHeight);
    for (const char* name : {"captain", "mate", "captain_health2"})
        textures.Add(std::string("scenes\\characters\\") + name + ".png", kPortraitSize, kPortraitSize);

    // Five fonts are appended, so the font index 2 that the tip's text uses exists.
    fonts = std::make_unique<CFontManager>();
    for (int i = 0; i < 5; ++i)
        fonts->AppendFont(std::make_unique<CD3DFont>(std::make_unique<sys::FontFaceFixed>(10, 20), 0), 0, 1,
                          0);
    ui = std::make_unique<CInterface>();
}

DialogueWorld::~DialogueWorld() {
    // Both are released before the global layer stack is emptied, rather than after this body as
    // members.
    tutorial.reset();
    box.reset();
    g_ViewLayerStack.clear();
}

void DialogueWorld::Start(bool skipArt) {
    // The packs only need the entries: the pictures come from the fake textures.
    PackWriter art;
    // Only the dialogue bar is always packed. The skip entries are added only when skipArt is set,
    // which lets a test check a box with no skip button.
    art.Add("interface\\uibar_dialog.png", "png");
    if (skipArt) {
        for (const char* name :
             {"interface\\uibar_dialog_skip_under.png", "interface\\uibar_dialog_skip.png",
              "interface\\uibar_tutorial_skip_under.png", "interface\\uibar_tutorial_skip.png"})
            art.Add(name, "png");
    }
    audio.AddPack("interface.pak", art);

    PackWriter sounds;
    // Tone length is a sample count at AudioWorld::kRate, so this blip lasts a tenth of a second
    // and the 3.0 voice-over lasts kRate * 3 samples.
    const std::vector<uint8_t> blip = ToneOgg(AudioWorld::kRate / 10);
    for (const char* name : {"sounds\\text.ogg", "sounds\\talk.ogg", "sounds\\tutorial.ogg"})
        sounds.Add(name, blip);
    for (const auto& [name, seconds] : kVoiceOvers)
        sounds.Add("sounds\\VO\\" + name + ".ogg", ToneOgg(size_t(AudioWorld::kRate * seconds)));
    audio.AddPack("sounds.pak", sounds);

    box = std::make_unique<CDialogue>(false);
    tutorial = std::make_unique<CTutorial>();
}

DialogueLine& DialogueWorld::AddLine(const char* conversation, const char* lineId, const char* character,
                                     const char* text, const char* script) {
    auto line = std::make_unique<DialogueLine>();
    // Copies at most one byte less than the field holds, so a longer id is cut and the last byte
    // stays as the new line had it.
    std::strncpy(line->conversationId, conversation, sizeof line->conversationId - 1);
    std::strncpy(line->lineId, lineId, sizeof line->lineId - 1);
    std::strncpy(line->character, character, sizeof line->character - 1);
    line->text = text;
    if (script)
        line->script = script;
    node.m_dialogue.push_back(std::move(line));
    // The row lives on the heap behind its unique_ptr, so the returned reference stays valid while
    // more rows are pushed and a test can set further fields.
    return *node.m_dialogue.back();
}

TutorialEntry& DialogueWorld::AddPage(const char* key, int16_t x, int16_t y, const char* text,
                                      int16_t arrow) {
    auto page = std::make_unique<TutorialEntry>();
    page->key = key;
    page->x = x;
    page->y = y;
    page->text = text;
    page->arrow = arrow;
    node.m_tutorial.push_back(std::move(page));
    return *node.m_tutorial.back();
}

void DialogueWorld::SetTag(const char* name, int16_t value) {
    auto tag = std::make_unique<NodeTag>();
    std::strncpy(tag->name, name, sizeof tag->name - 1);
    tag->value = value;
    node.m_tags.push_back(std::move(tag));
}

void DialogueWorld::Begin(const char* script) {
    // Update(0) starts the queued line's first command without advancing time.
    loop.RunScript(script, nullptr);
    loop.Update(0);
}

void DialogueWorld::Step(float dt) {
    // Box and tutorial stay null until Start, so Step can run before it.
    if (box)
        box->Update(dt);
    if (tutorial)
        tutorial->Update(dt);
    loop.Update(dt);
    audio.Run(dt, dt);
}

void DialogueWorld::Run(float seconds, float dt) {
    // Half a step of slack absorbs float drift: Run(0.5f) with dt 0.25f steps at t 0 and 0.25,
    // then stops at 0.5, giving two frames.
    for (float t = 0; t + dt / 2 < seconds; t += dt)
        Step(dt);
}

void DialogueWorld::Click(short x, short y) {
    // The mouse moves first, so the layers under the cursor are updated before the press reaches
    // the interpreter.
    MoveMouse(x, y);
    loop.OnMouseDown(x, y);
}

void DialogueWorld::MoveMouse(float x, float y) {
    g_MouseX = x;
    g_MouseY = y;
    UpdateMouseLayers();
}

namespace {

std::vector<std::string> TextsOf(const CTextManager& queue) {
    std::vector<std::string> texts;
    for (const auto& item : queue.Items())
        texts.push_back(item->text + "@" + std::to_string(item->alpha));
    return texts;
}

} // namespace

std::vector<std::string> DialogueWorld::DialogueTexts() const {
    return TextsOf(box->GetTextQueue());
}

std::vector<std::string> DialogueWorld::TutorialTexts() const {
    return TextsOf(tutorial->GetTextQueue());
}

std::optional<DrawCall> DialogueWorld::LastDraw(const std::string& picture) const {
    std::optional<DrawCall> found;
    // Later matches overwrite earlier ones, so the last draw of the picture wins.
    for (const DrawCall& call : device.Draws())
        if (call.texture == picture)
            found = call;
    return found;
}

std::vector<DrawCall> DialogueWorld::Fills() const {
    std::vector<DrawCall> fills;
    for (const DrawCall& call : device.calls)
        if (call.kind == DrawCall::Fill)
            fills.push_back(call);
    return fills;
}

std::optional<int> DialogueWorld::DrawnAlpha(const std::string& picture) const {
    if (auto call = LastDraw(picture))
        return call->Alpha();
    return std::nullopt;
}

std::vector<std::string> DialogueWorld::EffectSounds() const {
    std::vector<std::string> names;
    // Indices climb until the manager returns no name for the effects channel.
    for (int i = 0; const char* name = g_pAudioManager->GetTrackName(AUDIO_CHANNEL_EFFECTS, i); ++i)
        names.emplace_back(name);
    return names;
}
