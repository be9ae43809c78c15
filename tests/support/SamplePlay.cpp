/*
 * Drives and watches the sample chapter in stepped-window tests: a saved player to start from,
 * typed keys, clicks, and checks that read the game's global tutorial, dialogue, inventory and
 * scene. The tip, conversation, bar, hog and list checks give false, null or empty when their
 * global is absent, so a test can poll them on every step.
 */
#include "support/SamplePlay.h"

#include "support/SteppedWindow.h"

#include <cstdio>

#include "core/EventLoop.h"
#include "core/ProfileRecord.h"
#include "core/State.h"
#include "game/AppInventory.h"
#include "platform/TextManager.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/Event.h"
#include "ui/Dialogue.h"
#include "ui/Interface.h"
#include "ui/PuzzleHog.h"
#include "ui/Tutorial.h"

namespace {

// The list panel's band of the screen, from its top to the bottom of its lowest label.
constexpr int kListTop = 674, kListBottom = 744 + 23;
// Slots of the sample's tags in a node 1 profile, as its tables list them.
constexpr int kHallSeenTag = 5, kMetKeeperTag = 6;

} // namespace

ProfileRecord& PlayerInTheHall(CState& state) {
    state.NewGame();
    ProfileRecord& player = state.GetCurrentProfile();
    // snprintf cuts the text to the field and always ends it with a NUL.
    std::snprintf(player.name, kProfileNameSize, "%s", "Ann");
    std::snprintf(player.sceneName, sizeof player.sceneName, "%s", "room_hall");
    player.node = 1;
    player.tutorial = 0;
    player.tags[kHallSeenTag] = 1;
    player.tags[kMetKeeperTag] = 1;
    return player;
}

void Key(SteppedWindow& w, int key) {
    sys::Event event{sys::EventType::Char};
    event.key = key;
    w.Push(event);
}

void Type(SteppedWindow& w, const std::string& text) {
    // The cast keeps bytes above 127 from becoming negative key codes.
    for (char c : text)
        Key(w, static_cast<unsigned char>(c));
}

bool ToTheMainMenu::operator()(SteppedWindow& w) {
    // The key goes out once, after the splash is ready and no fade runs; later calls only wait for
    // the main menu and an idle event loop.
    if (!keyed && Ready("menu_splash") && g_pInterface->IsNotFading()) {
        Key(w, ' ');
        keyed = true;
    }
    return keyed && Ready("menu_main") && !g_pEventLoop->IsBusy();
}

bool Tip(const char* key) {
    // The tip counts only once its alpha reaches 255, that is, once it is fully faded in.
    return g_pTutorial && g_pTutorial->IsActive() && g_pTutorial->GetCurrentPage() &&
           std::string(g_pTutorial->GetCurrentPage()->key) == key && g_pTutorial->GetAlpha() >= 255.0f;
}

void ClickTip(SteppedWindow& w) {
    const RECT& text = g_pTutorial->GetTextRect();
    // E.g. a text rect from 100 to 300 across is clicked at x 200.
    w.Click((text.left + text.right) / 2, (text.top + text.bottom) / 2);
}

bool Talking(const char* conversation, int line) {
    // Only a text fade of exactly 1 counts as fully shown.
    if (!g_pDialogue || !g_pDialogue->IsActive() || g_pDialogue->GetTextFade() != 1)
        return false;
    const DialogueLine* current = g_pDialogue->GetCurrentLine();
    return current && std::string(current->conversationId) == conversation &&
           g_pDialogue->GetLineIndex() == line;
}

CAppInventory* Bar() {
    return dynamic_cast<CAppInventory*>(g_pInventory);
}

bool FlightOver() {
    return Bar() && Bar()->GetFlightState() == 0;
}

CPuzzleHog* Hog() {
    return g_pCurrentScene ? dynamic_cast<CPuzzleHog*>(g_pCurrentScene->GetPuzzle()) : nullptr;
}

std::vector<std::string> ListedLabels() {
    std::vector<std::string> labels;
    if (!g_pCurrentScene)
        return labels;
    for (const auto& item : g_pCurrentScene->GetTextManager().Items())
        if (item->rect.top >= kListTop && item->rect.bottom <= kListBottom)
            labels.push_back(item->text);
    return labels;
}

bool FindNext(SteppedWindow& w) {
    for (const std::string& label : ListedLabels()) {
        // The part from " (" on is dropped, so "Coin (3)" searches for "Coin"; a label without it
        // stays whole.
        std::string name = label.substr(0, label.find(" ("));
        // k walks the objects that share the label until the scene returns null.
        for (int16_t k = 0;; ++k) {
            CObj* item = g_pCurrentScene->FindObjectByLabel(name.c_str(), k);
            if (!item)
                break;
            CObj* cloth = Find("cloth");
            if (name == "Wax seal" && cloth && cloth->IsVisible())
                break; // under the cloth: a click there misses
            // Only a visible, fully opaque object that the hidden-object game still lists is
            // clicked, at the centre of its picture.
            if (item->IsVisible() && item->m_fAlpha >= 1.0f && Hog()->IsListed(item)) {
                ClickAt(w, PictureCentreOf(item));
                return true;
            }
        }
    }
    return false;
}
