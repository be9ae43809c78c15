#include "ui/Tutorial.h"

#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/NodeRowHolders.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "scene/ObjSprite.h"
#include "ui/Interface.h"
#include "ui/Inventory.h"

#include <algorithm>
#include <cstdio>

CTutorial* g_pTutorial = nullptr;

namespace {

const char* const kBarFile = "interface\\uibar_tutorial.png";
const char* const kSkipFile = "interface\\uibar_tutorial_skip_under.png";
const char* const kSkipHoverFile = "interface\\uibar_tutorial_skip.png";
const char* const kShowSound = "sounds\\tutorial.ogg";

// Alpha units per second: the first page fades in, and the closing fades out, in about a third of a second.
constexpr float kFadeRate = 750.0f;

constexpr RECT kTextRect{50, 46, 550, 146};
constexpr RECT kSkipRect{250, 140, 350, 170};
constexpr int kFont = 2;
constexpr uint32_t kColour = 0xffc3a464;
// The player's input passes no closer to the text than this.
constexpr int kTextMarginX = 25;
constexpr int kTextMarginY = 20;
// Arrow direction 4 hangs this far below the bar.
constexpr int kArrowBelowGap = 10;

// Placement rules of a row's position.
constexpr int16_t kPlaceCentred = -1;
constexpr int16_t kPlaceByLastTaken = -2;
constexpr int16_t kPlaceByItem = -3;
// The flight's end point is the icon's top-left corner; the item's middle lies this far on.
constexpr int kFlightIconHalf = 128;

constexpr int kScreenWidth = 1366;
constexpr int kScreenMiddleY = 384;

// Tips are drawn and hit-tested in the scene layer at its plain scale.
void ResetTipLayer() {
    g_ViewScale[VIEW_LAYER_SCENE] = 1.0f;
    g_ViewOffsetX[VIEW_LAYER_SCENE] = 0.0f;
    g_ViewOffsetY[VIEW_LAYER_SCENE] = 0.0f;
}

POINT MousePoint() {
    return POINT{int32_t(g_MouseX), int32_t(g_MouseY)};
}

std::unique_ptr<CObjSprite> LoadSprite(const char* path) {
    auto sprite = std::make_unique<CObjSprite>();
    sprite->Load(path);
    return sprite;
}

} // namespace

CTutorial::CTutorial() {
    g_pTutorial = this;
    LoadBarSprites();
    LoadSkipSprites();
    for (int d = 0; d < kArrowCount; ++d) {
        char path[64];
        std::snprintf(path, sizeof path, "interface\\uibar_tutorial_arrow%d.png", d);
        m_arrows[d] = LoadSprite(path);
    }
    AddNodeRowHolder(this);
}

CTutorial::~CTutorial() {
    RemoveNodeRowHolder(this);
    if (g_pTutorial == this)
        g_pTutorial = nullptr;
}

void CTutorial::OnBusyClick(short x, short y) {
    if (IsActive())
        OnClick(x, y);
}

void CTutorial::LoadBarSprites() {
    m_pBar = LoadSprite(kBarFile);
}

// The skip sprites exist only when their files are in the packs.
void CTutorial::LoadSkipSprites() {
    m_pSkip.reset();
    m_pSkipHover.reset();
    if (!g_pFileCache)
        return;
    if (g_pFileCache->FileExists(kSkipFile))
        m_pSkip = LoadSprite(kSkipFile);
    if (g_pFileCache->FileExists(kSkipHoverFile))
        m_pSkipHover = LoadSprite(kSkipHoverFile);
}

// ---- pages --------------------------------------------------------------------------------------

TutorialEntry* CTutorial::FindPage(const char* key, int16_t index) {
    if (!g_pNodeInfo)
        return nullptr;
    return FindNthRow(g_pNodeInfo->m_tutorial, key, index,
                      [](const TutorialEntry& row) { return row.key.c_str(); });
}

