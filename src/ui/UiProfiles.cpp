#include "ui/UiProfiles.h"

#include "core/EventLoop.h"
#include "core/MathUtil.h"
#include "core/State.h"
#include "scene/Obj.h"
#include "scene/ObjSprite.h"
#include "scene/Scene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {
const char kGlowArt[] = "scenes\\ui\\art\\glow.png";
constexpr int kCurrentFont = 10, kOtherFont = 9;
constexpr uint32_t kCurrentColour = 0xffceb475, kOtherColour = 0xc8b99a5a;
constexpr int kCentredVertically = 4;
constexpr int kGlowLeftOfRow = 42;
constexpr int kEscape = 27, kEnter = 13;

bool Is(const char* word, const char* expected) {
    return word && strcasecmp(word, expected) == 0;
}

void RunMain(const char* line) {
    if (g_pEventLoop)
        g_pEventLoop->RunScript(line, nullptr);
}
} // namespace

CUiProfiles::~CUiProfiles() {
    delete m_pGlow;
}

void CUiProfiles::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    if (scene)
        if (CObj* back = scene->FindObject("profiles_back"))
            for (int k = 0; k < kMaximum; ++k) {
                // Held to the int range: the list's box comes from the data and may lie at its end.
                m_rcRows[k] = back->m_rcHit;
                m_rcRows[k].top = TruncateTo<int32_t>(double(m_rcRows[k].top) + kRowStep * k);
                m_rcRows[k].bottom = TruncateTo<int32_t>(double(m_rcRows[k].bottom) + kRowStep * k);
            }
    delete m_pGlow;
    m_pGlow = new CObjSprite();
    m_pGlow->Load(kGlowArt);
    if (g_pState)
        g_pState->SaveProfile();
    ListProfiles();
    if (scene)
        scene->RefreshObjects();
}

// The named profiles, in slot order. After a slot that something else keeps (a file that cannot be read)
// the rows and the slots part.
void CUiProfiles::ListProfiles() {
    std::memset(m_szNames, 0, sizeof m_szNames);
    m_nCount = 0;
    if (!g_pState)
        return;
    for (int k = 0; k < kMaximum; ++k) {
        const char* name = g_pState->GetProfile(k).name;
        if (!name[0])
            continue;
        std::snprintf(m_szNames[m_nCount], sizeof m_szNames[m_nCount], "%s", name);
        m_nSlots[m_nCount++] = int16_t(k);
    }
}

int CUiProfiles::FreeSlot() const {
    for (int k = 0; g_pState && k < kMaximum; ++k)
        if (g_pState->IsSlotFree(k))
            return k;
    return -1;
}

int CUiProfiles::CurrentRow() const {
    for (int row = 0; row < m_nCount; ++row)
        if (m_nSlots[row] == CurrentSlot())
            return row;
    return -1;
}

int CUiProfiles::CurrentSlot() const {
    return g_pState ? g_pState->m_options.currentProfile : -1;
}

void CUiProfiles::Render() {
    if (!m_pOwnerScene)
        return;
    const int alpha = m_pOwnerScene->GetAlpha();
    const int currentRow = CurrentRow();
    for (int k = 0; k < m_nCount; ++k) {
        const bool current = k == currentRow;
        if (current && m_pGlow)
            m_pGlow->DrawAt(float(double(m_rcRows[k].left) - kGlowLeftOfRow), float(m_rcRows[k].top), 0,
                            short(alpha), 0, 1);
        m_pOwnerScene->GetTextManager().AddText(current ? kCurrentFont : kOtherFont, m_rcRows[k],
                                                current ? kCurrentColour : kOtherColour, m_szNames[k], alpha,
                                                kCentredVertically);
    }
}

void CUiProfiles::SelectSlot(int slot) {
    if (!g_pState)
        return;
    g_pState->m_options.currentProfile = uint8_t(slot);
    g_pState->SaveOptions();
}

void CUiProfiles::OnClick(int16_t x, int16_t y) {
    CPuzzle::OnClick(x, y);
    for (int k = 0; k < m_nCount; ++k)
        if (PtInRect(&m_rcRows[k], POINT{x, y})) {
            SelectSlot(m_nSlots[k]);
            if (g_pState)
                g_pState->LoadProfile();
            return;
        }
}

