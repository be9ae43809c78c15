/*
 * Builds the shared fixture for the interface tests. The constructor points the data folder at a
 * temporary directory and resets the global view-layer stack, current scene and mouse state. Start
 * then writes the text, sound and interface packs and registers the fake textures. After that it
 * creates the fonts, the interface, the dialogue data, the dialogue box, the tutorial and the bar
 * holding "key". The helpers drive the event loop and read back the interpreter log, the effects
 * channel and the interface's text queue. Start must run before any helper that uses ui, bar, box
 * or tutorial, since those stay null until then.
 */
#include "InterfaceWorld.h"

#include "core/DebugLog.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "platform/GameWindow.h"
#include "scene/ObjectTable.h"
#include "scene/SceneManager.h"

#include "support/BarScene.h"
#include "support/HeadlessAudio.h"
#include "support/PackWriter.h"
#include "sys/FontFaceFixed.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A tab-separated table whose first line is the header; the door row is a quoted field with
// doubled quotes inside it.
const std::string InterfaceWorld::kDefaultTable = "key\ttext\n"
                                                  "pause1\tPaused\n"
                                                  "pause2\tClick to go on\n"
                                                  "door\t\"The \"\"red\"\" door\"\n"
                                                  "lamp\tAn old lamp\n";

namespace {

// The trailing space is part of the prefix, and Log() picks out overlay lines by testing for this
// exact prefix.
constexpr const char* kOverlayPrefix = "overlay ";

} // namespace

void LoggingOverlay::Log(const char* what, int16_t x, int16_t y) {
    // Gives lines such as "overlay click 150,150".
    DebugLog("%s%s %d,%d", kOverlayPrefix, what, x, y);
}

void LoggingOverlay::OnChar(int ch) {
    DebugLog("%schar %d", kOverlayPrefix, ch);
}

void LoggingOverlay::OnKeyUp(int key) {
    DebugLog("%skey %d", kOverlayPrefix, key);
}

InterfaceWorld::InterfaceWorld() {
    // The final argument 1 replaces any value already in the environment, so every world uses its
    // own temporary folder.
    setenv("XDG_DATA_HOME", home.Str().c_str(), 1);
    // The stack is emptied before the screen layer is pushed, so each world starts from that one
    // layer whatever an earlier test left.
    g_ViewLayerStack.clear();
    PushViewLayer(VIEW_LAYER_SCREEN);
    state = std::make_unique<CState>();
    g_pCurrentScene = &scene;
    g_MouseX = 0;
    g_MouseY = 0;
    g_bDragging = false;
    g_bMouseOutside = 0;
}

InterfaceWorld::~InterfaceWorld() {
    // Pending events go first, then the interface parts, and the fonts only after the interface
    // that draws with them. The scene pointer and globals are cleared last.
    loop.ClearEvents();
    tutorial.reset();
    box.reset();
    bar.reset();
    ui.reset();
    fonts.reset();
    g_pCurrentScene = nullptr;
    g_ViewLayerStack.clear();
    g_bDragging = false;
    g_bMouseOutside = 0;
}

