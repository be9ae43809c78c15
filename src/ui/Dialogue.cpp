#include "ui/Dialogue.h"

#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/NodeRowHolders.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "platform/FontManager.h"
#include "platform/TextItem.h"
#include "scene/ObjSprite.h"
#include "ui/Interface.h"

#include <cstdio>
#include <cstring>

CDialogue* g_pDialogue = nullptr;

namespace {

const char* const kBarFile = "interface\\uibar_dialog.png";
const char* const kSkipFile = "interface\\uibar_dialog_skip_under.png";
const char* const kSkipHoverFile = "interface\\uibar_dialog_skip.png";
const char* const kTextBlip = "sounds\\text.ogg";
const char* const kTalkBlip = "sounds\\talk.ogg";

// Both fades take a third of a second.
constexpr float kFadeRate = 3.0f;
// A text-mode line stays this many seconds without a click.
constexpr float kTextModeSeconds = 5.0f;

constexpr RECT kTalkTextRect{50, 46, 550, 146};
constexpr RECT kTalkSkipRect{250, 140, 350, 170};
constexpr RECT kTextModeRect{171, 0, 1195, 100};
constexpr RECT kCaptionRect{271, 704, 1095, 768};
constexpr float kPortraitX = 0.0f;
constexpr float kPortraitY = 320.0f;

constexpr int kTalkFont = 2;
constexpr uint32_t kTalkColour = 0xffc3a464;
constexpr int kNarrationFont = 3;
constexpr uint32_t kNarrationColour = 0xe0ffffff;
constexpr int kTextFormat = TEXT_CENTER | TEXT_VCENTER;

// The band under a text-mode line is a little lighter than the line.
constexpr float kBandDivisor = 1.25f;
// A portrait name holding "health" picks one picture per band of this many points of the "health" tag.
constexpr int kHealthBand = 15;

short FadeAlpha(int16_t state, float progress) {
    if (state == CDialogue::FadingIn)
        return short(255.0f * progress);
    if (state == CDialogue::FadingOut)
        return short(255.0f * (1.0f - progress));
    return 255;
}

// Sprites of the bar art exist only when their file is in the packs.
std::unique_ptr<CObjSprite> LoadArt(const char* path) {
    if (!g_pFileCache || !g_pFileCache->FileExists(path))
        return nullptr;
    auto sprite = std::make_unique<CObjSprite>();
    sprite->Load(path);
    return sprite;
}

// The portrait names are data: only a name with exactly one integer conversion (flags and a width
// allowed, "%%" passed over) is used as a format, so no other conversion can read a missing argument.
bool IsOneIntegerFormat(const char* text) {
    int conversions = 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p != 'd' && *p != 'i')
            return false;
        ++conversions;
    }
    return conversions == 1;
}

void PlayEffect(const char* name) {
    if (g_pAudioManager)
        g_pAudioManager->Play(name, AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f);
}

bool EffectsAudible() {
    return !g_pState || g_pState->m_options.soundLevel != 0;
}

} // namespace

CDialogue::CDialogue(bool captionMode) : m_bCaptionMode(captionMode ? 1 : 0) {
    if (!captionMode && !g_pDialogue)
        g_pDialogue = this;
    m_pBar = LoadArt(kBarFile);
    m_pSkip = LoadArt(kSkipFile);
    m_pSkipHover = LoadArt(kSkipHoverFile);
    AddNodeRowHolder(this);
}

CDialogue::~CDialogue() {
    RemoveNodeRowHolder(this);
    if (g_pDialogue == this)
        g_pDialogue = nullptr;
    m_pPortrait = m_pPrevPortrait = nullptr;
}

void CDialogue::OnBusyClick(short x, short y) {
    if (IsActive())
        OnClick(x, y);
}

bool CDialogue::WaitsInTextMode() const {
    return IsActive() && !IsTalkMode() && !IsCaptionMode();
}

