// The drawing half of the interface layer: cursors and tooltip, letterbox, full-screen fade, pause
// overlay, the per-frame update and the interface text table.
#include "ui/Interface.h"

#include "core/AppGlobals.h"
#include "core/EventLoop.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "core/ViewLayers.h"
#include "platform/Display.h"
#include "platform/FontManager.h"
#include "platform/GameWindow.h"
#include "scene/ObjSprite.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Inventory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

CInterface* g_pInterface = nullptr;

namespace {

const char* const kCursorFiles[CInterface::kCursorCount] = {
    "interface\\cursor01.png",       "interface\\cursor_look.png",   "interface\\cursor_take.png",
    "interface\\cursor_forward.png", "interface\\cursor_back.png",   "interface\\cursor_left.png",
    "interface\\cursor_right.png",   "interface\\cursor_upleft.png", "interface\\cursor_upright.png",
    "interface\\cursor_use.png",     "interface\\cursor_puz.png",    "interface\\cursor_up.png",
    "interface\\cursor_down.png",    "interface\\cursor_talk.png",   "interface\\cursor_app.png"};
const char* const kTooltipBackFile = "interface\\cur_back1.png";

const char* const kTextNotFound = "Interface Text Not Found";
// The table ends at the first line of 4 characters or fewer (an empty line ends it).
constexpr int kLineSize = 1024;

constexpr float kPulseMin = 1.0f;
constexpr float kPulseMax = 1.25f;
// The tooltip back's art is this wide between its rounded ends.
constexpr float kTooltipBackWidth = 97.0f;
constexpr int kTooltipFont = 1;
constexpr uint32_t kTooltipColour = 0xffc3a464;
constexpr int kScreenHeight = 768;
constexpr int kPauseDimAlpha = 224;
constexpr uint32_t kPauseColour = 0xf0ffffff;
constexpr size_t kLabelSize = 256;

bool DrawsOwnCursor() {
    return g_pState && g_pState->m_options.drawnCursor != 0;
}

// The listener may be a private interpreter (a dialogue line's, a keyframe object's): when it has gone
// meanwhile, the handle is empty.
void TellListener(CEventLoop* listener, const char* verb) {
    if (listener)
        listener->EventDone(verb, nullptr);
}

// The back is stretched about its column 1 and drawn 10 stretched pixels left of the label, so its rounded
// ends stand out past the text's. What a label and its back cover together, as (left, top, right, bottom).
std::array<float, 4> TooltipExtent(const CObjSprite* back, const RECT& label, int textWidth) {
    std::array<float, 4> extent{float(label.left), float(label.top), float(label.left + textWidth),
                                float(label.bottom)};
    if (!back)
        return extent;
    const float scale = float(textWidth) / kTooltipBackWidth;
    const float backLeft = float(label.left) - 10 * scale;
    extent[0] = std::min(extent[0], backLeft + 1 - scale);
    extent[2] = std::max(extent[2], backLeft + 1 + (float(back->m_nWidth) - 1) * scale);
    extent[3] = std::max(extent[3], float(label.top + back->m_nHeight));
    return extent;
}

// How far a box must move (left or up, negative) to end inside [start, end]; one wider than that keeps its
// start on it.
int ShiftOnto(float low, float high, int start, int end) {
    if (high <= float(end))
        return 0;
    return -int(std::min(std::ceil(high - float(end)), std::max(std::floor(low - float(start)), 0.0f)));
}

} // namespace

int TooltipTextWidth(const std::string& text) {
    if (!g_pFontManager)
        return 0;
    SIZE size{};
    g_pFontManager->MeasureText(kTooltipFont, text.c_str(), size);
    return size.cx;
}

