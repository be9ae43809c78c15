/*
 * Answers what the player sees by reading the game's globals (current scene, interface, scene
 * manager, inventory, dialogue, audio), and turns objects into click points for a SteppedWindow.
 * The queries that read a global check it for null first, so they simply answer false, null or
 * empty before the game has set it up.
 */
#include "GameLooks.h"

#include "SteppedWindow.h"

#include "core/InventoryItem.h"
#include "game/AppInventory.h"
#include "platform/AudioManager.h"
#include "platform/TextManager.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/SoundDeviceHeadless.h"
#include "ui/Dialogue.h"
#include "ui/Interface.h"

#include <cstring>

namespace {

constexpr int kBarLeft = 308;
constexpr int kSlotPitch = 95;
constexpr int kSlotHalfWidth = 44;
constexpr int kSlotCentreY = 711;

} // namespace

bool InScene(const char* name) {
    return g_pCurrentScene && std::strstr(g_pCurrentScene->GetPath(), name) != nullptr;
}

bool Ready(const char* name) {
    return InScene(name) && g_pInterface && g_pInterface->IsInputAllowed() && !g_pCurrentScene->IsFadingIn();
}

bool Idle() {
    return g_pInterface && g_pInterface->IsInputAllowed() && g_pCurrentScene &&
           !g_pCurrentScene->IsFadingIn();
}

std::vector<std::string> OpenSceneNames() {
    std::vector<std::string> names;
    for (size_t i = 0; g_pSceneManager && i < g_pSceneManager->GetSceneCount(); ++i) {
        const std::string path = g_pSceneManager->GetScene(i)->GetPath();
        // "scenes\hall\puzzle_bottles.kvs" gives "puzzle_bottles". With no backslash, rfind gives
        // npos and slash + 1 wraps to 0, so the name starts at the path's beginning; with no dot
        // it runs to the end.
        const size_t slash = path.rfind('\\');
        names.push_back(path.substr(slash + 1, path.rfind('.') - slash - 1));
    }
    return names;
}

std::vector<std::string> Texts(const CTextManager& queue) {
    std::vector<std::string> texts;
    for (const auto& item : queue.Items())
        texts.push_back(item->text);
    return texts;
}

bool Shows(const CTextManager& queue, const std::string& part) {
    for (const auto& item : queue.Items())
        if (item->text.find(part) != std::string::npos)
            return true;
    return false;
}

// The lookups lower-case the text they are given, so each gets its own copy.
CObj* Find(const std::string& namePart) {
    std::string copy = namePart;
    return g_pCurrentScene ? g_pCurrentScene->FindObject(copy.c_str()) : nullptr;
}

CObj* FindLabelled(const std::string& label) {
    return g_pCurrentScene ? g_pCurrentScene->FindObjectByLabel(label.c_str()) : nullptr;
}

ScreenPoint CentreOf(CObj* object) {
    short x = 0, y = 0;
    // A null object gives the point (0,0).
    if (object)
        object->GetCenter(&x, &y);
    return ScreenPoint{x, y};
}

ScreenPoint PictureCentreOf(CObj* object) {
    if (!object)
        return ScreenPoint{};
    // Built from position and size: a picture at (100,50) that is 40 by 20 gives (120,60). This
    // can differ from CentreOf when the hit area is not the picture.
    return ScreenPoint{int(object->m_vPos.x) + object->m_nWidth / 2,
                       int(object->m_vPos.y) + object->m_nHeight / 2};
}

void ClickAt(SteppedWindow& window, ScreenPoint point) {
    window.Click(point.x, point.y);
}

InventoryItem* BarItem(const char* name) {
    return g_pInventory ? g_pInventory->FindItem(name) : nullptr;
}

bool SlotOf(const char* name, ScreenPoint& point) {
    auto* bar = dynamic_cast<CAppInventory*>(g_pInventory);
    InventoryItem* item = BarItem(name);
    // Only states 1 to 98 are read as slot numbers; any other state gives false.
    if (!bar || !item || item->state < 1 || item->state > 98)
        return false;
    // Slots are counted from the first visible one, and eight fit on the bar. For example, state 5
    // with first visible slot 2 gives position 2, so the point is (308 + 190 + 44, 711) = (542,
    // 711).
    const int position = item->state - bar->GetFirstVisibleSlot() - 1;
    if (position < 0 || position > 7)
        return false;
    point = ScreenPoint{kBarLeft + kSlotPitch * position + kSlotHalfWidth, kSlotCentreY};
    return true;
}

bool DialogueShown() {
    // The fade must equal exactly 1, so a line that is still fading in does not count as shown.
    return g_pDialogue && g_pDialogue->IsActive() && g_pDialogue->GetTextFade() == 1;
}

bool Playing(const char* sound) {
    return g_pAudioManager && g_pAudioManager->IsPlaying(sound);
}

void PlayOnSounds(int milliseconds) {
    // Only the headless device is advanced; with any other device, or no audio manager, nothing
    // happens.
    auto* device =
        g_pAudioManager ? dynamic_cast<sys::SoundDeviceHeadless*>(g_pAudioManager->GetDevice()) : nullptr;
    if (device)
        device->Advance(uint32_t(milliseconds));
}