// The rules are resolved once: the row keeps the resolved position until the node data is reloaded.
// An item the bar cannot place falls back to the centre for this showing only, so a later showing may
// still find the item.
void CTutorial::PlacePage(TutorialEntry& page) {
    const int w = m_pBar ? m_pBar->m_nWidth : 0;
    const int h = m_pBar ? m_pBar->m_nHeight : 0;
    const POINT centred{(kScreenWidth - w) / 2, kScreenMiddleY};
    POINT at{page.x, page.y};
    bool keep = true;
    if (page.x == kPlaceCentred && page.y == kPlaceCentred) {
        at = centred;
    } else if (page.x == kPlaceByLastTaken && page.y == kPlaceByLastTaken) {
        // The bar keeps the flight's end point after the item has landed.
        const POINT end = g_pInventory ? g_pInventory->GetLastFlightEnd() : POINT{0, 0};
        at = POINT{end.x + kFlightIconHalf - w / 2, end.y + kFlightIconHalf - h / 2};
    } else if (page.x == kPlaceByItem && page.y == kPlaceByItem) {
        int16_t itemX = 0, itemY = 0;
        if (g_pInventory && g_pInventory->GetItemScreenPos(m_key.c_str(), &itemX, &itemY)) {
            at = POINT{itemX - w / 2, itemY - h / 2};
        } else {
            at = centred;
            keep = false;
        }
    }
    if (keep) {
        page.x = int16_t(at.x);
        page.y = int16_t(at.y);
    }
    m_placed = at;
    m_rcText = kTextRect;
    m_rcSkip = kSkipRect;
    OffsetRect(&m_rcText, at.x, at.y);
    OffsetRect(&m_rcSkip, at.x, at.y);
}

bool CTutorial::Show(const char* key, bool skipLocked, CEventLoop* issuer) {
    // An unknown key leaves a tip already on screen as it is.
    TutorialEntry* first = FindPage(key, 0);
    if (!first)
        return false;
    CEventLoop* replacedIssuer = m_bActive ? static_cast<CEventLoop*>(m_pIssuer) : nullptr;
    m_pIssuer = issuer;
    m_bSkipLocked = skipLocked ? 1 : 0;
    m_pPage = first;
    if (g_pAudioManager)
        g_pAudioManager->Play(kShowSound, AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f);
    m_key = key;
    PlacePage(*m_pPage);
    m_bActive = 1;
    m_nPage = 0;
    m_fAlpha = 0.0f;
    m_lastClick = POINT{-1, -1};
    if (g_pState)
        g_pState->SaveProfile();
    // The tip it replaced is over for whoever waited on it.
    if (replacedIssuer && replacedIssuer != issuer)
        replacedIssuer->EventDone("tutorial", nullptr);
    return true;
}

void CTutorial::Update(float dt) {
    if (!m_bActive)
        return;
    // The spot of the last click counts until the mouse leaves it.
    const POINT mouse = MousePoint();
    if (mouse.x != m_lastClick.x || mouse.y != m_lastClick.y)
        m_lastClick = POINT{-1, -1};
    ResetTipLayer();
    if (m_nPage == 0 && m_fAlpha < 255.0f) {
        m_fAlpha = std::min(255.0f, m_fAlpha + kFadeRate * dt);
    } else if (m_nPage == -1 && m_fAlpha >= 0.0f) {
        m_fAlpha -= kFadeRate * dt;
        if (m_fAlpha <= 0.0f)
            Hide();
    }
}

// "waitfor" with "tutorial" also ends here, for a main script that waits on a tip it did not show.
void CTutorial::Hide() {
    m_pPage = nullptr;
    m_bActive = 0;
    CEventLoop* issuer = m_pIssuer;
    m_pIssuer = nullptr;
    if (issuer)
        issuer->EventDone("tutorial", nullptr);
    if (g_pEventLoop)
        g_pEventLoop->EventDone("waitfor", "tutorial");
}

void CTutorial::ReleaseNodeRows() {
    if (!m_pPage)
        return;
    m_nPage = -1;
    m_fAlpha = 0.0f;
    Hide();
}

void CTutorial::OnClick(short x, short y) {
    // A closing tip takes no more clicks: a second click before the next frame would open it again.
    if (!m_bActive || m_fAlpha < 255.0f || !m_pPage || m_nPage == -1)
        return;
    const POINT point{x, y};
    m_lastClick = point;
    if (!m_bSkipLocked && PtInRect(&m_rcSkip, point)) {
        NextPage(true);
        return;
    }
    if (m_pPage->hasTarget && !PtInRect(&m_pPage->target, point))
        return;
    NextPage(false);
}

void CTutorial::NextPage(bool skip) {
    if (skip) {
        if (g_pState)
            g_pState->SetTutorialOff(true);
    } else if (TutorialEntry* next = FindPage(m_key.c_str(), int16_t(m_nPage + 1))) {
        // Later pages show at full alpha at once.
        ++m_nPage;
        m_pPage = next;
        PlacePage(*next);
        return;
    }
    m_nPage = -1;
    m_fAlpha = 255.0f;
}