void DrawTooltip(CTextManager& queue, CObjSprite* back, const RECT& label, const std::string& text,
                 int textWidth, short alpha) {
    const std::array<float, 4> extent = TooltipExtent(back, label, textWidth);
    RECT rect = label;
    // A display narrower than 16:9 shows only the middle columns of the screen (g_rcVisible): the label
    // keeps within them.
    OffsetRect(&rect, ShiftOnto(extent[0], extent[2], int(g_rcVisible.left), int(g_rcVisible.right)),
               ShiftOnto(extent[1], extent[3], 0, kScreenHeight));
    if (back) {
        const float scale = float(textWidth) / kTooltipBackWidth;
        back->m_vScale[0].x = scale;
        back->m_vPivot[0].x = 1;
        back->DrawAt(float(rect.left) - 10 * scale, float(rect.top), 0, alpha, 0, 0);
    }
    queue.AddText(kTooltipFont, rect, kTooltipColour, text.c_str(), alpha, TEXT_VCENTER);
}

CInterface::CInterface() {
    g_pInterface = this;
    // A game that ended while a piece was carried must not leave the next one waiting for its drop.
    g_bDragging = false;
    LoadInterfaceText();
    LoadCursors();
}

CInterface::~CInterface() {
    if (g_pInterface == this)
        g_pInterface = nullptr;
}

void CInterface::DrawScreenFade(int alpha) {
    DrawFade(short(std::clamp(alpha, 0, 255)), nullptr);
}

// ---- the text table ------------------------------------------------------------------------------

void CInterface::LoadInterfaceText() {
    VisitTableRows("text\\interface.txt", [this](const char* line) {
        char key[kLineSize];
        char value[kLineSize];
        const int fields = SplitFields(line, "\t\r\n", key, value);
        auto row = std::make_unique<InterfaceText>();
        CopyBounded(row->key, sizeof row->key, key);
        if (fields >= 2) {
            char text[kLineSize];
            UnquoteField(text, sizeof text, value);
            row->text = std::make_unique<std::string>(text);
        }
        m_texts.push_back(std::move(row));
        return true;
    });
}

bool CInterface::GetInterfaceText(const char* key, std::string& out) const {
    out = kTextNotFound;
    if (!key)
        return false;
    for (const auto& row : m_texts) {
        if (EqualNoCase(row->key, key)) {
            out = row->text ? *row->text : std::string();
            return true;
        }
    }
    return false;
}

// ---- cursors -------------------------------------------------------------------------------------

void CInterface::LoadCursors() {
    for (int n = 0; n < kCursorCount; ++n) {
        auto sprite = std::make_unique<CObjSprite>();
        sprite->Load(kCursorFiles[n]); // a missing image leaves a sprite that draws nothing
        // Centred so the pulse scales about the middle; the top left still lands on the mouse point.
        sprite->m_vPivot[0].x = float(sprite->m_nWidth / 2);
        sprite->m_vPivot[0].y = float(sprite->m_nHeight / 2);
        m_cursors[n] = std::move(sprite);
    }
    m_pTooltipBack = std::make_unique<CObjSprite>();
    m_pTooltipBack->Load(kTooltipBackFile);
}

bool CInterface::HoldsItem() {
    return g_pInventory && g_pInventory->m_pHeldItem;
}

CObjSprite* CInterface::GetCursorSprite(int n) const {
    return n >= 0 && n < kCursorCount ? m_cursors[n].get() : nullptr;
}

bool CInterface::CanShowCursor() const {
    return g_pCurrentScene && !g_bMouseOutside;
}

void CInterface::OnLostDevice() {
    for (auto& sprite : m_cursors)
        if (sprite)
            sprite->ReleaseDeviceObjects();
    if (m_pTooltipBack)
        m_pTooltipBack->ReleaseDeviceObjects();
}

void CInterface::OnResetDevice() {
    for (auto& sprite : m_cursors)
        if (sprite)
            sprite->RestoreDeviceObjects();
    if (m_pTooltipBack)
        m_pTooltipBack->RestoreDeviceObjects();
}

// ---- per frame -----------------------------------------------------------------------------------

