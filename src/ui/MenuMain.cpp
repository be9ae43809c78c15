#include "ui/MenuMain.h"

#include "core/EventLoop.h"
#include "core/ProfileRecord.h"
#include "core/State.h"
#include "platform/AudioManager.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "ui/Interface.h"

#include <string>
#include <strings.h>

namespace {

enum ProfileStatus { kValid = 0, kMissing = 1, kBad = 2 };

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

void CMenuMain::CheckProfiles() {
    if (!g_pState)
        return;
    uint8_t& current = g_pState->m_options.currentProfile;
    int chosen = current < kProfileCount ? current : 0;
    bool changed = chosen != current;

    int status[kProfileCount];
    int valid = 0;
    for (int k = 0; k < kProfileCount; ++k) {
        current = uint8_t(k);
        status[k] = g_pState->LoadProfile();
        if (status[k] == kValid)
            ++valid;
    }

    bool foundBad = false, keptBad = false;
    for (int k = 0; k < kProfileCount; ++k) {
        if (status[k] != kBad)
            continue;
        foundBad = true;
        current = uint8_t(k);
        keptBad = !g_pState->SetAsideDamagedProfile() || keptBad;
        status[k] = kMissing;
    }

    for (int k = 0; k < kProfileCount; ++k) {
        if (status[k] != kMissing)
            continue;
        int next = k + 1;
        while (next < kProfileCount && status[next] != kValid)
            ++next;
        if (next == kProfileCount)
            break;
        g_pState->MoveProfile(int16_t(next), int16_t(k));
        status[k] = kValid;
        status[next] = kMissing;
        if (chosen == next) {
            chosen = k;
            changed = true;
        }
    }

    if (valid > 0 && status[chosen] == kMissing) {
        chosen = 0;
        while (status[chosen] != kValid)
            ++chosen;
        changed = true;
    } else if (valid == 0 && chosen > 0) {
        chosen = 0;
        changed = true;
    }

    current = uint8_t(chosen);
    if (changed)
        g_pState->SaveOptions();
    g_pState->LoadProfile();

    if (!g_pEventLoop)
        return;
    if (!g_pAudioManager || !g_pAudioManager->IsReady())
        g_pEventLoop->RunScript("scene open ui_ok nosound", nullptr);
    if (valid == 0)
        g_pEventLoop->RunScript("scene open ui_name first", nullptr);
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
