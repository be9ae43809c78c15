#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/EventLoop.h"
#include "platform/TextManager.h"
#include "scene/SceneSeams.h"

class CEventLoop;
class CObj;
class CObjSprite;
class CScene;
struct RECT;

// One row of the interface text table: a key and its text (null when the row has no text column).
struct InterfaceText {
    char key[32] = {};
    std::unique_ptr<std::string> text;
};

// The player layer above the scene stack: routes mouse and key input to the inventory bar, the
// object under the cursor and the current scene's overlay screen, and draws the cursor, tooltip,
// letterbox bars, full-screen fade and pause overlay. Also holds the interface text table. The scenes reach
// it for the input gate, the fade test, their dimming and deleted objects (scene/SceneSeams.h).
class CInterface : public ISceneInterface {
public:
    static constexpr int kCursorCount = 15;
    static constexpr float kLetterboxHeight = 84.0f;
    static constexpr float kLetterboxSpeed = 250.0f; // pixels per second

    CInterface();
    virtual ~CInterface();
    CInterface(const CInterface&) = delete;
    CInterface& operator=(const CInterface&) = delete;

    // Input, in virtual-screen pixels.
    bool OnLButtonDown(uint16_t x, uint16_t y); // true: a drag began
    void OnDragMove(uint16_t x, uint16_t y);
    bool OnDrop(uint16_t x, uint16_t y); // true: the drag ends
    void OnClick(uint16_t x, uint16_t y);
    void OnLButtonUp(uint16_t x, uint16_t y);
    void OnRButtonDown(uint16_t x, uint16_t y);
    void OnRButtonUp(uint16_t x, uint16_t y);
    void OnKeyUp(uint8_t key);
    void OnChar(uint8_t ch);

    bool IsInputAllowed() const override;
    bool IsNotFading() const override { return m_nFadeMode == 0; }

    void Update(float dt);
    void Render();
    void OnLostDevice();
    void OnResetDevice();

    void StartFade(short mode, CEventLoop* listener, float rate);
    void SetLetterboxListener(short state, CEventLoop* listener);
    void SetLetterbox(short state);
    void DrawFade(short alpha, const RECT* rect);
    void DrawScreenFade(int alpha) override;

    // Copies the text of the key (any case) into out and returns true; a missing key leaves
    // "Interface Text Not Found" in out and returns false.
    bool GetInterfaceText(const char* key, std::string& out) const;
    bool CanShowCursor() const;
    // The object is about to be deleted: it is no longer the one under the cursor.
    void ForgetObject(const CObj* object) override {
        if (m_pHovered == object)
            m_pHovered = nullptr;
    }

    // Fields the script verbs and the start-up set directly.
    short m_nFadeMode = 0;  // 0 none, 1 to (or held at) full cover, 2 from full cover
    float m_fFadeAlpha = 0; // 0..255
    bool m_bFadeWhite = false;

    float GetLetterboxHeight() const { return m_fLetterboxHeight; }
    short GetLetterboxState() const { return m_nLetterboxState; }
    float GetFadeRate() const { return m_fFadeRate; }
    CObj* GetHoveredObject() const { return m_pHovered; }
    float GetPulseScale() const { return m_fPulseScale; }
    CObjSprite* GetCursorSprite(int n) const;
    const std::vector<std::unique_ptr<InterfaceText>>& GetTextTable() const { return m_texts; }
    const CTextManager& GetTextQueue() const { return m_textQueue; }

private:
    void LoadInterfaceText();
    void LoadCursors();
    void UpdateLetterbox(float dt);
    void UpdateFade(float dt);
    void DrawLetterbox();
    void DrawCursor(int cursor, const std::string& tooltip);
    // The inventory bar holds an item that follows the cursor.
    static bool HoldsItem();
    // The hovered object takes the held item; true when the press ended there (the item went back).
    bool UseHeldItem();
    // True when the object's action was queued.
    bool RunObjectAction(CObj* object);
    void CloseCloseUpBeside(int16_t x, int16_t y);
    std::string TooltipFor(CObj* object, int& cursor);
    void QueueText(const std::string& text, const RECT& rect, int font, uint32_t argb, int format);

    float m_fLetterboxHeight = 0;
    short m_nLetterboxState = 0; // 0 none, 1 sliding in, 2 shown, 3 sliding out
    CEventLoopRef m_pLetterboxListener;
    float m_fFadeRate = 0;
    CEventLoopRef m_pFadeListener;
    // A started fade has not yet reported its end; the black hold after a fade out (or the one start-up
    // sets) is not running.
    bool m_bFadeRunning = false;
    CObj* m_pHovered = nullptr;
    std::unique_ptr<CObjSprite> m_cursors[kCursorCount];
    std::unique_ptr<CObjSprite> m_pTooltipBack;
    float m_fPulseScale = 1.0f;
    short m_nPulseShrinking = 0;
    short m_nSystemCursorShape = 0;
    std::vector<std::unique_ptr<InterfaceText>> m_texts;
    CTextManager m_textQueue;
};

// A tooltip as the interface and the inventory bar draw it: the text in the tooltip font and colour in the
// label's rectangle, over the back stretched to the text's width. Near the screen's right or bottom edge
// label and back move left or up together by what of them would fall off the screen.
int TooltipTextWidth(const std::string& text);
void DrawTooltip(CTextManager& queue, CObjSprite* back, const RECT& label, const std::string& text,
                 int textWidth, short alpha);

extern CInterface* g_pInterface;
// A drag that an overlay screen (or the bar) accepted is in progress.
extern bool g_bDragging;
