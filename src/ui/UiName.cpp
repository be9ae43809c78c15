#include "ui/UiName.h"

#include "core/EventLoop.h"
#include "core/State.h"
#include "platform/FontManager.h"
#include "scene/Obj.h"
#include "scene/ObjSprite.h"
#include "scene/Scene.h"
#include "ui/UiProfiles.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {
const char kCaretArt[] = "scenes\\ui\\art\\caret.png";
constexpr int kNameFont = 10;
constexpr uint32_t kNameColour = 0xffceb475;
constexpr int kCentredBothWays = 5;
constexpr int kCaretGap = 4;
constexpr int kEscape = 27, kEnter = 13, kBackspace = 8;

bool Is(const char* word, const char* expected) {
    return word && strcasecmp(word, expected) == 0;
}

bool EndsInSpace(const char* text) {
    const size_t length = std::strlen(text);
    return length > 0 && text[length - 1] == ' ';
}
} // namespace

CUiName::~CUiName() {
    delete m_pCaret;
}

void CUiName::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    if (scene)
        if (CObj* back = scene->FindObject("name_back"))
            m_rcName = back->m_rcHit;
    delete m_pCaret;
    m_pCaret = new CObjSprite();
    m_pCaret->Load(kCaretArt);
    if (scene)
        scene->RefreshObjects();
}

void CUiName::Update(float seconds) {
    CPuzzle::Update(seconds);
    m_fBlinkTimer += seconds;
    if (m_fBlinkTimer >= kBlinkSeconds) {
        m_bCaretVisible = m_bCaretVisible ? 0 : 1;
        m_fBlinkTimer = 0;
    }
}

bool CUiName::IsFirstProfile() const {
    return m_pOwnerScene && Is(m_pOwnerScene->GetArgument(), "first");
}

int CUiName::NameWidth(const char* text) const {
    SIZE size;
    if (g_pFontManager)
        g_pFontManager->MeasureText(kNameFont, text, size);
    return size.cx;
}

bool CUiName::IsAllowedChar(int ch) const {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
        return true;
    return ch == ' ' && m_szName[0] && !EndsInSpace(m_szName);
}

void CUiName::OnChar(int key) {
    if (g_pEventLoop && g_pEventLoop->IsBusy())
        return;
    if (key == kEscape) {
        if (!IsFirstProfile())
            OnCommand("cancel", nullptr);
        return;
    }
    if (key == kEnter) {
        if (m_szName[0])
            OnCommand("ok", nullptr);
        return;
    }
    size_t length = std::strlen(m_szName);
    if (key == kBackspace) {
        if (length > 0)
            m_szName[length - 1] = 0;
    } else if (length < size_t(kMaxNameLength) && IsAllowedChar(key)) {
        m_szName[length] = char(key);
        m_szName[length + 1] = 0;
        // Without a name field in the scene there is no width to keep to. In 64 bits: a field from the
        // data may span more than an int holds.
        const int64_t fieldWidth = int64_t{m_rcName.right} - m_rcName.left;
        if (fieldWidth > 0 && NameWidth(m_szName) > fieldWidth)
            m_szName[length] = 0;
    }
    if (m_pOwnerScene)
        m_pOwnerScene->RefreshObjects();
}

bool CUiName::TestCondition(const char* keyword, const char* /*argument*/) {
    if (Is(keyword, "ok"))
        return m_szName[0] != 0;
    if (Is(keyword, "casual"))
        return m_nMode == 0;
    if (Is(keyword, "expert"))
        return m_nMode == 1;
    // What "cancel" does: only a player added to others may decline.
    if (Is(keyword, "cancel"))
        return !IsFirstProfile();
    return false;
}

void CUiName::OnCommand(const char* command, const char* argument) {
    if (Is(command, "casual")) {
        m_nMode = 0;
    } else if (Is(command, "expert")) {
        m_nMode = 1;
    } else if (Is(command, "cancel")) {
        // The first profile cannot be declined: the game needs a player to go on.
        if (!IsFirstProfile() && g_pEventLoop)
            g_pEventLoop->RunScript("scene close", nullptr);
    } else if (Is(command, "ok") && m_szName[0]) {
        // A profile without a name is never saved, so an empty name creates nothing.
        if (g_pEventLoop)
            g_pEventLoop->RunScript("scene close", nullptr);
        // A trailing space is not part of the name, however the dialog was opened.
        char name[kMaxNameLength + 1];
        std::snprintf(name, sizeof name, "%s", m_szName);
        if (EndsInSpace(name))
            name[std::strlen(name) - 1] = 0;
        if (IsFirstProfile()) {
            if (g_pState) {
                g_pState->NewGame();
                ProfileRecord& profile = g_pState->GetCurrentProfile();
                std::snprintf(profile.name, sizeof profile.name, "%s", name);
                profile.mode = uint8_t(m_nMode);
                // The player's own choice, kept at once: no running script can take it back.
                g_pState->CommitProfile();
            }
        } else if (auto* list = dynamic_cast<CUiProfiles*>(GetOverlayBelow())) {
            // Name and mode in one step, written now: a quit while this dialog fades out keeps the new player
            // whole.
            list->TakeName(name, m_nMode);
        }
    }
    CPuzzle::OnCommand(command, argument);
}

void CUiName::Render() {
    if (!m_pOwnerScene)
        return;
    const int alpha = m_pOwnerScene->GetAlpha();
    if (m_szName[0])
        m_pOwnerScene->GetTextManager().AddText(kNameFont, m_rcName, kNameColour, m_szName, alpha,
                                                kCentredBothWays);
    if (!m_bCaretVisible || !m_pCaret)
        return;
    // Centred on the field as the name is, in 64 bits: a field from the data may span more than an int
    // holds.
    int64_t x = m_rcName.left + (int64_t{m_rcName.right} - m_rcName.left - m_pCaret->m_nWidth) / 2;
    const int64_t y = m_rcName.top + (int64_t{m_rcName.bottom} - m_rcName.top - m_pCaret->m_nHeight) / 2;
    if (m_szName[0]) {
        x += NameWidth(m_szName) / 2 + kCaretGap;
        if (EndsInSpace(m_szName))
            x += kCaretGap;
    }
    m_pCaret->DrawAt(float(x), float(y), 0, short(alpha), 0, 1);
}

void CUiName::ReleaseDeviceObjects() {
    CPuzzle::ReleaseDeviceObjects();
    if (m_pCaret)
        m_pCaret->ReleaseDeviceObjects();
}

void CUiName::RestoreDeviceObjects() {
    CPuzzle::RestoreDeviceObjects();
    if (m_pCaret)
        m_pCaret->RestoreDeviceObjects();
}