bool CDialogue::IsRunning() const {
    return IsActive() || (m_pLineScripts && m_pLineScripts->IsBusy());
}

// ---- conversations ------------------------------------------------------------------------------

DialogueLine* CDialogue::FindLine(const char* conversationId, int16_t index) {
    if (!g_pNodeInfo)
        return nullptr;
    return FindNthRow(g_pNodeInfo->m_dialogue, conversationId, index,
                      [](const DialogueLine& row) { return row.conversationId; });
}

int16_t CDialogue::IndexOf(const DialogueLine* line) const {
    if (!g_pNodeInfo || !line)
        return 0;
    int16_t position = 0;
    for (const auto& row : g_pNodeInfo->m_dialogue) {
        if (row.get() == line)
            return position;
        if (EqualNoCase(row->conversationId, m_szConversation))
            ++position;
    }
    return 0;
}

bool CDialogue::Start(const char* conversationId, bool talkMode, float timer, CEventLoop* issuer) {
    // An unknown id leaves a conversation already on screen as it is.
    DialogueLine* first = FindLine(conversationId, 0);
    if (!first)
        return false;
    // The scripts of the old conversation's lines go with it, unless they started this one.
    if (m_pLineScripts && m_pLineScripts.get() != issuer && !m_bRunningLineScripts)
        m_pLineScripts.reset();
    CEventLoop* replacedIssuer = m_bActive ? static_cast<CEventLoop*>(m_pIssuer) : nullptr;
    m_pIssuer = issuer;
    // A conversation that replaces one on screen takes its voice-over with it.
    StopVoiceOver();
    m_pPrevLine = nullptr;
    m_pLine = first;
    m_fCaptionClock = 0.0f;
    m_bTalkMode = talkMode ? 1 : 0;

    if (!talkMode)
        PlayEffect(kTextBlip);
    else if (!m_bCaptionMode)
        PlayEffect(kTalkBlip);

    if (talkMode && !m_bCaptionMode)
        SetTalkRects(*m_pLine);
    else if (talkMode)
        SetCaptionRects();
    else
        SetTextModeRect(*m_pLine);

    if (talkMode) {
        CopyBounded(m_szPortraitName, sizeof m_szPortraitName, m_pLine->character);
        m_pPortrait = GetPortrait(m_szPortraitName);
    } else {
        m_pPortrait = nullptr;
    }

    m_nTextFade = FadingIn;
    m_fTextFade = 0.0f;
    m_nPortraitFade = FadeHidden;
    m_fPortraitFade = 0.0f;
    m_pPrevPortrait = nullptr;
    m_bActive = 1;
    m_nLineIndex = 0;
    CopyBounded(m_szConversation, sizeof m_szConversation, conversationId);
    m_fLineTimer = timer;
    PlayVoiceOver(*m_pLine);
    // The conversation it replaced is over for whoever waited on it.
    if (replacedIssuer && replacedIssuer != issuer && !m_bCaptionMode)
        replacedIssuer->EventDone("conv", nullptr);
    return true;
}

void CDialogue::SetTalkRects(const DialogueLine& line) {
    m_rcText = kTalkTextRect;
    m_rcSkip = kTalkSkipRect;
    if (line.x != 0 || line.y != 0) {
        OffsetRect(&m_rcText, line.x, line.y);
        OffsetRect(&m_rcSkip, line.x, line.y);
    }
}

void CDialogue::SetCaptionRects() {
    m_rcText = kCaptionRect;
    m_rcSkip = RECT{};
}

// The band is as tall as the wrapped line plus a margin.
void CDialogue::SetTextModeRect(const DialogueLine& line) {
    m_rcText = kTextModeRect;
    InflateRect(&m_rcText, 1, 1);
    SIZE size{};
    if (g_pFontManager)
        g_pFontManager->MeasureTextWrapped(kNarrationFont, m_rcText, line.text.c_str(), size, 0);
    m_rcText.bottom = m_rcText.top + size.cy + 10;
    m_rcSkip = RECT{};
}