void InterfaceWorld::Start(const std::string& table) {
    PackWriter text;
    // Backslash paths under a "text" folder, stored in "text.pak".
    text.Add("text\\interface.txt", table);
    audio.AddPack("text.pak", text);
    PackWriter sounds;
    for (const char* name : {"sounds\\inv_use.ogg", "sounds\\creak.ogg"})
        sounds.Add(name, ToneOgg(4410));
    audio.AddPack("sounds.pak", sounds);
    PackWriter art;
    art.Add("interface\\uibar.kvi", InventoryBarScene());
    audio.AddPack("interface.pak", art);
    const char* const cursors[] = {"cursor01",       "cursor_look", "cursor_take",  "cursor_forward",
                                   "cursor_back",    "cursor_left", "cursor_right", "cursor_upleft",
                                   "cursor_upright", "cursor_use",  "cursor_puz",   "cursor_up",
                                   "cursor_down",    "cursor_talk", "cursor_app"};
    for (const char* name : cursors)
        textures.Add(std::string("interface\\") + name + ".png", 32, 32);
    textures.Add("interface\\cur_back1.png", 117, 30); // ahead of the bar's art, whose back is square
    AddInventoryBarArt(textures);
    textures.Add("inventory\\key.png", 256, 260);
    fonts = std::make_unique<CFontManager>();
    // Five identical fonts, each a fixed-advance face.
    for (int i = 0; i < 5; ++i)
        fonts->AppendFont(std::make_unique<CD3DFont>(std::make_unique<sys::FontFaceFixed>(10, 20), 0), 0, 1,
                          0);
    ui = std::make_unique<CInterface>();

    // "talk" has an empty character and "chat" has the character "mate". StartWaitingConversation
    // and StartTalk run these two by name.
    for (const auto& [id, character] : {std::pair{"talk", ""}, std::pair{"chat", "mate"}}) {
        auto line = std::make_unique<DialogueLine>();
        std::strcpy(line->conversationId, id);
        std::strcpy(line->character, character);
        line->text = "Hello.";
        node.m_dialogue.push_back(std::move(line));
    }
    auto tips = std::make_unique<TutorialEntry>();
    tips->key = "tips";
    tips->text = "Right-click for tips";
    node.m_tutorial.push_back(std::move(tips));
    box = std::make_unique<CDialogue>(false);
    tutorial = std::make_unique<CTutorial>();

    bar = std::make_unique<CAppInventory>();
    // HoldItem later finds this item by the name "key".
    auto* key = new InventoryItem();
    std::strcpy(key->name, "key");
    key->state = 1;
    key->partsMask = 1;
    bar->AddNodeItem(key);
    scene.RefreshObjects(); // the scene shows the bar: the bar draws in it
}

// Copies each queued item by value, so the result stays valid after the interface redraws.
std::vector<TextItem> InterfaceWorld::Texts() const {
    std::vector<TextItem> texts;
    for (const auto& item : ui->GetTextQueue().Items())
        texts.push_back(*item);
    return texts;
}

CObjHotSpot* InterfaceWorld::AddSpot(const char* name, RECT hit, const char* action, float z) {
    auto* spot = static_cast<CObjHotSpot*>(scene.GetObjects()->CreateObject(ObjTag::HotSpot));
    // snprintf cuts a long name to fit the fixed buffer.
    std::snprintf(spot->m_szName, sizeof spot->m_szName, "%s", name);
    spot->m_rcHit = hit;
    spot->m_vPos.z = z;
    // With a null action the spot keeps its default action.
    if (action)
        spot->m_defaultAction = action;
    spot->Show();
    return spot;
}

void InterfaceWorld::Pump() {
    // A fixed eight updates with zero elapsed time; the header expects this to empty the queue or
    // reach a waiting command.
    for (int i = 0; i < 8; ++i)
        loop.Update(0);
}

void InterfaceWorld::StartWaitingConversation() {
    loop.RunScript("conv talk", nullptr);
    Pump();
    box->Update(1.0f); // the line has faded in: a click may end it
}

void InterfaceWorld::StartTalk() {
    loop.RunScript("conv chat show", nullptr);
    Pump();
    box->Update(1.0f);
}

void InterfaceWorld::HoldItem() {
    bar->m_pHeldItem = bar->FindItem("key");
}

void InterfaceWorld::ShowTips() {
    tutorial->Show("tips", false);
}

std::vector<std::string> InterfaceWorld::Log() const {
    std::vector<std::string> events;
    // Each "SpawnNextEvent" line takes the next entry of log.Started(), in order. at() throws if
    // there are more such lines than started commands.
    size_t started = 0;
    const std::vector<std::string> commands = log.Started();
    // rfind(prefix, 0) == 0 tests whether the line starts with the prefix.
    for (const std::string& line : log.lines) {
        if (line.rfind("SpawnNextEvent", 0) == 0)
            events.push_back(commands.at(started++));
        else if (line.rfind(kOverlayPrefix, 0) == 0)
            events.push_back(line);
    }
    return events;
}

std::vector<std::string> InterfaceWorld::Sounds() const {
    return TrackNames(*g_pAudioManager, AUDIO_CHANNEL_EFFECTS);
}

LoggingOverlay& InterfaceWorld::AddOverlay() {
    // SetOverlay deletes the scene's previous overlay, so a second call frees the first overlay
    // this fixture handed out.
    overlay = new LoggingOverlay();
    scene.SetOverlay(overlay);
    return *overlay;
}
