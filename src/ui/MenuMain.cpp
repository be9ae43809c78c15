#include "ui/MenuMain.h"

#include "core/CoreSeams.h"
#include "core/EventLoop.h"
#include "core/ProfileRecord.h"
#include "core/State.h"
#include "platform/AudioManager.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "ui/Interface.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

// What a slot holds as the menu checks it. Held: something stays at the slot's file name that is no
// profile the game can read, a file the player cannot read or a damaged one that could not be moved aside;
// no player is moved or saved there.
enum SlotStatus { kValid, kEmpty, kBad, kHeld };

constexpr int kMusicChannel = 1;
constexpr int kWelcomeFont = 2;
constexpr uint32_t kWelcomeColour = 0xf0ffffff;
constexpr RECT kWelcomeRect{0, 735, 1366, 768};

// The greeting's format comes from the game's text table, so it is not handed to printf: its first "%s"
// takes the name, "%%" is a percent sign, and any other conversion stays as it is written.
std::string FormatWithName(const std::string& format, const char* name) {
    std::string out;
    bool nameUsed = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next == 's' && !nameUsed) {
                out += name;
                nameUsed = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

} // namespace

CMenuMain::CMenuMain() {
    if (g_pAudioManager)
        g_pAudioManager->StartPlaylist(kMusicChannel, 0.0f);
}

CMenuMain::~CMenuMain() = default;

void CMenuMain::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    m_pProfileObject = scene ? scene->FindObjectByLabel("profile_object") : nullptr;
}

void CMenuMain::OnCommand(const char* command, const char*) {
    if (command && strcasecmp(command, "profiles") == 0)
        CheckProfiles();
}

// A profile without a name is never written: a chapter started with none keeps nothing of what is played.
bool CMenuMain::TestCondition(const char* keyword, const char* argument) {
    if (keyword && strcasecmp(keyword, "player") == 0)
        return g_pState && g_pState->GetCurrentProfile().name[0] != 0;
    return CPuzzle::TestCondition(keyword, argument);
}

void CMenuMain::CheckProfiles() {
    if (!g_pState)
        return;
    uint8_t& current = g_pState->m_options.currentProfile;
    int chosen = current < kProfileCount ? current : 0;
    bool changed = chosen != current;

    SlotStatus status[kProfileCount];
    std::string told[kProfileCount]; // what the player hears of each slot's file that cannot be read
    int valid = 0;
    for (int k = 0; k < kProfileCount; ++k) {
        current = uint8_t(k);
        switch (g_pState->LoadProfile()) {
            case kProfileLoaded:
                status[k] = kValid;
                ++valid;
                break;
            case kProfileDamaged:
                status[k] = kBad;
                break;
            case kProfileUnreadable:
                status[k] = kHeld;
                told[k] = "The player profile " + CState::GetProfilePath(k) + " could not be read (" +
                          std::strerror(g_pState->LastReadError()) +
                          "): it is left as it is, and no other player is saved in its place.";
                break;
            default:
                status[k] = kEmpty;
                break;
        }
    }

    // A damaged profile (or whatever stands in its place that is no file) is set aside under its name with
    // ".damaged" added, and the player is told so once.
    bool foundBad = false, keptBad = false;
    for (int k = 0; k < kProfileCount; ++k) {
        if (status[k] != kBad)
            continue;
        foundBad = true;
        current = uint8_t(k);
        if (g_pState->SetAsideDamagedProfile()) {
            status[k] = kEmpty;
        } else {
            status[k] = kHeld;
            keptBad = true;
        }
    }

    // Players move down into free slots only: whatever stays in a slot keeps it.
    for (int k = 0; k < kProfileCount; ++k) {
        if (status[k] != kEmpty)
            continue;
        int next = k + 1;
        while (next < kProfileCount && status[next] != kValid)
            ++next;
        if (next == kProfileCount)
            break;
        if (!g_pState->MoveProfile(int16_t(next), int16_t(k)))
            continue;
        status[k] = kValid;
        status[next] = kEmpty;
        if (chosen == next) {
            chosen = k;
            changed = true;
        }
    }

    // The current player is a valid one; without any, the first player goes into the first free slot.
    const SlotStatus wanted = valid > 0 ? kValid : kEmpty;
    if (valid > 0 ? status[chosen] != kValid : chosen > 0 || status[chosen] != kEmpty) {
        for (int k = 0; k < kProfileCount; ++k)
            if (status[k] == wanted) {
                changed = changed || chosen != k;
                chosen = k;
                break;
            }
    }

    current = uint8_t(chosen);
    if (changed)
        g_pState->SaveOptions();
    g_pState->LoadProfile();

    std::string message;
    for (const std::string& line : told)
        if (!line.empty())
            message += (message.empty() ? "" : "\n") + line;
    if (!message.empty())
        TellPlayer(message);

    if (!g_pEventLoop)
        return;
    // Each dialog opens above the one before: the name dialog first, so that the messages come up over it,
    // one at a time, rather than waiting dimmed under it until the name is given.
    if (valid == 0)
        g_pEventLoop->RunScript("scene open ui_name first", nullptr);
    if (!g_pAudioManager || !g_pAudioManager->IsReady())
        g_pEventLoop->RunScript("scene open ui_ok nosound", nullptr);
    if (foundBad)
        g_pEventLoop->RunScript(keptBad ? "scene open ui_ok corruptkept" : "scene open ui_ok corrupt2",
                                nullptr);
}

void CMenuMain::Render() {
    if (!g_pState || !m_pOwnerScene)
        return;
    const char* player = g_pState->GetCurrentProfile().name;
    if (!player[0])
        return;
    // Without a greeting in the text table the box stays empty rather than showing the lookup's
    // placeholder.
    std::string format;
    if (!g_pInterface || !g_pInterface->GetInterfaceText("welcome", format))
        return;
    const std::string welcome = FormatWithName(format, player);
    const RECT rect = m_pProfileObject ? m_pProfileObject->m_rcHit : kWelcomeRect;
    m_pOwnerScene->GetTextManager().AddText(kWelcomeFont, rect, kWelcomeColour, welcome.c_str(),
                                            m_pOwnerScene->GetAlpha(), TEXT_CENTER);
}