void CDialogue::PlayVoiceOver(const DialogueLine& line) {
    m_szVoiceOver[0] = '\0';
    if (m_bCaptionMode || !EffectsAudible() || !g_pAudioManager)
        return;
    char name[sizeof m_szVoiceOver];
    std::snprintf(name, sizeof name, "sounds\\VO\\%s_%s.ogg", m_szConversation, line.lineId);
    if (g_pAudioManager->Play(name, AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f))
        CopyBounded(m_szVoiceOver, sizeof m_szVoiceOver, name);
}

void CDialogue::StopVoiceOver() {
    if (m_szVoiceOver[0] && g_pAudioManager)
        g_pAudioManager->StopByName(m_szVoiceOver, 0.0f);
    m_szVoiceOver[0] = '\0';
}

void CDialogue::Update(float dt) {
    if (!m_bActive) {
        // The scripts of the last lines go on after the box has closed, until their queue is done.
        UpdateLineScripts(dt);
        DeleteIdleLineScripts();
        return;
    }
    UpdateLineScripts(dt);
    UpdateFades(dt);

    if (m_bCaptionMode) {
        if (m_pLine) {
            m_fCaptionClock += dt;
            if (m_fCaptionClock > m_pLine->end && m_nTextFade == FadeShown)
                Advance(false);
        }
        return;
    }
    if (!m_bActive || m_nTextFade != FadeShown)
        return;
    if (m_szVoiceOver[0] && g_pAudioManager && !g_pAudioManager->IsPlaying(m_szVoiceOver)) {
        StopVoiceOver();
        Advance(false);
        return;
    }
    if (!m_bTalkMode) {
        m_fLineTimer += dt;
        if (m_fLineTimer >= kTextModeSeconds)
            Advance(false);
    } else if (m_fLineTimer > 0.0f) {
        m_fLineTimer -= dt;
        if (m_fLineTimer <= 0.0f)
            Advance(false);
    }
}

void CDialogue::UpdateLineScripts(float dt) {
    if (!m_pLineScripts)
        return;
    m_bRunningLineScripts = true;
    m_pLineScripts->Update(dt);
    m_bRunningLineScripts = false;
}

// An interpreter is never deleted from inside its own update, and never while it has work.
void CDialogue::DeleteIdleLineScripts() {
    if (m_pLineScripts && !m_bRunningLineScripts && !m_pLineScripts->IsBusy())
        m_pLineScripts.reset();
}

void CDialogue::UpdateFades(float dt) {
    if (m_nPortraitFade == FadingOut) {
        m_fPortraitFade += kFadeRate * dt;
        if (m_fPortraitFade >= 1.0f) {
            m_fPortraitFade = 0.0f;
            m_nPortraitFade = FadeHidden;
            m_pPrevPortrait = nullptr;
        }
    }
    // A caption fades in at its start second.
    if (m_bCaptionMode && m_pLine && m_pLine->start > m_fCaptionClock)
        return;
    if (m_nTextFade != FadingIn && m_nTextFade != FadingOut)
        return;
    m_fTextFade += kFadeRate * dt;
    if (m_fTextFade < 1.0f)
        return;
    m_fTextFade = 0.0f;
    if (m_nTextFade == FadingIn) {
        m_nTextFade = FadeShown;
    } else {
        m_nTextFade = FadeHidden;
        End();
    }
}

void CDialogue::OnClick(short x, short y) {
    if (!m_bActive || !m_pLine || m_nTextFade != FadeShown || m_bCaptionMode)
        return;
    const bool onSkip = (m_pSkip || m_pSkipHover) && PtInRect(&m_rcSkip, POINT{x, y});
    Advance(m_bTalkMode && onSkip);
}