bool CTutorial::IsInputAllowed() const {
    if (m_fAlpha < 255.0f)
        return false;
    if (m_nPage != -1 && FindPage(m_key.c_str(), int16_t(m_nPage + 1)))
        return false;
    const POINT mouse = MousePoint();
    RECT nearText = m_rcText;
    InflateRect(&nearText, kTextMarginX, kTextMarginY);
    if (PtInRect(&nearText, mouse) || PtInRect(&m_rcSkip, mouse))
        return false;
    if (m_nPage == -1)
        return true;
    // A click on the spot of the tip's last one is the tip's too, until the mouse moves.
    if (mouse.x == m_lastClick.x && mouse.y == m_lastClick.y)
        return false;
    if (m_pPage && m_pPage->hasTarget)
        return PtInRect(&m_pPage->target, mouse);
    return true;
}

bool CTutorial::IsShowingTips() const {
    return m_bActive && EqualNoCase(m_key.c_str(), "tips");
}

// ---- drawing ------------------------------------------------------------------------------------

void CTutorial::Render() {
    if (!m_bActive)
        return;
    ResetTipLayer();
    PushViewLayer(VIEW_LAYER_SCENE);
    if (m_pPage && !m_pPage->text.empty()) {
        const short alpha = short(m_fAlpha);
        const float x = float(m_placed.x), y = float(m_placed.y);
        if (m_pBar)
            m_pBar->DrawAt(x, y, 0.0f, alpha, 0.0f, 0.0f);
        if (m_pPage->arrow != -1)
            PlaceArrow(alpha);
        if (!m_bSkipLocked) {
            const POINT mouse = MousePoint();
            const float left = float(m_rcSkip.left), top = float(m_rcSkip.top);
            if (PtInRect(&m_rcSkip, mouse) && alpha == 255) {
                if (m_pSkipHover)
                    m_pSkipHover->DrawAt(left, top, 0.0f, 255, 0.0f, 0.0f);
            } else if (m_pSkip) {
                m_pSkip->DrawAt(left, top, 0.0f, alpha, 0.0f, 0.0f);
            }
        }
        if (alpha > 0)
            m_textQueue.AddText(kFont, m_rcText, kColour, m_pPage->text.c_str(), alpha, 0);
    }
    m_textQueue.Draw();
    PopViewLayer();
}

// The arrow sits on the bar's edge or corner its direction names, and throbs with the interface's pulse.
void CTutorial::PlaceArrow(short alpha) {
    const int d = m_pPage->arrow;
    if (d < 0 || d >= kArrowCount || !m_arrows[d])
        return;
    CObjSprite& arrow = *m_arrows[d];
    const int x = m_placed.x, y = m_placed.y;
    const int w = m_pBar ? m_pBar->m_nWidth : 0;
    const int h = m_pBar ? m_pBar->m_nHeight : 0;
    const int aw = arrow.m_nWidth, ah = arrow.m_nHeight;
    POINT at{};
    switch (d) {
        case 0:
            at = {x + w / 2 - aw / 2, y - ah / 2};
            break;
        case 1:
            at = {x + w - aw / 2, y - ah / 2};
            break;
        case 2:
            at = {x + w, y + h / 2 - ah / 2};
            break;
        case 3:
            at = {x + w - aw / 2, y + h - ah / 2};
            break;
        case 4:
            at = {x + w / 2 - aw / 2, y + h + kArrowBelowGap};
            break;
        case 5:
            at = {x - aw / 2, y + h - ah / 2};
            break;
        case 6:
            at = {x - aw / 2, y + h / 2 - ah / 2};
            break;
        default:
            at = {x - aw / 2, y - ah / 2};
            break;
    }
    const float pulse = g_pInterface ? g_pInterface->GetPulseScale() : 1.0f;
    arrow.m_vScale[0].x = pulse;
    arrow.m_vScale[0].y = pulse;
    arrow.DrawAt(float(at.x), float(at.y), 0.0f, alpha, 0.0f, 0.0f);
}

std::vector<CObjSprite*> CTutorial::DeviceSprites() const {
    std::vector<CObjSprite*> sprites;
    for (CObjSprite* sprite : {m_pBar.get(), m_pSkip.get(), m_pSkipHover.get()})
        if (sprite)
            sprites.push_back(sprite);
    for (const auto& arrow : m_arrows)
        if (arrow)
            sprites.push_back(arrow.get());
    return sprites;
}

void CTutorial::ReleaseDeviceObjects() {
    for (CObjSprite* sprite : DeviceSprites())
        sprite->ReleaseDeviceObjects();
}

void CTutorial::RestoreDeviceObjects() {
    for (CObjSprite* sprite : DeviceSprites())
        sprite->RestoreDeviceObjects();
}