void CUiProfiles::OnChar(int key) {
    if (g_pEventLoop && g_pEventLoop->IsBusy())
        return;
    if (key == kEscape || key == kEnter)
        RunMain("scene close");
}

bool CUiProfiles::TestCondition(const char* keyword, const char* /*argument*/) {
    if (Is(keyword, "new"))
        return m_nCount < kMaximum && FreeSlot() >= 0;
    // The last profile stays: the game always has a player.
    if (Is(keyword, "delete"))
        return m_nCount > 1;
    return false;
}

void CUiProfiles::OnCommand(const char* command, const char* argument) {
    if (Is(command, "new")) {
        RunMain("scene open ui_name");
    } else if (Is(command, "delete")) {
        RunMain("scene open ui_yesno confirmdel");
    } else if (Is(command, "confirmdel")) {
        DeleteCurrent();
    } else if (Is(command, "player")) {
        const Choice choice = AddOrSelect(argument);
        // A "mode" queued behind the name must not change a player chosen in its stead, nor the current one.
        if ((choice == Choice::Taken || choice == Choice::NoRoom) && g_pEventLoop)
            g_pEventLoop->ClearEvents();
        if (choice == Choice::Taken)
            RunMain("scene open ui_ok taken");
    } else if (Is(command, "mode")) {
        // Casual (0) or expert (1): a profile with any other mode reads as damaged.
        if (g_pState) {
            g_pState->GetCurrentProfile().mode = std::atoi(argument ? argument : "0") > 0 ? 1 : 0;
            g_pState->CommitProfile();
        }
    }
    CPuzzle::OnCommand(command, argument);
}

CUiProfiles::Choice CUiProfiles::AddOrSelect(const char* name, int mode) {
    if (!name || !name[0] || !g_pState)
        return Choice::NoName;
    for (int k = 0; k < m_nCount; ++k)
        if (strcasecmp(m_szNames[k], name) == 0) {
            SelectSlot(m_nSlots[k]);
            g_pState->LoadProfile();
            return Choice::Taken;
        }
    // Never a slot that something else keeps: the new player's save would go over it.
    const int slot = m_nCount < kMaximum ? FreeSlot() : -1;
    if (slot < 0)
        return Choice::NoRoom;
    SelectSlot(slot);
    g_pState->NewGame();
    ProfileRecord& profile = g_pState->GetCurrentProfile();
    std::snprintf(profile.name, sizeof profile.name, "%s", name);
    // Casual (0) or expert (1): a profile with any other mode reads as damaged.
    profile.mode = mode > 0 ? 1 : 0;
    // The player's own choice, kept at once: no running script can take it back.
    g_pState->CommitProfile();
    ListProfiles();
    if (m_pOwnerScene)
        m_pOwnerScene->RefreshObjects();
    return Choice::Added;
}

void CUiProfiles::TakeName(const char* name, int mode) {
    if (AddOrSelect(name, mode) == Choice::Taken)
        RunMain("scene open ui_ok taken");
}

void CUiProfiles::DeleteCurrent() {
    if (!g_pState || m_nCount == 0)
        return;
    const int row = CurrentRow();
    if (row < 0)
        return;
    g_pState->DeleteProfile();
    // The players below move up a row, each into the slot the one above left; one that cannot be moved
    // stays, and so do those below it.
    for (int i = row; i <= m_nCount - 2; ++i)
        if (!g_pState->MoveProfile(m_nSlots[i + 1], m_nSlots[i]))
            break;
    ListProfiles();
    if (m_nCount > 0 && CurrentRow() < 0)
        SelectSlot(m_nSlots[row < m_nCount ? row : m_nCount - 1]);
    // The profile now current is loaded, meters and all: the next save would otherwise write the
    // deleted one's meters into it.
    if (m_nCount > 0)
        g_pState->LoadProfile();
    if (m_pOwnerScene)
        m_pOwnerScene->RefreshObjects();
}

void CUiProfiles::ReleaseDeviceObjects() {
    CPuzzle::ReleaseDeviceObjects();
    if (m_pGlow)
        m_pGlow->ReleaseDeviceObjects();
}

void CUiProfiles::RestoreDeviceObjects() {
    CPuzzle::RestoreDeviceObjects();
    if (m_pGlow)
        m_pGlow->RestoreDeviceObjects();
}