void CDialogue::Advance(bool skipAll) {
    StopVoiceOver();
    if (skipAll) {
        FadeOut();
        return;
    }
    if (m_pLine && m_pLine->script)
        RunLineScript(m_pLine->script->c_str());
    m_fLineTimer = 0.0f;
    ++m_nLineIndex;
    DialogueLine* next = FindLine(m_szConversation, m_nLineIndex);
    if (next && m_bTalkMode)
        ShowLine(next);
    else
        FadeOut();
}

// Line scripts run on an interpreter of the box's own, so they never replace the main queue. Without a
// main interpreter a new one would take its place, so none is made.
void CDialogue::RunLineScript(const char* script) {
    if (!m_pLineScripts) {
        if (!g_pEventLoop) {
            DebugLog("dialogue: no interpreter for the line script %s", script);
            return;
        }
        m_pLineScripts = std::make_unique<CEventLoop>();
    }
    m_pLineScripts->RunScript(script, nullptr);
}

void CDialogue::ShowLine(DialogueLine* line) {
    m_pPrevLine = m_pLine;
    m_pLine = line;
    m_nLineIndex = IndexOf(line);
    if (m_nTextFade != FadeHidden) {
        m_pPrevPortrait = m_pPortrait;
        m_nPortraitFade = FadingOut;
        m_fPortraitFade = 0.0f;
    }
    m_nTextFade = FadingIn;
    m_fTextFade = 0.0f;
    // Each line may move the bar art, and the text and the skip button go with it.
    if (!m_bCaptionMode)
        SetTalkRects(*line);
    CopyBounded(m_szPortraitName, sizeof m_szPortraitName, line->character);
    m_pPortrait = GetPortrait(m_szPortraitName);
    PlayVoiceOver(*line);
}

void CDialogue::FadeOut() {
    if (m_nTextFade == FadeHidden) {
        End();
        return;
    }
    m_nTextFade = FadingOut;
    m_fTextFade = 0.0f;
    m_pPrevPortrait = nullptr;
    m_nPortraitFade = FadeHidden;
    m_fPortraitFade = 0.0f;
}

// The report comes last, when the box is in its closed state: the interpreter may start the next
// command from inside it.
void CDialogue::End() {
    m_pLine = m_pPrevLine = nullptr;
    m_bActive = 0;
    ClearPortraits();
    DeleteIdleLineScripts();
    CEventLoop* issuer = m_pIssuer;
    m_pIssuer = nullptr;
    if (!m_bCaptionMode && issuer)
        issuer->EventDone("conv", nullptr);
}

void CDialogue::ReleaseNodeRows() {
    if (!m_pLine && !m_pPrevLine)
        return;
    StopVoiceOver();
    m_nTextFade = FadeHidden;
    m_nPortraitFade = FadeHidden;
    End();
}

// ---- portraits ----------------------------------------------------------------------------------

CObjSprite* CDialogue::GetPortrait(char* name) {
    if (m_bCaptionMode)
        return nullptr;
    char character[sizeof m_szPortraitName];
    char health[] = "health";
    if (StrStrNoCase(name, health) && IsOneIntegerFormat(name)) {
        const int16_t value = g_pNodeInfo ? g_pNodeInfo->GetNodeTag("health") : -1;
        std::snprintf(character, sizeof character, name, value / kHealthBand);
    } else {
        CopyBounded(character, sizeof character, name);
    }
    char path[CObj::kNameSize];
    std::snprintf(path, sizeof path, "scenes\\characters\\%s.png", character);
    for (const auto& sprite : m_portraits)
        if (EqualNoCase(sprite->GetName(), path))
            return sprite.get();
    // A picture that does not load still takes its place in the cache and draws nothing.
    auto sprite = std::make_unique<CObjSprite>();
    sprite->Load(path);
    m_portraits.push_back(std::move(sprite));
    return m_portraits.back().get();
}

void CDialogue::ClearPortraits() {
    m_pPortrait = m_pPrevPortrait = nullptr;
    m_portraits.clear();
}

// ---- drawing ------------------------------------------------------------------------------------