void CInterface::Update(float dt) {
    if (m_nPulseShrinking == 0) {
        m_fPulseScale += dt;
        if (m_fPulseScale > kPulseMax) {
            m_fPulseScale = kPulseMax;
            m_nPulseShrinking = 1;
        }
    } else {
        m_fPulseScale -= dt;
        if (m_fPulseScale < kPulseMin) {
            m_fPulseScale = kPulseMin;
            m_nPulseShrinking = 0;
        }
    }
    if (CObjSprite* pointer = m_cursors[0].get()) {
        pointer->Update(dt);
        pointer->m_vPos.x = g_MouseX;
        pointer->m_vPos.y = g_MouseY;
    }
    if (m_nLetterboxState != 0)
        UpdateLetterbox(dt);
    if (m_nFadeMode != 0)
        UpdateFade(dt);

    const int16_t mouseX = int16_t(int(g_MouseX));
    const int16_t mouseY = int16_t(int(g_MouseY));
    if (g_pCurrentScene && g_pInventory && g_pInventory->Update(dt, g_pCurrentScene)) {
        CScene* barScene = g_pInventory->m_pBarScene;
        m_pHovered = barScene ? barScene->PickObject(mouseX, mouseY, 0, 0, false) : nullptr;
        return;
    }
    CPuzzle* puzzle = g_pCurrentScene ? g_pCurrentScene->GetPuzzle() : nullptr;
    if (g_pCurrentScene && IsInputAllowed() && (!puzzle || !puzzle->IsDragging()))
        m_pHovered = g_pCurrentScene->PickObject(mouseX, mouseY, 0, 0, false);
    else
        m_pHovered = nullptr;
}

void CInterface::UpdateLetterbox(float dt) {
    if (m_nLetterboxState == 1) {
        m_fLetterboxHeight += kLetterboxSpeed * dt;
        if (m_fLetterboxHeight >= kLetterboxHeight) {
            m_fLetterboxHeight = kLetterboxHeight;
            m_nLetterboxState = 2;
            TellListener(m_pLetterboxListener, "letterbox");
        }
    } else if (m_nLetterboxState == 3) {
        m_fLetterboxHeight -= kLetterboxSpeed * dt;
        if (m_fLetterboxHeight <= 0) {
            m_fLetterboxHeight = 0;
            m_nLetterboxState = 0;
            TellListener(m_pLetterboxListener, "letterbox");
        }
    }
}

// A fade started at its end (a script may set the alpha after starting it) ends on the next update.
void CInterface::UpdateFade(float dt) {
    if (m_nFadeMode == 2) {
        if (m_fFadeAlpha > 0)
            m_fFadeAlpha -= m_fFadeRate * dt;
        if (m_fFadeAlpha <= 0) {
            m_fFadeAlpha = 0;
            m_nFadeMode = 0;
            m_bFadeRunning = false;
            TellListener(m_pFadeListener, "fade");
        }
    } else if (m_nFadeMode == 1 && m_bFadeRunning) {
        // The mode stays 1 at full cover: the screen stays black, and input shut, until a fade in.
        if (m_fFadeAlpha < 255)
            m_fFadeAlpha += m_fFadeRate * dt;
        if (m_fFadeAlpha >= 255) {
            m_fFadeAlpha = 255;
            m_bFadeRunning = false;
            TellListener(m_pFadeListener, "fade");
        }
    }
}

void CInterface::StartFade(short mode, CEventLoop* listener, float rate) {
    m_nFadeMode = mode;
    m_fFadeRate = rate;
    m_bFadeWhite = false;
    if (mode == 1)
        m_fFadeAlpha = 0;
    else if (mode == 2)
        m_fFadeAlpha = 255;
    m_pFadeListener = listener ? listener : g_pEventLoop;
    m_bFadeRunning = true;
}

void CInterface::SetLetterboxListener(short state, CEventLoop* listener) {
    m_nLetterboxState = state;
    m_pLetterboxListener = listener;
}

void CInterface::SetLetterbox(short state) {
    m_nLetterboxState = state;
    if (state == 2)
        m_fLetterboxHeight = kLetterboxHeight;
    else if (state == 0)
        m_fLetterboxHeight = 0;
}

// ---- drawing -------------------------------------------------------------------------------------

void CInterface::DrawFade(short alpha, const RECT* rect) {
    if (alpha != 0)
        ::DrawFade(alpha, rect, m_bFadeWhite);
}