void CDialogue::Render() {
    if (!m_bActive)
        return;
    const bool talkBox = m_bTalkMode && !m_bCaptionMode;
    const int font = talkBox ? kTalkFont : kNarrationFont;
    const uint32_t colour = talkBox ? kTalkColour : kNarrationColour;

    if (m_bTalkMode)
        DrawPortraits();
    if (m_pPrevLine && !m_pPrevLine->text.empty() && m_nPortraitFade != FadeHidden) {
        const short alpha = FadeAlpha(m_nPortraitFade, m_fPortraitFade);
        if (alpha > 0)
            m_textQueue.AddText(font, m_rcText, colour, m_pPrevLine->text.c_str(), alpha, kTextFormat);
    }
    if (m_pLine && !m_pLine->text.empty() && m_nTextFade != FadeHidden) {
        const short alpha = FadeAlpha(m_nTextFade, m_fTextFade);
        if (!m_bTalkMode) {
            const RECT band{-1, m_rcText.top, 1367, m_rcText.bottom};
            if (g_pInterface)
                g_pInterface->DrawFade(short(float(alpha) / kBandDivisor), &band);
        } else if (!m_bCaptionMode) {
            DrawBar(*m_pLine, alpha);
        }
        if (alpha > 0)
            m_textQueue.AddText(font, m_rcText, colour, m_pLine->text.c_str(), alpha, kTextFormat);
    }
    // The box's own queue, so its text lies above the art drawn before it.
    m_textQueue.Draw();
}

// After the first line the bar and the button stay at full alpha while the lines cross-fade.
void CDialogue::DrawBar(const DialogueLine& line, short alpha) {
    const bool steady = m_pPrevLine && m_nTextFade != FadingOut;
    const short barAlpha = steady ? 255 : alpha;
    if (m_pBar)
        m_pBar->DrawAt(float(line.x), float(line.y), 0.0f, barAlpha, 0.0f, 0.0f);
    const POINT mouse{int32_t(g_MouseX), int32_t(g_MouseY)};
    const float left = float(m_rcSkip.left), top = float(m_rcSkip.top);
    if (PtInRect(&m_rcSkip, mouse) && (steady || alpha == 255)) {
        if (m_pSkipHover)
            m_pSkipHover->DrawAt(left, top, 0.0f, 255, 0.0f, 0.0f);
    } else if (m_pSkip) {
        m_pSkip->DrawAt(left, top, 0.0f, barAlpha, 0.0f, 0.0f);
    }
}

void CDialogue::DrawPortraits() {
    if (m_bCaptionMode)
        return;
    if (m_pPrevPortrait && m_nPortraitFade != FadeHidden && m_pPrevPortrait != m_pPortrait)
        m_pPrevPortrait->DrawAt(kPortraitX, kPortraitY, 0.0f, FadeAlpha(m_nPortraitFade, m_fPortraitFade),
                                0.0f, 0.0f);
    if (m_pPortrait && m_nTextFade != FadeHidden) {
        // One speaker in a row keeps a steady portrait.
        const short alpha = m_pPortrait == m_pPrevPortrait ? 255 : FadeAlpha(m_nTextFade, m_fTextFade);
        m_pPortrait->DrawAt(kPortraitX, kPortraitY, 0.0f, alpha, 0.0f, 0.0f);
    }
}

std::vector<CObjSprite*> CDialogue::DeviceSprites() const {
    std::vector<CObjSprite*> sprites;
    for (const auto& portrait : m_portraits)
        sprites.push_back(portrait.get());
    for (CObjSprite* sprite : {m_pBar.get(), m_pSkip.get(), m_pSkipHover.get()})
        if (sprite)
            sprites.push_back(sprite);
    return sprites;
}

void CDialogue::OnLostDevice() {
    for (CObjSprite* sprite : DeviceSprites())
        sprite->ReleaseDeviceObjects();
}

void CDialogue::OnResetDevice() {
    for (CObjSprite* sprite : DeviceSprites())
        sprite->RestoreDeviceObjects();
}