void CInterface::DrawLetterbox() {
    if (m_nLetterboxState == 0)
        return;
    const int h = int(m_fLetterboxHeight);
    const RECT top{-1, -1, 1367, h};
    const RECT bottom{-1, 768 - h, 1367, 769};
    DrawFade(255, &top);
    DrawFade(255, &bottom);
}

std::string CInterface::TooltipFor(CObj* object, int& cursor) {
    cursor = 0;
    if (!object || !IsInputAllowed() || !object->HasAction(false))
        return {};
    cursor = object->GetCursor();
    char label[kLabelSize];
    object->GetLabel(label, sizeof label, false);
    std::string text;
    if (!label[0] || !GetInterfaceText(label, text))
        return {};
    return text;
}

void CInterface::Render() {
    int cursor = 0;
    const std::string tooltip = TooltipFor(m_pHovered, cursor);
    DrawLetterbox();
    DrawCursor(cursor, tooltip);
    if (m_nFadeMode != 0)
        DrawFade(short(int(m_fFadeAlpha)), nullptr);
    if (g_bPaused) {
        DrawFade(kPauseDimAlpha, nullptr);
        std::string text;
        GetInterfaceText("pause1", text);
        QueueText(text, RECT{0, 0, 1366, 384}, 4, kPauseColour, TEXT_CENTER | TEXT_BOTTOM);
        GetInterfaceText("pause2", text);
        QueueText(text, RECT{0, 384, 1366, 768}, 3, kPauseColour, TEXT_CENTER);
    }
    m_textQueue.Draw();
}

void CInterface::QueueText(const std::string& text, const RECT& rect, int font, uint32_t argb, int format) {
    m_textQueue.AddText(font, rect, argb, text.c_str(), 255, format);
}

void CInterface::DrawCursor(int cursor, const std::string& tooltip) {
    CObjSprite* pointer = m_cursors[0].get();
    if (!pointer || !CanShowCursor())
        return;
    CPuzzle* puzzle = g_pCurrentScene ? g_pCurrentScene->GetPuzzle() : nullptr;
    if (puzzle && puzzle->HidesCursorLabel())
        return;
    // Cursor numbers come from script data; one the table lacks shows the arrow.
    if (cursor < 0 || cursor >= kCursorCount)
        cursor = 0;
    int cx = int16_t(int(pointer->m_vPos.x));
    int cy = int16_t(int(pointer->m_vPos.y));
    const bool ownCursor = DrawsOwnCursor();
    const bool held = HoldsItem();

    if (!tooltip.empty() && !held) {
        const int w = TooltipTextWidth(tooltip);
        const int dx = ownCursor ? 48 : 28;
        const int dy = ownCursor ? 38 : 18;
        DrawTooltip(m_textQueue, m_pTooltipBack.get(), RECT{cx + dx, cy + dy, cx + dx + w, cy + dy + 30},
                    tooltip, w, 255);
    }

    if (!ownCursor && !held) {
        if (cursor != m_nSystemCursorShape) {
            m_nSystemCursorShape = short(cursor);
            SetCursorShape(cursor);
        }
        return;
    }

    // The miss penalty shakes the cursor in the scene it was earned in; its timer is in radians.
    const CInventory* bar = g_pInventory;
    if (bar && bar->m_bPenaltyActive && bar->m_pPenaltyScene && bar->m_pPenaltyScene == g_pCurrentScene) {
        cx += int(40 * std::sin(bar->m_fPenaltyTimer));
        cy += int(40 * std::cos(bar->m_fPenaltyTimer));
    }
    if (g_pCurrentScene && g_pCurrentScene->ShowsInventory() && held) {
        const bool pulses = m_pHovered && m_pHovered->GetAction(nullptr, 0, true, false, true);
        g_pInventory->DrawHeldItem(int16_t(cx), int16_t(cy), pulses ? m_fPulseScale : 1.0f);
        return;
    }
    CObjSprite* sprite = m_cursors[cursor].get();
    if (!sprite)
        return;
    const float scale = cursor > 0 ? m_fPulseScale : 1.0f;
    sprite->m_vScale[0].x = scale;
    sprite->m_vScale[0].y = scale;
    sprite->DrawAt(float(cx), float(cy), 0, -1, 0, 0);
}
